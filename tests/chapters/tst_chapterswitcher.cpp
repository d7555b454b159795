#include "chapters/backgroundsync.h"
#include "chapters/chapterfiles.h"
#include "chapters/chapterswitcher.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/failingsync.h"
#include "tests/support/failuremessage.h"
#include "tests/support/fakeeditor.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class TestChapterSwitcher : public QObject
{
    Q_OBJECT

private:
    ChapterDirFixture m_dir;
    FakeEditor m_memo;
    BackgroundSync m_sync;
    std::unique_ptr<ChapterSwitcher> m_chapters;

    static QByteArray file(int chapter)
    {
        return ChapterDirFixture::read(chapterFilePath(chapter));
    }
    void expectState(qint32 chapter, bool armed)
    {
        QCOMPARE(m_chapters->state().CurrentChapter, chapter);
        QCOMPARE(m_chapters->state().AutoSaveArmed, armed);
    }
    // A typed change: the editor's text changes and its change event runs the auto-save rule.
    void type(const QByteArray &text)
    {
        m_memo.bytes += text;
        m_chapters->Memo1Change();
    }

private Q_SLOTS:
    void init()
    {
        m_dir.enter();
        m_memo = FakeEditor();
        m_chapters = std::make_unique<ChapterSwitcher>(m_memo, m_sync);
        // The change event of every replacement runs the auto-save rule, as in the window.
        m_memo.onChange = [this] { m_chapters->Memo1Change(); };
    }
    void cleanup()
    {
        m_chapters.reset();
        m_dir.leave();
    }

    void firstChapterCreatedEmpty()
    {
        expectState(0, false);
        m_chapters->OpenFirstChapter();
        expectState(1, true);
        QCOMPARE(file(1), QByteArray());
        QVERIFY(!ChapterFileExists(2));
        type("abc");
        QCOMPARE(file(1), QByteArray("abc"));
        type("\r\ndef");
        QCOMPARE(file(1), QByteArray("abc\r\ndef"));
    }

    void firstChapterLoadedWithoutRewriting()
    {
        m_dir.write(chapterFilePath(1), QByteArray("a\nb"));
        m_chapters->OpenFirstChapter();
        QCOMPARE(m_memo.bytes, QByteArray("a\r\nb"));
        QCOMPARE(file(1), QByteArray("a\nb"));
        expectState(1, true);
    }

    void firstChapterFailureLeavesNothingOpen()
    {
        QDir().mkdir(
            chapterFilePath(1)); // a folder in the file's place: absent, and can't be created
        QVERIFY(messageOf([&] {
                    m_chapters->OpenFirstChapter();
                }).startsWith(QLatin1String("Cannot create file")));
        expectState(0, false);
        type("x"); // nothing is open: nothing may be written anywhere
        QCOMPARE(QDir(QStringLiteral("novel")).entryList(QDir::Files), QStringList());
    }

    void switchingCreatesLoadsAndNeverSavesTheChapterLeft()
    {
        m_chapters->OpenFirstChapter();
        type("one");
        m_chapters->SwitchToChapter(2);
        expectState(2, true);
        QCOMPARE(m_memo.bytes, QByteArray());
        QCOMPARE(file(2), QByteArray());
        QCOMPARE(file(1), QByteArray("one"));
        type("two");
        QCOMPARE(file(2), QByteArray("two"));
        m_chapters->SwitchToChapter(1);
        QCOMPARE(m_memo.bytes, QByteArray("one"));
        QCOMPARE(file(2), QByteArray("two"));
        QCOMPARE(file(1), QByteArray("one"));
        QVERIFY(!ChapterFileExists(3) && !ChapterFileExists(4));
    }

    void switchToTheShownChapterRereadsItsFile()
    {
        m_chapters->OpenFirstChapter();
        type("mine");
        m_dir.write(chapterFilePath(1), QByteArray("changed\nelsewhere"));
        m_chapters->SwitchToChapter(1);
        QCOMPARE(m_memo.bytes, QByteArray("changed\r\nelsewhere"));
        QCOMPARE(file(1), QByteArray("changed\nelsewhere"));
        expectState(1, true);
    }

    void failedOpenKeepsPreviousChapterDisarmed()
    {
        m_chapters->OpenFirstChapter();
        type("first");
        m_dir.write(chapterFilePath(3), QByteArray("third"));
        const int other = ::open("novel/03.chr", O_RDONLY);
        QVERIFY(other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) == 0);
        QVERIFY(messageOf([&] {
                    m_chapters->SwitchToChapter(3);
                }).startsWith(QLatin1String("Cannot open file")));
        ::close(other);
        expectState(1, false);
        QCOMPARE(m_memo.bytes, QByteArray("first"));
        type(" more");
        QCOMPARE(file(1), QByteArray("first"));
        QCOMPARE(file(3), QByteArray("third"));
        m_chapters->SwitchToChapter(3);
        expectState(3, true);
        QCOMPARE(m_memo.bytes, QByteArray("third"));
    }

    void failedCreationEmptiesEditorButSavesNothing()
    {
        m_chapters->OpenFirstChapter();
        type("first");
        QDir(QStringLiteral("novel")).removeRecursively();
        QVERIFY(messageOf([&] {
                    m_chapters->SwitchToChapter(4);
                }).startsWith(QLatin1String("Cannot create file")));
        expectState(1, false);
        QCOMPARE(m_memo.bytes, QByteArray());
        QVERIFY(messageOf([&] { type("x"); }) == QLatin1String("<no failure>"));
    }

    void saveFailureKeepsStateAndRetries()
    {
        m_chapters->OpenFirstChapter();
        QDir(QStringLiteral("novel")).removeRecursively();
        QVERIFY(messageOf([&] { type("a"); }).startsWith(QLatin1String("Cannot create file")));
        expectState(1, true);
        QDir().mkdir(QStringLiteral("novel"));
        type("b");
        QCOMPARE(file(1), QByteArray("ab"));
    }

    // A failed sync of a chapter is told by its next save while the writer types into it,
    // and otherwise at once: after a switch away from it, or at the close. Told once.
    void failedSyncReportedWhereTheWriterIsNotTyping_data()
    {
        QTest::addColumn<QString>("then"); // what the writer does after typing into chapter 1
        QTest::addColumn<bool>("toldWithoutASave");
        QTest::newRow("types on") << QStringLiteral("type") << false;
        QTest::newRow("switches to chapter 2") << QStringLiteral("switch") << true;
        QTest::newRow("switches to chapter 1 again") << QStringLiteral("reopen") << false;
        QTest::newRow("closes the window") << QStringLiteral("close") << true;
    }
    void failedSyncReportedWhereTheWriterIsNotTyping()
    {
        QFETCH(QString, then);
        QFETCH(bool, toldWithoutASave);
        BackgroundSync sync(syncFailingFor(chapterFilePath(1)));
        ChapterSwitcher chapters(m_memo, sync);
        m_memo.onChange = [&chapters] { chapters.Memo1Change(); };
        chapters.OpenFirstChapter();
        m_memo.bytes = "abc";
        chapters.Memo1Change();
        sync.flush();
        const QString failure =
            QStringLiteral("Cannot write file \"%1\" to the disk. %2")
                .arg(chapterFileFullPath(1), QString::fromLocal8Bit(::strerror(EIO)));

        if (then == QLatin1String("switch"))
            chapters.SwitchToChapter(2);
        if (then == QLatin1String("reopen"))
            chapters.SwitchToChapter(1);
        if (then == QLatin1String("close"))
            chapters.finishSaving(std::chrono::seconds(10));
        for (int other = 2; other <= ChapterSwitcher::ChapterCount; ++other)
            QCOMPARE(messageOf([&] { chapters.checkSyncOf(other); }), NoFailure);
        QCOMPARE(messageOf([&] { chapters.checkSyncOf(1); }),
                 toldWithoutASave ? failure : NoFailure);
        QCOMPARE(messageOf([&] { chapters.checkSyncOf(1); }), NoFailure);
        if (!toldWithoutASave) {
            m_memo.bytes += "d";
            QCOMPARE(messageOf([&] { chapters.Memo1Change(); }), failure);
        }
        QVERIFY2(!chapters.allSavesDurable(), "chapter 1's newest save is not on the disk");
        m_memo.onChange = nullptr;
    }
};

QTEST_GUILESS_MAIN(TestChapterSwitcher)
#include "tst_chapterswitcher.moc"
