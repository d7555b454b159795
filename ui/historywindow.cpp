#include "ui/historywindow.h"

#include "failure/failure.h"
#include "failure/failuredisplay.h"
#include "failure/handlerguard.h"
#include "text/codepage.h"
#include "ui/announcer.h"
#include "ui/createchild.h"
#include "ui/fixedlook.h"
#include "ui/skinpopupmenu.h"
#include "ui/systemclipboard.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>

#include <utility>

const QString HistoryWindow::RestoreCaption = QStringLiteral("恢复此版本");
const QString HistoryWindow::CloseCaption = QStringLiteral("关闭");
const QString HistoryWindow::SearchPlaceholder = QStringLiteral("搜索历史版本中的文字");
const QString HistoryWindow::NoVersionsText = QStringLiteral("这一章还没有历史版本。");
const QString HistoryWindow::UnreadableLead = QStringLiteral("无法读取这个版本：");

namespace {

// Long enough that typing a word searches once, short enough to feel immediate.
constexpr int SearchDelayMs = 250;
constexpr int VersionIndexRole = Qt::UserRole;

// The version's text, read-only: it can be selected and copied, by keys and by its menu.
class VersionText : public QPlainTextEdit
{
public:
    VersionText(HandlerGuard &guard, QWidget *parent) : QPlainTextEdit(parent), m_guard(guard)
    {
        setReadOnly(true);
        // Read-only text takes no keys by default; a writer without a mouse still selects.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setTabChangesFocus(true);
    }

protected:
    QMimeData *createMimeDataFromSelection() const override
    {
        // Handed out as the editor hands out its own selection: plain text alone, the bytes
        // no character stands for as other programs expect them.
        return SystemClipboard::plainTextData(CodePage::encode(textCursor().selectedText()));
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        m_guard.run([&] {
            const QPoint at = event->reason() == QContextMenuEvent::Keyboard
                                  ? mapToGlobal(cursorRect().center())
                                  : event->globalPos();
            // Worded and drawn like the editor's own menu, without what would change the text.
            SkinPopupMenu menu(*this, nullptr);
            menu.setStyle(style());
            const QTextCursor cursor = textCursor();
            const int length = document()->characterCount() - 1;
            menu.addAction(QStringLiteral("复制"), this, &QPlainTextEdit::copy)
                ->setEnabled(cursor.hasSelection());
            menu.addAction(QStringLiteral("选择所有"), this, &QPlainTextEdit::selectAll)
                ->setEnabled(length > 0 &&
                             (cursor.selectionStart() != 0 || cursor.selectionEnd() != length));
            menu.exec(at);
        });
    }

private:
    HandlerGuard &m_guard;
};

QString countText(const QString &phrase, qsizetype found, int unsearched, qsizetype total)
{
    if (phrase.isEmpty())
        return QStringLiteral("共 %1 个版本").arg(total);
    QString text = found > 0 ? QStringLiteral("找到 %1 个版本").arg(found)
                             : QStringLiteral("没有版本包含“%1”").arg(phrase);
    // Versions too large or too damaged to read may hold the phrase as well: say so rather
    // than let the count pass for the whole history.
    if (unsearched > 0)
        text += QStringLiteral("，另有 %1 个版本未能搜索").arg(unsearched);
    return text;
}

} // namespace

HistoryWindow::HistoryWindow(const ChapterHistory &history, int chapter, const QString &chapterName,
                             qint64 sizeLimit, HandlerGuard &guard, RestoreFunction restore,
                             QWidget *parent)
    : QDialog(parent), m_guard(guard), m_restore(std::move(restore)), m_sizeLimit(sizeLimit),
      m_versions(history.versions(chapter))
{
    buildControls(chapterName);
    m_look.apply();
    QList<int> all;
    for (int index = 0; index < m_versions.size(); ++index)
        all << index;
    m_count->setText(countText(QString(), all.size(), 0, all.size()));
    listVersions(all);
    // Opened to choose a version: the newest is current, and the arrow keys move through them.
    m_list->installEventFilter(this);
    m_list->setFocus();
}

bool HistoryWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The newest row became current before the list had the focus, so a screen reader would
    // hear of the list alone: once the list has the focus, its current row is what has it.
    if (watched == m_list && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(
            this,
            [this] {
                const int row = m_list->currentRow();
                if (!QAccessible::isActive() || !m_list->hasFocus() || row < 0)
                    return;
                QAccessibleEvent focus(m_list, QAccessible::Focus);
                focus.setChild(row);
                QAccessible::updateAccessibility(&focus);
            },
            Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

HistoryWindow::~HistoryWindow() = default;

QString HistoryWindow::title(const QString &chapterName)
{
    return chapterName + QStringLiteral("的历史版本");
}

QString HistoryWindow::rowText(const HistoryVersion &version)
{
    // Kept with the zone of its moment; read in the zone the writer is in now.
    return QStringLiteral("%1  %2  %3 字")
        .arg(version.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             historyReasonText(version.reason))
        .arg(version.characters);
}

void HistoryWindow::buildControls(const QString &chapterName)
{
    setWindowTitle(title(chapterName));
    setAccessibleName(windowTitle());
    setWindowModality(Qt::WindowModal);
    resize(720, 460);

    auto *searchLabel = createChild<QLabel>(QStringLiteral("搜索(&S)："), this);
    m_search = createChild<QLineEdit>(this);
    m_search->setPlaceholderText(SearchPlaceholder);
    m_search->setAccessibleName(QStringLiteral("搜索"));
    searchLabel->setBuddy(m_search);
    m_count = createChild<QLabel>(this);
    // The phrase is shown as typed, markup included.
    m_count->setTextFormat(Qt::PlainText);

    auto *splitter = createChild<QSplitter>(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    m_list = createChild<QListWidget>(splitter);
    m_list->setAccessibleName(QStringLiteral("历史版本"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview = createChild<VersionText>(m_guard, splitter);
    m_preview->setAccessibleName(QStringLiteral("版本内容"));
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 420});

    m_restoreButton = createChild<QPushButton>(RestoreCaption, this);
    m_closeButton = createChild<QPushButton>(CloseCaption, this);
    // Return on the list or the text presses this; Return in the search field only searches
    // (see keyPressEvent).
    m_restoreButton->setDefault(true);

    // One grid: the search row above, the buttons at the right below.
    auto *grid = createChild<QGridLayout>(this);
    grid->addWidget(searchLabel, 0, 0);
    grid->addWidget(m_search, 0, 1, 1, 3);
    grid->addWidget(m_count, 1, 0, 1, 4);
    grid->addWidget(splitter, 2, 0, 1, 4);
    grid->addWidget(m_restoreButton, 3, 2);
    grid->addWidget(m_closeButton, 3, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    setTabOrder(m_search, m_list);
    setTabOrder(m_list, m_preview);
    setTabOrder(m_preview, m_restoreButton);
    setTabOrder(m_restoreButton, m_closeButton);

    m_searchTimer = createChild<QTimer>(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(SearchDelayMs);
    m_announcer = createChild<Announcer>(this);

    connect(m_search, &QLineEdit::textChanged, m_searchTimer, qOverload<>(&QTimer::start));
    connect(m_searchTimer, &QTimer::timeout, this, [this] { m_guard.run([this] { search(); }); });
    connect(m_search, &QLineEdit::returnPressed, this,
            [this] { m_guard.run([this] { search(); }); });
    connect(m_list, &QListWidget::currentRowChanged, this,
            [this](int row) { m_guard.run([this, row] { showVersion(row); }); });
    connect(m_restoreButton, &QPushButton::clicked, this,
            [this] { m_guard.run([this] { restoreShown(); }); });
    connect(m_closeButton, &QPushButton::clicked, this,
            [this] { m_guard.run([this] { reject(); }); });
    auto *find = createChild<QShortcut>(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] { m_guard.run([this] { focusSearch(); }); });
}

void HistoryWindow::listVersions(const QList<int> &indexes)
{
    {
        // Filled first and shown once: each current row on the way would read its version.
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        for (const int index : indexes)
            createChild<QListWidgetItem>(rowText(m_versions.at(index)), m_list)
                ->setData(VersionIndexRole, index);
        if (m_list->count() > 0)
            m_list->setCurrentRow(0);
    }
    showVersion(m_list->currentRow());
}

void HistoryWindow::showVersion(int row)
{
    m_shownBytes.reset();
    m_restoreButton->setEnabled(false);
    const QListWidgetItem *item = m_list->item(row);
    if (!item) {
        m_preview->clear();
        m_preview->setPlaceholderText(
            m_versions.isEmpty() ? NoVersionsText : m_count->text() + QStringLiteral("。"));
        m_preview->setAccessibleDescription(QString());
        return;
    }
    // Read out when the focus reaches the text: which version it is.
    m_preview->setAccessibleDescription(item->text());
    const HistoryVersion &version = m_versions.at(item->data(VersionIndexRole).toInt());
    QByteArray bytes;
    try {
        bytes = ChapterHistory::read(version, m_sizeLimit);
    } catch (const Failure &failure) {
        // The version stays listed, so the writer learns why it has no text and cannot be
        // restored; the text says what the failure box would.
        m_preview->setPlainText(UnreadableLead + failureDisplayText(failure.message()));
        return;
    }
    const QString text = CodePage::decode(bytes);
    m_preview->setPlainText(text);
    m_shownBytes = std::move(bytes);
    m_restoreButton->setEnabled(true);

    const qsizetype at = m_phrase.isEmpty() ? -1 : text.indexOf(m_phrase, 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    // Positions in the document count characters as the decoded text does: a line break is
    // one in both.
    QTextCursor match(m_preview->document());
    match.setPosition(int(at));
    match.setPosition(int(at + m_phrase.size()), QTextCursor::KeepAnchor);
    m_preview->setTextCursor(match);
    m_preview->centerCursor();
}

void HistoryWindow::search()
{
    m_searchTimer->stop();
    const QString phrase = m_search->text();
    // Return after the pause has searched already: the versions are not read twice.
    if (phrase == m_phrase)
        return;
    m_phrase = phrase;
    QList<int> found;
    int unsearched = 0;
    for (int index = 0; index < m_versions.size(); ++index) {
        if (phrase.isEmpty()) {
            found << index;
            continue;
        }
        QString text;
        try {
            // On characters, never bytes: a pair's second byte may look like a letter.
            text = CodePage::decode(ChapterHistory::read(m_versions.at(index), m_sizeLimit));
        } catch (const Failure &) {
            // Counted in the result's text; choosing the version shows why it cannot be read.
            ++unsearched;
            continue;
        }
        if (text.contains(phrase, Qt::CaseInsensitive))
            found << index;
    }
    m_count->setText(countText(phrase, found.size(), unsearched, m_versions.size()));
    listVersions(found);
    // The focus stays in the search field; a screen reader hears the result all the same.
    m_announcer->announce(m_count->text());
}

void HistoryWindow::restoreShown()
{
    if (!m_shownBytes)
        return;
    m_restore(*m_shownBytes);
    // Reached only when the restore did not fail: a failed one leaves the window to try again.
    accept();
}

void HistoryWindow::focusSearch()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

void HistoryWindow::keyPressEvent(QKeyEvent *event)
{
    m_guard.run([&] {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // The search field has searched on it; pressing the default button as well would
        // restore a version the writer has not looked at yet.
        if (enter && focusWidget() == m_search) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    });
}
