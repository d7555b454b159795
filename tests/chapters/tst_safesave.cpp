// The chapter save as the writer's files meet it: cut short by a kill at any instant, and
// chapters that are more than a plain file (permissions, owner, links, shared folders).
#include "chapters/backgroundsync.h"
#include "chapters/chapterfiles.h"
#include "chapters/filereplacer.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/failuremessage.h"
#include "tests/support/fakeeditor.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <functional>
#include <future>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden |
                                  QDir::System);
}

struct stat statOf(const char *path)
{
    struct stat info = {};
    if (::lstat(path, &info) != 0)
        qFatal("cannot stat %s", path);
    return info;
}

// Runs work in a child process, as another user when asked (root only); true when it passed.
bool inChild(const std::function<bool()> &work, uid_t user = uid_t(-1))
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (user != uid_t(-1) && (::setgid(user) != 0 || ::setuid(user) != 0))
            ::_exit(2);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The descriptors this process holds open, whatever they refer to.
qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
        .size();
}

QString saveMessage(const QByteArray &text, BackgroundSync &sync)
{
    FakeEditor memo;
    memo.bytes = text;
    return messageOf([&] { SaveChapterFile(1, memo, sync); });
}

// From now on this process cannot start a thread: the system answers EAGAIN, as it does when
// the user's process limit is reached (clone3 is refused first, so the C library falls back
// to clone).
bool refuseNewThreads()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{sizeof filter / sizeof *filter, filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool saves(const QByteArray &text)
{
    BackgroundSync sync;
    return saveMessage(text, sync) == NoFailure;
}

// A file's extended attribute, or "<none>".
QByteArray attribute(const char *path, const char *name)
{
    char value[512];
    const ssize_t size = ::lgetxattr(path, name, value, sizeof value);
    return size < 0 ? QByteArray("<none>") : QByteArray(value, size);
}

bool setAcl(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("setfacl"), arguments) == 0;
}

// The chapter as the tests name it, and the text their saves write to it.
const char *const Chapter = "novel/01.chr";
const QByteArray SavedText("new text");

// A step a test takes on a file; false when it failed.
using ChapterStep = std::function<bool(const char *path)>;
// What a test reads back from a file.
using ChapterProperty = std::function<QByteArray(const char *path)>;

// The file's permission bits in octal and, where it has an ACL, the ACL's entries as getfacl
// shows them.
QByteArray accessOf(const char *path)
{
    QByteArray access = QByteArray::number(statOf(path).st_mode & 07777, 8);
    if (attribute(path, "system.posix_acl_access") == "<none>")
        return access;
    QProcess getfacl;
    getfacl.start(QStringLiteral("getfacl"),
                  {QStringLiteral("--omit-header"), QStringLiteral("--absolute-names"),
                   QStringLiteral("--"), QString::fromLocal8Bit(path)});
    getfacl.waitForFinished();
    return access + '\n' + getfacl.readAllStandardOutput().trimmed();
}

// The steps that make a chapter more than a plain file.
bool makeGroupReadable(const char *path)
{
    return ::chmod(path, 0640) == 0;
}
bool giveToNobody(const char *path)
{
    return ::chown(path, Nobody, Nobody) == 0;
}
bool addNote(const char *path)
{
    return ::setxattr(path, "user.note", "kept", 4, 0) == 0;
}
bool addReaderEntry(const char *path)
{
    return makeGroupReadable(path) &&
           setAcl({QStringLiteral("-m"), QStringLiteral("u:nobody:rw-,g::r--"),
                   QString::fromLocal8Bit(path)});
}
// The chapter's folder gets a default ACL: a file created in it would get an ACL the chapter
// does not have.
bool giveFolderADefaultAcl(const char *path)
{
    return setAcl({QStringLiteral("-d"), QStringLiteral("-m"), QStringLiteral("u:nobody:rw-"),
                   QStringLiteral("novel")}) &&
           ::chmod(path, 0644) == 0;
}

QByteArray noteOf(const char *path)
{
    return attribute(path, "user.note");
}

// The file's owner and group, as "user:group".
QByteArray ownerOf(const char *path)
{
    const struct stat info = statOf(path);
    return QByteArray::number(info.st_uid) + ':' + QByteArray::number(info.st_gid);
}

} // namespace

Q_DECLARE_METATYPE(ChapterStep)
Q_DECLARE_METATYPE(ChapterProperty)

class TestSafeSave : public QObject
{
    Q_OBJECT

private:
    ChapterDirFixture m_dir;

private Q_SLOTS:
    void init() { m_dir.enter(); }
    void cleanup()
    {
        ::umask(022);
        m_dir.leave();
    }

    // A save killed at any instant leaves the chapter holding one whole version, never a torn
    // mix; the next save clears what the killed one left behind.
    void killedSaveLeavesAWholeVersion()
    {
        const QByteArray first(1 << 20, 'a');
        const QByteArray versions[] = {QByteArray(3 << 19, 'b'), QByteArray(1 << 19, 'c')};
        m_dir.write(QStringLiteral("novel/01.chr"), first);
        QRandomGenerator random(QRandomGenerator::global()->generate());
        int killedMidway = 0;
        for (int round = 0; round < 100; ++round) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                FakeEditor memo;
                memo.capacityLimit = 1 << 22;
                BackgroundSync sync;
                for (int i = 0;; ++i) {
                    memo.bytes = versions[i % 2];
                    SaveChapterFile(1, memo, sync);
                }
            }
            QTest::qSleep(int(random.bounded(1, 15)));
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);

            const QByteArray now = m_dir.read(QStringLiteral("novel/01.chr"));
            QVERIFY2(now == first || now == versions[0] || now == versions[1],
                     qPrintable(QStringLiteral("round %1: a torn chapter of %2 bytes")
                                    .arg(round)
                                    .arg(now.size())));
            // A save killed before its rename leaves its unfinished new version behind.
            if (folderEntries(QStringLiteral("novel")).size() > 1)
                ++killedMidway;
            QVERIFY(saves(first));
            QCOMPARE(folderEntries(QStringLiteral("novel")), QStringList{QStringLiteral("01.chr")});
        }
        // The kills must have met saves midway, or the check above proved little.
        QVERIFY2(killedMidway > 0, "no kill landed inside a save");
    }

    // What the chapter is to the writer and to other programs (its owner, permission bits,
    // ACL, extended attributes) is what it was before the save.
    void chapterKeepsWhatItIs_data()
    {
        QTest::addColumn<bool>("needsRoot");
        QTest::addColumn<ChapterStep>("prepare");
        QTest::addColumn<ChapterProperty>("property");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("permission bits kept") << false << ChapterStep(makeGroupReadable)
                                              << ChapterProperty(accessOf) << QByteArray("640");
        QTest::newRow("owner and group kept")
            << true << ChapterStep(giveToNobody) << ChapterProperty(ownerOf)
            << QByteArray("65534:65534");
        QTest::newRow("extended attributes kept")
            << false << ChapterStep(addNote) << ChapterProperty(noteOf) << QByteArray("kept");
        // A reader's entry raises the mask: a plain copy of the mode would let the owning group
        // write.
        QTest::newRow("ACL kept, group not widened")
            << false << ChapterStep(addReaderEntry) << ChapterProperty(accessOf)
            << QByteArray("660\nuser::rw-\nuser:nobody:rw-\ngroup::r--\nmask::rw-\nother::---");
        QTest::newRow("folder's default ACL not given to the chapter")
            << false << ChapterStep(giveFolderADefaultAcl) << ChapterProperty(accessOf)
            << QByteArray("644");
    }
    void chapterKeepsWhatItIs()
    {
        QFETCH(bool, needsRoot);
        QFETCH(ChapterStep, prepare);
        QFETCH(ChapterProperty, property);
        QFETCH(QByteArray, expected);
        if (needsRoot && ::geteuid() != 0)
            QSKIP("only root can give a file to another owner");
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("old"));
        QVERIFY(prepare(Chapter));
        QCOMPARE(property(Chapter), expected);
        QVERIFY(saves(SavedText));
        QCOMPARE(property(Chapter), expected);
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), SavedText);
        QCOMPARE(folderEntries(QStringLiteral("novel")), QStringList{QStringLiteral("01.chr")});
    }

    // A chapter with a second hard link is written in place: the other name sees the text.
    void secondHardLinkSeesTheText()
    {
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("old"));
        QVERIFY(::link(Chapter, "copy.chr") == 0);
        QVERIFY(saves(SavedText));
        QCOMPARE(m_dir.read(QStringLiteral("copy.chr")), SavedText);
        QCOMPARE(statOf(Chapter).st_ino, statOf("copy.chr").st_ino);
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), SavedText);
        QCOMPARE(folderEntries(QStringLiteral("novel")), QStringList{QStringLiteral("01.chr")});
    }

    // A folder that lets the program write its files but not create new ones: the chapter is
    // written in place.
    void folderThatDeniesCreatingFiles()
    {
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("old"));
        // Root creates files anywhere: the folder is tried as an ordinary user.
        const bool asRoot = ::geteuid() == 0;
        if (asRoot) {
            QVERIFY(::chown(m_dir.path().toLocal8Bit().constData(), Nobody, Nobody) == 0);
            QVERIFY(::chown("novel", Nobody, Nobody) == 0);
            QVERIFY(::chown(Chapter, Nobody, Nobody) == 0);
        }
        QVERIFY(::chmod("novel", 0555) == 0);
        QVERIFY(inChild([] { return saves(SavedText); }, asRoot ? Nobody : uid_t(-1)));
        QVERIFY(::chmod("novel", 0755) == 0);
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), SavedText);
        QCOMPARE(folderEntries(QStringLiteral("novel")), QStringList{QStringLiteral("01.chr")});
    }

    // A chapter that is a symbolic link stays one; the file it points to is replaced.
    void symbolicLinkStaysALink()
    {
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("old"));
        QDir().mkdir(QStringLiteral("elsewhere"));
        QVERIFY(::rename(Chapter, "elsewhere/real.chr") == 0);
        QVERIFY(::symlink("../elsewhere/real.chr", Chapter) == 0);
        QVERIFY(saves(SavedText));
        QVERIFY(S_ISLNK(statOf(Chapter).st_mode));
        QCOMPARE(m_dir.read(QStringLiteral("elsewhere/real.chr")), SavedText);
        QCOMPARE(folderEntries(QStringLiteral("elsewhere")),
                 QStringList{QStringLiteral("real.chr")});
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), SavedText);
        QCOMPARE(folderEntries(QStringLiteral("novel")), QStringList{QStringLiteral("01.chr")});
    }

    // A new chapter file is readable and writable by its owner whatever the umask, a link's
    // file made as a new chapter is.
    void newChapterIsTheOwnersToWrite_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>("file");
        QTest::newRow("new chapter under a strict umask") << false << "novel/01.chr";
        QTest::newRow("link to a missing chapter under a strict umask")
            << true << "elsewhere/real.chr";
    }
    void newChapterIsTheOwnersToWrite()
    {
        QFETCH(bool, throughLink);
        QFETCH(QString, file);
        const QFileInfo made(file);
        QDir().mkpath(made.path());
        if (throughLink)
            QVERIFY(::symlink("../elsewhere/real.chr", Chapter) == 0);
        ::umask(0277);
        QVERIFY(saves(QByteArray()));
        QCOMPARE(bool(S_ISLNK(statOf(Chapter).st_mode)), throughLink);
        QVERIFY(statOf(QFile::encodeName(file).constData()).st_mode & S_IWUSR);
        QVERIFY(saves(SavedText)); // the program can write what it created
        QCOMPARE(m_dir.read(file), SavedText);
        QCOMPARE(folderEntries(made.path()), QStringList{made.fileName()});
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), SavedText);
        QCOMPARE(folderEntries(QStringLiteral("novel")), QStringList{QStringLiteral("01.chr")});
    }

    // A link into a folder that does not exist fails the save and makes nothing; once the
    // folder is there, the save creates the file.
    void failedCreationThroughALinkLeavesNothing()
    {
        QVERIFY(::symlink("../missing/real.chr", Chapter) == 0);
        QVERIFY(!saves(SavedText));
        QVERIFY(!QFileInfo::exists(QStringLiteral("missing")));
        QDir().mkdir(QStringLiteral("missing"));
        QVERIFY(saves(SavedText));
        QCOMPARE(m_dir.read(QStringLiteral("missing/real.chr")), SavedText);
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), SavedText);
        QCOMPARE(folderEntries(QStringLiteral("novel")), QStringList{QStringLiteral("01.chr")});
    }

    // What a killed save left beside the chapter is removed by the next save.
    void leftoverOfAKilledSaveRemoved()
    {
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("old"));
        const QByteArray leftover = "novel/" + replacementPrefix("01.chr") + "abcdefgh";
        ChapterDirFixture::write(QString::fromLocal8Bit(leftover), QByteArray("half"));
        QVERIFY(saves(SavedText));
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), SavedText);
        QCOMPARE(folderEntries(QStringLiteral("novel")), QStringList{QStringLiteral("01.chr")});
    }

    // A link planted under a leftover's name is not a file of the save's own: it is neither
    // followed nor removed.
    void linkNamedLikeALeftoverNotFollowed()
    {
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("old"));
        const QByteArray planted = "novel/" + replacementPrefix("01.chr") + "abcdefgh";
        m_dir.write(QStringLiteral("victim"), QByteArray("untouched"));
        QVERIFY(::symlink("../victim", planted.constData()) == 0);
        QVERIFY(saves(SavedText));
        QCOMPARE(m_dir.read(QStringLiteral("victim")), QByteArray("untouched"));
        QVERIFY(S_ISLNK(statOf(planted.constData()).st_mode));
        QVERIFY(::unlink(planted.constData()) == 0);
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), SavedText);
        QCOMPARE(folderEntries(QStringLiteral("novel")), QStringList{QStringLiteral("01.chr")});
    }

    // Only the names a save itself makes are ever taken for leftovers; a folder that could not
    // be read is looked at again by the next save.
    void leftoversAreOnlyOurOwnNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a killed save's file") << QByteArray(".01.chr.saving-k3x9a0qz") << true;
        QTest::newRow("the writer's notes") << QByteArray(".01.chr.saving-my-notes.txt") << false;
        QTest::newRow("one letter short") << QByteArray(".01.chr.saving-k3x9a0q") << false;
        QTest::newRow("one letter more") << QByteArray(".01.chr.saving-k3x9a0qzz") << false;
        QTest::newRow("capital letters") << QByteArray(".01.chr.saving-K3X9A0QZ") << false;
        QTest::newRow("another chapter's") << QByteArray(".02.chr.saving-k3x9a0qz") << false;
    }
    void leftoversAreOnlyOurOwnNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, removed);
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("old"));
        const QString path = QStringLiteral("novel/") + QString::fromLatin1(name);
        m_dir.write(path, QByteArray("half"));
        QVERIFY(saves(QByteArray("new")));
        QCOMPARE(QFileInfo::exists(path), !removed);
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), QByteArray("new"));
    }

    // A sync that fails is not silence: the next save says so (and writes nothing, so the
    // writer's next change writes the text afresh and syncs it again).
    void failedSyncIsReportedOnTheNextSave_data()
    {
        QTest::addColumn<int>("failingCall"); // which sync call fails: 1 the file, 2 its folder
        QTest::newRow("file's sync fails") << 1;
        QTest::newRow("folder's sync fails") << 2;
    }
    void failedSyncIsReportedOnTheNextSave()
    {
        QFETCH(int, failingCall);
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("old"));
        std::atomic<int> calls{0};
        BackgroundSync sync(
            [&](int fd) { return ++calls == failingCall ? EIO : (::fsync(fd) == 0 ? 0 : errno); });
        QCOMPARE(saveMessage("first", sync), NoFailure);
        sync.flush();
        QCOMPARE(saveMessage("second", sync),
                 QStringLiteral("Cannot write file \"%1\" to the disk. Input/output error")
                     .arg(chapterFilePath(1)));
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), QByteArray("first"));
        QCOMPARE(saveMessage("third", sync), NoFailure);
        sync.flush();
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), QByteArray("third"));
        QVERIFY(calls >= failingCall + 2); // the third save was synced again, file and folder
        QCOMPARE(saveMessage("fourth", sync), NoFailure);
    }

    // Without a thread to be had, a save still completes, is synced at once, and leaks nothing.
    void saveWithoutAThread()
    {
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("old"));
        QVERIFY(inChild([] {
            std::atomic<int> syncs{0};
            BackgroundSync sync([&](int) { return ++syncs, 0; });
            const auto before = openDescriptors();
            const QByteArray text("saved without a thread");
            FakeEditor memo;
            memo.bytes = text;
            if (!refuseNewThreads())
                return false;
            const QString message = messageOf([&] { SaveChapterFile(1, memo, sync); });
            // All of it is done by now, on this thread.
            return message == NoFailure &&
                   ChapterDirFixture::read(QStringLiteral("novel/01.chr")) == text && syncs == 2 &&
                   openDescriptors() == before;
        }));
    }

    // Saves that come faster than the finishing thread runs (it runs only on an idle
    // processor) must not pile up descriptors until the process can open no file.
    void descriptorsStayBoundedWhileTheThreadIsHeldUp()
    {
        // The thread's syncs wait until the gate opens.
        std::promise<void> openGate;
        const std::shared_future<void> gate = openGate.get_future().share();
        BackgroundSync sync([gate](int) {
            gate.wait();
            return 0;
        });
        const auto before = openDescriptors();
        const int folder = ::open("novel", O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < 2000; ++i)
            sync.savedFile("novel/01.chr", FileDescriptor(::dup(folder)),
                           FileDescriptor(::dup(folder)), FileDescriptor(::dup(folder)));
        const qsizetype waiting = openDescriptors() - before;
        openGate.set_value();
        sync.flush();
        ::close(folder);
        QVERIFY2(waiting < 200, qPrintable(QStringLiteral("%1 descriptors open").arg(waiting)));
        QCOMPARE(openDescriptors(), before);
    }

    // Durability is handed to a thread of its own; a flush waits for it, and it closes every
    // descriptor the saves handed over.
    void flushLeavesNoDescriptorBehind()
    {
        FakeEditor memo;
        memo.bytes = QByteArray("a");
        BackgroundSync sync;
        SaveChapterFile(1, memo, sync); // starts the thread
        sync.flush();
        const auto before = openDescriptors();
        for (int i = 0; i < 50; ++i) {
            memo.bytes.append('x');
            SaveChapterFile(1, memo, sync);
        }
        sync.flush();
        QCOMPARE(openDescriptors(), before);
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), memo.bytes);
    }
};

QTEST_GUILESS_MAIN(TestSafeSave)
#include "tst_safesave.moc"
