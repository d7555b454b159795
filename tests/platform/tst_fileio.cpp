/*
 * Checks the positioned read and write helpers readAllAt and writeAllAt against a real file in a
 * temporary folder. Each test rewrites the same file through openWith, calls a helper on a raw
 * descriptor, then compares the return value (0 or an errno number) and, through onDisk, the bytes
 * left in the file. init sets the same path before every test, so each test starts from the
 * content openWith writes. Two tests also check that the descriptor's own offset stays at 0. One
 * runs a write in a child process under a file-size limit, to see the part below the limit kept
 * and EFBIG returned.
 */
#include "platform/fileio.h"
#include "tests/support/filesizelimitchild.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

class TestFileIo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_path;

    // The file at m_path, holding the bytes, opened with the flags.
    int openWith(const QByteArray &bytes, int flags)
    {
        QFile file(QFile::decodeName(m_path));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            qFatal("cannot write %s", m_path.constData());
        file.close();
        // Opened only after QFile has closed the file, so the test holds a plain descriptor.
        // O_CLOEXEC keeps it out of any program the process runs.
        return ::open(m_path.constData(), flags | O_CLOEXEC);
    }

    QByteArray onDisk() const
    {
        QFile file(QFile::decodeName(m_path));
        // An unreadable file yields text no test expects, so the comparison fails visibly instead
        // of matching an expected empty value.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

private Q_SLOTS:
    void init() { m_path = QFile::encodeName(m_dir.filePath(QStringLiteral("file"))); }

    void readsWhatTheFileHoldsThere_data()
    {
        QTest::addColumn<qsizetype>("asked");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("read");
        QTest::newRow("the whole file") << qsizetype(6) << 0 << QByteArray("abcdef");
        QTest::newRow("from an offset") << qsizetype(3) << 2 << QByteArray("cde");
        // Asking 10 bytes from offset 2 of the 6-byte file gets only the 4 that are there. The
        // buffer is expected to shrink to them, and the call still returns 0.
        QTest::newRow("file shorter than asked") << qsizetype(10) << 2 << QByteArray("cdef");
        QTest::newRow("offset beyond the end") << qsizetype(4) << 10 << QByteArray();
        QTest::newRow("nothing asked") << qsizetype(0) << 0 << QByteArray();
    }

    void readsWhatTheFileHoldsThere()
    {
        QFETCH(qsizetype, asked);
        QFETCH(int, offset);
        QFETCH(QByteArray, read);
        const int fd = openWith("abcdef", O_RDONLY);
        QVERIFY(fd >= 0);
        // Filled with '?' so that any byte the call leaves unwritten, or a buffer it does not
        // shorten, shows in the comparison.
        QByteArray bytes(asked, '?');
        QCOMPARE(readAllAt(fd, bytes, offset), 0);
        QCOMPARE(bytes, read);
        // The descriptor's own position stays where it was.
        QCOMPARE(::lseek(fd, 0, SEEK_CUR), off_t(0));
        ::close(fd);
    }

    void writesAtTheOffset()
    {
        const int fd = openWith("abcdef", O_WRONLY);
        QVERIFY(fd >= 0);
        QCOMPARE(writeAllAt(fd, "XY", 2, 2), 0);
        // Starts at the old end (6), extending the file to 8 bytes: abXYef followed by gh.
        QCOMPARE(writeAllAt(fd, "gh", 2, 6), 0);
        QCOMPARE(::lseek(fd, 0, SEEK_CUR), off_t(0));
        ::close(fd);
        QCOMPARE(onDisk(), QByteArray("abXYefgh"));
    }

    void failuresGiveTheErrno()
    {
        const int writeOnly = openWith("abcdef", O_WRONLY);
        QVERIFY(writeOnly >= 0);
        QByteArray bytes(6, '?');
        // A descriptor opened for the other direction makes the system call fail with EBADF, and
        // the helpers return that number as it is.
        QCOMPARE(readAllAt(writeOnly, bytes, 0), EBADF);
        ::close(writeOnly);
        const int readOnly = openWith("abcdef", O_RDONLY);
        QVERIFY(readOnly >= 0);
        QCOMPARE(writeAllAt(readOnly, "XY", 2, 0), EBADF);
        ::close(readOnly);
        QCOMPARE(onDisk(), QByteArray("abcdef"));
    }

    // The system writes the part below the file-size limit and stops: the write goes on from
    // there and reports the limit, the part before it written.
    void aShortWriteGoesOnToTheFailure()
    {
        const int fd = openWith(QByteArray(), O_WRONLY);
        QVERIFY(fd >= 0);
        // The limit of 100 bytes applies only in the child, so this test process is never the one
        // that hits it. The checks below expect exit status 0 once the EFBIG comparison has held.
        const int status = statusOfChildUnderFileSizeLimit(100, [fd] {
            const QByteArray bytes(1000, 'x');
            return writeAllAt(fd, bytes.constData(), bytes.size(), 0) == EFBIG;
        });
        ::close(fd);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        // Exactly the first 100 bytes reach the file: the part the limit allowed before the
        // failure.
        QCOMPARE(onDisk(), QByteArray(100, 'x'));
    }
};

QTEST_GUILESS_MAIN(TestFileIo)
#include "tst_fileio.moc"
