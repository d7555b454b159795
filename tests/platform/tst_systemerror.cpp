/*
 * Table-driven checks of three message helpers. ioErrorMessage turns an errno number into a short
 * message: several numbers share one text, and numbers without a text of their own, 0 included,
 * read as "I/O error" followed by the number. systemErrorText gives the system's wording for a
 * number. trimSystemText cuts trailing full stops and whitespace from such wording before it is
 * shown.
 */
#include "platform/systemerror.h"

#include <QTest>

#include <cerrno>

// The texts a failure message takes from an error number: what the writer reads when a file
// or folder operation fails.
class TestSystemError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ioErrorMessage_data()
    {
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such file") << ENOENT << "File not found";
        QTest::newRow("name too long") << ENAMETOOLONG << "Invalid filename";
        // Both the per-process and the system-wide limit give the same text, just as the three
        // access errors below do.
        QTest::newRow("too many files open in the process") << EMFILE << "Too many open files";
        QTest::newRow("too many files open in the system") << ENFILE << "Too many open files";
        QTest::newRow("permission denied") << EACCES << "File access denied";
        QTest::newRow("operation not permitted") << EPERM << "File access denied";
        QTest::newRow("read-only file system") << EROFS << "File access denied";
        // These numbers are the Linux values of EEXIST, ENOSPC and ENOTDIR, so the expected texts
        // hold on that platform only.
        QTest::newRow("exists: by its number") << EEXIST << "I/O error 17";
        QTest::newRow("no space: by its number") << ENOSPC << "I/O error 28";
        QTest::newRow("not a folder: by its number") << ENOTDIR << "I/O error 20";
        QTest::newRow("no error number") << 0 << "I/O error 0";
    }
    void ioErrorMessage()
    {
        QFETCH(int, errorNumber);
        QFETCH(QString, message);
        QCOMPARE(::ioErrorMessage(errorNumber), message);
    }

    void systemErrorText_data()
    {
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<QString>("text");
        // The expected texts are the GNU C library's wording, whose unknown numbers read as
        // "Unknown error" followed by the number.
        QTest::newRow("no such file") << ENOENT << "No such file or directory";
        QTest::newRow("permission denied") << EACCES << "Permission denied";
        QTest::newRow("locked") << EAGAIN << "Resource temporarily unavailable";
        QTest::newRow("a folder") << EISDIR << "Is a directory";
        QTest::newRow("unknown number") << 9999 << "Unknown error 9999";
    }
    void systemErrorText()
    {
        QFETCH(int, errorNumber);
        QFETCH(QString, text);
        QCOMPARE(::systemErrorText(errorNumber), text);
    }

    void trimSystemText_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full stop") << "Access is denied."
                                   << "Access is denied";
        // Carriage return and line feed go along with full stops; only the end of the text is
        // touched.
        QTest::newRow("line break") << "Not found\r\n"
                                    << "Not found";
        QTest::newRow("full stop, blank and break") << "Failed. \r\n"
                                                    << "Failed";
        QTest::newRow("tab") << "x\t"
                             << "x";
        // Trimming goes on until neither a full stop nor a blank ends the text, so a mixed run
        // such as ". . ." goes entirely.
        QTest::newRow("several full stops and blanks") << "a. . ."
                                                       << "a";
        QTest::newRow("full stops inside stay") << "a.b c"
                                                << "a.b c";
        QTest::newRow("leading blanks stay") << "  x"
                                             << "  x";
        // A text made of nothing but full stops trims to empty rather than being kept as it was.
        QTest::newRow("nothing but full stops") << "..."
                                                << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void trimSystemText()
    {
        QFETCH(QString, raw);
        QFETCH(QString, shown);
        QCOMPARE(::trimSystemText(raw), shown);
    }
};

QTEST_GUILESS_MAIN(TestSystemError)
#include "tst_systemerror.moc"
