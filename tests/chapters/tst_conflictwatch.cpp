/*
 * Checks ConflictWatch, which finds sync-tool conflict copies in the chapter folder, keeps each
 * copy's bytes as a chapter version through HistoryKeeper and ChapterHistory, and only then tells
 * the notice. look scans the folder, and entryChanged reacts to a reported entry name. A told list
 * in the novel folder records each copy told by name, size and nanosecond modification time, so a
 * new run does not tell the same copy again. startRun rebuilds the history, keeper and watch over
 * the same folders to act as a restart. Tests check the notice log, the history's versions and
 * that the chapter folder entries are left unchanged.
 */
#include "chapters/chapterfiles.h"
#include "chapters/chapterhistory.h"
#include "chapters/conflictwatch.h"
#include "chapters/historykeeper.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/failuremessage.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A copy of chapter 1.
const QString SyncthingCopy = QStringLiteral("01.sync-conflict-20261213-101500-ABCDEFG.chr");
// A copy of chapter 3.
const QString NextcloudCopy = QStringLiteral("03 (conflicted copy 张三 2026-12-13 101500).chr");
// 春眠不觉晓 / 处处闻啼鸟 in code page 936 with a CR LF break.
const QByteArray PoemBytes("\xb4\xba\xc3\xdf\xb2\xbb\xbe\xf5\xcf\xfe\r\n"
                           "\xb4\xa6\xb4\xa6\xce\xc5\xcc\xe4\xc4\xf1",
                           22);

// Remembers which copies it was told of; whileTelling runs while the writer reads the box.
class FakeConflictNotice : public ConflictCopyNotice
{
public:
    QStringList told; // "<chapter> <path>"
    // Runs inside tellConflictCopy, so a test can act while the writer is being told, as a box
    // that runs events would.
    std::function<void()> whileTelling;

    void tellConflictCopy(int chapter, const QString &path) override
    {
        // The entry is logged before the hook runs, so the hook sees the current tell already
        // counted.
        told << QStringLiteral("%1 %2").arg(chapter).arg(path);
        if (whileTelling)
            whileTelling();
    }
};

} // namespace

// How the conflict copies a sync tool leaves in the chapter folder reach the chapters' history
// and the writer.
class TestConflictWatch : public QObject
{
    Q_OBJECT

private:
    ChapterDirFixture m_dir;
    FakeConflictNotice m_notice;
    // What the history's free-space callback returns. init sets 10 GiB, and a test lowers it to
    // 100 MiB to fall under the 256 MB threshold in the failure message.
    qint64 m_free = 0;
    std::unique_ptr<ChapterHistory> m_history;
    std::unique_ptr<HistoryKeeper> m_keeper;
    std::unique_ptr<ConflictWatch> m_watch;

    // A run of the program: a history, a keeper and a watch of their own over the same folders.
    void startRun()
    {
        // The watch holds the keeper and the keeper holds the history, so they are dropped in that
        // order before the history is replaced.
        m_watch.reset();
        m_keeper.reset();
        m_history = std::make_unique<ChapterHistory>(m_dir.path() + QStringLiteral("/history"),
                                                     chapterFolderPath(),
                                                     [this](const QString &) { return m_free; });
        m_keeper = std::make_unique<HistoryKeeper>(
            *m_history, [] { return QDateTime(QDate(2026, 12, 13), QTime(10, 20)); });
        m_watch = std::make_unique<ConflictWatch>(chapterFolderPath(), *m_keeper, m_notice);
    }
    static QString inFolder(const QString &name)
    {
        return chapterFolderPath() + QLatin1Char('/') + name;
    }
    static QString told(int chapter, const QString &name)
    {
        return QStringLiteral("%1 %2").arg(chapter).arg(inFolder(name));
    }
    // The chapter's versions as "<reason> <bytes in hex>", newest first.
    QStringList versions(int chapter) const
    {
        QStringList found;
        for (const HistoryVersion &version : m_history->versions(chapter))
            found << historyReasonText(version.reason) + QLatin1Char(' ') +
                         QString::fromLatin1(ChapterHistory::read(version, 1 << 20).toHex());
        return found;
    }
    static QString version(const QByteArray &bytes)
    {
        // The expected entry for a version kept from a conflict copy, under the reason text such
        // copies are kept with.
        return QStringLiteral("同步冲突副本 ") + QString::fromLatin1(bytes.toHex());
    }
    QString toldFile() const
    {
        // The told list sits in the novel folder, outside the chapter folder, which the watch must
        // not change.
        return m_history->novelFolder() + QStringLiteral("/已告知的冲突副本.txt");
    }

private Q_SLOTS:
    void init()
    {
        m_dir.enter();
        // Assigning clears both the log and the hook in the same object the watch refers to.
        m_notice = FakeConflictNotice();
        m_free = qint64(10) << 30;
        // A real chapter 1 file; the link test points its symlink at it.
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("chapter one"));
        startRun();
    }
    void cleanup()
    {
        // Torn down in reverse order of construction, while the fixture directory still exists.
        m_watch.reset();
        m_keeper.reset();
        m_history.reset();
        m_dir.leave();
    }

    void copiesAreKeptWholeThenToldOnce()
    {
        m_dir.write(QStringLiteral("novel/") + SyncthingCopy, PoemBytes);
        m_dir.write(QStringLiteral("novel/") + NextcloudCopy, QByteArray("three\r\n", 7));
        m_dir.write(QStringLiteral("novel/01.chr.bak"), QByteArray("backup"));
        m_dir.write(QStringLiteral("novel/01 (copy).chr"), QByteArray("copy"));
        const QStringList before = ChapterDirFixture::entriesState(chapterFolderPath());

        // In the history before the writer is told: the box says so.
        m_notice.whileTelling = [this] { QCOMPARE(versions(1).value(0), version(PoemBytes)); };
        m_watch->look();
        // Only real copies are told, chapter 1 before chapter 3; the backup and the plain "(copy)"
        // are ignored.
        QCOMPARE(m_notice.told, (QStringList{told(1, SyncthingCopy), told(3, NextcloudCopy)}));
        QCOMPARE(versions(1), QStringList{version(PoemBytes)});
        QCOMPARE(versions(3), QStringList{version(QByteArray("three\r\n", 7))});
        QVERIFY(versions(2).isEmpty());
        QVERIFY(versions(4).isEmpty());

        // A second look and a change report for an already told copy add no tell.
        m_watch->look();
        m_watch->entryChanged(SyncthingCopy);
        QCOMPARE(m_notice.told.size(), 2);
        // The sync tool's files are its own: nothing changed, moved or added.
        QCOMPARE(ChapterDirFixture::entriesState(chapterFolderPath()), before);
    }

    void toldOnceAcrossRuns()
    {
        m_dir.write(QStringLiteral("novel/") + SyncthingCopy, PoemBytes);
        m_watch->look();
        QCOMPARE(m_notice.told, QStringList{told(1, SyncthingCopy)});

        startRun();
        // Assigned after startRun so that the new watch still refers to this object, now with an
        // empty log.
        m_notice = FakeConflictNotice();
        m_watch->look();
        QVERIFY(m_notice.told.isEmpty());
        QCOMPARE(versions(1), QStringList{version(PoemBytes)});

        // The told list: a line per copy, its name, size and time to the nanosecond; the
        // writer's alone.
        struct stat info
        {
        };
        // stat supplies the nanosecond modification time that the told line must hold.
        QCOMPARE(::stat(QFile::encodeName(inFolder(SyncthingCopy)).constData(), &info), 0);
        // The expected line is name, tab, 22 (the byte count of PoemBytes), tab, st_mtim as
        // seconds times 1000000000 plus nanoseconds, and a newline.
        QCOMPARE(ChapterDirFixture::read(toldFile()),
                 SyncthingCopy.toUtf8() + "\t22\t" +
                     QByteArray::number(qint64(info.st_mtim.tv_sec) * 1000000000 +
                                        info.st_mtim.tv_nsec) +
                     '\n');
        // Only the owner may read or write the told list.
        QCOMPARE(QFile::permissions(toldFile()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser |
                                                     QFileDevice::WriteUser);
    }

    void sameNameWithOtherBytesIsToldAgain()
    {
        m_dir.write(QStringLiteral("novel/") + SyncthingCopy, PoemBytes);
        m_watch->look();
        // Five bytes instead of 22 change the size, so the told line no longer matches the copy in
        // the next run.
        m_dir.write(QStringLiteral("novel/") + SyncthingCopy, QByteArray("other"));
        startRun();
        m_watch->entryChanged(SyncthingCopy);
        QCOMPARE(m_notice.told, (QStringList{told(1, SyncthingCopy), told(1, SyncthingCopy)}));
        // The new bytes become the newest version, and the earlier version is still kept.
        QCOMPARE(versions(1), (QStringList{version("other"), version(PoemBytes)}));
    }

    // The chapter's own saves are reported as well; they are no reason to look.
    void onlyCopiesAndTheFolderAreLookedAt_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("looks");
        // Chapter saves, temporary names and look-alikes trigger no look, so the copy already on
        // disk stays untold. An empty name stands for the folder itself. A report of any real copy
        // name starts a full look, which finds the chapter 1 copy even though the reported copy
        // was never written.
        QTest::newRow("the chapter saved") << QStringLiteral("01.chr") << false;
        QTest::newRow("a save being written") << QStringLiteral(".01.chr.saving-5f3a9c") << false;
        QTest::newRow("a copy that merely looks alike")
            << QStringLiteral("01.sync-conflict-bad.chr") << false;
        QTest::newRow("another copy") << NextcloudCopy << true;
        QTest::newRow("the folder itself") << QString() << true;
    }
    void onlyCopiesAndTheFolderAreLookedAt()
    {
        QFETCH(QString, entry);
        QFETCH(bool, looks);
        m_dir.write(QStringLiteral("novel/") + SyncthingCopy, PoemBytes);
        m_watch->entryChanged(entry);
        QCOMPARE(m_notice.told, looks ? QStringList{told(1, SyncthingCopy)} : QStringList());
    }

    void linksAndFoldersNamedLikeCopiesAreNotCopies()
    {
        const QString link = QStringLiteral("02.sync-conflict-20261213-101500-ABCDEFG.chr");
        // A symlink and a folder named like copies of chapters 2 and 4 must be skipped without
        // error. Nothing is told, kept or changed.
        QVERIFY(QFile::link(inFolder(QStringLiteral("01.chr")), inFolder(link)));
        QVERIFY(
            QDir().mkdir(inFolder(QStringLiteral("04 (conflicted copy 2026-12-13 101500).chr"))));
        const QStringList before = ChapterDirFixture::entriesState(chapterFolderPath());
        QCOMPARE(messageOf([this] { m_watch->look(); }), NoFailure);
        QVERIFY(m_notice.told.isEmpty());
        QVERIFY(versions(2).isEmpty());
        QVERIFY(versions(4).isEmpty());
        QCOMPARE(ChapterDirFixture::entriesState(chapterFolderPath()), before);
    }

    // A copy that cannot be kept is not told as kept: it is tried again, and the others go on.
    void copyNotKeptIsToldAtTheNextLook()
    {
        m_dir.write(QStringLiteral("novel/") + SyncthingCopy, PoemBytes);
        // 100 MiB is below the history's threshold, so the look fails with that message and writes
        // no told list.
        m_free = qint64(100) << 20;
        QCOMPARE(messageOf([this] { m_watch->look(); }),
                 QStringLiteral("The chapter history keeps no new versions while less than 256 "
                                "MB is free on the disk of \"%1\"")
                     .arg(m_history->novelFolder()));
        QVERIFY(m_notice.told.isEmpty());
        QVERIFY(!QFile::exists(toldFile()));

        // Once space is back, a change report of the copy keeps it and tells it.
        m_free = qint64(10) << 30;
        m_watch->entryChanged(SyncthingCopy);
        QCOMPARE(m_notice.told, QStringList{told(1, SyncthingCopy)});
        QCOMPARE(versions(1), QStringList{version(PoemBytes)});
    }

    void copyTooLargeToReadIsReported()
    {
        const QString large =
            QStringLiteral("02 (SFConflict zhang@example.com 2026-12-13-10-15-00).chr");
        QFile file(inFolder(large));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sparse: no disk space taken.
        QVERIFY(file.resize(ConflictWatch::ReadBound + 1));
        file.close();
        m_dir.write(QStringLiteral("novel/") + SyncthingCopy, PoemBytes);
        QCOMPARE(messageOf([this] { m_watch->look(); }),
                 QStringLiteral("Cannot open file \"%1\". File too large").arg(inFolder(large)));
        QCOMPARE(m_notice.told, QStringList{told(1, SyncthingCopy)});
        QVERIFY(versions(2).isEmpty());
    }

    // The box runs events: a copy reported while it is open is told after it, once.
    void copyReportedWhileTellingIsToldAfterIt()
    {
        m_dir.write(QStringLiteral("novel/") + SyncthingCopy, PoemBytes);
        // On the first tell the hook writes a new copy and reports it, along with the copy being
        // told. Reports made during a tell must not tell anything yet. The size check stops the
        // hook from acting again on later tells.
        m_notice.whileTelling = [this] {
            if (m_notice.told.size() > 1)
                return;
            m_dir.write(QStringLiteral("novel/") + NextcloudCopy, QByteArray("three"));
            m_watch->entryChanged(NextcloudCopy);
            m_watch->entryChanged(SyncthingCopy);
            QCOMPARE(m_notice.told.size(), 1);
        };
        m_watch->look();
        // The copy reported during the tell is told once after it, and the copy that was being
        // told is not repeated.
        QCOMPARE(m_notice.told, (QStringList{told(1, SyncthingCopy), told(3, NextcloudCopy)}));
    }
};

// Builds a QCoreApplication-based main with no GUI.
QTEST_GUILESS_MAIN(TestConflictWatch)
#include "tst_conflictwatch.moc"
