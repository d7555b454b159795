// The main window and the disk behind it: a failed sync of a chapter the writer left or
// closed is shown all the same, and a close waits for what is still being synced.
#include "chapters/chapterfiles.h"
#include "tests/support/failingsync.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/tbsskinmemo.h"
#include "ui/tbsskinxformbutton.h"
#include "ui/tform1.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QString diskFailure(int chapter)
{
    return QStringLiteral("Cannot write file \"%1\" to the disk. %2")
        .arg(chapterFilePath(chapter), QString::fromLocal8Bit(::strerror(EIO)));
}

// The bytes of a descriptor's file, whole.
QByteArray contentsOf(int fd)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return QByteArray("<unreadable>");
    QByteArray bytes(qsizetype(info.st_size), '\0');
    if (::pread(fd, bytes.data(), size_t(bytes.size()), 0) != ssize_t(bytes.size()))
        return QByteArray("<unreadable>");
    return bytes;
}

} // namespace

class TestSyncAtClose : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture m_fixture;

private Q_SLOTS:
    void init() { m_fixture.enter(true); }
    void cleanup() { m_fixture.leave(); }

    // Typed into chapter 1, whose sync then fails: shown once, when the writer switches
    // away from it or closes the window, whether the failure was known before or only after.
    void failedSyncShownWhenTheWriterLeavesTheChapter_data()
    {
        QTest::addColumn<bool>("switchFirst"); // to chapter 2, then close
        QTest::addColumn<bool>("holdTheSync"); // until after the switch or during the close
        QTest::newRow("closed, failure known before") << false << false;
        QTest::newRow("closed, failure known at the close") << false << true;
        QTest::newRow("switched away, failure known before") << true << false;
        QTest::newRow("switched away, failure known after") << true << true;
    }
    void failedSyncShownWhenTheWriterLeavesTheChapter()
    {
        QFETCH(bool, switchFirst);
        QFETCH(bool, holdTheSync);
        auto release = std::make_shared<std::promise<void>>();
        const std::shared_future<void> released = release->get_future().share();
        const auto failed = std::make_shared<std::atomic<int>>(0);
        const BackgroundSync::SyncFunction failing = syncFailingFor(chapterFilePath(1));
        // Loaded at start-up, not saved: the key typed makes the one save of chapter 1.
        ChapterDirFixture::write(chapterFilePath(1), QByteArray());
        const auto form = m_fixture.open(true, [=](int fd) {
            if (descriptorPath(fd).endsWith("/01.chr"))
                released.wait();
            const int error = failing(fd);
            *failed += error != 0 ? 1 : 0;
            return error;
        });
        // However the test ends, the held sync ends before the window waits for it.
        const auto releaseOnce = [release] {
            try {
                release->set_value();
            } catch (const std::future_error &) {
            }
        };
        const auto guard = qScopeGuard(releaseOnce);
        if (!holdTheSync)
            releaseOnce();
        QTest::keyClicks(form->Memo1, QStringLiteral("a"));
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("a"));
        if (!holdTheSync) {
            QTRY_COMPARE_WITH_TIMEOUT(failed->load(), 1, 10000);
            QTest::qWait(100); // the news has reached the window
        }
        // The writer is still typing into the chapter: its next save would tell.
        QCOMPARE(m_fixture.failures.shown, QStringList());

        if (switchFirst) {
            QTest::mouseClick(form->bsSkinXFormButton1, Qt::LeftButton);
            QCOMPARE(form->chapters().state().CurrentChapter, 2);
            if (holdTheSync) {
                QCOMPARE(m_fixture.failures.shown, QStringList());
                releaseOnce();
            }
            QTRY_COMPARE_WITH_TIMEOUT(m_fixture.failures.shown, QStringList{diskFailure(1)}, 10000);
        } else if (holdTheSync) {
            // The close waits for the sync, which fails in the meantime.
            std::thread([releaseOnce] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                releaseOnce();
            }).detach();
        }
        QVERIFY(form->close());
        QCOMPARE(m_fixture.failures.shown, QStringList{diskFailure(1)});
        QVERIFY2(!form->allSavesDurable(), "the program would end as if all were on the disk");
        QTest::qWait(100); // news still under way shows nothing twice
        QCOMPARE(m_fixture.failures.shown, QStringList{diskFailure(1)});
        QCOMPARE(failed->load(), 1);
    }

    // A close right after a burst of typing ends as quickly as the sync of the newest version
    // takes, with nothing shown: the chapter is whole on the disk, and that version synced.
    void closeRightAfterABurstEndsSynced()
    {
        struct Synced
        {
            std::mutex mutex;
            QByteArray chapter;
        };
        const auto synced = std::make_shared<Synced>();
        const auto form = m_fixture.open(true, [synced](int fd) {
            if (descriptorPath(fd).endsWith("/01.chr")) {
                const std::lock_guard<std::mutex> lock(synced->mutex);
                synced->chapter = contentsOf(fd);
            }
            return ::fsync(fd) == 0 ? 0 : errno;
        });
        const QString text = QStringLiteral("a burst of typing, and the window closed at once");
        QTest::keyClicks(form->Memo1, text);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(form->close());
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(m_fixture.failures.shown, QStringList());
        QVERIFY(form->allSavesDurable());
        QCOMPARE(m_fixture.chapterFile(1), text.toLatin1());
        const std::lock_guard<std::mutex> lock(synced->mutex);
        QCOMPARE(synced->chapter, text.toLatin1());
    }
};

QTEST_MAIN(TestSyncAtClose)
#include "tst_syncatclose.moc"
