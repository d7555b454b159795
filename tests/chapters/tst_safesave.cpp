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

} // namespace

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

    // The chapter stays the same file to the writer and to other programs.
    void chapterStaysTheSameFile_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("permission bits kept") << "mode";
        QTest::newRow("owner and group kept") << "owner";
        QTest::newRow("symbolic link stays a link") << "symlink";
        QTest::newRow("second hard link sees the text") << "hardlink";
        QTest::newRow("folder that denies creating files") << "closed folder";
        QTest::newRow("new chapter under a strict umask") << "umask";
        QTest::newRow("link to a missing chapter under a strict umask") << "umask link";
        QTest::newRow("failed creation through a link leaves nothing") << "link into nowhere";
        QTest::newRow("extended attributes kept") << "xattr";
        QTest::newRow("ACL kept, group not widened") << "acl";
        QTest::newRow("folder's default ACL not given to the chapter") << "default acl";
        QTest::newRow("leftover of a killed save removed") << "leftover";
        QTest::newRow("link named like a leftover not followed") << "planted link";
    }
    void chapterStaysTheSameFile()
    {
        QFETCH(QString, situation);
        const char *chapter = "novel/01.chr";
        const QByteArray text("new text");
        if (!situation.startsWith(QLatin1String("umask")) &&
            situation != QLatin1String("link into nowhere"))
            m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("old"));

        if (situation == QLatin1String("mode")) {
            QVERIFY(::chmod(chapter, 0640) == 0);
            QVERIFY(saves(text));
            QCOMPARE(statOf(chapter).st_mode & 07777, mode_t(0640));
        } else if (situation == QLatin1String("owner")) {
            if (::geteuid() != 0)
                QSKIP("only root can give a file to another owner");
            QVERIFY(::chown(chapter, Nobody, Nobody) == 0);
            QVERIFY(saves(text));
            QCOMPARE(statOf(chapter).st_uid, Nobody);
            QCOMPARE(statOf(chapter).st_gid, gid_t(Nobody));
        } else if (situation == QLatin1String("symlink")) {
            QDir().mkdir(QStringLiteral("elsewhere"));
            QVERIFY(::rename(chapter, "elsewhere/real.chr") == 0);
            QVERIFY(::symlink("../elsewhere/real.chr", chapter) == 0);
            QVERIFY(saves(text));
            QVERIFY(S_ISLNK(statOf(chapter).st_mode));
            QCOMPARE(m_dir.read(QStringLiteral("elsewhere/real.chr")), text);
            QCOMPARE(folderEntries(QStringLiteral("elsewhere")),
                     QStringList{QStringLiteral("real.chr")});
        } else if (situation == QLatin1String("hardlink")) {
            QVERIFY(::link(chapter, "copy.chr") == 0);
            QVERIFY(saves(text));
            QCOMPARE(m_dir.read(QStringLiteral("copy.chr")), text);
            QCOMPARE(statOf(chapter).st_ino, statOf("copy.chr").st_ino);
        } else if (situation == QLatin1String("closed folder")) {
            // Root creates files anywhere: the folder is tried as an ordinary user.
            const bool asRoot = ::geteuid() == 0;
            if (asRoot) {
                QVERIFY(::chown(m_dir.path().toLocal8Bit().constData(), Nobody, Nobody) == 0);
                QVERIFY(::chown("novel", Nobody, Nobody) == 0);
                QVERIFY(::chown(chapter, Nobody, Nobody) == 0);
            }
            QVERIFY(::chmod("novel", 0555) == 0);
            QVERIFY(inChild([&] { return saves(text); }, asRoot ? Nobody : uid_t(-1)));
            QVERIFY(::chmod("novel", 0755) == 0);
        } else if (situation == QLatin1String("umask")) {
            ::umask(0277);
            QVERIFY(saves(QByteArray()));
            QVERIFY(statOf(chapter).st_mode & S_IWUSR);
            QVERIFY(saves(text)); // the program can write what it created
        } else if (situation == QLatin1String("umask link")) {
            QDir().mkdir(QStringLiteral("elsewhere"));
            QVERIFY(::symlink("../elsewhere/real.chr", chapter) == 0);
            ::umask(0277);
            QVERIFY(saves(QByteArray()));
            QVERIFY(S_ISLNK(statOf(chapter).st_mode));
            QVERIFY(statOf("elsewhere/real.chr").st_mode & S_IWUSR);
            QVERIFY(saves(text));
            QCOMPARE(m_dir.read(QStringLiteral("elsewhere/real.chr")), text);
            QCOMPARE(folderEntries(QStringLiteral("elsewhere")),
                     QStringList{QStringLiteral("real.chr")});
        } else if (situation == QLatin1String("link into nowhere")) {
            QVERIFY(::symlink("../missing/real.chr", chapter) == 0);
            QVERIFY(!saves(text));
            QVERIFY(!QFileInfo::exists(QStringLiteral("missing")));
            QDir().mkdir(QStringLiteral("missing"));
            QVERIFY(saves(text));
            QCOMPARE(m_dir.read(QStringLiteral("missing/real.chr")), text);
        } else if (situation == QLatin1String("xattr")) {
            QVERIFY(::setxattr(chapter, "user.note", "kept", 4, 0) == 0);
            QVERIFY(saves(text));
            QCOMPARE(attribute(chapter, "user.note"), QByteArray("kept"));
        } else if (situation == QLatin1String("acl")) {
            // A reader's entry raises the mask: a plain copy of the mode would let the owning
            // group write.
            QVERIFY(::chmod(chapter, 0640) == 0);
            QVERIFY(setAcl({QStringLiteral("-m"), QStringLiteral("u:nobody:rw-,g::r--"),
                            QString::fromLatin1(chapter)}));
            const QByteArray acl = attribute(chapter, "system.posix_acl_access");
            const mode_t mode = statOf(chapter).st_mode & 07777;
            QVERIFY(saves(text));
            QCOMPARE(attribute(chapter, "system.posix_acl_access"), acl);
            QCOMPARE(statOf(chapter).st_mode & 07777, mode);
        } else if (situation == QLatin1String("default acl")) {
            QVERIFY(setAcl({QStringLiteral("-d"), QStringLiteral("-m"),
                            QStringLiteral("u:nobody:rw-"), QStringLiteral("novel")}));
            QVERIFY(::chmod(chapter, 0644) == 0);
            QVERIFY(saves(text));
            QCOMPARE(attribute(chapter, "system.posix_acl_access"), QByteArray("<none>"));
            QCOMPARE(statOf(chapter).st_mode & 07777, mode_t(0644));
        } else if (situation == QLatin1String("leftover")) {
            const QByteArray leftover = "novel/" + replacementPrefix("01.chr") + "abcdefgh";
            ChapterDirFixture::write(QString::fromLocal8Bit(leftover), QByteArray("half"));
            QVERIFY(saves(text));
        } else if (situation == QLatin1String("planted link")) {
            const QByteArray planted = "novel/" + replacementPrefix("01.chr") + "abcdefgh";
            m_dir.write(QStringLiteral("victim"), QByteArray("untouched"));
            QVERIFY(::symlink("../victim", planted.constData()) == 0);
            QVERIFY(saves(text));
            QCOMPARE(m_dir.read(QStringLiteral("victim")), QByteArray("untouched"));
            QVERIFY(S_ISLNK(statOf(planted.constData()).st_mode));
            QVERIFY(::unlink(planted.constData()) == 0);
        }
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), text.isEmpty() ? QByteArray() : text);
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
                     .arg(chapterFileFullPath(1)));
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
            sync.savedFile("novel/01.chr", ::dup(folder), ::dup(folder), ::dup(folder));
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
