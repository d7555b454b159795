#include "failure/failure.h"
#include "platform/instancelock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

class TestInstanceLock : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_folder;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("novel"));
        QDir().mkpath(m_folder);
    }
    void cleanup()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void secondLockOfTheSameFolder_data()
    {
        QTest::addColumn<QString>("secondPath");
        QTest::addColumn<bool>("sameFolder");
        QTest::newRow("the same path") << QStringLiteral("novel") << true;
        QTest::newRow("another path to it") << QStringLiteral("novel/../novel/.") << true;
        QTest::newRow("a symbolic link to it") << QStringLiteral("link") << true;
        QTest::newRow("another folder") << QStringLiteral("other") << false;
    }
    void secondLockOfTheSameFolder()
    {
        QFETCH(QString, secondPath);
        QFETCH(bool, sameFolder);
        QVERIFY(QFile::link(m_folder, m_dir.filePath(QStringLiteral("link"))));
        QDir().mkpath(m_dir.filePath(QStringLiteral("other")));

        InstanceLock first;
        QCOMPARE(first.tryLock(m_folder), InstanceLock::Outcome::Held);
        InstanceLock second;
        QCOMPARE(second.tryLock(m_dir.filePath(secondPath)),
                 sameFolder ? InstanceLock::Outcome::HeldElsewhere : InstanceLock::Outcome::Held);
        QCOMPARE(second.isHeld(), !sameFolder);
        QCOMPARE(second.identity() == first.identity(), sameFolder);
    }

    void nothingToHold_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("missing") << QString();
        QTest::newRow("a plain file") << QStringLiteral("file");
        QTest::newRow("a dangling link") << QStringLiteral("dangling");
    }
    void nothingToHold()
    {
        QFETCH(QString, what);
        const QString path = m_dir.filePath(QStringLiteral("absent"));
        if (what == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (what == QLatin1String("dangling")) {
            QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("nowhere")), path));
        }
        InstanceLock lock;
        QCOMPARE(lock.tryLock(path), InstanceLock::Outcome::NoFolder);
        QVERIFY(!lock.isHeld());
        // Nothing was made for the lock.
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !what.isEmpty());
    }

    void nothingIsWrittenIntoTheFolder()
    {
        InstanceLock lock;
        QCOMPARE(lock.tryLock(m_folder), InstanceLock::Outcome::Held);
        QVERIFY(QDir(m_folder)
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
    }

    void releasedWhenGivenUpOrDestroyed()
    {
        {
            InstanceLock first;
            QCOMPARE(first.tryLock(m_folder), InstanceLock::Outcome::Held);
            first.release();
            QVERIFY(!first.isHeld());
            InstanceLock second;
            QCOMPARE(second.tryLock(m_folder), InstanceLock::Outcome::Held);
        }
        InstanceLock third;
        QCOMPARE(third.tryLock(m_folder), InstanceLock::Outcome::Held);
    }

    void killedHolderHoldsNothing()
    {
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Only system calls between fork and the end of the child.
            ::close(ready[0]);
            const int folder =
                ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const char answer = folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
            if (::write(ready[1], &answer, 1) != 1)
                ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char answer = 0;
        QCOMPARE(::read(ready[0], &answer, 1), ssize_t(1));
        ::close(ready[0]);
        QCOMPARE(answer, char(1));

        InstanceLock lock;
        QCOMPARE(lock.tryLock(m_folder), InstanceLock::Outcome::HeldElsewhere);
        QCOMPARE(::kill(child, SIGKILL), 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QCOMPARE(lock.tryLock(m_folder), InstanceLock::Outcome::Held);
    }

    void childProcessesDoNotInheritIt()
    {
        auto lock = std::make_unique<InstanceLock>();
        QCOMPARE(lock->tryLock(m_folder), InstanceLock::Outcome::Held);
        // A program started while the lock is held, as the browser is, outlives the holder.
        QProcess browser;
        browser.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(browser.waitForStarted());
        lock.reset();
        InstanceLock next;
        QCOMPARE(next.tryLock(m_folder), InstanceLock::Outcome::Held);
        browser.kill();
        browser.waitForFinished();
    }

    void unreadableFolderFailsWithItsPath()
    {
        if (::geteuid() == 0)
            QSKIP("root opens any folder");
        QVERIFY(QFile::setPermissions(m_folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        InstanceLock lock;
        try {
            lock.tryLock(m_folder);
            QFAIL("an unreadable folder was locked");
        } catch (const Failure &failure) {
            QCOMPARE(failure.message(),
                     QStringLiteral("Cannot lock folder \"%1\". Permission denied").arg(m_folder));
        }
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
