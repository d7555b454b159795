// The finishing thread on its own: how often it syncs, how a failure gets out of it, and a
// close that cannot wait for it for ever.
#include "chapters/backgroundsync.h"
#include "tests/support/chapterdirfixture.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

const std::string Key("novel/01.chr");

FileDescriptor openFile(const char *path = "novel/01.chr")
{
    FileDescriptor fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        qFatal("cannot open %s", path);
    return fd;
}

FileDescriptor openFolder()
{
    return openFile("novel");
}

// What the thread did, as seen from the test, whatever thread records it.
struct Seen
{
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> syncs;
    std::vector<std::string> toldKeys;
    std::vector<std::thread::id> toldOn;

    qsizetype syncCount()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return qsizetype(syncs.size());
    }
};

} // namespace

class TestBackgroundSync : public QObject
{
    Q_OBJECT

private:
    ChapterDirFixture m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir.enter();
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("text"));
        m_dir.write(QStringLiteral("novel/02.chr"), QByteArray("text"));
    }
    void cleanup() { m_dir.leave(); }

    // A burst of saves costs one sync: after a sync, the versions handed over within the
    // interval wait for its end and are synced together, once.
    void burstIsSyncedOnceAnInterval()
    {
        const auto seen = std::make_shared<Seen>();
        // Longer than the program's own second, so that an interval not honoured shows.
        const std::chrono::milliseconds interval(1500);
        BackgroundSync sync(
            [seen](int) {
                const std::lock_guard<std::mutex> lock(seen->mutex);
                seen->syncs.push_back(std::chrono::steady_clock::now());
                return 0;
            },
            interval);
        sync.savedFile(Key, openFile(), FileDescriptor(), FileDescriptor());
        QTRY_COMPARE_WITH_TIMEOUT(seen->syncCount(), 1, 10000);
        for (int i = 0; i < 20; ++i)
            sync.savedFile(Key, openFile(), FileDescriptor(), FileDescriptor());
        QTRY_COMPARE_WITH_TIMEOUT(seen->syncCount(), 2, 10000);
        QTest::qWait(500); // and no sync after it
        QCOMPARE(seen->syncCount(), 2);
        const std::lock_guard<std::mutex> lock(seen->mutex);
        QVERIFY2(seen->syncs.at(1) - seen->syncs.at(0) >= interval,
                 "the burst was synced before the interval had passed");
    }

    // A failed sync is told to the listener at once, from the thread, and collected once;
    // the file counts as not on the disk until a later version of it is synced.
    void failureIsToldAndCollectedOnce_data()
    {
        QTest::addColumn<int>("failingCall"); // 1 the file's sync, 2 its folder's
        QTest::newRow("file's sync fails") << 1;
        QTest::newRow("folder's sync fails") << 2;
    }
    void failureIsToldAndCollectedOnce()
    {
        QFETCH(int, failingCall);
        const auto calls = std::make_shared<std::atomic<int>>(0);
        const auto seen = std::make_shared<Seen>();
        BackgroundSync sync(
            [calls, failingCall](int) { return ++*calls == failingCall ? EIO : 0; });
        sync.setFailureListener([seen](const std::string &key) {
            const std::lock_guard<std::mutex> lock(seen->mutex);
            seen->toldKeys.push_back(key);
            seen->toldOn.push_back(std::this_thread::get_id());
        });
        sync.savedFile(Key, openFile(), openFolder(), FileDescriptor());
        sync.flush();
        {
            const std::lock_guard<std::mutex> lock(seen->mutex);
            QCOMPARE(seen->toldKeys, std::vector<std::string>{Key});
            QVERIFY(seen->toldOn.at(0) != std::this_thread::get_id());
        }
        QVERIFY(!sync.allDurable());
        QCOMPARE(sync.takeFailure("novel/02.chr"), 0);
        QCOMPARE(sync.takeFailure(Key), EIO);
        QCOMPARE(sync.takeFailure(Key), 0);
        QVERIFY2(!sync.allDurable(), "collecting the failure put nothing on the disk");

        sync.savedFile(Key, openFile(), openFolder(), FileDescriptor());
        sync.flush();
        QVERIFY(sync.allDurable());
        QCOMPARE(seen->toldKeys.size(), size_t(1));
    }

    // A file handed over without a descriptor is opened by the thread itself: one it cannot
    // open is a failed sync; one another program removed since is no longer ours to sync.
    void fileOpenedForItsSync_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("syncs");
        QTest::newRow("there") << QStringLiteral("there") << 0 << 1;
        QTest::newRow("removed since") << QStringLiteral("removed") << 0 << 0;
        QTest::newRow("cannot be opened") << QStringLiteral("loop") << int(ELOOP) << 0;
    }
    void fileOpenedForItsSync()
    {
        QFETCH(QString, state);
        QFETCH(int, error);
        QFETCH(int, syncs);
        if (state == QLatin1String("removed"))
            QCOMPARE(::unlink(Key.c_str()), 0);
        if (state == QLatin1String("loop")) {
            QCOMPARE(::unlink(Key.c_str()), 0);
            QCOMPARE(::symlink("01.chr", Key.c_str()), 0);
        }
        const auto synced = std::make_shared<std::atomic<int>>(0);
        BackgroundSync sync([synced](int) {
            ++*synced;
            return 0;
        });
        sync.savedFile(Key, FileDescriptor(), FileDescriptor(), FileDescriptor());
        sync.flush();
        QCOMPARE(synced->load(), syncs);
        QCOMPARE(sync.takeFailure(Key), error);
    }

    // A version that failed to reach the disk and was overtaken by one that did is nothing
    // to tell any more: the chapter holds the later one, durably.
    void laterVersionSyncedMakesAFailureMoot()
    {
        const auto failing = std::make_shared<std::atomic<bool>>(true);
        BackgroundSync sync([failing](int) { return *failing ? EIO : 0; });
        sync.savedFile(Key, openFile(), FileDescriptor(), FileDescriptor());
        sync.flush();
        QVERIFY(!sync.allDurable());
        *failing = false;
        sync.savedFile(Key, openFile(), FileDescriptor(), FileDescriptor());
        sync.flush();
        QCOMPARE(sync.takeFailure(Key), 0);
        QVERIFY(sync.allDurable());
    }

    // Closing does not wait for a disk that does not answer: past the bound, the file being
    // synced and the one waiting for it count as failed, and nothing waits for the thread.
    void flushWithinGivesUpOnAHeldSync()
    {
        auto release = std::make_shared<std::promise<void>>();
        const std::shared_future<void> released = release->get_future().share();
        const auto entered = std::make_shared<std::atomic<int>>(0);
        QElapsedTimer timer;
        {
            BackgroundSync sync([released, entered](int) {
                ++*entered;
                released.wait();
                return 0;
            });
            sync.savedFile(Key, openFile(), FileDescriptor(), FileDescriptor());
            QTRY_COMPARE_WITH_TIMEOUT(entered->load(), 1, 10000);
            sync.savedFile("novel/02.chr", openFile("novel/02.chr"), FileDescriptor(),
                           FileDescriptor());
            timer.start();
            QVERIFY(!sync.flushWithin(200ms));
            QVERIFY(timer.elapsed() >= 200);
            QCOMPARE(sync.takeFailure(Key), ETIMEDOUT);
            QCOMPARE(sync.takeFailure("novel/02.chr"), ETIMEDOUT);
            QVERIFY(!sync.allDurable());
            timer.start();
        }
        QVERIFY2(timer.elapsed() < 5000, "destroying it waited for the held thread");
        release->set_value(); // the thread ends on its own
    }

    // A disk that answers: the bound costs nothing, everything is synced and closed.
    void flushWithinReturnsOnceAllIsSynced()
    {
        const auto seen = std::make_shared<Seen>();
        BackgroundSync sync([seen](int fd) {
            const std::lock_guard<std::mutex> lock(seen->mutex);
            seen->syncs.push_back(std::chrono::steady_clock::now());
            return ::fsync(fd) == 0 ? 0 : errno;
        });
        for (int i = 0; i < 10; ++i)
            sync.savedFile(Key, openFile(), openFolder(), openFile());
        QElapsedTimer timer;
        timer.start();
        QVERIFY(sync.flushWithin(10s));
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(seen->syncCount() >= 2); // the newest version and its folder
        QVERIFY(sync.allDurable());
        QCOMPARE(sync.takeFailure(Key), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundSync)
#include "tst_backgroundsync.moc"
