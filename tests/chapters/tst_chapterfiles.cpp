/*
 * Tests the chapter file functions against a fresh folder that ChapterDirFixture enters before
 * each test and leaves after it. Chapter paths are built from a working folder that is fixed at
 * start and not from the current directory. Loads fill a FakeEditor, converting line breaks, and
 * saves write its bytes through the shared BackgroundSync member. Failures are compared by exact
 * message text, which names the canonical full path. Helpers set up the hard cases: locks held
 * through separate descriptors, pipes, sockets and device links in a chapter's place, and a child
 * process run under a file-size limit.
 */
#include "chapters/backgroundsync.h"
#include "chapters/chapterfiles.h"
#include "failure/failure.h"
#include "platform/filedescriptor.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/failuremessage.h"
#include "tests/support/fakeeditor.h"
#include "tests/support/filesizelimitchild.h"

#include <QDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Another program's lock on a file, taken through a descriptor of its own.
class OtherLock
{
public:
    // The lock is taken through a descriptor opened here, apart from any the chapter code opens,
    // so it conflicts with that code just as another process's lock would. LOCK_NB makes an
    // unobtainable lock fail at once, and qFatal then stops the run instead of testing without the
    // lock.
    OtherLock(const char *path, int operation) : m_fd(::open(path, O_RDONLY))
    {
        if (m_fd < 0 || ::flock(m_fd, operation | LOCK_NB) != 0)
            qFatal("cannot lock %s", path);
    }
    // Closing the descriptor drops the lock, so resetting the owning pointer releases it before
    // the file is read back.
    ~OtherLock() { ::close(m_fd); }

private:
    int m_fd;
};

// Makes a special file at the path; the descriptor keeps open what must stay open for the
// file to be what it is. False when it could not be made.
using MakeSpecialFile = std::function<bool(const char *path, FileDescriptor &holder)>;

// A FIFO needs no open end to exist, so the holder is left unused.
bool makePipe(const char *path, FileDescriptor &)
{
    return ::mkfifo(path, 0666) == 0;
}

// The socket file exists because bind created it at the path, and the holder keeps the bound
// socket open for the rest of the test.
bool makeSocket(const char *path, FileDescriptor &holder)
{
    holder.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    return holder.get() >= 0 &&
           ::bind(holder.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
}

// The chapter name resolves through the link to a character device, so the file code must look at
// what the link leads to.
bool makeDeviceLink(const char *path, FileDescriptor &)
{
    return ::symlink("/dev/null", path) == 0;
}

} // namespace

// Registering the std::function type lets it be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(MakeSpecialFile)

class TestChapterFiles : public QObject
{
    Q_OBJECT

private:
    ChapterDirFixture m_dir;
    // One sync object serves every test in this class and is passed to each SaveChapterFile.
    BackgroundSync m_sync;
    // canonicalPath resolves links in the fixture's path so the result matches the path in
    // messages. Chapter 2 gives ".../novel/02.chr"; the single literal 0 fits chapters 1 to 9
    // only.
    QString fullPath(int chapter) const
    {
        return QDir(m_dir.path()).canonicalPath() + QStringLiteral("/novel/0%1.chr").arg(chapter);
    }

private Q_SLOTS:
    void init() { m_dir.enter(); }
    void cleanup() { m_dir.leave(); }

    // The path is the working folder plus "/novel/0N.chr", with no doubled slash: "/" gives
    // "/novel/02.chr" and "/media/stick/" gives "/media/stick/novel/03.chr".
    void paths_data()
    {
        QTest::addColumn<QString>("working");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<QString>("path");
        QTest::newRow("chapter 1") << "/home/writer/book" << 1 << "/home/writer/book/novel/01.chr";
        QTest::newRow("chapter 4") << "/home/writer/book" << 4 << "/home/writer/book/novel/04.chr";
        QTest::newRow("the root folder") << "/" << 2 << "/novel/02.chr";
        QTest::newRow("a trailing slash") << "/media/stick/" << 3 << "/media/stick/novel/03.chr";
        // "%2" in a folder name must come out literally and must not be taken as a placeholder.
        QTest::newRow("a percent sign in a name")
            << "/home/100%2/book" << 1 << "/home/100%2/book/novel/01.chr";
    }
    void paths()
    {
        QFETCH(QString, working);
        QFETCH(int, chapter);
        QFETCH(QString, path);
        setWorkingFolder(working);
        QCOMPARE(chapterFilePath(chapter), path);
        // A second call must return the same path, so building it must not change any stored
        // state.
        QCOMPARE(chapterFilePath(chapter), path);
    }

    // The current directory can stop naming the working folder while the program runs: its
    // storage went away (a killed FUSE daemon, a dropped share: getcwd then fails, as it does
    // for a removed folder), or something changed it. The chapters stay where they were found
    // at start, and messages name them there.
    void chaptersStayInTheWorkingFolder_data()
    {
        QTest::addColumn<bool>("currentRemoved");
        QTest::newRow("current directory gone") << true;
        QTest::newRow("current directory elsewhere") << false;
    }
    void chaptersStayInTheWorkingFolder()
    {
        QFETCH(bool, currentRemoved);
        const QString working = QDir::currentPath();
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        QVERIFY(QDir().mkdir(QStringLiteral("novel")));
        if (currentRemoved) {
            QVERIFY(QDir(elsewhere.path()).removeRecursively());
            // An empty currentPath confirms that the current directory really became unreachable
            // before the chapter calls run.
            QCOMPARE(QDir::currentPath(), QString());
        }

        // With the working folder's novel folder removed, ensureChapterFolder must recreate it
        // there, not in the current directory.
        QDir(working + QStringLiteral("/novel")).removeRecursively();
        ensureChapterFolder();
        FakeEditor memo;
        memo.bytes = QByteArray("text");
        SaveChapterFile(1, memo, m_sync);
        QVERIFY(ChapterFileExists(1));
        QCOMPARE(m_dir.read(working + QStringLiteral("/novel/01.chr")), QByteArray("text"));
        FakeEditor loaded;
        LoadChapterFile(1, loaded);
        QCOMPARE(loaded.bytes, QByteArray("text"));
        // A folder named 02.chr in the working folder forces a save failure whose message must
        // name the working folder's path.
        QVERIFY(QDir(working).mkdir(QStringLiteral("novel/02.chr")));
        QCOMPARE(messageOf([&] { SaveChapterFile(2, memo, m_sync); }),
                 QStringLiteral("Cannot create file \"%1\". Is a directory").arg(fullPath(2)));
        // Nothing may have been written into the current directory's own novel folder; this check
        // is skipped when that directory is gone.
        if (!currentRemoved)
            QVERIFY(QDir(QStringLiteral("novel")).isEmpty());
        // The working folder is made current again so that cleanup leaves from where init entered.
        QVERIFY(QDir::setCurrent(working));
    }

    // The working folder is the one found at start, by its path: renamed while the program
    // runs, it is not followed, and the message names where the chapter was.
    void renamedWorkingFolderIsNotFollowed()
    {
        const QString working = QDir::currentPath();
        const QString renamed = working + QStringLiteral("-renamed");
        QVERIFY(QDir().rename(working, renamed));
        FakeEditor memo;
        memo.bytes = QByteArray("text");
        const QString message = messageOf([&] { SaveChapterFile(1, memo, m_sync); });
        // The folder is renamed back before any check, so a failing comparison cannot leave the
        // fixture under the wrong name.
        QVERIFY(QDir().rename(renamed, working));
        QCOMPARE(message, QStringLiteral("Cannot create file \"%1\". No such file or directory")
                              .arg(fullPath(1)));
        QVERIFY(!ChapterFileExists(1));
    }

    // An empty file counts as an existing chapter; a folder with a chapter's name does not.
    void exists()
    {
        QVERIFY(!ChapterFileExists(1));
        m_dir.write(QStringLiteral("novel/02.chr"), QByteArray());
        QVERIFY(ChapterFileExists(2));
        QDir().mkdir(QStringLiteral("novel/03.chr"));
        QVERIFY(!ChapterFileExists(3));
    }

    // Loading turns each lone LF and each lone CR into CRLF, so "\n\r" becomes two breaks. Other
    // bytes, including non-ASCII bytes and a NUL with what follows it, pass through unchanged.
    void load_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("editor");
        QTest::newRow("empty file") << QByteArray() << QByteArray();
        QTest::newRow("plain text") << QByteArray("abc") << QByteArray("abc");
        QTest::newRow("lone lf") << QByteArray("a\nb") << QByteArray("a\r\nb");
        QTest::newRow("lf cr") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
        QTest::newRow("lone cr between words")
            << QByteArray("one\rtwo") << QByteArray("one\r\ntwo");
        QTest::newRow("chinese") << QByteArray("\xb5\xda\xd2\xbb\xd5\xc2\r\n")
                                 << QByteArray("\xb5\xda\xd2\xbb\xd5\xc2\r\n");
        QTest::newRow("nul and what follows kept")
            << QByteArray("a\0b\nc", 5) << QByteArray("a\0b\r\nc", 6);
    }
    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, editor);
        m_dir.write(QStringLiteral("novel/01.chr"), file);
        FakeEditor memo;
        memo.bytes = QByteArray("previous");
        LoadChapterFile(1, memo);
        QCOMPARE(memo.bytes, editor);
        // A load that changes the text replaces the editor's content in a single step.
        QCOMPARE(memo.replaceCount, 1);
        // Loading never writes: the file keeps its own line breaks.
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), file);
    }

    // "a\nb" loads as "a\r\nb", which equals the editor's text, so no replace is done.
    void loadOfEqualTextChangesNothing()
    {
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("a\nb"));
        FakeEditor memo;
        memo.bytes = QByteArray("a\r\nb");
        LoadChapterFile(1, memo);
        QCOMPARE(memo.replaceCount, 0);
    }

    // Rows vary the new length against the old file, so leftover old bytes would show in the
    // comparison. Saving writes the editor's bytes as they are, with no conversion of line breaks.
    void save_data()
    {
        QTest::addColumn<bool>("existed");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("editor");
        QTest::newRow("new empty file") << false << QByteArray() << QByteArray();
        QTest::newRow("new file") << false << QByteArray() << QByteArray("abc");
        QTest::newRow("ends with break") << false << QByteArray() << QByteArray("abc\r\n");
        QTest::newRow("longer than before") << true << QByteArray("ab") << QByteArray("abc\r\ndef");
        QTest::newRow("shorter than before") << true << QByteArray("abcdefgh") << QByteArray("xy");
        QTest::newRow("emptied") << true << QByteArray("abcdefgh") << QByteArray();
        QTest::newRow("same length") << true << QByteArray("abcd") << QByteArray("wxyz");
        QTest::newRow("lone lf written as it is") << true << QByteArray() << QByteArray("a\nb");
    }
    void save()
    {
        QFETCH(bool, existed);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, editor);
        if (existed)
            m_dir.write(QStringLiteral("novel/01.chr"), before);
        FakeEditor memo;
        memo.bytes = editor;
        SaveChapterFile(1, memo, m_sync);
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), editor);
        // Only the chapter itself may remain, so a save must leave no other file behind in the
        // folder.
        QCOMPARE(QDir(QStringLiteral("novel")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("01.chr")});
    }

    // A missing file gives a "No such file" message. Another holder's exclusive lock makes the
    // load fail at once and keep the editor's text, while a shared lock does not stop the load.
    void loadFailures()
    {
        FakeEditor memo;
        memo.bytes = QByteArray("kept");
        QCOMPARE(
            messageOf([&] { LoadChapterFile(1, memo); }),
            QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(fullPath(1)));

        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("other"));
        {
            const OtherLock writer("novel/01.chr", LOCK_EX);
            QCOMPARE(messageOf([&] { LoadChapterFile(1, memo); }),
                     QStringLiteral("Cannot open file \"%1\". Resource temporarily unavailable")
                         .arg(fullPath(1)));
            QCOMPARE(memo.bytes, QByteArray("kept"));
        }
        {
            // Readers don't stop a load.
            const OtherLock reader("novel/01.chr", LOCK_SH);
            LoadChapterFile(1, memo);
            QCOMPARE(memo.bytes, QByteArray("other"));
        }

        m_dir.write(QStringLiteral("novel/02.chr"), QByteArray("0123456789"));
        // The 10-byte file exceeds the editor's limit of 5, so the load is refused and the editor
        // keeps "other".
        memo.capacityLimit = 5;
        QCOMPARE(messageOf([&] { LoadChapterFile(2, memo); }),
                 QStringLiteral("Text exceeds memo capacity"));
        QCOMPARE(memo.bytes, QByteArray("other"));
    }

    // Both a shared and an exclusive lock held by another process block a save, as a read-only
    // file does. In every row the old text must survive.
    void saveFailuresLeaveTheFile_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("otherLock"); // the flock(2) operation of another program, or 0
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << true << 0 << "Permission denied";
        QTest::newRow("locked by a reader")
            << false << int(LOCK_SH) << "Resource temporarily unavailable";
        QTest::newRow("locked by a writer")
            << false << int(LOCK_EX) << "Resource temporarily unavailable";
    }
    void saveFailuresLeaveTheFile()
    {
        QFETCH(bool, readOnly);
        QFETCH(int, otherLock);
        QFETCH(QString, reason);
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("old text"));
        if (readOnly)
            QVERIFY(::chmod("novel/01.chr", 0444) == 0);
        // A lock is taken only when the row names a flock operation, and 0 means none.
        auto lock = otherLock ? std::make_unique<OtherLock>("novel/01.chr", otherLock) : nullptr;
        FakeEditor memo;
        memo.bytes = QByteArray("new");
        QCOMPARE(messageOf([&] { SaveChapterFile(1, memo, m_sync); }),
                 QStringLiteral("Cannot create file \"%1\". %2").arg(fullPath(1), reason));
        lock.reset();
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), QByteArray("old text"));
    }

    // A file the test has made read-only must still load, so loading needs no write permission.
    void readOnlyFileStillLoads()
    {
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("text"));
        QVERIFY(::chmod("novel/01.chr", 0444) == 0);
        FakeEditor memo;
        LoadChapterFile(1, memo);
        QCOMPARE(memo.bytes, QByteArray("text"));
    }

    // A folder in the chapter's place gives "Is a directory". A missing novel folder gives "No
    // such file or directory", and the save must not create that folder.
    void saveWithoutFolderOrOverAFolder()
    {
        FakeEditor memo;
        QDir().mkdir(QStringLiteral("novel/01.chr"));
        QCOMPARE(messageOf([&] { SaveChapterFile(1, memo, m_sync); }),
                 QStringLiteral("Cannot create file \"%1\". Is a directory").arg(fullPath(1)));
        QDir(QStringLiteral("novel")).removeRecursively();
        QCOMPARE(messageOf([&] { SaveChapterFile(2, memo, m_sync); }),
                 QStringLiteral("Cannot create file \"%1\". No such file or directory")
                     .arg(fullPath(2)));
        QVERIFY(!QDir(QStringLiteral("novel")).exists());
    }

    // A pipe would block a read or a write for ever, a device may act on being opened: they
    // fail at once, as an unreadable chapter does, and stay as they are.
    void specialFilesFailAtOnce_data()
    {
        QTest::addColumn<MakeSpecialFile>("make");
        QTest::newRow("named pipe") << MakeSpecialFile(makePipe);
        QTest::newRow("socket") << MakeSpecialFile(makeSocket);
        QTest::newRow("link to a device") << MakeSpecialFile(makeDeviceLink);
    }
    // Both load and save must fail with "Invalid argument". Stat before and after must show the
    // same inode and mode, so the special file was neither replaced nor changed.
    void specialFilesFailAtOnce()
    {
        QFETCH(MakeSpecialFile, make);
        const char *path = "novel/02.chr";
        FileDescriptor holder;
        QVERIFY(make(path, holder));
        struct stat before = {};
        QVERIFY(::stat(path, &before) == 0);

        // These count as existing chapters, unlike a folder in the same place.
        QVERIFY(ChapterFileExists(2));
        FakeEditor memo;
        memo.bytes = QByteArray("kept");
        QCOMPARE(messageOf([&] { LoadChapterFile(2, memo); }),
                 QStringLiteral("Cannot open file \"%1\". Invalid argument").arg(fullPath(2)));
        QCOMPARE(memo.bytes, QByteArray("kept"));
        QCOMPARE(messageOf([&] { SaveChapterFile(2, memo, m_sync); }),
                 QStringLiteral("Cannot create file \"%1\". Invalid argument").arg(fullPath(2)));

        struct stat after = {};
        QVERIFY(::stat(path, &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(
            QDir(QStringLiteral("novel"))
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System),
            QStringList{QStringLiteral("02.chr")});
    }

    // A write cut short by the file-size limit (as by a full disk) keeps the old text whole.
    void failedWriteKeepsOldContent_data()
    {
        QTest::addColumn<bool>("existed");
        QTest::addColumn<QByteArray>("before"); // as the folder shows it
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("old file shorter than the limit")
            << true << QByteArray("old text") << QStringList{QStringLiteral("01.chr")};
        // A chapter that was missing stays missing: a half-made file is not an earlier text.
        QTest::newRow("no old file") << false << QByteArray("<missing>") << QStringList();
    }
    void failedWriteKeepsOldContent()
    {
        QFETCH(bool, existed);
        QFETCH(QByteArray, before);
        QFETCH(QStringList, entries);
        if (existed)
            m_dir.write(QStringLiteral("novel/01.chr"), before);
        // The child writes 1000 bytes under a 100-byte limit and reports whether it got "Stream
        // write error". The parent expects a normal exit with status 0.
        const int status = statusOfChildUnderFileSizeLimit(100, [] {
            FakeEditor memo;
            memo.bytes = QByteArray(1000, 'x');
            BackgroundSync childSync; // the parent's thread is not in this process
            const QString message = messageOf([&] { SaveChapterFile(1, memo, childSync); });
            return message == QLatin1String("Stream write error");
        });
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        // The file must read back exactly as before the failed save. In the "no old file" row it
        // must still be absent, which the read shows as "<missing>".
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), before);
        // Listing hidden entries as well shows that the cut-short write left no partial or
        // temporary file behind.
        QCOMPARE(QDir(QStringLiteral("novel"))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 entries);
    }

    // ensureChapterFolder creates a missing folder and keeps an existing folder's contents. It
    // fails with "I/O error 17" when a plain file already holds the name.
    void ensureFolder()
    {
        QDir(QStringLiteral("novel")).removeRecursively();
        ensureChapterFolder();
        QVERIFY(QFileInfo(QStringLiteral("novel")).isDir());
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("kept"));
        ensureChapterFolder();
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), QByteArray("kept"));

        QDir(QStringLiteral("novel")).removeRecursively();
        m_dir.write(QStringLiteral("novel"), QByteArray("a plain file"));
        QCOMPARE(messageOf([] { ensureChapterFolder(); }), QStringLiteral("I/O error 17"));
    }
};

// Runs the tests without creating a GUI application; the moc include supplies the code for the
// Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestChapterFiles)
#include "tst_chapterfiles.moc"
