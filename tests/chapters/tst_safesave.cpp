// The chapter save as the writer's files meet it: cut short by a kill at any instant, and
// chapters that are more than a plain file (permissions, owner, links, shared folders).
#include "chapters/backgroundsync.h"
#include "chapters/chapterfiles.h"
#include "chapters/filereplacer.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/failuremessage.h"
#include "tests/support/fakeeditor.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <sys/wait.h>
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

bool saves(const QByteArray &text)
{
    FakeEditor memo;
    memo.bytes = text;
    return messageOf([&] { SaveChapterFile(1, memo); }) == NoFailure;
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
                for (int i = 0;; ++i) {
                    memo.bytes = versions[i % 2];
                    SaveChapterFile(1, memo);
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
        QTest::newRow("leftover of a killed save removed") << "leftover";
        QTest::newRow("link named like a leftover not followed") << "planted link";
    }
    void chapterStaysTheSameFile()
    {
        QFETCH(QString, situation);
        const char *chapter = "novel/01.chr";
        const QByteArray text("new text");
        if (situation != QLatin1String("umask"))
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

    // Saves that come faster than the finishing thread runs (it runs only on an idle
    // processor) must not pile up descriptors until the process can open no file.
    void descriptorsStayBoundedWhileTheThreadIsHeldUp()
    {
        // The thread's syncs wait until the gate opens.
        std::promise<void> openGate;
        const std::shared_future<void> gate = openGate.get_future().share();
        BackgroundSync sync([gate](int) { gate.wait(); });
        FlushChapterFiles(); // the program's own saves of earlier tests settle first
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
        SaveChapterFile(1, memo); // starts the thread
        FlushChapterFiles();
        const auto before = openDescriptors();
        for (int i = 0; i < 50; ++i) {
            memo.bytes.append('x');
            SaveChapterFile(1, memo);
        }
        FlushChapterFiles();
        QCOMPARE(openDescriptors(), before);
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), memo.bytes);
    }
};

QTEST_GUILESS_MAIN(TestSafeSave)
#include "tst_safesave.moc"
