/*
 * Drives a ChapterSwitcher over a fake editor and a real ChapterHistory in a fresh folder, and
 * checks which versions the HistoryKeeper keeps and why. The history reads free space and the
 * keeper reads the time through lambdas that return the test's own m_free and m_now, so a test
 * moves the clock or the disk's room by assigning those fields. Edits reach the switcher through
 * the fake editor's onChange hook, so typing and removals take the same save-and-keep path as in
 * the window. Versions are read back newest first through reasons and newest.
 */
#include "chapters/backgroundsync.h"
#include "chapters/chapterfiles.h"
#include "chapters/chapterhistory.h"
#include "chapters/chapterswitcher.h"
#include "chapters/historykeeper.h"
#include "chapters/textcapacity.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/failuremessage.h"
#include "tests/support/fakeeditor.h"
#include "tests/support/fakeversionchooser.h"

#include <QDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// When the chapters' versions are kept, through the chapter logic as the window runs it, with a
// clock and a free-space figure of the test's own.
class TestHistoryKeeper : public QObject
{
    Q_OBJECT

private:
    ChapterDirFixture m_dir;
    FakeEditor m_memo;
    BackgroundSync m_sync;
    FakeVersionChooser m_chooser;
    QDateTime m_now;
    // Bytes reported free for any path the history asks about; init sets 10 GiB, and the floor and
    // restore tests drop it.
    qint64 m_free = 0;
    // The history is handed to the keeper and the keeper to the switcher, so they are declared in
    // that order and destroyed in reverse.
    std::unique_ptr<ChapterHistory> m_history;
    std::unique_ptr<HistoryKeeper> m_keeper;
    std::unique_ptr<ChapterSwitcher> m_chapters;

    // The reasons in the history's own order, newest first, so first() is the latest keep.
    QList<HistoryReason> reasons(int chapter) const
    {
        QList<HistoryReason> found;
        for (const HistoryVersion &version : m_history->versions(chapter))
            found.append(version.reason);
        return found;
    }
    QByteArray newest(int chapter, qsizetype back = 0) const
    {
        const QList<HistoryVersion> versions = m_history->versions(chapter);
        return back < versions.size() ? ChapterHistory::read(versions.at(back), 1 << 20)
                                      : QByteArray("<none>");
    }
    // Replaces the editor's whole text, stating how many characters were removed, which is what
    // the keeper adds up toward a large removal.
    void edit(const QByteArray &text, qsizetype removed) { m_memo.edit(text, removed); }
    // Appends with nothing removed, so typing never counts toward a large removal.
    void type(const QByteArray &text) { edit(m_memo.bytes + text, 0); }

private Q_SLOTS:
    // Each test starts in a fresh chapter folder with the clock at a fixed morning time and 10 GiB
    // free; the history lives in a history folder under the current folder, apart from the chapter
    // files.
    void init()
    {
        m_dir.enter();
        m_memo = FakeEditor();
        m_chooser = FakeVersionChooser();
        m_now = QDateTime(QDate(2026, 12, 13), QTime(9, 0));
        m_free = qint64(10) << 30;
        m_history = std::make_unique<ChapterHistory>(
            QDir::currentPath() + QStringLiteral("/history"), chapterFolderPath(),
            [this](const QString &) { return m_free; });
        m_keeper = std::make_unique<HistoryKeeper>(*m_history, [this] { return m_now; });
        m_chapters = std::make_unique<ChapterSwitcher>(m_memo, m_sync, m_chooser, *m_keeper);
        // Set only after the switcher exists, because the callback dereferences it.
        m_memo.onChange = [this] { m_chapters->Memo1Change(); };
    }
    void cleanup()
    {
        // The switcher goes before the fixture leaves the folder; the history and keeper are
        // replaced by the next init.
        m_chapters.reset();
        m_dir.leave();
    }

    void keptOnOpeningLeavingAndClosing()
    {
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("found"));
        m_chapters->OpenFirstChapter();
        QCOMPARE(reasons(1), QList<HistoryReason>{HistoryReason::Opened});
        QCOMPARE(newest(1), QByteArray("found"));

        // Typing keeps nothing; leaving keeps what the chapter became.
        type(" more");
        m_now = m_now.addSecs(10);
        // Leaving chapter 1 keeps its changed text as Switched, and opening chapter 2 keeps that
        // one as Opened.
        m_chapters->SwitchToChapter(2);
        QCOMPARE(reasons(1),
                 (QList<HistoryReason>{HistoryReason::Switched, HistoryReason::Opened}));
        QCOMPARE(newest(1), QByteArray("found more"));
        QCOMPARE(reasons(2), QList<HistoryReason>{HistoryReason::Opened});

        // Unchanged, a chapter left or opened again in the same run keeps nothing new.
        m_now = m_now.addSecs(10);
        m_chapters->SwitchToChapter(1);
        m_chapters->SwitchToChapter(3);
        m_chapters->SwitchToChapter(1);
        // Chapter 1's text still equals its newest version, so neither switching back nor the
        // close below adds one.
        QCOMPARE(m_history->versions(1).size(), 2);
        m_chapters->keepVersionAtClose();
        QCOMPARE(m_history->versions(1).size(), 2);

        // A change since the last keep is what makes the close keep a Closed version.
        type("!");
        m_now = m_now.addSecs(10);
        m_chapters->keepVersionAtClose();
        QCOMPARE(reasons(1).first(), HistoryReason::Closed);
        QCOMPARE(newest(1), QByteArray("found more!"));
        // Nothing is added to the chapter folder.
        QCOMPARE(QDir(QStringLiteral("novel")).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("01.chr"), QStringLiteral("02.chr"),
                              QStringLiteral("03.chr")}));
    }

    // The characters removed since the last version add up; past the larger of 300 and a tenth
    // of the chapter, the text before the edit is kept before the edit's save.
    void largeRemovalKeepsTheTextBefore_data()
    {
        QTest::addColumn<qsizetype>("length");  // the chapter's characters when opened
        QTest::addColumn<qsizetype>("removed"); // each edit removes this many
        QTest::addColumn<int>("edits");
        QTest::addColumn<int>("keptAfter"); // the edit that keeps a version; 0: none
        // The bound is the larger of 300 and a tenth of the chapter, reached when the total equals
        // it: removing all 400 characters passes 300 on the first edit.
        QTest::newRow("select all and a key, short chapter")
            << qsizetype(400) << qsizetype(400) << 1 << 1;
        // Twenty removed stays far under 300.
        QTest::newRow("a few BackSpaces") << qsizetype(400) << qsizetype(1) << 20 << 0;
        // 400 characters: max(300, 40) = 300, so one character per edit reaches it on edit 300.
        QTest::newRow("BackSpace held past 300") << qsizetype(400) << qsizetype(1) << 320 << 300;
        // 2000 characters: max(300, 200) = 300; at 50 per edit the total reaches 300 on edit 6.
        QTest::newRow("many small cuts") << qsizetype(2000) << qsizetype(50) << 7 << 6;
        // 10000 characters: the bound is the tenth, 1000, and 990 stays under it.
        QTest::newRow("under a tenth of a long chapter")
            << qsizetype(10000) << qsizetype(990) << 1 << 0;
        // At 500 per edit the total reaches the tenth, 1000, on edit 2.
        QTest::newRow("a tenth of a long chapter") << qsizetype(10000) << qsizetype(500) << 3 << 2;
    }
    void largeRemovalKeepsTheTextBefore()
    {
        QFETCH(qsizetype, length);
        QFETCH(qsizetype, removed);
        QFETCH(int, edits);
        QFETCH(int, keptAfter);
        // length - 1 characters here plus the typed "b" make the chapter exactly length characters
        // long.
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray(length - 1, 'a'));
        m_chapters->OpenFirstChapter();
        // Something typed since the opening's version, which the removals then take away.
        type("b");
        m_now = m_now.addSecs(1);
        QByteArray beforeKept;
        for (int edit = 1; edit <= edits; ++edit) {
            const QByteArray before = m_memo.bytes;
            // The text just before the edit that reaches the bound is what the LargeRemoval
            // version must hold.
            if (edit == keptAfter)
                beforeKept = before;
            // this-> names the helper, since the loop counter named edit hides it.
            this->edit(before.left(before.size() - removed), removed);
            // Every edit is saved to the file, whether or not it kept a version.
            QCOMPARE(ChapterDirFixture::read(QStringLiteral("novel/01.chr")), m_memo.bytes);
        }
        if (keptAfter == 0) {
            QCOMPARE(reasons(1), QList<HistoryReason>{HistoryReason::Opened});
            return;
        }
        QCOMPARE(reasons(1).first(), HistoryReason::LargeRemoval);
        QCOMPARE(newest(1), beforeKept);
    }

    void timedVersionWithinFiveMinutes()
    {
        const qint64 interval = HistoryKeeper::Interval.count();
        m_chapters->OpenFirstChapter();
        QVERIFY(!m_keeper->due());
        type("a");
        const QDateTime first = m_now;
        // The first change after a keep sets the due time one Interval after that change.
        QCOMPARE(m_keeper->due(), std::optional<QDateTime>(first.addSecs(interval)));
        m_now = first.addSecs(200);
        type("b");
        m_now = first.addSecs(interval - 1);
        // One second early keeps nothing.
        m_chapters->keepDueVersion();
        QCOMPARE(m_history->versions(1).size(), 1);
        m_now = first.addSecs(interval);
        m_chapters->keepDueVersion();
        QCOMPARE(reasons(1).first(), HistoryReason::Timed);
        // The Timed version holds "b", typed after the first change, yet the deadline stayed at
        // the first change plus Interval rather than moving with the later edit.
        QCOMPARE(newest(1), QByteArray("ab"));
        // Nothing waits now; the next change starts the next interval.
        QVERIFY(!m_keeper->due());
        m_now = first.addSecs(1000);
        // With no change waiting, a late keepDueVersion adds nothing.
        m_chapters->keepDueVersion();
        QCOMPARE(m_history->versions(1).size(), 2);
        type("c");
        // The next change starts its interval from the clock at that change.
        QCOMPARE(m_keeper->due(), std::optional<QDateTime>(first.addSecs(1000 + interval)));
    }

    // The history follows the editor, not the saves: a chapter whose saves fail still has its
    // text kept.
    void keptWhileSavesFail()
    {
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray(500, 'a'));
        m_chapters->OpenFirstChapter();
        // An exclusive flock on another descriptor of the chapter makes the save below fail.
        const int holder = ::open("novel/01.chr", O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX), 0);
        QVERIFY(messageOf([&] { edit("typed over", 500); }) != NoFailure);
        QCOMPARE(newest(1), QByteArray(500, 'a'));
        m_now = m_now.addSecs(300);
        m_chapters->keepDueVersion();
        QCOMPARE(reasons(1).first(), HistoryReason::Timed);
        // The Timed version holds the editor's text even though the file on disk still holds the
        // old one.
        QCOMPARE(newest(1), QByteArray("typed over"));
        QCOMPARE(ChapterDirFixture::read(QStringLiteral("novel/01.chr")), QByteArray(500, 'a'));
        ::close(holder);
    }

    // A history that cannot be written never stops a save; the writer hears of it once a run.
    void unwritableHistoryToldOnceSavesGoOn()
    {
        // A plain file where the history folder should be makes every history write fail.
        m_dir.write(QStringLiteral("history"), QByteArray());
        m_chapters->OpenFirstChapter();
        const QString message = messageOf([&] { m_chapters->reportHistoryFailure(); });
        QVERIFY2(message.startsWith(QStringLiteral("Cannot create file \"%1/")
                                        .arg(QDir::currentPath() + QStringLiteral("/history"))),
                 qPrintable(message));
        // The chapter still opens, with autosave armed, despite the failed keep.
        QCOMPARE(m_chapters->state().CurrentChapter, 1);
        QCOMPARE(m_chapters->state().AutoSaveArmed, true);
        edit(QByteArray(400, 'b'), 0);
        // Removing all 400 characters reaches the large-removal bound, so a keep is tried and
        // fails; the save still goes through and reports nothing.
        QCOMPARE(messageOf([&] { edit("x", 400); }), NoFailure);
        m_chapters->SwitchToChapter(2);
        // The failure was told once already, so later reports in this run stay silent.
        QCOMPARE(messageOf([&] { m_chapters->reportHistoryFailure(); }), NoFailure);
        m_now = m_now.addSecs(600);
        QCOMPARE(messageOf([&] { m_chapters->keepDueVersion(); }), NoFailure);
        QCOMPARE(ChapterDirFixture::read(QStringLiteral("novel/01.chr")), QByteArray("x"));
    }

    void nothingKeptBelowTheFreeSpaceFloor()
    {
        // One byte under 256 << 20, the largest figure still below the floor.
        m_free = (qint64(256) << 20) - 1;
        m_chapters->OpenFirstChapter();
        QCOMPARE(messageOf([&] { m_chapters->reportHistoryFailure(); }),
                 QStringLiteral("The chapter history keeps no new versions while less than 256 MB "
                                "is free on the disk of \"%1\"")
                     .arg(m_history->novelFolder()));
        type("abc");
        m_chapters->SwitchToChapter(2);
        QCOMPARE(messageOf([&] { m_chapters->reportHistoryFailure(); }), NoFailure);
        // Nothing was kept at all, not even the opening's version, while the save itself went
        // through.
        QVERIFY(m_history->allVersions().isEmpty());
        QCOMPARE(ChapterDirFixture::read(QStringLiteral("novel/01.chr")), QByteArray("abc"));
        // Room again: versions are kept again.
        m_free = qint64(10) << 30;
        type("d");
        m_chapters->SwitchToChapter(1);
        // With room again, leaving chapter 2 keeps its changed text; its opening kept nothing
        // while space was short, so Switched is its only version.
        QCOMPARE(reasons(2), QList<HistoryReason>{HistoryReason::Switched});
    }

    void restoreIsOneChangeAndKeepsWhatItReplaced()
    {
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("first draft"));
        m_chapters->OpenFirstChapter();
        edit("x", 11);
        m_now = m_now.addSecs(60);
        // Restoring into the open chapter replaces its whole text, saves it, and first keeps the
        // replaced text "x" as Restored.
        m_chapters->restoreVersion(1, QByteArray("first draft"));
        // The test's own edits leave editCount at zero (see the next test), so 1 is the restore
        // alone.
        QCOMPARE(m_memo.editCount, 1);
        QCOMPARE(m_memo.bytes, QByteArray("first draft"));
        QCOMPARE(ChapterDirFixture::read(QStringLiteral("novel/01.chr")),
                 QByteArray("first draft"));
        QCOMPARE(reasons(1),
                 (QList<HistoryReason>{HistoryReason::Restored, HistoryReason::Opened}));
        QCOMPARE(newest(1), QByteArray("x"));

        // Never into another chapter, nor past the editor's capacity: nothing changes then.
        m_chapters->SwitchToChapter(2);
        QCOMPARE(messageOf([&] { m_chapters->restoreVersion(1, QByteArray("first draft")); }),
                 QStringLiteral("The version belongs to a chapter that is no longer open"));
        // With a capacity of 4, the 8 bytes of "too long" do not fit; like the refusal above, this
        // changes neither the editor nor chapter 2's single version.
        m_memo.capacityLimit = 4;
        QCOMPARE(messageOf([&] { m_chapters->restoreVersion(2, QByteArray("too long")); }),
                 TextCapacity::ExceededMessage);
        QCOMPARE(m_memo.editCount, 1);
        QCOMPARE(m_history->versions(2).size(), 1);
    }

    void restoreWhoseReplacedTextCannotBeKeptChangesNothing()
    {
        m_chapters->OpenFirstChapter();
        type("current");
        // With 1 byte free the replaced text cannot be kept, so the restore is refused and the
        // editor keeps "current" untouched.
        m_free = 1;
        QVERIFY(messageOf([&] { m_chapters->restoreVersion(1, QByteArray("old")); }) != NoFailure);
        QCOMPARE(m_memo.bytes, QByteArray("current"));
        QCOMPARE(m_memo.editCount, 0);
    }

    // A real history past its size bound: the oldest unprotected versions go, off the keys.
    void fullHistoryThinnedOldestFirst()
    {
        // Each timed version here is 1000 bytes, so a bound of 2500 holds only two; each keep past
        // that thins the oldest first, the opening's version included.
        m_keeper->setSizeBound(2500);
        m_chapters->OpenFirstChapter();
        for (char c = 'a'; c <= 'f'; ++c) {
            edit(QByteArray(1000, c), 0);
            m_now = m_now.addSecs(300);
            m_chapters->keepDueVersion();
        }
        // The thinning after each keep leaves the newest two: the oldest went first.
        QCOMPARE(m_history->versions(1).size(), 2);
        QCOMPARE(newest(1, 0), QByteArray(1000, 'f'));
        QCOMPARE(newest(1, 1), QByteArray(1000, 'e'));
    }

    void historyOfOnlyProtectedVersionsToldOnce()
    {
        // A bound of 100 bytes is below even one 200-byte given-up version.
        m_keeper->setSizeBound(100);
        m_chapters->OpenFirstChapter();
        // A DiskGivenUp version is never thinned, so the next keep finds the history over its
        // bound with nothing it may remove, removes the opening's version and reports this.
        m_keeper->keepNow(1, QByteArray(200, 'g'), HistoryReason::DiskGivenUp);
        m_now = m_now.addSecs(1);
        const QString message = messageOf([&] { m_chapters->keepDueVersion(); });
        QVERIFY2(message.contains(QStringLiteral("holds only versions that are never removed")),
                 qPrintable(message));
        // The opening's version went; the given-up one stays, over the bound.
        QCOMPARE(reasons(1), QList<HistoryReason>{HistoryReason::DiskGivenUp});
        // A second protected version leaves the history still over the bound, yet it is not told
        // again in this run.
        m_keeper->keepNow(1, QByteArray(200, 'h'), HistoryReason::EditorGivenUp);
        QCOMPARE(messageOf([&] { m_chapters->keepDueVersion(); }), NoFailure);
    }
};

QTEST_GUILESS_MAIN(TestHistoryKeeper)
#include "tst_historykeeper.moc"
