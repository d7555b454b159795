/*
 * Shows a modeless find-and-replace dialog in front of ChapterFind. openAs sets the mode, fills
 * the phrase field, places the window once and shows it. Buttons, F3 and Shift+Return go to
 * findNext, replaceOne or replaceAll; each first turns away an empty phrase or a line break and
 * then asks ChapterFind. Results pass through tellFound and tell, which set the status label and
 * give the same text to an announcer. Clicks and keys run their action inside HandlerGuard::run.
 * keepMatchInSight then moves the window vertically off a match it covers.
 */
#include "ui/findwindow.h"

#include "failure/handlerguard.h"
#include "frame/systemmenuitem.h"
#include "ui/announcer.h"
#include "ui/createchild.h"
#include "ui/fixedlook.h"
#include "ui/tbsskinmemo.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

using TextFinder::Direction;

// In these texts, %1 is filled through arg() with a paragraph number, the count replaced, or the
// phrase.
const QString FindWindow::FindTitle = QStringLiteral("查找");
const QString FindWindow::ReplaceTitle = QStringLiteral("替换");
const QString FindWindow::FoundText = QStringLiteral("第 %1 段");
const QString FindWindow::WrappedAtEndText = QStringLiteral("已到章末，从章首继续查找。");
const QString FindWindow::WrappedAtStartText = QStringLiteral("已到章首，从章末继续查找。");
const QString FindWindow::NotFoundText = QStringLiteral("找不到“%1”。");
const QString FindWindow::ReplacedOneText = QStringLiteral("已替换 1 处。");
const QString FindWindow::ReplacedAllText = QStringLiteral("已全部替换，共 %1 处。");
const QString FindWindow::NothingReplacedText = QStringLiteral("找不到“%1”，没有替换。");
const QString FindWindow::LineBreakText = QStringLiteral("查找和替换的内容不能包含换行。");

namespace {

// Between the window and a match it stepped aside from, and the window and the screen's edge.
constexpr int Gap = 16;

} // namespace

// The controls must exist before m_look.apply(), because apply styles only the children present at
// that moment. setMode comes last; it hides the replace controls and sizes the window to fit.
FindWindow::FindWindow(ChapterFind &find, TbsSkinMemo &editor, HandlerGuard &guard, QWidget *owner)
    : QDialog(owner), m_find(find), m_editor(editor), m_guard(guard)
{
    buildControls();
    m_look.apply();
    setMode(Mode::Find);
}

FindWindow::~FindWindow() = default;

void FindWindow::buildControls()
{
    setModal(false);
    // Each control is created with the dialog as its parent, and the dialog owns it. The & marks
    // the mnemonic letter, and setBuddy lets a label's mnemonic focus its field.
    auto *phraseLabel = createChild<QLabel>(QStringLiteral("查找内容(&N)："), this);
    m_phrase = createChild<QLineEdit>(this);
    m_phrase->setAccessibleName(QStringLiteral("查找内容"));
    phraseLabel->setBuddy(m_phrase);
    m_replacementLabel = createChild<QLabel>(QStringLiteral("替换为(&P)："), this);
    m_replacement = createChild<QLineEdit>(this);
    m_replacement->setAccessibleName(QStringLiteral("替换为"));
    m_replacementLabel->setBuddy(m_replacement);
    m_caseSensitive = createChild<QCheckBox>(QStringLiteral("区分大小写(&C)"), this);

    m_nextButton = createChild<QPushButton>(QStringLiteral("查找下一个(&F)"), this);
    m_previousButton = createChild<QPushButton>(QStringLiteral("查找上一个(&B)"), this);
    m_replaceButton = createChild<QPushButton>(QStringLiteral("替换(&R)"), this);
    m_replaceAllButton = createChild<QPushButton>(QStringLiteral("全部替换(&A)"), this);
    m_closeButton = createChild<QPushButton>(QStringLiteral("关闭"), this);
    // Return in either field finds the next match; Shift+Return is keyPressEvent's.
    m_nextButton->setDefault(true);
    // A screen reader reads the names without the mnemonic's letter; its key is the shortcut.
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{
             m_nextButton, m_previousButton, m_replaceButton, m_replaceAllButton, m_caseSensitive})
        button->setAccessibleName(withoutMnemonic(button->text()));

    m_status = createChild<QLabel>(this);
    // The phrase is shown as typed, markup included.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setAccessibleName(QStringLiteral("查找结果"));
    m_status->setMinimumWidth(320);
    m_announcer = createChild<Announcer>(this);

    // Labels go in column 0 and fields in column 1. The status spans both columns on row 3, and
    // the button column fills column 2 across all four rows. Only column 1 stretches.
    auto *grid = createChild<QGridLayout>(this);
    grid->addWidget(phraseLabel, 0, 0);
    grid->addWidget(m_phrase, 0, 1);
    grid->addWidget(m_replacementLabel, 1, 0);
    grid->addWidget(m_replacement, 1, 1);
    grid->addWidget(m_caseSensitive, 2, 1);
    grid->addWidget(m_status, 3, 0, 1, 2);
    // Created without a parent; grid->addLayout below takes it in.
    auto *buttons = createChild<QVBoxLayout>();
    for (QPushButton *button :
         {m_nextButton, m_previousButton, m_replaceButton, m_replaceAllButton, m_closeButton})
        buttons->addWidget(button);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 4, 1);
    grid->setColumnStretch(1, 1);

    setTabOrder(m_phrase, m_replacement);
    setTabOrder(m_replacement, m_caseSensitive);
    setTabOrder(m_caseSensitive, m_nextButton);

    connect(m_phrase, &QLineEdit::textChanged, this, &FindWindow::followPhrase);
    connect(m_nextButton, &QPushButton::clicked, this,
            [this] { m_guard.run([this] { findNext(Direction::Forward); }); });
    connect(m_previousButton, &QPushButton::clicked, this,
            [this] { m_guard.run([this] { findNext(Direction::Backward); }); });
    connect(m_replaceButton, &QPushButton::clicked, this,
            [this] { m_guard.run([this] { replaceOne(); }); });
    // Not wrapped in the guard here, because replaceAll runs its own two guarded steps.
    connect(m_replaceAllButton, &QPushButton::clicked, this, &FindWindow::replaceAll);
    connect(m_closeButton, &QPushButton::clicked, this, &FindWindow::reject);
    // The phrase field starts empty, so this call disables the find and replace buttons from the
    // start.
    followPhrase();
}

// adjustSize resizes the window to the replace controls just shown or hidden.
void FindWindow::setMode(Mode mode)
{
    m_mode = mode;
    const bool replacing = mode == Mode::Replace;
    setWindowTitle(replacing ? ReplaceTitle : FindTitle);
    setAccessibleName(windowTitle());
    m_replacementLabel->setVisible(replacing);
    m_replacement->setVisible(replacing);
    m_replaceButton->setVisible(replacing);
    m_replaceAllButton->setVisible(replacing);
    adjustSize();
}

void FindWindow::openAs(Mode mode)
{
    setMode(mode);
    const QTextCursor selection = m_editor.textCursor();
    const QString selected = selection.selectedText();
    // A selection that spans paragraphs holds a paragraph separator, so it is not taken as the
    // phrase. In that case an empty field falls back to the last query, and a phrase already typed
    // is kept.
    if (selection.hasSelection() && !TextFinder::holdsLineBreak(selected))
        m_phrase->setText(selected);
    else if (m_phrase->text().isEmpty())
        m_phrase->setText(m_find.lastQuery().phrase);
    m_status->clear();
    // The window is placed only once. After that it opens wherever it was last left.
    if (!m_placed)
        placeBesideOwner();
    show();
    raise();
    activateWindow();
    // With the phrase focused and selected, typing replaces it at once.
    m_phrase->setFocus(Qt::ShortcutFocusReason);
    m_phrase->selectAll();
}

void FindWindow::findAgain(Direction direction)
{
    if (m_find.lastQuery().phrase.isEmpty()) {
        openAs(Mode::Find);
        return;
    }
    // Searches with the query ChapterFind kept from its last find, not with what the fields hold
    // now.
    const ChapterFind::Found found = m_find.find(m_find.lastQuery(), direction);
    tellFound(found, direction);
    // The writer stays in the editor, where the selection shows the match; a match that is
    // not there is heard.
    if (!found.match)
        QApplication::beep();
}

QString FindWindow::status() const
{
    return m_status->text();
}

ChapterFind::Query FindWindow::query() const
{
    return {m_phrase->text(),
            m_caseSensitive->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive};
}

// The replacement is checked only in Replace mode; in Find mode it is hidden and never used.
// Returns false after the refusal has been told.
bool FindWindow::checkLineBreaks()
{
    // A field takes a pasted line break as it stands, and no match ever spans one.
    if (!TextFinder::holdsLineBreak(m_phrase->text()) &&
        !(m_mode == Mode::Replace && TextFinder::holdsLineBreak(m_replacement->text())))
        return true;
    tell(LineBreakText);
    return false;
}

void FindWindow::findNext(Direction direction)
{
    // The buttons are disabled while the phrase is empty, but F3 and Shift+Return still arrive
    // here, and they return silently.
    if (m_phrase->text().isEmpty() || !checkLineBreaks())
        return;
    tellFound(m_find.find(query(), direction), direction);
}

void FindWindow::replaceOne()
{
    if (m_phrase->text().isEmpty() || !checkLineBreaks())
        return;
    // ReplacedOneText becomes the lead of the status that reports the next match found, or its
    // absence.
    const auto [found, replaced] = m_find.replace(query(), m_replacement->text());
    tellFound(found, Direction::Forward, replaced ? ReplacedOneText : QString());
}

void FindWindow::replaceAll()
{
    if (m_phrase->text().isEmpty() || !checkLineBreaks())
        return;
    m_guard.run([this] {
        const ChapterFind::Query asked = query();
        const int replaced = m_find.replaceAll(asked, m_replacement->text());
        tell(replaced > 0 ? ReplacedAllText.arg(replaced) : NothingReplacedText.arg(asked.phrase));
    });
    // The history could not keep the text before it: the writer hears so once, after the
    // replace, which went on.
    m_guard.run([this] { m_find.reportHistoryFailure(); });
}

// When nothing is found, the status is the lead plus NotFoundText naming the last query's phrase.
// Otherwise the pieces are joined: the lead, then a wrap notice chosen by direction, then
// FoundText. For example, an empty lead with a forward wrap to paragraph 3 gives WrappedAtEndText
// followed by FoundText with 3. found.line goes to the announcer as details.
void FindWindow::tellFound(const ChapterFind::Found &found, Direction direction,
                           const QString &lead)
{
    if (!found.match) {
        tell(lead + NotFoundText.arg(m_find.lastQuery().phrase));
        return;
    }
    QString status = lead;
    if (found.wrapped)
        status += direction == Direction::Forward ? WrappedAtEndText : WrappedAtStartText;
    status += FoundText.arg(found.paragraph);
    tell(status, found.line);
    keepMatchInSight();
}

void FindWindow::tell(const QString &status, const QString &details)
{
    m_status->setText(status);
    // While the window is shown, its own announcer speaks. While it is hidden (F3 from the
    // editor), the editor's announcer speaks, if one was set.
    Announcer *announcer = isVisible() || !m_editorAnnouncer ? m_announcer : m_editorAnnouncer;
    announcer->announce(status, details);
}

void FindWindow::placeBesideOwner()
{
    // At the owner's top right, inside its editor and on the owner's screen.
    m_placed = true;
    adjustSize();
    const QRect owner = parentWidget() ? parentWidget()->frameGeometry() : QRect();
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    const QRect available = screen ? screen->availableGeometry() : owner;
    // Example: an owner frame whose right edge is 1000 and top is 100, with a window 400 wide,
    // gives (1000 − 400 − 64, 164) before clamping to the screen.
    QPoint at(owner.right() - width() - 4 * Gap, owner.top() + 4 * Gap);
    // std::max keeps the upper bound at or above the lower one when the window is wider or taller
    // than the screen. std::clamp requires this, and the window then sits at the screen's left or
    // top.
    at.setX(std::clamp(at.x(), available.left(),
                       std::max(available.left(), available.right() - width())));
    at.setY(std::clamp(at.y(), available.top(),
                       std::max(available.top(), available.bottom() - height())));
    move(at);
}

void FindWindow::keepMatchInSight()
{
    if (!isVisible())
        return;
    const QTextCursor match = m_editor.textCursor();
    QTextCursor start = match;
    start.setPosition(match.selectionStart());
    QTextCursor end = match;
    end.setPosition(match.selectionEnd());
    // The caret rectangles at both ends of the selection are united. This covers the match, even
    // across a wrapped line.
    const QRect inEditor = m_editor.cursorRect(start).united(m_editor.cursorRect(end));
    const QRect shown(m_editor.viewport()->mapToGlobal(inEditor.topLeft()), inEditor.size());
    const QRect frame = frameGeometry();
    if (!frame.intersects(shown))
        return;
    const QRect available = screen() ? screen()->availableGeometry() : QRect();
    // Below the match when it fits on the screen, otherwise above it.
    int top = shown.bottom() + Gap;
    if (top + frame.height() > available.bottom())
        top = std::max(available.top(), shown.top() - Gap - frame.height());
    // Only the vertical position changes; x stays where it was.
    move(pos() + QPoint(0, top - frame.top()));
}

void FindWindow::followPhrase()
{
    const bool phrase = !m_phrase->text().isEmpty();
    for (QPushButton *button :
         {m_nextButton, m_previousButton, m_replaceButton, m_replaceAllButton})
        button->setEnabled(phrase);
}

void FindWindow::keyPressEvent(QKeyEvent *event)
{
    const QKeyCombination key = event->keyCombination();
    // A keypad Enter carries KeypadModifier, so it needs its own combination. A plain Return goes
    // on to QDialog, which presses the default button.
    const bool shiftReturn = key == (Qt::ShiftModifier | Qt::Key_Return) ||
                             key == (Qt::ShiftModifier | Qt::KeypadModifier | Qt::Key_Enter);
    if (shiftReturn || key == (Qt::ShiftModifier | Qt::Key_F3)) {
        m_guard.run([this] { findNext(Direction::Backward); });
        return;
    }
    if (key == QKeyCombination(Qt::Key_F3)) {
        m_guard.run([this] { findNext(Direction::Forward); });
        return;
    }
    // Escape falls through to here as well, and QDialog turns it into reject().
    QDialog::keyPressEvent(event);
}

void FindWindow::reject()
{
    QDialog::reject();
    // The dialog is hidden first. The match highlight is then dropped, and the editor's window is
    // activated and given focus.
    m_editor.clearMatch();
    m_editor.activateWindow();
    m_editor.setFocus(Qt::OtherFocusReason);
}
