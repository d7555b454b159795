#include "failure/failure.h"
#include "platform/instancelock.h"
#include "tests/support/failuremessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TestInstanceLock : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_folder;
    // The user's runtime folder and the system's temporary folder, as the locks see them.
    QString m_runtime;
    QString m_temporary;

    // A lock keeping its files where this test's folders are.
    InstanceLock makeLock() const { return InstanceLock(m_runtime, m_temporary); }

    // The lock file a folder gets in a folder for locks.
    static QString lockFileIn(const QString &lockFolder, const QString &folder)
    {
        struct stat info = {};
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
            qFatal("the folder to lock is missing");
        return QStringLiteral("%1/folder-%2-%3.lock")
            .arg(lockFolder)
            .arg(quint64(info.st_dev))
            .arg(quint64(info.st_ino));
    }
    QString fallbackFolder() const
    {
        return QStringLiteral("%1/qinghe-novel-%2").arg(m_temporary).arg(::geteuid());
    }

    // What this process holds open in or at the path.
    static QStringList openedUnder(const QString &path)
    {
        QStringList opened;
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        for (const QString &name :
             descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFileInfo(descriptors.filePath(name)).symLinkTarget();
            if (target == path || target.startsWith(path + QLatin1Char('/')))
                opened << target;
        }
        return opened;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // As the system names it, for comparing with what it says is open.
        const QDir base(QFileInfo(m_dir.path()).canonicalFilePath());
        m_folder = base.filePath(QStringLiteral("novel"));
        m_runtime = base.filePath(QStringLiteral("runtime"));
        m_temporary = base.filePath(QStringLiteral("tmp"));
        QDir().mkpath(m_folder);
        QDir().mkpath(m_temporary);
        QVERIFY(QDir().mkdir(m_runtime));
        QVERIFY(::chmod(QFile::encodeName(m_runtime).constData(), 0700) == 0);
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

        InstanceLock first = makeLock();
        QCOMPARE(first.tryLock(m_folder), InstanceLock::Outcome::Held);
        InstanceLock second = makeLock();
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
        InstanceLock lock = makeLock();
        QCOMPARE(lock.tryLock(path), InstanceLock::Outcome::NoFolder);
        QVERIFY(!lock.isHeld());
        // Nothing was made for the lock, there or among the locks.
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !what.isEmpty());
        QVERIFY(QDir(m_runtime).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // The lock file lies in a folder of the user's alone, away from the folder it claims: the
    // runtime folder when the user has one of their own, else a folder named by the user in the
    // temporary folder.
    void whereTheLockIsKept_data()
    {
        QTest::addColumn<QString>("runtime"); // "<runtime>" for this test's own runtime folder
        QTest::addColumn<int>("runtimeMode");
        QTest::addColumn<bool>("inRuntime");
        QTest::newRow("the user's runtime folder") << "<runtime>" << 0700 << true;
        QTest::newRow("a runtime folder others may read") << "<runtime>" << 0755 << true;
        QTest::newRow("no runtime folder set") << QString() << 0700 << false;
        QTest::newRow("a runtime folder that is missing") << "<runtime>/gone" << 0700 << false;
        QTest::newRow("a relative runtime folder") << "runtime" << 0700 << false;
        QTest::newRow("a runtime folder others may write to") << "<runtime>" << 0777 << false;
        QTest::newRow("a runtime folder open to its group") << "<runtime>" << 0770 << false;
    }
    void whereTheLockIsKept()
    {
        QFETCH(QString, runtime);
        QFETCH(int, runtimeMode);
        QFETCH(bool, inRuntime);
        QVERIFY(::chmod(QFile::encodeName(m_runtime).constData(), mode_t(runtimeMode)) == 0);
        runtime.replace(QLatin1String("<runtime>"), m_runtime);
        const QString lockFolder =
            inRuntime ? m_runtime + QStringLiteral("/qinghe-novel") : fallbackFolder();

        InstanceLock lock(runtime, m_temporary);
        QCOMPARE(lock.tryLock(m_folder), InstanceLock::Outcome::Held);
        QCOMPARE(lock.lockFilePath(), lockFileIn(lockFolder, m_folder));
        QVERIFY(QFileInfo(lock.lockFilePath()).isFile());
        struct stat info = {};
        QVERIFY(::stat(QFile::encodeName(lockFolder).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
        // Nothing of the lock is in the folder, nor anywhere else.
        QVERIFY(QDir(m_folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        QCOMPARE(QDir(inRuntime ? fallbackFolder() : m_runtime + QStringLiteral("/qinghe-novel"))
                     .exists(),
                 false);
    }

    // A fallback folder that someone else could have put in the temporary folder for everyone
    // is never used: its owner could take the lock away or hold it for ever.
    void foreignLockFolderIsRefused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason"); // "<folder>" for the folder's path
        QTest::newRow("another user's folder")
            << QStringLiteral("foreign") << QStringLiteral("\"<folder>\" belongs to another user");
        QTest::newRow("a link to a folder")
            << QStringLiteral("link") << QStringLiteral("Not a directory");
        QTest::newRow("a plain file")
            << QStringLiteral("file") << QStringLiteral("Not a directory");
    }
    void foreignLockFolderIsRefused()
    {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        const QString folder = fallbackFolder();
        const QByteArray name = QFile::encodeName(folder);
        if (what == QLatin1String("foreign")) {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            QVERIFY(::mkdir(name.constData(), 0700) == 0);
            QVERIFY(::chown(name.constData(), 65534, 65534) == 0);
        } else if (what == QLatin1String("link")) {
            QVERIFY(QFile::link(m_runtime, folder));
        } else {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        InstanceLock lock(QString(), m_temporary);
        QCOMPARE(messageOf([&] { lock.tryLock(m_folder); }),
                 QStringLiteral("Cannot create file \"%1\". %2")
                     .arg(lockFileIn(folder, m_folder),
                          QString(reason).replace(QLatin1String("<folder>"), folder)));
        QVERIFY(!lock.isHeld());
        QVERIFY(QDir(m_runtime).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // A stick holding the folder can be unmounted while it is claimed.
    void nothingOfTheFolderIsKeptOpen()
    {
        InstanceLock lock = makeLock();
        QCOMPARE(lock.tryLock(m_folder), InstanceLock::Outcome::Held);
        QCOMPARE(openedUnder(m_folder), QStringList());
        QCOMPARE(openedUnder(m_runtime), QStringList{lock.lockFilePath()});
    }

    void releasedWhenGivenUpOrDestroyed()
    {
        {
            InstanceLock first = makeLock();
            QCOMPARE(first.tryLock(m_folder), InstanceLock::Outcome::Held);
            first.release();
            QVERIFY(!first.isHeld());
            // Given up, the lock leaves nothing behind.
            QVERIFY(!QFileInfo::exists(first.lockFilePath()));
            InstanceLock second = makeLock();
            QCOMPARE(second.tryLock(m_folder), InstanceLock::Outcome::Held);
        }
        InstanceLock third = makeLock();
        QCOMPARE(third.tryLock(m_folder), InstanceLock::Outcome::Held);
    }

    void killedHolderHoldsNothing()
    {
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // This test runs no thread of its own, so the child may use the lock as a program
            // does; it never returns into the test.
            ::close(ready[0]);
            char answer = 0;
            InstanceLock holder = makeLock();
            try {
                answer = holder.tryLock(m_folder) == InstanceLock::Outcome::Held ? 1 : 0;
            } catch (const Failure &) {
                answer = 0;
            }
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

        InstanceLock lock = makeLock();
        QCOMPARE(lock.tryLock(m_folder), InstanceLock::Outcome::HeldElsewhere);
        QCOMPARE(::kill(child, SIGKILL), 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // The killed holder's file stays, and is taken over.
        QVERIFY(QFileInfo::exists(lock.lockFilePath()));
        QCOMPARE(lock.tryLock(m_folder), InstanceLock::Outcome::Held);
    }

    void childProcessesDoNotInheritIt()
    {
        auto lock = std::make_unique<InstanceLock>(m_runtime, m_temporary);
        QCOMPARE(lock->tryLock(m_folder), InstanceLock::Outcome::Held);
        // A program started while the lock is held, as the browser is, outlives the holder.
        QProcess browser;
        browser.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(browser.waitForStarted());
        lock.reset();
        InstanceLock next = makeLock();
        QCOMPARE(next.tryLock(m_folder), InstanceLock::Outcome::Held);
        browser.kill();
        browser.waitForFinished();
    }

    void unreachableFolderFailsWithItsPath()
    {
        if (::geteuid() == 0)
            QSKIP("root reaches any folder");
        const QString closed = m_dir.filePath(QStringLiteral("closed"));
        const QString folder = closed + QStringLiteral("/novel");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        InstanceLock lock = makeLock();
        QCOMPARE(messageOf([&] { lock.tryLock(folder); }),
                 QStringLiteral("Cannot lock folder \"%1\". Permission denied").arg(folder));
        QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
