/*
 * Tests for ChapterHistory, which keeps a chapter's bytes as whole version files, and for
 * HistoryThinning, which decides which kept versions to drop. TestChapterHistory gives each test a
 * fresh temporary folder holding book/novel, with a history rooted at data/history. Each test
 * calls keep() and then checks versions(), read(), the file names, the folder and file modes, and
 * how damaged or stray files are handled. TestHistoryThinning builds HistoryVersion values in
 * memory, with times set back from Noon, and checks decide()'s drop list and overBound flag. main
 * runs both test objects in one process.
 */
#include "chapters/chapterhistory.h"
#include "chapters/historythinning.h"
#include "chapters/textcapacity.h"
#include "tests/support/failuremessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every kept time and every thinning age is measured from this fixed instant, so results never
// depend on the clock. Its fixed +8 hour offset is what makes the offset part of the expected file
// name predictable.
const QDateTime Noon(QDate(2026, 12, 13), QTime(12, 0), Qt::OffsetFromUTC, 8 * 3600);

// Reads a path's mode through stat(), because QFileInfo does not expose the raw permission bits.
mode_t modeOf(const QString &path)
{
    struct stat info = {};
    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits. A failed stat gives 0, so a missing path fails the 0700 or 0600 comparisons
    // instead of passing them.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // The "<missing>" marker makes an absent file differ even from an expected empty array, as in
    // the check that the empty third version exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestChapterHistory : public QObject
{
    Q_OBJECT

private:
    // Owned by the test object and remade by init(), so every test function starts from an empty
    // folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds paths inside m_dir, so cleanup() destroys it before the folder.
    std::unique_ptr<ChapterHistory> m_history;

    // Only valid between init() and cleanup(), while m_dir exists.
    QString path(const QString &relative) const
    {
        return m_dir->path() + QLatin1Char('/') + relative;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Only the novel folder exists beforehand. The data/history root is left for
        // ChapterHistory, whose folders are checked after the first keep.
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("book/novel")));
        m_history = std::make_unique<ChapterHistory>(path(QStringLiteral("data/history")),
                                                     path(QStringLiteral("book/novel")));
    }
    void cleanup()
    {
        // Resetting the history first lets it be destroyed while its folders still exist. The
        // temporary folder is removed afterwards.
        m_history.reset();
        m_dir.reset();
    }

    void keptWholeAndListedNewestFirst()
    {
        const QByteArray chinese("\xc7\xe0\xba\xcc\r\n\x81\x30\x81\x30x",
                                 11); // 青禾, CR LF, a four-byte form, x
        // The three keeps are 0, 60 and 120 seconds apart, so the newest-first order of versions()
        // is decided by time alone.
        const HistoryVersion first =
            m_history->keep(1, QByteArray("abc"), HistoryReason::Opened, Noon);
        const HistoryVersion second =
            m_history->keep(1, chinese, HistoryReason::LargeRemoval, Noon.addSecs(60));
        // An empty text is still kept as a version, with an empty file.
        const HistoryVersion third =
            m_history->keep(1, QByteArray(), HistoryReason::Switched, Noon.addSecs(120));

        const QList<HistoryVersion> listed = m_history->versions(1);
        QCOMPARE(listed.size(), 3);
        QCOMPARE(listed.at(0).path, third.path);
        QCOMPARE(listed.at(1).path, second.path);
        QCOMPARE(listed.at(2).path, first.path);
        QCOMPARE(listed.at(1).reason, HistoryReason::LargeRemoval);
        QCOMPARE(listed.at(1).time, Noon.addSecs(60));
        // Characters and bytes are recorded apart: 5 against 11 for this text.
        QCOMPARE(listed.at(1).characters, qsizetype(5));
        QCOMPARE(listed.at(1).bytes, qint64(11));
        QCOMPARE(listed.at(1).chapter, 1);
        QCOMPARE(fileBytes(second.path), chinese);
        // read() with a capacity of 100 returns the exact bytes, including the CR LF.
        QCOMPARE(ChapterHistory::read(listed.at(1), 100), chinese);
        QCOMPARE(fileBytes(third.path), QByteArray());
        // Versions are listed per chapter, so a chapter never kept has none.
        QVERIFY(m_history->versions(2).isEmpty());

        // Readable by the writer alone; nothing but whole versions and the novel's note.
        QCOMPARE(modeOf(m_history->novelFolder()), mode_t(0700));
        QCOMPARE(modeOf(m_history->chapterFolder(1)), mode_t(0700));
        QCOMPARE(modeOf(first.path), mode_t(0600));
        // Hidden files are counted too, so a leftover partly written file would make the count
        // exceed 3.
        QCOMPARE(QDir(m_history->chapterFolder(1)).entryList(QDir::Files | QDir::Hidden).size(), 3);
        // The novel's history folder carries a note naming the novel folder it belongs to.
        QVERIFY(fileBytes(m_history->novelFolder() + QStringLiteral("/小说位置.txt"))
                    .contains(path(QStringLiteral("book/novel")).toUtf8()));
        // The name begins with the time to the millisecond and its UTC offset, then the reason
        // word, the character count and the byte count. Anything after that is not checked here.
        QVERIFY(QFileInfo(first.path)
                    .fileName()
                    .startsWith(QStringLiteral("2026-12-13-120000.000+0800-打开时-3字-3B-")));
    }

    // Only a repeat of the newest version's bytes is skipped. Equal bytes that come after
    // different bytes are kept again.
    void identicalBytesAreNotKeptTwiceInARow()
    {
        const HistoryVersion a =
            m_history->keep(2, QByteArray("same"), HistoryReason::Opened, Noon);
        const HistoryVersion again =
            m_history->keep(2, QByteArray("same"), HistoryReason::Timed, Noon.addSecs(300));
        // The skipped keep returns the existing version rather than an empty one.
        QCOMPARE(again.path, a.path);
        QCOMPARE(m_history->versions(2).size(), 1);
        // Another history, over the same folder in a later run, knows the digest too.
        ChapterHistory later(path(QStringLiteral("data/history")),
                             path(QStringLiteral("book/novel")));
        // A second history over the same folders, with no state shared with m_history, still
        // returns the first version's path. The bytes already kept are therefore recognised from
        // what is on disk.
        QCOMPARE(later.planned(2, QByteArray("same"), HistoryReason::Closed, Noon.addDays(1)).path,
                 a.path);
        m_history->keep(2, QByteArray("other"), HistoryReason::Timed, Noon.addSecs(600));
        m_history->keep(2, QByteArray("same"), HistoryReason::Closed, Noon.addSecs(900));
        // "same", "other", "same" gives three versions: the second "same" follows different bytes.
        QCOMPARE(m_history->versions(2).size(), 3);
    }

    // A newest version whose file no longer holds what its name says does not count as the
    // bytes being kept already.
    void garbledNewestDoesNotStandInForTheBytes()
    {
        // The garbled bytes have the same length as the kept ones, so only a check of the content
        // can tell that the file changed.
        const HistoryVersion kept =
            m_history->keep(2, QByteArray("abc"), HistoryReason::Opened, Noon);
        QFile garble(kept.path);
        QVERIFY(garble.open(QIODevice::ReadWrite));
        garble.write("xyz");
        garble.close();
        const HistoryVersion again =
            m_history->keep(2, QByteArray("abc"), HistoryReason::Timed, Noon.addSecs(60));
        // keep() writes a fresh version instead of trusting the damaged newest one.
        QVERIFY(again.path != kept.path);
        QCOMPARE(ChapterHistory::read(again, 100), QByteArray("abc"));
    }

    // A version synced off the key that does not reach the disk is told once, with its path.
    void failedLaterSyncIsToldOnce()
    {
        // The fourth argument makes every sync fail with EIO. The write itself still succeeds, as
        // the next check on the file's bytes shows.
        ChapterHistory history(path(QStringLiteral("data/history")),
                               path(QStringLiteral("book/novel")), nullptr,
                               [](int) { return EIO; });
        // Durability::Soon returns once the bytes are written and leaves the sync for later. A
        // failure is therefore only heard through reportSyncFailure().
        const HistoryVersion kept = history.keep(1, QByteArray("abc"), HistoryReason::Timed, Noon,
                                                 ChapterHistory::Durability::Soon);
        QCOMPARE(fileBytes(kept.path), QByteArray("abc"));
        const QString told = QStringLiteral("Cannot write file \"%1\" to the disk. %2")
                                 .arg(kept.path, QString::fromLocal8Bit(::strerror(EIO)));
        // Taking the failure is what is tested: asked once a poll, never twice (as QTRY_ would).
        QString heard = NoFailure;
        // At most 500 polls of 10 ms each, so the test waits about five seconds for the background
        // sync to fail.
        for (int wait = 0; wait < 500 && heard == NoFailure; ++wait) {
            QTest::qWait(10);
            heard = messageOf([&] { history.reportSyncFailure(); });
        }
        QCOMPARE(heard, told);
        // After the failure has been told, a second report finds nothing.
        QCOMPARE(messageOf([&] { history.reportSyncFailure(); }), NoFailure);
    }

    void novelsAreToldApartByTheirFolder()
    {
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("other/novel")));
        // A symbolic link to book, so link/novel reaches the same novel folder by another path.
        QVERIFY(QFile::link(path(QStringLiteral("book")), path(QStringLiteral("link"))));
        const QString root = path(QStringLiteral("data/history"));
        ChapterHistory other(root, path(QStringLiteral("other/novel")));
        ChapterHistory throughLink(root, path(QStringLiteral("link/novel")));
        QVERIFY(other.novelFolder() != m_history->novelFolder());
        // Both histories share one root, but each novel gets its own folder. The linked path
        // resolves to the same folder, so one novel never gets two histories.
        QCOMPARE(throughLink.novelFolder(), m_history->novelFolder());
        m_history->keep(1, QByteArray("mine"), HistoryReason::Opened, Noon);
        other.keep(1, QByteArray("theirs"), HistoryReason::Opened, Noon);
        // Chapter 1 of the other novel does not appear among this novel's versions.
        QCOMPARE(m_history->versions(1).size(), 1);
        QCOMPARE(ChapterHistory::read(other.versions(1).first(), 100), QByteArray("theirs"));
    }

    // Whatever else lies in a chapter's history folder is never shown as a version.
    void onlyWholeVersionsAreListed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // The name claims 3 bytes but the file holds 2. The next row holds 4.
        QTest::newRow("cut short")
            << QStringLiteral("2026-12-13-120000.000+0800-定时-3字-3B-0123456789abcdef.chr")
            << QByteArray("ab");
        QTest::newRow("longer than named")
            << QStringLiteral("2026-12-13-120000.000+0800-定时-3字-3B-0123456789abcdef.chr")
            << QByteArray("abcd");
        // A reason word that the parser does not know.
        QTest::newRow("unknown reason")
            << QStringLiteral("2026-12-13-120000.000+0800-随便-3字-3B-0123456789abcdef.chr")
            << QByteArray("abc");
        QTest::newRow("another program's") << QStringLiteral("notes.chr") << QByteArray("abc");
        // A hidden name of the kind used while a version is still being written.
        QTest::newRow("being written")
            << QStringLiteral(".keeping-0123456789abcdef") << QByteArray("abc");
        // Month 13, day 45 and hour 25 cannot be parsed into a valid time.
        QTest::newRow("impossible date")
            << QStringLiteral("2026-13-45-250000.000+0800-定时-3字-3B-0123456789abcdef.chr")
            << QByteArray("abc");
    }
    void onlyWholeVersionsAreListed()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // Keeping one version first makes the chapter folder exist, so the stray file can be
        // written beside it.
        const HistoryVersion kept =
            m_history->keep(3, QByteArray("kept"), HistoryReason::Opened, Noon);
        QFile stray(m_history->chapterFolder(3) + QLatin1Char('/') + name);
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.write(bytes);
        stray.close();
        const QList<HistoryVersion> listed = m_history->versions(3);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().path, kept.path);
    }

    void linkedVersionIsNotListed()
    {
        const HistoryVersion kept =
            m_history->keep(3, QByteArray("abc"), HistoryReason::Opened, Noon);
        // The link has a well-formed name and the real digest, and it points at a real version,
        // yet it is still refused because it is a link.
        QVERIFY(
            QFile::link(kept.path, m_history->chapterFolder(3) +
                                       QStringLiteral("/2026-12-13-130000.000+0800-定时-3字-3B-") +
                                       QString::fromLatin1(kept.digest) + QStringLiteral(".chr")));
        QCOMPARE(m_history->versions(3).size(), 1);
    }

    // A version is shown only with the very bytes it was kept with, and never read past the
    // editor's capacity.
    void readingRefusesWhatIsNotTheVersion()
    {
        // Rewriting the file with same-length bytes keeps it listed, because its size still
        // matches the name. read() rejects it because its content no longer matches the digest.
        const HistoryVersion kept =
            m_history->keep(4, QByteArray("original"), HistoryReason::Opened, Noon);
        QFile garble(kept.path);
        QVERIFY(garble.open(QIODevice::ReadWrite));
        garble.write("ORIGINAL");
        garble.close();
        QCOMPARE(m_history->versions(4).size(), 1); // the size still matches the name
        QCOMPARE(messageOf([&] { ChapterHistory::read(kept, 100); }),
                 QStringLiteral("Stream read error"));

        const HistoryVersion big =
            m_history->keep(4, QByteArray(1000, 'x'), HistoryReason::Timed, Noon.addSecs(1));
        // A capacity one byte short of the 1000-byte version fails with the capacity message. A
        // capacity equal to its size succeeds.
        QCOMPARE(messageOf([&] { ChapterHistory::read(big, 999); }), TextCapacity::ExceededMessage);
        QCOMPARE(ChapterHistory::read(big, 1000).size(), 1000);

        QVERIFY(QFile::remove(big.path));
        // A removed version fails at open, and the message names the file's path.
        QCOMPARE(
            messageOf([&] { ChapterHistory::read(big, 1000); }),
            QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(big.path));
    }

    void folderThatCannotBeMadeFailsWithItsPath()
    {
        // A plain file where the chapter's history folder should be.
        m_history->keep(1, QByteArray("a"), HistoryReason::Opened, Noon);
        QFile blocker(m_history->chapterFolder(2));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString message =
            messageOf([&] { m_history->keep(2, QByteArray("b"), HistoryReason::Opened, Noon); });
        // The message names a file inside the blocked folder and ends with the system's ENOTDIR
        // text.
        QVERIFY2(message.startsWith(
                     QStringLiteral("Cannot create file \"%1/").arg(m_history->chapterFolder(2))),
                 qPrintable(message));
        QVERIFY2(message.endsWith(QLatin1String("Not a directory")), qPrintable(message));
        // Nothing of the failed keep is listed afterwards.
        QVERIFY(m_history->versions(2).isEmpty());
    }

    void namesRoundTrip_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<int>("reason");
        QTest::newRow("east of Greenwich") << Noon << int(HistoryReason::Restored);
        // A negative offset with half an hour in it, and a time one millisecond before midnight,
        // test both the sign and the minutes of the offset and the millisecond field.
        QTest::newRow("west, with minutes") << QDateTime(QDate(2027, 3, 1), QTime(23, 59, 59, 999),
                                                         Qt::OffsetFromUTC, -(3 * 3600 + 30 * 60))
                                            << int(HistoryReason::DiskGivenUp);
        // A UTC time must come back with a zero offset.
        QTest::newRow("UTC") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC)
                             << int(HistoryReason::EditorGivenUp);
        QTest::newRow("a sync tool's conflict copy")
            << QDateTime(QDate(2026, 12, 13), QTime(10, 20), Qt::OffsetFromUTC, 8 * 3600)
            << int(HistoryReason::SyncConflict);
    }
    void namesRoundTrip()
    {
        QFETCH(QDateTime, time);
        QFETCH(int, reason);
        HistoryVersion version;
        version.time = time;
        version.reason = HistoryReason(reason);
        version.characters = 12;
        version.bytes = 20;
        version.digest = "00112233445566ff";
        const std::optional<HistoryVersion> parsed =
            ChapterHistory::parseFileName(ChapterHistory::fileName(version));
        QVERIFY(parsed);
        QCOMPARE(parsed->time, time);
        // QDateTime equality compares instants only, so the offset is checked on its own.
        QCOMPARE(parsed->time.offsetFromUtc(), time.offsetFromUtc());
        QCOMPARE(int(parsed->reason), reason);
        QCOMPARE(parsed->characters, qsizetype(12));
        QCOMPARE(parsed->bytes, qint64(20));
        QCOMPARE(parsed->digest, QByteArray("00112233445566ff"));
    }
};

// Which versions one thinning run drops, as a table of ages.
class TestHistoryThinning : public QObject
{
    Q_OBJECT

private:
    // Builds an in-memory version that is minutesOld minutes before Noon. Its path,
    // "chapter/minutes" (for example "1/30"), is unique for each chapter and age, so dropped
    // versions can be identified by path.
    static HistoryVersion version(int chapter, qint64 minutesOld, HistoryReason reason,
                                  qint64 bytes = 10)
    {
        HistoryVersion v;
        v.chapter = chapter;
        v.time = Noon.addSecs(-minutesOld * 60);
        v.reason = reason;
        v.bytes = bytes;
        v.path = QStringLiteral("%1/%2").arg(chapter).arg(minutesOld);
        return v;
    }

private Q_SLOTS:
    void agesKeptOrDropped_data()
    {
        QTest::addColumn<QList<qint64>>("ages"); // minutes old, chapter 1, all timed
        QTest::addColumn<QList<qint64>>("dropped");
        constexpr qint64 Hour = 60;
        constexpr qint64 Day = 24 * Hour;
        QTest::newRow("the last four hours: all")
            << QList<qint64>{1, 2, 3, 100, 239} << QList<qint64>{};
        QTest::newRow("a day: the oldest of each hour")
            << QList<qint64>{5 * Hour, 5 * Hour + 20, 5 * Hour + 40, 7 * Hour, 7 * Hour + 59}
            << QList<qint64>{5 * Hour + 20, 7 * Hour};
        QTest::newRow("a month: the oldest of each day")
            << QList<qint64>{2 * Day, 2 * Day + 5 * Hour, 3 * Day, 10 * Day}
            << QList<qint64>{2 * Day + 5 * Hour};
        QTest::newRow("older: the oldest of each week")
            << QList<qint64>{40 * Day, 48 * Day, 50 * Day, 400 * Day} << QList<qint64>{48 * Day};
        QTest::newRow("the newest stays, however old")
            << QList<qint64>{90 * Day, 90 * Day + 1} << QList<qint64>{};
    }
    void agesKeptOrDropped()
    {
        QFETCH(QList<qint64>, ages);
        QFETCH(QList<qint64>, dropped);
        QList<HistoryVersion> versions;
        for (const qint64 age : ages)
            versions.append(version(1, age, HistoryReason::Timed));
        QList<qint64> actual;
        for (const HistoryVersion &v : HistoryThinning::decide(versions, Noon).drop)
            actual.append(v.time.secsTo(Noon) / 60);
        // The order of decide()'s drop list is not part of what is tested, so both lists are
        // sorted before comparing.
        std::sort(actual.begin(), actual.end());
        std::sort(dropped.begin(), dropped.end());
        QCOMPARE(actual, dropped);
    }

    void protectedVersionsStay_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<qint64>("minutesOld");
        QTest::addColumn<bool>("dropped");
        constexpr qint64 Day = qint64(24) * 60;
        QTest::newRow("large removal, a week old")
            << int(HistoryReason::LargeRemoval) << 7 * Day << false;
        QTest::newRow("large removal, two months old")
            << int(HistoryReason::LargeRemoval) << 60 * Day << true;
        QTest::newRow("before replacing all, a week old")
            << int(HistoryReason::ReplacedAll) << 7 * Day << false;
        QTest::newRow("before replacing all, two months old")
            << int(HistoryReason::ReplacedAll) << 60 * Day << true;
        QTest::newRow("given up for the disk's, a year old")
            << int(HistoryReason::EditorGivenUp) << 365 * Day << false;
        QTest::newRow("given up for the editor's, a year old")
            << int(HistoryReason::DiskGivenUp) << 365 * Day << false;
        QTest::newRow("a sync tool's conflict copy, a year old")
            << int(HistoryReason::SyncConflict) << 365 * Day << false;
        QTest::newRow("timed, a week old") << int(HistoryReason::Timed) << 7 * Day << true;
    }
    void protectedVersionsStay()
    {
        QFETCH(int, reason);
        QFETCH(qint64, minutesOld);
        QFETCH(bool, dropped);
        // An older version in the same week and day, and a newer one, each chapter's newest.
        const QList<HistoryVersion> versions = {
            version(2, minutesOld + 1, HistoryReason::Timed),
            version(2, minutesOld, HistoryReason(reason)),
            version(2, 1, HistoryReason::Timed),
        };
        const QList<HistoryVersion> drop = HistoryThinning::decide(versions, Noon).drop;
        // Only the middle version may be dropped. Its older neighbour stays as the oldest of the
        // period, and the one-minute-old version stays as the chapter's newest.
        QCOMPARE(drop.size(), dropped ? 1 : 0);
        if (dropped)
            QCOMPARE(drop.first().path, versions.at(1).path);
    }

    void sizeBoundDropsOldestUnprotectedFirst()
    {
        const QList<HistoryVersion> versions = {
            version(1, 30, HistoryReason::Timed, 400),
            version(1, 20, HistoryReason::LargeRemoval, 400),
            version(1, 10, HistoryReason::Timed, 400),
            version(1, 5, HistoryReason::Timed, 400),
            version(2, 40, HistoryReason::Timed, 400),
        };
        // All five versions are under four hours old, so age drops none. Five versions of 400
        // bytes make 2000. Chapter 1's removal version, chapter 1's newest (1/5) and chapter 2's
        // only version (2/40) must stay, and they total 1200. Dropping the oldest timed versions,
        // 1/30 and then 1/10, brings the total to exactly 1200.
        HistoryThinning thinning = HistoryThinning::decide(versions, Noon, 1200);
        QStringList paths;
        for (const HistoryVersion &v : thinning.drop)
            paths.append(v.path);
        paths.sort();
        // 2000 bytes over 1200: chapter 1's oldest timed one goes, then chapter 1's next; the
        // removal's version and each chapter's newest stay.
        QCOMPARE(paths, (QStringList{QStringLiteral("1/10"), QStringLiteral("1/30")}));
        // 1200 does not exceed the 1200 bound, so the bound counts as met.
        QVERIFY(!thinning.overBound);

        // The same two drops leave 1200 bytes, and nothing else may go, so a bound of 500 is
        // reported as still exceeded.
        thinning = HistoryThinning::decide(versions, Noon, 500);
        QCOMPARE(thinning.drop.size(), 2);
        QVERIFY(thinning.overBound);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestChapterHistory history;
    TestHistoryThinning thinning;
    // qExec() returns the number of failed tests. The non-short-circuit | runs both test objects
    // and makes the exit code nonzero if either one fails.
    return QTest::qExec(&history, argc, argv) | QTest::qExec(&thinning, argc, argv);
}

#include "tst_chapterhistory.moc"
