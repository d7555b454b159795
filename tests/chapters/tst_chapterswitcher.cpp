#include "chapters/backgroundsync.h"
#include "chapters/chapterfiles.h"
#include "chapters/chapterhistory.h"
#include "chapters/chapterswitcher.h"
#include "chapters/historykeeper.h"
#include "platform/filedescriptor.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/failingsync.h"
#include "tests/support/failuremessage.h"
#include "tests/support/fakeeditor.h"
#include "tests/support/fakeversionchooser.h"
#include "tests/support/otherprogramsteps.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

class TestChapterSwitcher : public QObject
{
    Q_OBJECT

private:
    ChapterDirFixture m_dir;
    FakeEditor m_memo;
    BackgroundSync m_sync;
    FakeVersionChooser m_chooser;
    std::unique_ptr<ChapterHistory> m_history;
    std::unique_ptr<HistoryKeeper> m_keeper;
    std::unique_ptr<ChapterSwitcher> m_chapters;
    OtherWrite::Clock::time_point m_now;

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
    // Another program's write has been quiet for as long as the chapter waits for one that
    // cannot be known closed: the look that follows decides.
    void otherProgramFinished()
    {
        QVERIFY(m_chapters->needsLooks());
        m_now += OtherWrite::QuietWhenUnknown;
        m_chapters->lookAgain();
    }

private Q_SLOTS:
    void init()
    {
        m_dir.enter();
        m_memo = FakeEditor();
        m_chooser = FakeVersionChooser();
        m_history = std::make_unique<ChapterHistory>(
            QDir::currentPath() + QStringLiteral("/history"), chapterFolderPath());
        m_keeper = std::make_unique<HistoryKeeper>(*m_history);
        m_chapters = std::make_unique<ChapterSwitcher>(m_memo, m_sync, m_chooser, *m_keeper,
                                                       [this] { return m_now; });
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
        // The editor's version would be gone with the reread: the writer is asked first.
        m_chooser.answer = VersionChooser::Choice::KeepDisk;
        m_chapters->SwitchToChapter(1);
        QCOMPARE(m_chooser.questions.size(), 1);
        QCOMPARE(m_memo.bytes, QByteArray("changed\r\nelsewhere"));
        QCOMPARE(file(1), QByteArray("changed\nelsewhere"));
        QCOMPARE(ChapterDirFixture::read(m_chooser.questions.first().editorCopyPath),
                 QByteArray("mine"));
        expectState(1, true);
    }

    // What other programs do to the open chapter's file, and whether that makes it another
    // version, noticed by the next save or by the folder's watch.
    void anotherProgramsVersionIsNeverSavedOverUnasked_data()
    {
        QTest::addColumn<OtherProgramStep>("step");
        QTest::addColumn<bool>("noticedByWatch");
        for (const bool watch : {false, true}) {
            for (const OtherProgramStep &step : OtherProgramSteps::all())
                QTest::addRow("%s, %s", qPrintable(step.name), watch ? "watched" : "at the save")
                    << step << watch;
        }
    }
    void anotherProgramsVersionIsNeverSavedOverUnasked()
    {
        QFETCH(OtherProgramStep, step);
        QFETCH(bool, noticedByWatch);
        const bool asked = step.effect == OtherProgramStep::NewBytes;
        m_chapters->OpenFirstChapter();
        type("mine");
        const std::optional<QByteArray> theirs = step.run("novel/01.chr", "mine");
        QVERIFY(theirs);
        const QByteArray mark = step.mark("novel/01.chr");

        QByteArray onDiskWhileAsked;
        m_chooser.whenAsked = [&](const VersionChooser::Question &) { onDiskWhileAsked = file(1); };
        if (noticedByWatch)
            m_chapters->chapterFolderChanged(step.name == QLatin1String("the folder replaced")
                                                 ? QString()
                                                 : QStringLiteral("01.chr"));
        else
            type("!");
        if (asked) {
            // Nothing is saved or asked until the other program has finished.
            QCOMPARE(m_chooser.questions.size(), 0);
            QCOMPARE(file(1), *theirs);
            otherProgramFinished();
        }
        QCOMPARE(m_chooser.questions.size(), asked ? 1 : 0);
        if (!noticedByWatch)
            QCOMPARE(m_memo.bytes, QByteArray("mine!"));
        if (asked) {
            // Nothing was saved before the answer; the editor's version was kept, so the
            // other one is kept whole beside it.
            QCOMPARE(onDiskWhileAsked, *theirs);
            const VersionChooser::Question &question = m_chooser.questions.first();
            QCOMPARE(question.chapter, 1);
            QCOMPARE(question.chapterPath, chapterFilePath(1));
            QCOMPARE(ChapterDirFixture::read(question.diskCopyPath), *theirs);
            QVERIFY(
                question.diskCopyPath.startsWith(m_history->chapterFolder(1) + QLatin1Char('/')));
            QCOMPARE(file(1), m_memo.bytes);
        }
        // Only the chapter's own files are in its folder, and the next changes are saved
        // unasked, keeping what the other program gave the file.
        type("?");
        type("+");
        QCOMPARE(file(1), m_memo.bytes);
        QCOMPARE(step.mark("novel/01.chr"), mark);
        QCOMPARE(m_chooser.questions.size(), asked ? 1 : 0);
        QCOMPARE(QDir(QStringLiteral("novel")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("01.chr")});
    }

    void writerKeepsEitherVersion_data()
    {
        QTest::addColumn<bool>("keepDisk");
        QTest::newRow("the one on disk") << true;
        QTest::newRow("the one in the editor") << false;
    }
    void writerKeepsEitherVersion()
    {
        QFETCH(bool, keepDisk);
        m_chapters->OpenFirstChapter();
        type("mine\r\n");
        const QByteArray theirs("theirs\nfrom elsewhere");
        m_dir.write(QStringLiteral("novel/synced.tmp"), theirs);
        QCOMPARE(::rename("novel/synced.tmp", "novel/01.chr"), 0);
        m_chooser.answer =
            keepDisk ? VersionChooser::Choice::KeepDisk : VersionChooser::Choice::KeepEditor;
        m_chapters->chapterFolderChanged(QStringLiteral("01.chr"));
        otherProgramFinished();
        QCOMPARE(m_chooser.questions.size(), 1);
        const VersionChooser::Question question = m_chooser.questions.first();
        // In the chapter's history, named by the side given up; only that one is kept.
        QCOMPARE(QFileInfo(question.editorCopyPath).path(), m_history->chapterFolder(1));
        QVERIFY(question.editorCopyPath.contains(QStringLiteral("-编辑器中的版本-")));
        QVERIFY(question.diskCopyPath.contains(QStringLiteral("-磁盘上的版本-")));
        if (keepDisk) {
            QCOMPARE(m_memo.bytes, QByteArray("theirs\r\nfrom elsewhere"));
            QCOMPARE(file(1), theirs);
            QCOMPARE(ChapterDirFixture::read(question.editorCopyPath), QByteArray("mine\r\n"));
            QVERIFY(!QFileInfo::exists(question.diskCopyPath));
        } else {
            QCOMPARE(m_memo.bytes, QByteArray("mine\r\n"));
            QCOMPARE(file(1), QByteArray("mine\r\n"));
            QCOMPARE(ChapterDirFixture::read(question.diskCopyPath), theirs);
            QVERIFY(!QFileInfo::exists(question.editorCopyPath));
        }
        expectState(1, true);
        type("+");
        QCOMPARE(file(1), m_memo.bytes);
        QCOMPARE(m_chooser.questions.size(), 1);
    }

    void keptCopyThatCannotBeWrittenChangesNothing()
    {
        m_chapters->OpenFirstChapter();
        type("mine");
        m_dir.write(QStringLiteral("novel/synced.tmp"), QByteArray("theirs"));
        QCOMPARE(::rename("novel/synced.tmp", "novel/01.chr"), 0);
        // The chapter's history folder cannot be written: a plain file stands in its way.
        const QString historyFolder = m_history->chapterFolder(1);
        QVERIFY(QDir(historyFolder).removeRecursively());
        m_dir.write(historyFolder, QByteArray());
        m_chooser.answer = VersionChooser::Choice::KeepDisk;
        type("!");
        QVERIFY(messageOf([&] {
                    otherProgramFinished();
                }).startsWith(QLatin1String("Cannot create file")));
        QCOMPARE(m_memo.bytes, QByteArray("mine!"));
        QCOMPARE(file(1), QByteArray("theirs"));
        // Asked again at the next change, once the copy can be kept.
        QVERIFY(QFile::remove(historyFolder));
        type("?");
        otherProgramFinished();
        QCOMPARE(m_chooser.questions.size(), 2);
        QCOMPARE(m_memo.bytes, QByteArray("theirs"));
        QCOMPARE(ChapterDirFixture::read(m_chooser.questions.last().editorCopyPath),
                 QByteArray("mine!?"));
    }

    void switchingAwayAsksForTheChangedChapter()
    {
        m_chapters->OpenFirstChapter();
        type("mine");
        m_dir.write(QStringLiteral("novel/synced.tmp"), QByteArray("theirs"));
        QCOMPARE(::rename("novel/synced.tmp", "novel/01.chr"), 0);
        m_chapters->SwitchToChapter(2);
        QCOMPARE(m_chooser.questions.size(), 1);
        QCOMPARE(file(1), QByteArray("mine"));
        QCOMPARE(ChapterDirFixture::read(m_chooser.questions.first().diskCopyPath),
                 QByteArray("theirs"));
        expectState(2, true);
        // Another chapter's entry, or nothing changed: nobody is asked.
        m_chapters->chapterFolderChanged(QStringLiteral("01.chr"));
        m_chapters->chapterFolderChanged(QString());
        QCOMPARE(m_chooser.questions.size(), 1);
    }

    // A program that writes the chapter in place slowly (cp from a pipe fed in parts), pausing
    // for longer than any quiet time: nothing is asked while it holds the file open; at the
    // bound the writer is asked, and whichever version they keep, the one cp goes on writing
    // reaches the history whole once cp has finished.
    void slowWriterIsWaitedForAndKeptWhole_data()
    {
        QTest::addColumn<bool>("keepDisk");
        QTest::newRow("the editor's version kept") << false;
        QTest::newRow("the one on disk kept") << true;
    }
    void slowWriterIsWaitedForAndKeptWhole()
    {
        QFETCH(bool, keepDisk);
        m_chapters->OpenFirstChapter();
        type("mine");
        QCOMPARE(::mkfifo("slow.fifo", 0600), 0);
        QProcess cp;
        cp.start(QStringLiteral("cp"),
                 {QStringLiteral("slow.fifo"), QStringLiteral("novel/01.chr")});
        QVERIFY(cp.waitForStarted());
        const int pipe = ::open("slow.fifo", O_WRONLY | O_CLOEXEC);
        QVERIFY(pipe >= 0);
        QByteArray theirs;
        // cp's file, also once the chapter is another file.
        FileDescriptor cpFile;
        const auto feed = [&](char letter) {
            const QByteArray part(qsizetype(200) * 1024, letter);
            theirs += part;
            QCOMPARE(::write(pipe, part.constData(), size_t(part.size())), ssize_t(part.size()));
            // Written through by cp before anything looks at it.
            if (cpFile.get() < 0)
                cpFile.reset(::open("novel/01.chr", O_RDONLY | O_CLOEXEC));
            struct stat info = {};
            QElapsedTimer waited;
            waited.start();
            while (::fstat(cpFile.get(), &info) == 0 && info.st_size < theirs.size() &&
                   waited.elapsed() < 10000)
                QTest::qWait(5);
            QCOMPARE(qsizetype(info.st_size), theirs.size());
        };
        feed('a');
        m_chapters->chapterFolderChanged(QStringLiteral("01.chr"));
        type("!");
        // A pause twice the longest quiet time: cp still holds the file open.
        m_now += 2 * OtherWrite::QuietWhenUnknown;
        m_chapters->lookAgain();
        QCOMPARE(m_chooser.questions.size(), 0);
        QCOMPARE(file(1), theirs);
        // At the bound the writer is asked.
        m_chooser.answer =
            keepDisk ? VersionChooser::Choice::KeepDisk : VersionChooser::Choice::KeepEditor;
        m_now += OtherWrite::Bound;
        m_chapters->lookAgain();
        QCOMPARE(m_chooser.questions.size(), 1);
        QCOMPARE(m_memo.bytes, keepDisk ? theirs : QByteArray("mine!"));
        // cp writes on, then finishes.
        feed('b');
        feed('c');
        ::close(pipe);
        QVERIFY(cp.waitForFinished());
        QCOMPARE(cp.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cp.exitCode(), 0);
        // A look sees it written, the next one quiet and closed.
        QVERIFY(m_chapters->needsLooks());
        m_chapters->lookAgain();
        m_now += OtherWrite::QuietWhenClosed;
        m_chapters->lookAgain();
        QVERIFY(!m_chapters->needsLooks());
        const QList<HistoryVersion> kept = m_history->versions(1);
        QVERIFY(std::any_of(kept.begin(), kept.end(), [&](const HistoryVersion &version) {
            return version.bytes == theirs.size() &&
                   ChapterHistory::read(version, theirs.size()) == theirs;
        }));
        // The writer's own version is the chapter, or kept as given up.
        if (keepDisk) {
            QVERIFY(std::any_of(kept.begin(), kept.end(), [&](const HistoryVersion &version) {
                return version.bytes == 5 && ChapterHistory::read(version, 5) == "mine!";
            }));
        } else {
            QCOMPARE(file(1), QByteArray("mine!"));
        }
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
        ChapterSwitcher chapters(m_memo, sync, m_chooser, *m_keeper);
        m_memo.onChange = [&chapters] { chapters.Memo1Change(); };
        // Loaded, not created: the first save and its failed sync are the typed text's.
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray());
        chapters.OpenFirstChapter();
        m_memo.bytes = "abc";
        chapters.Memo1Change();
        sync.flush();
        const QString failure =
            QStringLiteral("Cannot write file \"%1\" to the disk. %2")
                .arg(chapterFilePath(1), QString::fromLocal8Bit(::strerror(EIO)));

        if (then == QLatin1String("switch"))
            chapters.SwitchToChapter(2);
        if (then == QLatin1String("reopen"))
            chapters.SwitchToChapter(1);
        if (then == QLatin1String("close"))
            chapters.finishSaving(std::chrono::seconds(10));
        for (int other = 2; other <= ChapterCount; ++other)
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
