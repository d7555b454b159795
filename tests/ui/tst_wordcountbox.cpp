/*
 * Tests the word count box through its public `count(chapter, bytes, selection)` call, using the
 * chapter files that `writeNovel` puts into a fresh fixture directory. Each test reads back what
 * the box shows: the table rows as a screen reader would meet them, the label below the table, and
 * each announcement caught by `AnnouncementLog`. The cases cover the figures themselves, chapters
 * that cannot be read, a newer count replacing one still running, closing the window during a
 * count, and keyboard use and look. `init` and `cleanup` bracket every test, and any failure
 * passed to `m_failures` fails it.
 */
#include "failure/handlerguard.h"
#include "skin/plainpalette.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/fakes.h"
#include "ui/announcer.h"
#include "ui/wordcountbox.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <sys/stat.h>

namespace {

// 　　他笑了。 CR LF “你好，”她说。 CR LF: 12 words, 7 Chinese, 12 non-space, 2 paragraphs.
const QByteArray
    ChapterOneBytes("\xa1\xa1\xa1\xa1\xcb\xfb\xd0\xa6\xc1\xcb\xa1\xa3\r\n"
                    "\xa1\xb0\xc4\xe3\xba\xc3\xa3\xac\xa1\xb1\xcb\xfd\xcb\xb5\xa1\xa3\r\n",
                    32);
// On disk, and never counted while chapter 1 is open: 4 words, 15 non-space, 1 paragraph.
const QByteArray ChapterOneFile("one two three four");
// 2 words, 9 non-space, 1 paragraph.
const QByteArray ChapterTwoFile("don't stop");
// 𠮷野家, the first in its four-byte form: 3 words, 3 Chinese, 3 non-space, 1 paragraph.
const QByteArray ChapterFourFile("\x95\x34\xb2\x35\xd2\xb0\xbc\xd2", 8);

using Rows = QList<QStringList>;

// Records each announcement's details as the announcer shows it.
class AnnouncementLog : public QObject
{
public:
    // One entry per Show event of the watched widget, in order, so a repeated or early
    // announcement shows up as an extra entry.
    QStringList details;

protected:
    // Only watches, never consumes: returning false lets every event reach the watched widget as
    // before.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The description is read when the widget is shown, so it records what was on screen at
        // that moment, not any later value.
        if (event->type() == QEvent::Show)
            details << static_cast<QWidget *>(watched)->accessibleDescription();
        return false;
    }
};

} // namespace

class TestWordCountBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so every case starts in an empty
    // directory.
    void init()
    {
        m_dir.enter();
        // Assigns a new fake in place rather than replacing the member, so `m_guard`, which was
        // built from it, sees the cleared state.
        m_failures = FakeFailureDisplay();
    }
    void cleanup() { m_dir.leave(); }

    void figures_data();
    void figures();
    void unreadableChapter();
    void newestInputWins();
    void destroyedWhileCounting();
    void keysAndLook();

private:
    // Chapter 3 is left out on purpose, so the book total also has to handle a missing chapter,
    // which counts as zero.
    static void writeNovel()
    {
        ChapterDirFixture::write(QStringLiteral("novel/01.chr"), ChapterOneFile);
        ChapterDirFixture::write(QStringLiteral("novel/02.chr"), ChapterTwoFile);
        ChapterDirFixture::write(QStringLiteral("novel/04.chr"), ChapterFourFile);
    }
    // The box has no parent, so the `unique_ptr` owns it. A log, when given, watches the box's
    // Announcer child.
    std::unique_ptr<WordCountBox> makeBox(AnnouncementLog *log = nullptr)
    {
        auto box = std::make_unique<WordCountBox>(m_guard, nullptr);
        if (log)
            box->findChild<Announcer *>()->installEventFilter(log);
        return box;
    }
    // Looks the table up by its accessible name, so the test also checks that the name is set.
    // `qFatal` aborts the run if no table has that name.
    static QTableWidget *table(const QWidget &box)
    {
        const QList<QTableWidget *> tables = box.findChildren<QTableWidget *>();
        for (QTableWidget *candidate : tables)
            if (candidate->accessibleName() == QStringLiteral("字数统计"))
                return candidate;
        qFatal("no table named 字数统计");
    }
    // Each row as a screen reader reads it: its header, then its cells.
    static Rows rows(const QWidget &box)
    {
        // Column 0 of each returned row is the vertical header text, so `at(1)` is the first
        // figure column. Missing items read as empty strings instead of crashing.
        const QTableWidget *shown = table(box);
        Rows all;
        for (int row = 0; row < shown->rowCount(); ++row) {
            const QTableWidgetItem *header = shown->verticalHeaderItem(row);
            QStringList cells{header ? header->text() : QString()};
            for (int column = 0; column < shown->columnCount(); ++column) {
                const QTableWidgetItem *item = shown->item(row, column);
                cells << (item ? item->text() : QString());
            }
            all << cells;
        }
        return all;
    }
    static QStringList columnTitles(const QWidget &box)
    {
        const QTableWidget *shown = table(box);
        QStringList titles;
        for (int column = 0; column < shown->columnCount(); ++column)
            titles << shown->horizontalHeaderItem(column)->text();
        return titles;
    }
    // What the line below the table says; empty while it is hidden.
    static QString unreadableText(const QWidget &box)
    {
        // Takes the box's first `QLabel` child, which the test treats as the line below the table.
        const QLabel *label = box.findChild<QLabel *>();
        return label && label->isVisible() ? label->text() : QString();
    }
    QString chapterPath(int chapter) const
    {
        // The canonical path resolves any symbolic links in the fixture directory, so it can match
        // the full paths expected in the unreadable reasons. The `"0%1"` format only fits chapters
        // 1 to 9.
        return QDir(m_dir.path()).canonicalPath() + QStringLiteral("/novel/0%1.chr").arg(chapter);
    }

    ChapterDirFixture m_dir;
    FakeFailureDisplay m_failures;
    // Declared after `m_failures`, and members are built in declaration order, so the fake already
    // exists when the guard is constructed.
    HandlerGuard m_guard{m_failures};
};

// Book totals add the open chapter's editor bytes to the other chapter files. For row 1: words
// 12+2+3=17, Chinese 7+0+3=10, non-space 12+9+3=24, paragraphs 2+1+1=4. For row 3: 3+4+3=10,
// 0+0+3=3, 3+15+3=21, 1+1+1=3.
void TestWordCountBox::figures_data()
{
    QTest::addColumn<int>("chapter");
    QTest::addColumn<QByteArray>("chapterBytes");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<Rows>("expected");
    QTest::addColumn<QString>("announced");

    // 01.chr is not counted; 02 and 04 from their files, 03 missing: 0.
    QTest::newRow("chapter 1 open, no selection")
        << 1 << ChapterOneBytes << QString()
        << Rows{{QStringLiteral("第一章（本章）"), QStringLiteral("12"), QStringLiteral("7"),
                 QStringLiteral("12"), QStringLiteral("2")},
                {QStringLiteral("全书"), QStringLiteral("17"), QStringLiteral("10"),
                 QStringLiteral("24"), QStringLiteral("4")}}
        << QStringLiteral("本章 12 字，全书 17 字");
    // The editor's selection breaks its lines with U+2029.
    QTest::newRow("chapter 1 open, a selection over two paragraphs")
        << 1 << ChapterOneBytes << QStringLiteral("他笑了。\u2029“你好")
        << Rows{{QStringLiteral("第一章（本章）"), QStringLiteral("12"), QStringLiteral("7"),
                 QStringLiteral("12"), QStringLiteral("2")},
                {QStringLiteral("选中部分"), QStringLiteral("7"), QStringLiteral("5"),
                 QStringLiteral("7"), QStringLiteral("2")},
                {QStringLiteral("全书"), QStringLiteral("17"), QStringLiteral("10"),
                 QStringLiteral("24"), QStringLiteral("4")}}
        << QStringLiteral("本章 12 字，选中部分 7 字，全书 17 字");
    // The editor holds what is not saved yet: chapter 2 counts from it, 01.chr from its file.
    QTest::newRow("chapter 2 open, its file holding older text")
        << 2 << QByteArray("a b c") << QString()
        << Rows{{QStringLiteral("第二章（本章）"), QStringLiteral("3"), QStringLiteral("0"),
                 QStringLiteral("3"), QStringLiteral("1")},
                {QStringLiteral("全书"), QStringLiteral("10"), QStringLiteral("3"),
                 QStringLiteral("21"), QStringLiteral("3")}}
        << QStringLiteral("本章 3 字，全书 10 字");
}

void TestWordCountBox::figures()
{
    QFETCH(int, chapter);
    QFETCH(QByteArray, chapterBytes);
    QFETCH(QString, selection);
    QFETCH(Rows, expected);
    QFETCH(QString, announced);
    writeNovel();
    AnnouncementLog log;
    const auto box = makeBox(&log);

    box->count(chapter, chapterBytes, selection);
    // The box is shown at once by `count`; only the figures arrive later.
    QVERIFY(box->isVisible());
    QCOMPARE(columnTitles(*box),
             QStringList({QStringLiteral("字数"), QStringLiteral("中文字符"),
                          QStringLiteral("字符数（不计空格）"), QStringLiteral("段落数")}));
    // Polled, because the figures appear only after the count finishes.
    QTRY_COMPARE(rows(*box), expected);
    QCOMPARE(unreadableText(*box), QString());
    // Exactly one announcement per count, given only once the figures are final.
    QCOMPARE(log.details, QStringList{announced});
    QCOMPARE(box->findChild<Announcer *>()->accessibleName(), QStringLiteral("字数统计"));
    QCOMPARE(m_failures.shown, QStringList());
}

void TestWordCountBox::unreadableChapter()
{
    writeNovel();
    // Chapter 2 becomes a directory and chapter 3 a named pipe, so two chapters fail to read, each
    // for its own reason.
    QVERIFY(QFile::remove(QStringLiteral("novel/02.chr")));
    QVERIFY(QDir().mkdir(QStringLiteral("novel/02.chr")));
    QCOMPARE(::mkfifo("novel/03.chr", 0600), 0);
    AnnouncementLog log;
    const auto box = makeBox(&log);

    box->count(1, ChapterOneBytes, QString());
    const QString uncountable = QStringLiteral("无法统计");
    // One unreadable chapter makes all four book figures uncountable, while the open chapter,
    // counted from the given bytes, is still shown.
    QTRY_COMPARE(rows(*box), Rows({{QStringLiteral("第一章（本章）"), QStringLiteral("12"),
                                    QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("2")},
                                   {QStringLiteral("全书"), uncountable, uncountable, uncountable,
                                    uncountable}}));
    QCOMPARE(unreadableText(*box),
             QStringLiteral("第二章无法读取：Cannot open file \"%1\". Is a directory.\n"
                            "第三章无法读取：Cannot open file \"%2\". Invalid argument.")
                 .arg(chapterPath(2), chapterPath(3)));
    QCOMPARE(log.details, QStringList{QStringLiteral("本章 12 字，全书无法统计")});

    // Readable again: the reasons go, the figures come back.
    QVERIFY(QDir().rmdir(QStringLiteral("novel/02.chr")));
    QVERIFY(QFile::remove(QStringLiteral("novel/03.chr")));
    box->count(1, ChapterOneBytes, QString());
    QTRY_COMPARE(rows(*box),
                 Rows({{QStringLiteral("第一章（本章）"), QStringLiteral("12"), QStringLiteral("7"),
                        QStringLiteral("12"), QStringLiteral("2")},
                       {QStringLiteral("全书"), QStringLiteral("15"), QStringLiteral("10"),
                        QStringLiteral("15"), QStringLiteral("3")}}));
    QCOMPARE(unreadableText(*box), QString());
}

void TestWordCountBox::newestInputWins()
{
    writeNovel();
    // 好 a million times: long enough that its count ends well after the first one's.
    const QByteArray longChapter = QByteArray("\xba\xc3", 2).repeated(1 << 20);
    AnnouncementLog log;
    const auto box = makeBox(&log);

    // The first call carries a selection, so its rows would include a selection row that must not
    // survive the second call.
    box->count(1, ChapterOneBytes, QStringLiteral("他笑了。"));
    box->count(1, longChapter, QString());
    // Nothing of the first input is left: no selection row, no figures.
    const QString counting = QStringLiteral("正在统计…");
    // Checked without waiting: right after the second call every cell already shows the counting
    // placeholder.
    QCOMPARE(rows(*box),
             Rows({{QStringLiteral("第一章（本章）"), counting, counting, counting, counting},
                   {QStringLiteral("全书"), counting, counting, counting, counting}}));

    // The chapter has 1 << 20 = 1048576 characters in one paragraph. The book adds chapter 2 (2,
    // 0, 9, 1) and chapter 4 (3, 3, 3, 1), giving 1048581, 1048579, 1048588 and 3. The timeout is
    // 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(
        rows(*box),
        Rows({{QStringLiteral("第一章（本章）"), QStringLiteral("1048576"),
               QStringLiteral("1048576"), QStringLiteral("1048576"), QStringLiteral("1")},
              {QStringLiteral("全书"), QStringLiteral("1048581"), QStringLiteral("1048579"),
               QStringLiteral("1048588"), QStringLiteral("3")}}),
        30000);
    // The first count's figures were never shown, not even for a moment.
    QCOMPARE(log.details, QStringList{QStringLiteral("本章 1048576 字，全书 1048581 字")});
}

void TestWordCountBox::destroyedWhileCounting()
{
    writeNovel();
    auto window = std::make_unique<QWidget>();
    // `QPointer` turns null when the box is deleted, which lets the test confirm that it went with
    // its parent.
    QPointer<WordCountBox> box = new WordCountBox(m_guard, window.get());
    // 4 << 20 repetitions, so the count is surely still running when the window is reset.
    box->count(1, QByteArray("\xba\xc3", 2).repeated(4 << 20), QString());
    // As the main window goes at the end: its box with it, while the count still runs. Qt
    // would abort on a thread freed while it runs.
    window.reset();
    QVERIFY(box.isNull());
    // Delivers anything queued by the interrupted count, so a late result sent to the deleted box
    // would surface here.
    QCoreApplication::processEvents();
    QCOMPARE(m_failures.shown, QStringList());
}

void TestWordCountBox::keysAndLook()
{
    writeNovel();
    const auto box = makeBox();
    box->count(1, ChapterOneBytes, QString());
    // Focus checks below need the box to be the active window.
    QVERIFY(QTest::qWaitForWindowActive(box.get()));
    // Waits until the book row's word figure is in place, so the cells checked below hold their
    // final text.
    QTRY_COMPARE(rows(*box).constLast().at(1), QStringLiteral("17"));

    QCOMPARE(box->windowTitle(), QStringLiteral("字数统计"));
    QVERIFY(!box->isModal());
    auto *close = box->findChild<QPushButton *>();
    QCOMPARE(close->text(), QStringLiteral("关闭"));
    QVERIFY(close->isDefault());
    // The close button holds focus when the box opens.
    QCOMPARE(QApplication::focusWidget(), close);

    // The cells are walked with the arrow keys and never take typing.
    QTableWidget *shown = table(*box);
    shown->setFocus();
    shown->setCurrentCell(0, 0);
    QTest::keyClick(shown, Qt::Key_Right);
    // Right, then Down, moves from (0,0) to (1,1), the book row's Chinese character cell, which
    // holds 10.
    QTest::keyClick(shown, Qt::Key_Down);
    QCOMPARE(shown->currentRow(), 1);
    QCOMPARE(shown->currentColumn(), 1);
    // F2 and typing must leave the cell unchanged, because the item is not editable.
    QTest::keyClick(shown, Qt::Key_F2);
    QTest::keyClicks(shown, QStringLiteral("9"));
    QCOMPARE(shown->item(1, 1)->text(), QStringLiteral("10"));
    QVERIFY(!(shown->item(1, 1)->flags() & Qt::ItemIsEditable));
    // Tab leaves the table for the button.
    QTest::keyClick(shown, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), close);

    // The program's own look, whatever the desktop's.
    QVERIFY(box->palette() == plainPalette());
    QCOMPARE(shown->style()->name().toLower(), QStringLiteral("fusion"));

    // Escape only hides the box; asked again, it shows again.
    QTest::keyClick(close, Qt::Key_Escape);
    QVERIFY(!box->isVisible());
    box->count(1, ChapterOneBytes, QString());
    QVERIFY(box->isVisible());
    // A click on the close button hides the box too.
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!box->isVisible());
    QCOMPARE(m_failures.shown, QStringList());
}

// Supplies `main`, which creates the `QApplication` that the widgets need.
QTEST_MAIN(TestWordCountBox)
#include "tst_wordcountbox.moc"
