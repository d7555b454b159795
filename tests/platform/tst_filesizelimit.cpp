/*
 * Checks how a process behaves under a file-size limit. One test writes past a 100-byte limit in a
 * child process and expects EFBIG with the child still alive. The other calls
 * failWritesBeyondFileSizeLimit, starts a shell and reads the SigIgn mask it reports, to see that
 * SIGXFSZ is not ignored in programs started afterwards.
 */
#include "platform/filesizelimit.h"
#include "tests/support/filesizelimitchild.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

class TestFileSizeLimit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A write beyond the limit fails with EFBIG; the process lives on.
    void writeBeyondTheLimitFails()
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("file")));
        const int status = statusOfChildUnderFileSizeLimit(100, [&path] {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0600);
            const QByteArray bytes(1000, 'x');
            // Writing at offset 100 starts exactly at the limit, so not one byte fits. pwrite
            // returns -1 with EFBIG rather than a short count.
            return ::pwrite(fd, bytes.constData(), 1000, 100) < 0 && errno == EFBIG;
        });
        QVERIFY2(WIFEXITED(status), "the signal ended the process");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // Programs started from here get the signal's default disposition, not an ignored one.
    void startedProgramsGetTheDefault()
    {
        failWritesBeyondFileSizeLimit();
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("grep '^SigIgn:' /proc/self/status")});
        QVERIFY(shell.waitForFinished());
        const QByteArray line = shell.readAllStandardOutput().trimmed();
        QVERIFY2(line.startsWith("SigIgn:"), line.constData());
        // SigIgn is a hexadecimal mask, and mid(7) skips the 7 characters of "SigIgn:".
        const quint64 ignored = line.mid(7).trimmed().toULongLong(nullptr, 16);
        // Signal n sits at bit n - 1 of the mask, so this bit is set only if the shell inherited
        // SIGXFSZ as ignored.
        QCOMPARE(ignored & (quint64(1) << (SIGXFSZ - 1)), quint64(0));
    }
};

QTEST_GUILESS_MAIN(TestFileSizeLimit)
#include "tst_filesizelimit.moc"
