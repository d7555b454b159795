#include "ui/tbsskinmemo.h"

#include "chapters/textcapacity.h"
#include "failure/failure.h"
#include "platform/x11displaywait.h"
#include "skin/plainpalette.h"
#include "skin/skinfont.h"
#include "skin/skinnames.h"
#include "skin/skinobject.h"
#include "text/codepage.h"
#include "text/documentbytes.h"
#include "ui/skinpopupmenu.h"
#include "ui/systemclipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Qt's own margin between an editor's frame and its text.
constexpr int PlainTextMargin = 4;

} // namespace

TbsSkinMemo::TbsSkinMemo(QWidget *parent)
    : QPlainTextEdit(parent),
      SkinnedControlOf(*this, SkinNames::Memo, fontWithWindowsHeight(QStringLiteral("Arial"), 14)),
      m_bytes(new DocumentBytes(document(), this)), m_waitForDisplay(x11WaitUntilDrawn)
{
    connect(m_bytes, &DocumentBytes::bytesChanged, this, &TbsSkinMemo::announceChange);
    // A match drawn for the find window is no longer where it was.
    connect(document(), &QTextDocument::contentsChanged, this, &TbsSkinMemo::clearMatch);
    setDefaultFontColor(Qt::black);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    // The editor's own bars stay hidden but keep counting display lines; a linked skinned
    // bar mirrors the vertical one.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &TbsSkinMemo::syncScrollBar);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TbsSkinMemo::syncScrollBar);
    // The editor sets its own bar with the bar's signals blocked when it scrolls to the
    // cursor; every scroll repaints, though, and announces that.
    connect(this, &QPlainTextEdit::updateRequest, this, &TbsSkinMemo::syncScrollBar);
    // The base's constructor ran before this control's own looks existed: apply them now.
    TbsSkinMemo::applySkin();
}

TbsSkinMemo::~TbsSkinMemo() = default;

QByteArray TbsSkinMemo::text() const
{
    return m_bytes->bytes();
}

TextCapacity TbsSkinMemo::capacity() const
{
    return m_capacity;
}

bool TbsSkinMemo::acceptsInsertion(const QString &inserted) const
{
    return capacity().holdsAfterInserting(m_bytes->bytes().size(), document()->blockCount(),
                                          m_bytes->paragraphBytes(textCursor().blockNumber()),
                                          CodePage::encode(inserted));
}

qsizetype TbsSkinMemo::paragraphBytes(int blockNumber) const
{
    return m_bytes->paragraphBytes(blockNumber);
}

QString TbsSkinMemo::removedText(int position, int count) const
{
    // The copy of the bytes follows an edit only once the document has finished announcing it.
    return m_bytes->followedText(position, count);
}

void TbsSkinMemo::keyPressEvent(QKeyEvent *event)
{
    // The desktops' other key for the context menu.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent request(QContextMenuEvent::Keyboard, rect().center(),
                                  mapToGlobal(rect().center()));
        contextMenuEvent(&request);
        event->accept();
        return;
    }
    if (runChapterKey(event)) {
        event->accept();
        return;
    }
    // Asking a holder that does not answer would freeze the window for seconds.
    if (event->matches(QKeySequence::Paste) && m_holderIsSilent && m_holderIsSilent()) {
        QApplication::beep();
        event->accept();
        return;
    }
    // What the key would insert: a line break for Enter, its text for a printable key.
    QString inserted;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        inserted = QStringLiteral("\n");
    else if (!event->text().isEmpty() && event->text().at(0).isPrint())
        inserted = event->text();
    // Alt with a key is a request to the window (Alt+F4, a window manager's keys), never text.
    // AltGr, which types the third characters of a layout, is not Alt.
    if (!inserted.isEmpty() && (event->modifiers() & Qt::AltModifier)) {
        event->ignore();
        return;
    }
    if (!inserted.isEmpty() && !isReadOnly() && !acceptsInsertion(inserted)) {
        QApplication::beep();
        event->accept();
        return;
    }
    showBeforeAnnouncing([&] { QPlainTextEdit::keyPressEvent(event); });
}

void TbsSkinMemo::mouseReleaseEvent(QMouseEvent *event)
{
    // A middle click pastes the primary selection, which is read from its holder; asking one
    // that does not answer would freeze the window for seconds.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection() && m_selectionHolderIsSilent &&
        m_selectionHolderIsSilent()) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

void TbsSkinMemo::inputMethodEvent(QInputMethodEvent *event)
{
    // Qt's editor takes an input method's text even while read-only, should one send it.
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    if (!event->commitString().isEmpty() && !acceptsInsertion(event->commitString())) {
        // The composition ends without its text, as a refused key does.
        QApplication::beep();
        QInputMethodEvent withoutCommit(QString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&withoutCommit);
        return;
    }
    showBeforeAnnouncing([&] { QPlainTextEdit::inputMethodEvent(event); });
}

void TbsSkinMemo::announceChange()
{
    if (m_holdingChange > 0)
        m_changeHeld = true;
    else
        Q_EMIT changed();
}

void TbsSkinMemo::showBeforeAnnouncing(const std::function<void()> &edit)
{
    ++m_holdingChange;
    edit();
    if (--m_holdingChange > 0 || !std::exchange(m_changeHeld, false))
        return;
    // The repaint Qt has asked for is done now, not when the event loop next gets to it, and
    // drawn by the display before anything else: the writer sees the character, then the
    // change is saved.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    m_waitForDisplay();
    Q_EMIT changed();
}

void TbsSkinMemo::insertFromMimeData(const QMimeData *source)
{
    // The text alone, inserted here rather than by Qt: Qt 6.4 reads the first of the data's
    // forms without checking that there is one, and an X clipboard that nobody holds (a fresh
    // session, or its holder has ended) gives data with no forms at all. Qt would also take a
    // holder's Markdown or HTML form before its text. Data without text inserts nothing, as
    // does a text that a holder ending in the middle of the transfer left empty; either would
    // otherwise remove the selection.
    const QString text = source && source->hasText() ? source->text() : QString();
    if (text.isEmpty())
        return;
    if (!acceptsInsertion(text)) {
        QApplication::beep();
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TbsSkinMemo::replaceText(const QByteArray &bytes)
{
    if (!capacity().holds(bytes))
        throw Failure(TextCapacity::ExceededMessage);
    // The writer should not see a repaint of the half-replaced text.
    setUpdatesEnabled(false);
    struct Repaint
    {
        TbsSkinMemo *memo;
        ~Repaint() { memo->setUpdatesEnabled(true); }
    } repaint{this};
    const QString decoded = CodePage::decode(bytes);
    m_bytes->replaceDocument(bytes, [&] { setPlainText(decoded); });
}

void TbsSkinMemo::replaceTextAsEdit(const QByteArray &bytes)
{
    if (!capacity().holds(bytes))
        throw Failure(TextCapacity::ExceededMessage);
    const QString decoded = CodePage::decode(bytes);
    // One edit block: one change event, one step for Undo.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(decoded);
    cursor.endEditBlock();
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
    ensureCursorVisible();
}

qsizetype TbsSkinMemo::takeRemovedCharacters()
{
    return m_bytes->takeRemovedCharacters();
}

QByteArray TbsSkinMemo::textBeforeLastChange() const
{
    return m_bytes->bytesBeforeLastChange();
}

void TbsSkinMemo::clear()
{
    // As a replacement by nothing: the document empties itself in two announced steps, and
    // the copy of the bytes must keep the old text through both, for the text they removed.
    replaceText(QByteArray());
}

void TbsSkinMemo::applySkin()
{
    const MemoLook *memo = look();
    QPalette colours = plainPalette();
    if (memo) {
        const QColor base = memo->base.value_or(colours.base().color());
        colours.setColor(QPalette::Base, base);
        colours.setColor(QPalette::Window, base);
        colours.setColor(QPalette::Highlight,
                         memo->selection.value_or(colours.highlight().color()));
        colours.setColor(QPalette::HighlightedText,
                         memo->selectionText.value_or(colours.highlightedText().color()));
    }
    const QColor text = UseSkinFont() && memo && memo->text ? *memo->text : DefaultFontColor();
    if (text.isValid())
        colours.setColor(QPalette::Text, text);
    // The editor paints its selection in the inactive colours while it lacks the focus; made
    // the same as the text, the selection is hidden until the editor has the focus again.
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Base));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::Text));
    setPalette(colours);
    m_matchShown = false;

    const int margin = memo ? memo->textMargin.value_or(PlainTextMargin) : PlainTextMargin;
    if (document()->documentMargin() != margin) {
        // To the document a new margin is an edit of its frame, which the editor would offer
        // to undo; before any edit of the writer's there is nothing to undo.
        const bool history = document()->isUndoAvailable() || document()->isRedoAvailable();
        document()->setDocumentMargin(margin);
        if (!history)
            document()->clearUndoRedoStacks();
    }
    SkinnedControl::applySkin();
}

void TbsSkinMemo::focusInEvent(QFocusEvent *event)
{
    // The selection shows a match now.
    clearMatch();
    QPlainTextEdit::focusInEvent(event);
    update(); // the frame shows the focus
}

void TbsSkinMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    update();
}

void TbsSkinMemo::setVScrollBar(QScrollBar *bar)
{
    disconnect(m_barMoved);
    m_vScrollBar = bar;
    if (bar)
        m_barMoved = connect(bar, &QScrollBar::valueChanged, this, &TbsSkinMemo::scrollToLine);
    syncScrollBar();
}

void TbsSkinMemo::syncScrollBar()
{
    if (!m_vScrollBar)
        return;
    // Setting the bar from the editor is not a move of the bar.
    const QScopedValueRollback<bool> syncing(m_syncingBar, true);
    const QScrollBar *lines = verticalScrollBar();
    const bool scrolls = lines->maximum() > lines->minimum();
    m_vScrollBar->setRange(0, scrolls ? lines->maximum() - lines->minimum() : 0);
    m_vScrollBar->setValue(scrolls ? lines->value() - lines->minimum() : 0);
    m_vScrollBar->setEnabled(scrolls);
}

void TbsSkinMemo::scrollToLine(int line)
{
    if (!m_syncingBar)
        verticalScrollBar()->setValue(verticalScrollBar()->minimum() + line);
}

std::unique_ptr<QMenu> TbsSkinMemo::createContextMenu()
{
    auto menu = std::make_unique<SkinPopupMenu>(*this, SkinData());

    const QTextCursor cursor = textCursor();
    const bool selection = cursor.hasSelection();
    const bool writable = !isReadOnly();
    const int length = document()->characterCount() - 1;
    const bool allSelected = cursor.selectionStart() == 0 && cursor.selectionEnd() == length;
    // Only asked when its holder answers: a silent one would keep the menu from opening.
    const bool silent = m_holderIsSilent && m_holderIsSilent();
    const QMimeData *clipboard = silent ? nullptr : QGuiApplication::clipboard()->mimeData();

    // Qt's undo and paste change even a read-only editor's text: they follow its read-only.
    menu->addAction(QStringLiteral("撤消"), this, &QPlainTextEdit::undo)
        ->setEnabled(writable && document()->isUndoAvailable());
    menu->addSeparator();
    menu->addAction(QStringLiteral("剪切"), this, &QPlainTextEdit::cut)
        ->setEnabled(selection && writable);
    menu->addAction(QStringLiteral("复制"), this, &QPlainTextEdit::copy)->setEnabled(selection);
    menu->addAction(QStringLiteral("粘贴"), this, &QPlainTextEdit::paste)
        ->setEnabled(writable && clipboard && clipboard->hasText());
    menu->addAction(QStringLiteral("删除"), this, &TbsSkinMemo::deleteSelection)
        ->setEnabled(selection && writable);
    menu->addSeparator();
    menu->addAction(QStringLiteral("选择所有"), this, &QPlainTextEdit::selectAll)
        ->setEnabled(!allSelected);
    if (m_requests.showHistory) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("历史版本…"), this, m_requests.showHistory);
    }
    if (m_requests.find) {
        const bool searchable = writable && length > 0;
        menu->addSeparator();
        menu->addAction(QStringLiteral("查找…"), this, m_requests.find)->setEnabled(searchable);
        menu->addAction(QStringLiteral("替换…"), this, m_requests.replace)->setEnabled(searchable);
        menu->addAction(QStringLiteral("字数统计…"), this, m_requests.countWords)
            ->setEnabled(writable);
    }
    return menu;
}

bool TbsSkinMemo::runChapterKey(const QKeyEvent *event)
{
    if (!m_requests.find)
        return false;
    const QKeyCombination key = event->keyCombination();
    const bool searchable = !isReadOnly() && !document()->isEmpty();
    struct Request
    {
        QKeyCombination key;
        const std::function<void()> &run;
        bool enabled;
    };
    const Request requests[] = {
        {Qt::ControlModifier | Qt::Key_F, m_requests.find, searchable},
        {Qt::ControlModifier | Qt::Key_H, m_requests.replace, searchable},
        {Qt::Key_F3, m_requests.findNext, searchable},
        {Qt::ShiftModifier | Qt::Key_F3, m_requests.findPrevious, searchable},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_G, m_requests.countWords, !isReadOnly()},
    };
    for (const Request &request : requests) {
        if (request.key != key)
            continue;
        if (request.enabled && request.run)
            request.run();
        else
            QApplication::beep();
        return true;
    }
    return false;
}

void TbsSkinMemo::showMatch(const TextMatch &match)
{
    QTextCursor cursor(document());
    cursor.setPosition(match.position);
    cursor.setPosition(match.end(), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
    showSelectionUnfocused(!hasFocus());
}

void TbsSkinMemo::clearMatch()
{
    showSelectionUnfocused(false);
}

void TbsSkinMemo::showSelectionUnfocused(bool shown)
{
    if (m_matchShown == shown)
        return;
    m_matchShown = shown;
    // The selection is the match: drawn in the inactive colours, which otherwise hide it (see
    // applySkin). An extra selection of its own would not do: the editor paints its selection
    // over the extra ones.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, shown ? QPalette::Highlight : QPalette::Base));
    colours.setColor(
        QPalette::Inactive, QPalette::HighlightedText,
        colours.color(QPalette::Active, shown ? QPalette::HighlightedText : QPalette::Text));
    setPalette(colours);
}

void TbsSkinMemo::checkReplacement(const std::vector<TextMatch> &matches,
                                   const QString &replacement) const
{
    // A paragraph count that never changes keeps the capacity's check to the paragraphs touched.
    if (TextFinder::holdsLineBreak(replacement))
        throw Failure(QStringLiteral("A replacement cannot hold a line break"));
    // What the bytes and each changed paragraph will measure.
    const qsizetype replacementBytes = CodePage::encode(replacement).size();
    qsizetype textBytes = m_bytes->bytes().size();
    qsizetype longest = 0;
    QTextBlock block;
    QString blockText;
    qsizetype blockBytes = 0;
    for (const TextMatch &match : matches) {
        if (!block.isValid() || match.position >= block.position() + block.length()) {
            longest = std::max(longest, blockBytes);
            block = document()->findBlock(match.position);
            blockText = block.text();
            blockBytes = m_bytes->paragraphBytes(block.blockNumber());
        }
        const qsizetype change =
            replacementBytes -
            CodePage::encode(
                QStringView(blockText).mid(match.position - block.position(), match.length))
                .size();
        textBytes += change;
        blockBytes += change;
    }
    longest = std::max(longest, blockBytes);
    if (!capacity().holdsShape(textBytes, document()->blockCount(), longest))
        throw Failure(TextCapacity::ExceededMessage);
}

void TbsSkinMemo::replaceMatches(const std::vector<TextMatch> &matches, const QString &replacement)
{
    checkReplacement(matches, replacement);
    replaceCheckedMatches(matches, replacement);
}

void TbsSkinMemo::replaceCheckedMatches(const std::vector<TextMatch> &matches,
                                        const QString &replacement)
{
    if (matches.empty())
        return;
    // Where a position before the edit lies after it.
    const auto moved = [&](int position) {
        int shift = 0;
        for (const TextMatch &match : matches) {
            if (match.end() <= position)
                shift += int(replacement.size()) - match.length;
            else if (match.position < position)
                return match.position + shift;
            else
                break;
        }
        return position + shift;
    };
    const QTextCursor before = textCursor();
    const int anchor = moved(before.anchor());
    const int position = moved(before.position());
    const int top = verticalScrollBar()->value();

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    // From the last to the first, so that each match is still where it was found.
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        cursor.setPosition(match->position);
        cursor.setPosition(match->end(), QTextCursor::KeepAnchor);
        cursor.insertText(replacement);
    }
    cursor.endEditBlock();

    QTextCursor after(document());
    after.setPosition(anchor);
    after.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(after);
    verticalScrollBar()->setValue(top);
}

QMimeData *TbsSkinMemo::createMimeDataFromSelection() const
{
    // The selection's bytes, as the Copy command takes them: the editor's rich text forms
    // would hand other programs its paragraphs instead of the chapter's lines.
    return SystemClipboard::plainTextData(CodePage::encode(textCursor().selectedText()));
}

void TbsSkinMemo::deleteSelection()
{
    QTextCursor cursor = textCursor();
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

void TbsSkinMemo::contextMenuEvent(QContextMenuEvent *event)
{
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center())
                                                                     : event->globalPos();
    const std::unique_ptr<QMenu> menu = createContextMenu();
    menu->exec(at);
}
