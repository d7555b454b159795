/*
 * Tests OtherWrite, which judges from repeated looks at a file whether another program has
 * finished writing it, using a steady clock, fake file stamps and what the system says about open
 * writers. A write is Finished once the file has stayed unchanged for a quiet time that depends on
 * the writers: 500 ms with none, 2000 ms when unknown, and never while one is open. It is TooLong
 * when it is still Writing 30 seconds after the start, and Writing before either. The second test
 * checks openWritersOf and lookAtFile against real descriptors and locks.
 */
#include "chapters/otherwrite.h"
#include "platform/openwriters.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(OpenWriters)

class TestOtherWrite : public QObject
{
    Q_OBJECT

private:
    // Existence and inode are the same in every stamp, so only the size tells looks apart: 10
    // before a change, 20 after.
    static FileStamp stamp(off_t size)
    {
        FileStamp stamp;
        stamp.exists = true;
        stamp.inode = 7;
        stamp.size = size;
        return stamp;
    }

private Q_SLOTS:
    // One write seen at the start, then looks at the given times after it: the file grows at
    // changedAt (never when negative); the verdict of the last look.
    void finishedOnceQuietAndClosed_data()
    {
        QTest::addColumn<OpenWriters>("writers");
        QTest::addColumn<int>("changedAtMs");
        QTest::addColumn<int>("lookAtMs");
        QTest::addColumn<OtherWrite::Verdict>("verdict");
        using V = OtherWrite::Verdict;
        const OpenWriters none = OpenWriters::None;
        const OpenWriters some = OpenWriters::Some;
        const OpenWriters unknown = OpenWriters::Unknown;
        QTest::newRow("closed, quiet not yet") << none << -1 << 499 << V::Writing;
        QTest::newRow("closed, quiet") << none << -1 << 500 << V::Finished;
        // The growth at 300 restarts the quiet time: 300 + 500 = 800 finishes, 700 does not.
        QTest::newRow("closed, written again, quiet not yet") << none << 300 << 700 << V::Writing;
        QTest::newRow("closed, written again, quiet") << none << 300 << 800 << V::Finished;
        QTest::newRow("cannot tell, quiet not yet") << unknown << -1 << 1999 << V::Writing;
        QTest::newRow("cannot tell, quiet") << unknown << -1 << 2000 << V::Finished;
        // A writer still open never finishes through quiet alone; at 30000 ms from the start it is
        // TooLong.
        QTest::newRow("open, quiet for long") << some << -1 << 29999 << V::Writing;
        QTest::newRow("open at the bound") << some << -1 << 30000 << V::TooLong;
        // Changed at 29000, only 1000 of the 2000 quiet ms have passed, so the bound gives
        // TooLong.
        QTest::newRow("written on to the bound") << unknown << 29000 << 30000 << V::TooLong;
        // 1000 ms quiet with no writers is past the 500 needed, so Finished wins over TooLong at
        // the bound.
        QTest::newRow("quiet at the bound finishes") << none << 29000 << 30000 << V::Finished;
    }
    void finishedOnceQuietAndClosed()
    {
        QFETCH(OpenWriters, writers);
        QFETCH(int, changedAtMs);
        QFETCH(int, lookAtMs);
        QFETCH(OtherWrite::Verdict, verdict);
        // A default time_point as the start; only the distances from it matter.
        const OtherWrite::Clock::time_point start{};
        OtherWrite write(start, stamp(10));
        // The look that first sees the growth must still say Writing.
        if (changedAtMs >= 0)
            QCOMPARE(write.look(start + std::chrono::milliseconds(changedAtMs), stamp(20), writers),
                     OtherWrite::Verdict::Writing);
        const FileStamp last = stamp(changedAtMs >= 0 ? 20 : 10);
        QCOMPARE(write.look(start + std::chrono::milliseconds(lookAtMs), last, writers), verdict);
    }

    // The system's own answer: a file open for writing anywhere (here by this very process),
    // or locked by a writer, is still being written.
    void openWritersAsTheSystemTellsThem()
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("01.chr")));
        const int writer = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(writer >= 0);
        const int reader = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(reader >= 0);
        // The write-only descriptor is held by this same process and is found through a separate
        // read-only one.
        QCOMPARE(openWritersOf(reader), OpenWriters::Some);
        OpenWriters byPath = OpenWriters::None;
        QVERIFY(lookAtFile(path, byPath).exists);
        QCOMPARE(byPath, OpenWriters::Some);
        ::close(writer);
        QCOMPARE(openWritersOf(reader), OpenWriters::None);
        // A lock held for writing, through a descriptor open only for reading.
        const int locker = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        // An exclusive flock counts as a writer even on a descriptor opened only for reading.
        QVERIFY(locker >= 0 && ::flock(locker, LOCK_EX | LOCK_NB) == 0);
        QCOMPARE(openWritersOf(reader), OpenWriters::Some);
        ::close(locker);
        QCOMPARE(openWritersOf(reader), OpenWriters::None);
        ::close(reader);
        QVERIFY(QFile::remove(QFile::decodeName(path)));
        // For a removed file, lookAtFile reports it missing and also resets the writers it had set
        // to Some before to None.
        QVERIFY(!lookAtFile(path, byPath).exists);
        QCOMPARE(byPath, OpenWriters::None);
    }
};

QTEST_GUILESS_MAIN(TestOtherWrite)
#include "tst_otherwrite.moc"
