/*
 * Exercises the chapter history window the way a writer would, with keys, mouse and screen reader.
 * Before each test, init gives it a fresh temporary directory and ChapterHistory. The test stores
 * versions of chapter 1 through keep, then open shows the window and makes it active. The window's
 * restore callback records the bytes it gets and throws a Failure when m_restoreFailure is set.
 * Controls are found by accessible name or caption, so the tests also check what assistive tools
 * see. initTestCase pins the clock to UTC+8 before any test time is built.
 */
#include "chapters/chapterhistory.h"
#include "failure/failure.h"
#include "failure/handlerguard.h"
#include "skin/plainpalette.h"
#include "tests/support/darkdesktoptheme.h"
#include "tests/support/fakes.h"
#include "ui/historywindow.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Lets HistoryReason values travel through QTest::addColumn and QFETCH in the data-driven tests.
Q_DECLARE_METATYPE(HistoryReason)

namespace {

// Three versions of chapter 1, oldest first, in code page 936 with CR LF breaks. The oldest
// ends in 乤 (81 61), whose second byte is the letter "a" but which holds no "a" character.
const QByteArray OldestBytes("\xb4\xba\xc3\xdf\xb2\xbb\xbe\xf5\xcf\xfe\r\n"
                             "\xb4\xa6\xb4\xa6\xce\xc5\xcc\xe4\xc4\xf1\x81"
                             "a",
                             24);
// Same first line as OldestBytes, so that line is in every version and a search for it matches all
// three.
const QByteArray MiddleBytes("\xb4\xba\xc3\xdf\xb2\xbb\xbe\xf5\xcf\xfe\r\n"
                             "ABC\xd2\xb9\xc0\xb4\xb7\xe7\xd3\xea\xc9\xf9",
                             25);
const QByteArray NewestBytes("\xb4\xba\xc3\xdf\xb2\xbb\xbe\xf5\xcf\xfe\r\n"
                             "abc\xbb\xa8\xc2\xe4\xd6\xaa\xb6\xe0\xc9\xd9",
                             25);
// What the window must show for each byte array: every CR LF pair is read back as a single
// newline.
const QString OldestText = QStringLiteral("春眠不觉晓\n处处闻啼鸟乤");
const QString MiddleText = QStringLiteral("春眠不觉晓\nABC夜来风雨声");
const QString NewestText = QStringLiteral("春眠不觉晓\nabc花落知多少");
// Expected list rows, in the order local time, reason label, character count, with two spaces
// between fields. Each count is the character length of the matching text above, newline included:
// 5 + 1 + 6 = 12 for the oldest and 5 + 1 + 3 + 5 = 14 for the others.
const QString OldestRow = QStringLiteral("2026-12-10 09:00:00  打开时  12 字");
const QString MiddleRow = QStringLiteral("2026-12-11 10:30:00  切换前  14 字");
const QString NewestRow = QStringLiteral("2026-12-12 21:15:05  定时  14 字");

// Every test's clock reads China Standard Time, which has no summer time.
const QByteArray LocalZone = QByteArrayLiteral("CST-8");
// Default size limit handed to the window. Every stored array here is 24 or 25 bytes, so all of
// them fit.
const qint64 Limit = 1024;

// No time spec is given, so this is local time, which reads as UTC+8 once initTestCase has set TZ.
QDateTime localTime(int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
}

// List rows as displayed text, in display order, so one comparison checks both content and
// sorting.
QStringList rowTexts(const QListWidget &list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

} // namespace

// Fixture that owns a fresh history store per test, plus a record of every restore the window asks
// for.
class TestHistoryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rows_data();
    void rows();
    void versionsNewestFirst();
    void emptyHistory();
    void choosingRowShowsItsText();
    void copyByKeys();
    void copyByMenu();
    void search_data();
    void search();
    void searchWaitsForPause();
    void clearedSearchListsAll();
    void searchScrollsToMatch();
    void searchSkipsUnreadableVersions();
    void restore_data();
    void restore();
    void failedRestoreKeepsWindowOpen();
    void close_data();
    void close();
    void unreadableVersion_data();
    void unreadableVersion();
    void focusAndTabOrder();
    void fixedLookUnderDesktopTheme();

private:
    // Every version belongs to chapter 1, the chapter open asks the window to show. The returned
    // HistoryVersion gives the stored file's path to tests that damage it.
    HistoryVersion keep(const QByteArray &bytes, HistoryReason reason, const QDateTime &time)
    {
        return m_history->keep(1, bytes, reason, time);
    }
    void keepThree()
    {
        // Kept out of order: the list sorts by time, not by when the files came.
        keep(MiddleBytes, HistoryReason::Switched, localTime(12, 11, 10, 30, 0));
        keep(OldestBytes, HistoryReason::Opened, localTime(12, 10, 9, 0, 0));
        keep(NewestBytes, HistoryReason::Timed, localTime(12, 12, 21, 15, 5));
    }
    // The window as the editor's menu opens it, shown and active.
    std::unique_ptr<HistoryWindow> open(qint64 limit = Limit)
    {
        // The callback records the bytes before it may throw. A failed restore therefore still
        // shows up in m_restored, which lets the tests count attempts.
        auto window = std::make_unique<HistoryWindow>(
            *m_history, 1, QStringLiteral("第一章"), limit, m_guard,
            [this](const QByteArray &bytes) {
                m_restored << bytes;
                if (!m_restoreFailure.isEmpty())
                    throw Failure(m_restoreFailure);
            },
            nullptr);
        // A modal window must be shown and active before key clicks reach its controls. If
        // activation times out, qFatal stops the run rather than letting every later check fail
        // for an unrelated reason.
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the history window did not become active");
        return window;
    }
    // Controls found as a screen reader finds them: by their names and captions.
    template <class Control> static Control *named(const QWidget &window, const QString &name)
    {
        // Takes the first child whose accessible name matches, so these names must stay unique
        // within the window. If none matches, qFatal stops the run.
        const QList<Control *> controls = window.findChildren<Control *>();
        for (Control *control : controls)
            if (control->accessibleName() == name)
                return control;
        qFatal("no control named %s", qPrintable(name));
    }
    static QListWidget *list(const QWidget &window)
    {
        return named<QListWidget>(window, QStringLiteral("历史版本"));
    }
    static QPlainTextEdit *text(const QWidget &window)
    {
        return named<QPlainTextEdit>(window, QStringLiteral("版本内容"));
    }
    static QLineEdit *searchField(const QWidget &window)
    {
        return named<QLineEdit>(window, QStringLiteral("搜索"));
    }
    static QPushButton *button(const QWidget &window, const QString &caption)
    {
        // Matches the visible caption exactly, so changing a button's text breaks every lookup
        // that uses it.
        const QList<QPushButton *> buttons = window.findChildren<QPushButton *>();
        for (QPushButton *candidate : buttons)
            if (candidate->text() == caption)
                return candidate;
        qFatal("no button %s", qPrintable(caption));
    }
    static QString countText(const QWidget &window)
    {
        // Relies on the count label being the only label without a buddy. Labels that caption a
        // control have that control as buddy and are skipped. Returns an empty string if every
        // label has one.
        const QList<QLabel *> labels = window.findChildren<QLabel *>();
        for (const QLabel *label : labels)
            if (!label->buddy())
                return label->text();
        return QString();
    }
    static void searchFor(const QWidget &window, const QString &phrase)
    {
        // Focus and select-all first, so the new phrase replaces whatever an earlier search left
        // in the field.
        QLineEdit *field = searchField(window);
        field->setFocus();
        field->selectAll();
        // An empty phrase is typed as a Backspace over the selection, which empties the field.
        if (phrase.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            type(field, phrase);
        // Return searches at once, so tests need not wait for the pause after typing that
        // searchWaitsForPause checks.
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Text as an input method commits it, Chinese included.
    static void type(QWidget *field, const QString &text)
    {
        // A commit string inserts the whole phrase in one event, with no key presses, which key
        // clicks cannot do for Chinese characters.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(field, &commit);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ChapterHistory> m_history;
    FakeFailureDisplay m_failures;
    // Built from m_failures, which is declared just above it. Member order guarantees m_failures
    // is constructed first.
    HandlerGuard m_guard{m_failures};
    // Bytes of each restore attempt, in call order, failed attempts included.
    QList<QByteArray> m_restored;
    // Non-empty makes the next restore callback throw a Failure carrying this message.
    QString m_restoreFailure;
};

void TestHistoryWindow::initTestCase()
{
    // Set before any test data is built, so every local time in this file, expected rows included,
    // is taken as UTC+8.
    qputenv("TZ", LocalZone);
}

void TestHistoryWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // ChapterHistory is given this novel directory next to its own history directory, and the
    // directory is created here before ChapterHistory is constructed.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("novel")));
    m_history = std::make_unique<ChapterHistory>(m_dir->filePath(QStringLiteral("history")),
                                                 m_dir->filePath(QStringLiteral("novel")));
    // Assigned in place rather than replaced, so m_guard keeps referring to the same object and
    // its shown list starts empty in each test.
    m_failures = FakeFailureDisplay();
    m_restored.clear();
    m_restoreFailure.clear();
}

void TestHistoryWindow::cleanup()
{
    // Destroys the history before the temporary directory that holds its files is removed.
    m_history.reset();
    m_dir.reset();
}

void TestHistoryWindow::rows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<HistoryReason>("reason");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("row");

    const QDateTime evening = localTime(12, 13, 20, 55, 12);
    // Fourteen bytes: a two-byte CR LF plus twelve bytes of double-byte characters. That gives 6
    // characters plus 1 line break, 7 in all.
    QTest::newRow("opened, a line break counted once")
        << QByteArray("\xb5\xda\xd2\xbb\xd0\xd0\r\n\xb5\xda\xb6\xfe\xd0\xd0", 14)
        << HistoryReason::Opened << evening << QStringLiteral("2026-12-13 20:55:12  打开时  7 字");
    // Stored at 12:55:12 UTC and shown 8 hours later, at 20:55:12 local.
    QTest::newRow("switched, kept in UTC and shown in local time")
        << QByteArray("abc") << HistoryReason::Switched
        << QDateTime(QDate(2026, 12, 13), QTime(12, 55, 12), Qt::UTC)
        << QStringLiteral("2026-12-13 20:55:12  切换前  3 字");
    // 19:00 at UTC−5 is 00:00 UTC the next day. Adding 8 hours gives 08:00 local, so the shown
    // date moves forward one day.
    QTest::newRow("closed, kept five hours behind UTC, shown the next day")
        << QByteArray("\xd2\xb9\xc0\xb4\xb7\xe7\xd3\xea\xc9\xf9", 10) << HistoryReason::Closed
        << QDateTime(QDate(2026, 12, 13), QTime(19, 0, 0), Qt::OffsetFromUTC, -5 * 3600)
        << QStringLiteral("2026-12-14 08:00:00  关闭前  5 字");
    QTest::newRow("large removal") << QByteArray("x") << HistoryReason::LargeRemoval << evening
                                   << QStringLiteral("2026-12-13 20:55:12  大段删除前  1 字");
    // 20:55:12.999 is cut to 20:55:12, not rounded up to the next second.
    QTest::newRow("timed, milliseconds not shown")
        << QByteArray("x") << HistoryReason::Timed
        << QDateTime(QDate(2026, 12, 13), QTime(20, 55, 12, 999))
        << QStringLiteral("2026-12-13 20:55:12  定时  1 字");
    QTest::newRow("editor's version given up")
        << QByteArray("x") << HistoryReason::EditorGivenUp << evening
        << QStringLiteral("2026-12-13 20:55:12  编辑器中的版本  1 字");
    QTest::newRow("disk's version given up")
        << QByteArray("x") << HistoryReason::DiskGivenUp << evening
        << QStringLiteral("2026-12-13 20:55:12  磁盘上的版本  1 字");
    // An empty chapter still gets a row, with a count of 0.
    QTest::newRow("restored over, empty chapter")
        << QByteArray() << HistoryReason::Restored << evening
        << QStringLiteral("2026-12-13 20:55:12  恢复前  0 字");
}

void TestHistoryWindow::rows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(HistoryReason, reason);
    QFETCH(QDateTime, time);
    QFETCH(QString, row);

    // One version per run, so the list must hold exactly one row, built from that version's time,
    // reason and size.
    keep(bytes, reason, time);
    const auto window = open();
    QCOMPARE(rowTexts(*list(*window)), QStringList{row});
}

void TestHistoryWindow::versionsNewestFirst()
{
    keepThree();
    const auto window = open();

    // Title and accessible name are the chapter name passed to open, followed by a fixed suffix.
    QCOMPARE(window->windowTitle(), QStringLiteral("第一章的历史版本"));
    QCOMPARE(window->accessibleName(), QStringLiteral("第一章的历史版本"));
    QVERIFY(window->isModal());
    // keepThree stored them middle, oldest, newest. This order proves the list sorts by time.
    QCOMPARE(rowTexts(*list(*window)), (QStringList{NewestRow, MiddleRow, OldestRow}));
    // With no search, the label shows the total as "共 N 个版本".
    QCOMPARE(countText(*window), QStringLiteral("共 3 个版本"));
    QCOMPARE(searchField(*window)->placeholderText(), QStringLiteral("搜索历史版本中的文字"));
    // A screen reader reads each row as it shows.
    QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(list(*window));
    QVERIFY(rows);
    QStringList read;
    // Each accessible child must expose exactly the row's visible text as its name.
    for (int child = 0; child < rows->childCount(); ++child)
        read << rows->child(child)->text(QAccessible::Name);
    QCOMPARE(read, (QStringList{NewestRow, MiddleRow, OldestRow}));
}

void TestHistoryWindow::emptyHistory()
{
    const auto window = open();

    QCOMPARE(list(*window)->count(), 0);
    QVERIFY(text(*window)->toPlainText().isEmpty());
    // With no versions, the text box stays empty and its placeholder explains why.
    QCOMPARE(text(*window)->placeholderText(), QStringLiteral("这一章还没有历史版本。"));
    QVERIFY(!button(*window, QStringLiteral("恢复此版本"))->isEnabled());
    // Return with no current row must neither call the restore callback nor close the window.
    QTest::keyClick(list(*window), Qt::Key_Return);
    QVERIFY(m_restored.isEmpty());
    QVERIFY(window->isVisible());
}

void TestHistoryWindow::choosingRowShowsItsText()
{
    keepThree();
    const auto window = open();
    QPlainTextEdit *shown = text(*window);

    // Opening selects the first row, the newest version, and shows its text.
    QCOMPARE(list(*window)->currentRow(), 0);
    QCOMPARE(shown->toPlainText(), NewestText);
    QVERIFY(shown->isReadOnly());
    // The text box's accessible description follows the chosen row, so a screen reader can tell
    // which version is being read.
    QCOMPARE(shown->accessibleDescription(), NewestRow);
    QTest::keyClick(list(*window), Qt::Key_Down);
    QCOMPARE(shown->toPlainText(), MiddleText);
    // End jumps to the last row, the oldest version.
    QTest::keyClick(list(*window), Qt::Key_End);
    QCOMPARE(shown->toPlainText(), OldestText);
    QCOMPARE(shown->accessibleDescription(), OldestRow);
    QVERIFY(button(*window, QStringLiteral("恢复此版本"))->isEnabled());
    // Typing into the shown version changes nothing.
    shown->setFocus();
    // Edits are sent to the read-only box, and its text must stay unchanged.
    QTest::keyClicks(shown, QStringLiteral("x"));
    QTest::keyClick(shown, Qt::Key_Delete);
    QCOMPARE(shown->toPlainText(), OldestText);
}

void TestHistoryWindow::copyByKeys()
{
    keepThree();
    const auto window = open();
    QPlainTextEdit *shown = text(*window);
    // Cleared first, so a passing comparison cannot come from something copied earlier.
    QApplication::clipboard()->clear();

    shown->setFocus();
    QTest::keyClick(shown, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), NewestText);
    // Part of a line, chosen by keys alone.
    QTest::keyClick(shown, Qt::Key_Down);
    QTest::keyClick(shown, Qt::Key_Home);
    QTest::keyClick(shown, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(shown, Qt::Key_Right, Qt::ShiftModifier);
    // Ctrl+Insert is the second copy shortcut and is checked separately from Ctrl+C.
    QTest::keyClick(shown, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ab"));
}

void TestHistoryWindow::copyByMenu()
{
    keepThree();
    const auto window = open();
    QPlainTextEdit *shown = text(*window);
    QApplication::clipboard()->clear();
    shown->setFocus();
    // The shown text starts with the cursor at its beginning, so two Shift+Right select the first
    // two characters.
    QTest::keyClick(shown, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(shown, Qt::Key_Right, Qt::ShiftModifier);

    QStringList offered;
    // The context menu runs its own event loop until closed, so this zero-delay timer fires inside
    // that loop. There it records each action, triggers copy and closes the menu. If no popup is
    // active, offered stays empty and the comparison below fails.
    QTimer::singleShot(0, this, [&offered] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions)
            offered << action->text() +
                           (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
        for (QAction *action : actions)
            if (action->text() == QStringLiteral("复制"))
                action->trigger();
        menu->close();
    });
    // A keyboard-reason request at the cursor, as the menu key would send it. It goes to the
    // viewport, where QPlainTextEdit receives context-menu events.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, shown->cursorRect().center(),
                              shown->mapToGlobal(shown->cursorRect().center()));
    QApplication::sendEvent(shown->viewport(), &request);

    // Only copy and select-all are offered, both enabled. A disabled action would carry the "
    // (off)" suffix.
    QCOMPARE(offered, (QStringList{QStringLiteral("复制"), QStringLiteral("选择所有")}));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("春眠"));
    // Copying from the menu must not reach the failure display.
    QVERIFY(m_failures.shown.isEmpty());
}

void TestHistoryWindow::search_data()
{
    QTest::addColumn<QString>("phrase");
    // rows: expected list; count: label text; selected: text selected in the shown version;
    // placeholder: text box hint when nothing matches.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("placeholder");

    QTest::newRow("only in the oldest version")
        << QStringLiteral("啼鸟") << QStringList{OldestRow} << QStringLiteral("找到 1 个版本")
        << QStringLiteral("啼鸟") << QString();
    QTest::newRow("in every version")
        << QStringLiteral("不觉") << QStringList{NewestRow, MiddleRow, OldestRow}
        << QStringLiteral("找到 3 个版本") << QStringLiteral("不觉") << QString();
    // Matching ignores Latin case. The newest version is shown first, so its own "abc" is what
    // gets selected.
    QTest::newRow("Latin letters in either case, selected as written in the version")
        << QStringLiteral("Abc") << QStringList{NewestRow, MiddleRow}
        << QStringLiteral("找到 2 个版本") << QStringLiteral("abc") << QString();
    // The oldest holds the byte "a" only as the second half of a character.
    QTest::newRow("a letter matched on characters, not bytes")
        << QStringLiteral("a") << QStringList{NewestRow, MiddleRow}
        << QStringLiteral("找到 2 个版本") << QStringLiteral("a") << QString();
    // With no match, the label quotes the phrase, and the text box placeholder repeats it with a
    // full stop.
    QTest::newRow("in no version")
        << QStringLiteral("秋风") << QStringList() << QStringLiteral("没有版本包含“秋风”")
        << QString() << QStringLiteral("没有版本包含“秋风”。");
    // The phrase appears literally in the label and placeholder; its markup is not rendered.
    QTest::newRow("markup shown as typed")
        << QStringLiteral("<b>x</b>") << QStringList() << QStringLiteral("没有版本包含“<b>x</b>”")
        << QString() << QStringLiteral("没有版本包含“<b>x</b>”。");
}

void TestHistoryWindow::search()
{
    QFETCH(QString, phrase);
    QFETCH(QStringList, rows);
    QFETCH(QString, count);
    QFETCH(QString, selected);
    QFETCH(QString, placeholder);

    keepThree();
    const auto window = open();
    searchFor(*window, phrase);

    QCOMPARE(rowTexts(*list(*window)), rows);
    QCOMPARE(countText(*window), count);
    QCOMPARE(text(*window)->textCursor().selectedText(), selected);
    // Restore is possible only when a match is listed and shown.
    QCOMPARE(button(*window, QStringLiteral("恢复此版本"))->isEnabled(), !rows.isEmpty());
    if (rows.isEmpty()) {
        QVERIFY(text(*window)->toPlainText().isEmpty());
        QCOMPARE(text(*window)->placeholderText(), placeholder);
    } else {
        // When something matches, the first matching row becomes current.
        QCOMPARE(list(*window)->currentRow(), 0);
    }
    // The keys went to the search field, not to a restore.
    QVERIFY(window->isVisible());
    QVERIFY(m_restored.isEmpty());
}

void TestHistoryWindow::searchWaitsForPause()
{
    keepThree();
    const auto window = open();
    // Typed without Return, so only the pause timer can start the search.
    type(searchField(*window), QStringLiteral("啼鸟"));

    // Not read on every key: the list changes once typing pauses.
    QCOMPARE(list(*window)->count(), 3);
    // The list still holds all three rows just after typing. QTRY_COMPARE then polls until the
    // delayed search has run.
    QTRY_COMPARE(rowTexts(*list(*window)), QStringList{OldestRow});
    QCOMPARE(text(*window)->toPlainText(), OldestText);
    QCOMPARE(text(*window)->textCursor().selectedText(), QStringLiteral("啼鸟"));
}

void TestHistoryWindow::clearedSearchListsAll()
{
    keepThree();
    const auto window = open();
    searchFor(*window, QStringLiteral("啼鸟"));
    QCOMPARE(list(*window)->count(), 1);

    // Clearing the phrase and pressing Return must bring back the full list and the total count.
    searchFor(*window, QString());
    QCOMPARE(rowTexts(*list(*window)), (QStringList{NewestRow, MiddleRow, OldestRow}));
    QCOMPARE(countText(*window), QStringLiteral("共 3 个版本"));
    QCOMPARE(text(*window)->toPlainText(), NewestText);
    // No leftover selection of the old phrase in the newest version's text.
    QVERIFY(!text(*window)->textCursor().hasSelection());
}

void TestHistoryWindow::searchScrollsToMatch()
{
    // 400 lines "行", then the phrase on a line of its own.
    QByteArray bytes;
    for (int line = 0; line < 400; ++line)
        bytes += QByteArray("\xd0\xd0\r\n", 4);
    bytes += QByteArray("\xbd\xe1\xce\xb2", 4); // 结尾
    keep(bytes, HistoryReason::Timed, localTime(12, 12, 8, 0, 0));
    // The version is 400 × 4 + 4 = 1604 bytes, over the default 1024, so a 1 MiB limit is passed
    // to let it be read.
    const auto window = open(1 << 20);
    QPlainTextEdit *shown = text(*window);
    QCOMPARE(shown->verticalScrollBar()->value(), 0);

    searchFor(*window, QStringLiteral("结尾"));
    QCOMPARE(shown->textCursor().selectedText(), QStringLiteral("结尾"));
    QCOMPARE(shown->textCursor().selectionStart(), 800);
    // The match is far below the first screen, so the box must scroll down and bring the selected
    // text into the viewport.
    QVERIFY(shown->verticalScrollBar()->value() > 0);
    QVERIFY(shown->viewport()->rect().contains(shown->cursorRect()));
}

void TestHistoryWindow::searchSkipsUnreadableVersions()
{
    keep(QByteArray("\xd2\xb9\xc0\xb4", 4), HistoryReason::Opened, localTime(12, 10, 9, 0, 0));
    QByteArray large;
    for (int copy = 0; copy < 10; ++copy)
        large += QByteArray("\xd2\xb9\xc0\xb4\xb7\xe7\xd3\xea\xc9\xf9", 10); // 夜来风雨声
    // Ten 10-byte copies make 100 bytes, over the 64-byte limit given to open below, so this
    // version cannot be read for searching. The 4-byte version fits.
    keep(large, HistoryReason::Timed, localTime(12, 11, 9, 0, 0));
    const auto window = open(64);

    searchFor(*window, QStringLiteral("夜来"));
    // Only the small version is listed. Its 4 bytes read back as 2 characters.
    QCOMPARE(rowTexts(*list(*window)),
             QStringList{QStringLiteral("2026-12-10 09:00:00  打开时  2 字")});
    QCOMPARE(countText(*window), QStringLiteral("找到 1 个版本，另有 1 个版本未能搜索"));

    searchFor(*window, QStringLiteral("风雨"));
    QCOMPARE(list(*window)->count(), 0);
    // A phrase found only in the unreadable version gives no rows, and the label still reports the
    // version it could not search.
    QCOMPARE(countText(*window), QStringLiteral("没有版本包含“风雨”，另有 1 个版本未能搜索"));
}

void TestHistoryWindow::restore_data()
{
    // how picks the restore gesture, down is the number of Down presses from the first row, and
    // bytes is the version expected in the callback.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("down");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("Return on the newest") << QStringLiteral("Return") << 0 << NewestBytes;
    QTest::newRow("Return on the oldest") << QStringLiteral("Return") << 2 << OldestBytes;
    QTest::newRow("keypad Enter on the middle") << QStringLiteral("Enter") << 1 << MiddleBytes;
    // Return in the read-only text box restores too, starting from the row chosen in the list.
    QTest::newRow("Return in the shown text") << QStringLiteral("text") << 1 << MiddleBytes;
    QTest::newRow("the button") << QStringLiteral("button") << 2 << OldestBytes;
}

void TestHistoryWindow::restore()
{
    QFETCH(QString, how);
    QFETCH(int, down);
    QFETCH(QByteArray, bytes);

    keepThree();
    const auto window = open();
    // Each Down moves one row from the newest: 1 is the middle version, 2 the oldest.
    for (int step = 0; step < down; ++step)
        QTest::keyClick(list(*window), Qt::Key_Down);

    if (how == QStringLiteral("Return")) {
        QTest::keyClick(list(*window), Qt::Key_Return);
    } else if (how == QStringLiteral("Enter")) {
        QTest::keyClick(list(*window), Qt::Key_Enter, Qt::KeypadModifier);
    } else if (how == QStringLiteral("text")) {
        text(*window)->setFocus();
        QTest::keyClick(text(*window), Qt::Key_Return);
    } else {
        QTest::mouseClick(button(*window, QStringLiteral("恢复此版本")), Qt::LeftButton);
    }

    // Exactly one callback with the chosen version's stored bytes. The window then closes as
    // Accepted.
    QCOMPARE(m_restored, QList<QByteArray>{bytes});
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), int(QDialog::Accepted));
    QVERIFY(m_failures.shown.isEmpty());
}

void TestHistoryWindow::failedRestoreKeepsWindowOpen()
{
    keepThree();
    const auto window = open();
    // From here on the restore callback throws a Failure carrying this message.
    m_restoreFailure = QStringLiteral("Cannot create file \"/novel/01.chr\". Permission denied");

    QTest::keyClick(list(*window), Qt::Key_Return);
    // The thrown Failure's message goes to the failure display unchanged, and the window stays
    // open with a Rejected result.
    QCOMPARE(m_failures.shown, QStringList{m_restoreFailure});
    // The bytes were still handed over once before the throw.
    QCOMPARE(m_restored, QList<QByteArray>{NewestBytes});
    QVERIFY(window->isVisible());
    QCOMPARE(window->result(), int(QDialog::Rejected));

    // The writer may try again once the cause is gone.
    m_restoreFailure.clear();
    QTest::keyClick(list(*window), Qt::Key_Return);
    // The second attempt passes the same newest bytes again, and success closes the window.
    QCOMPARE(m_restored, (QList<QByteArray>{NewestBytes, NewestBytes}));
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), int(QDialog::Accepted));
}

void TestHistoryWindow::close_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape on the list") << QStringLiteral("list");
    QTest::newRow("Escape in the search field") << QStringLiteral("search");
    QTest::newRow("the close button") << QStringLiteral("button");
}

void TestHistoryWindow::close()
{
    QFETCH(QString, how);

    keepThree();
    const auto window = open();
    if (how == QStringLiteral("list")) {
        QTest::keyClick(list(*window), Qt::Key_Escape);
    } else if (how == QStringLiteral("search")) {
        // With text in the search field, Escape still closes the whole window; it does not just
        // clear the field.
        type(searchField(*window), QStringLiteral("春"));
        QTest::keyClick(searchField(*window), Qt::Key_Escape);
    } else {
        QTest::mouseClick(button(*window, QStringLiteral("关闭")), Qt::LeftButton);
    }

    QVERIFY(!window->isVisible());
    // Every way of closing ends as Rejected, with no restore and no failure shown.
    QCOMPARE(window->result(), int(QDialog::Rejected));
    QVERIFY(m_restored.isEmpty());
    QVERIFY(m_failures.shown.isEmpty());
}

void TestHistoryWindow::unreadableVersion_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // damage: empty leaves the file alone, "garble" overwrites it, "remove" deletes it. message:
    // the expected text box contents.
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");

    // Seventeen bytes against a 16-byte limit: one byte over is enough to refuse reading.
    QTest::newRow("one byte over the limit")
        << QByteArray(17, 'x') << qint64(16) << QString()
        << QStringLiteral("无法读取这个版本：Text exceeds memo capacity.");
    QTest::newRow("changed since it was kept")
        << OldestBytes << Limit << QStringLiteral("garble")
        << QStringLiteral("无法读取这个版本：Stream read error.");
    // %1 is filled with the stored file's native path in the test.
    QTest::newRow("removed since the window opened")
        << OldestBytes << Limit << QStringLiteral("remove")
        << QStringLiteral("无法读取这个版本：Cannot open file \"%1\". No such file or directory.");
}

void TestHistoryWindow::unreadableVersion()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, limit);
    QFETCH(QString, damage);
    QFETCH(QString, message);

    // The damaged version is the older one, so it sits in the second row, under the readable "new"
    // version.
    const HistoryVersion broken = keep(bytes, HistoryReason::Opened, localTime(12, 10, 9, 0, 0));
    keep(QByteArray("new"), HistoryReason::Timed, localTime(12, 11, 9, 0, 0));
    const auto window = open(limit);
    // Damage happens after the window has opened and listed both versions. The failure therefore
    // appears only when the row is chosen and its file is read.
    QFile file(broken.path);
    if (damage == QStringLiteral("garble")) {
        // Opened for read-write without truncation. Same-length 'z' bytes keep the file's size but
        // change every byte.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write(QByteArray(int(bytes.size()), 'z')) == bytes.size());
        file.close();
    } else if (damage == QStringLiteral("remove")) {
        QVERIFY(file.remove());
    }

    QTest::keyClick(list(*window), Qt::Key_Down);
    QCOMPARE(list(*window)->currentRow(), 1);
    if (damage == QStringLiteral("remove"))
        message = message.arg(QDir::toNativeSeparators(broken.path));
    QCOMPARE(text(*window)->toPlainText(), message);
    // The read error is shown in the text box, restore is disabled, and Return on the row does
    // nothing.
    QVERIFY(!button(*window, QStringLiteral("恢复此版本"))->isEnabled());
    QTest::keyClick(list(*window), Qt::Key_Return);
    QVERIFY(m_restored.isEmpty());
    QVERIFY(window->isVisible());
    // An unreadable version is not reported through the failure display.
    QVERIFY(m_failures.shown.isEmpty());

    // Back on a readable version, it restores again.
    QTest::keyClick(list(*window), Qt::Key_Up);
    QTest::keyClick(list(*window), Qt::Key_Return);
    QCOMPARE(m_restored, QList<QByteArray>{QByteArray("new")});
}

void TestHistoryWindow::focusAndTabOrder()
{
    keepThree();
    const auto window = open();
    QListWidget *versions = list(*window);
    // On opening, the version list holds focus with the newest row current.
    QCOMPARE(QApplication::focusWidget(), versions);
    QCOMPARE(versions->currentRow(), 0);

    const QList<QWidget *> order = {text(*window), button(*window, QStringLiteral("恢复此版本")),
                                    button(*window, QStringLiteral("关闭")), searchField(*window),
                                    versions};
    // Each Tab goes to whichever widget has focus now. The cycle runs text, restore, close, search
    // and back to the list.
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Ctrl+F reaches the search from anywhere.
    QTest::keyClick(versions, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), searchField(*window));
}

void TestHistoryWindow::fixedLookUnderDesktopTheme()
{
    keepThree();
    const QPalette plain = plainPalette();
    QPalette windowPalette;
    QColor listBase, textColour, background;
    QString listStyle, textStyle;
    {
        const DarkDesktopTheme dark;
        const auto window = open();
        windowPalette = window->palette();
        listBase = list(*window)->palette().color(QPalette::Base);
        textColour = text(*window)->palette().color(QPalette::Text);
        listStyle = list(*window)->style()->name();
        textStyle = text(*window)->style()->name();
        // Below the short text, the text box's own background.
        const QImage shown = text(*window)->viewport()->grab().toImage();
        // A point four pixels in from the viewport's bottom-right corner lies below the two short
        // lines of text. Its colour is therefore the box's background, which must be white.
        background = shown.pixelColor(shown.width() - 4, shown.height() - 4);
    }

    // Under the dark theme, the window's palette must still equal plainPalette, and both controls
    // must use the Fusion style.
    QVERIFY(windowPalette == plain);
    QCOMPARE(listBase, plain.color(QPalette::Base));
    QCOMPARE(textColour, plain.color(QPalette::Text));
    QCOMPARE(listStyle.toLower(), QStringLiteral("fusion"));
    QCOMPARE(textStyle.toLower(), QStringLiteral("fusion"));
    QCOMPARE(background, QColor(Qt::white));
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
