// Every system call of each way of saving a chapter, made to fail: what the writer is told,
// what the chapter then holds, that nothing is left beside it, and that the next save works.
#include "chapters/backgroundsync.h"
#include "chapters/chapterfiles.h"
#include "chapters/chapterhistory.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/failuremessage.h"
#include "tests/support/fakeeditor.h"
#include "tests/support/otherprogramsteps.h"
#include "tests/support/syscallfaults.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const QByteArray OldText("old text");

QStringList folderEntries()
{
    return QDir(QStringLiteral("novel"))
        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System);
}

} // namespace

class TestSaveFaults : public QObject
{
    Q_OBJECT

private:
    ChapterDirFixture m_dir;
    BackgroundSync m_sync;

private Q_SLOTS:
    void init()
    {
        ::umask(022);
        m_dir.enter();
    }
    void cleanup()
    {
        SyscallFaults::disarm();
        m_sync.flush();
        m_dir.leave();
    }

    // A version of the history that cannot be written whole (a full disk, a folder that
    // refuses new files) is told, and leaves no file: neither a listed version nor a part.
    void failedVersionLeavesNothing_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message"); // %1: the version's path
        QTest::newRow("the disk is full")
            << QStringLiteral("pwrite") << ENOSPC << QStringLiteral("Stream write error");
        QTest::newRow("no new file")
            << QStringLiteral("open") << EACCES << QStringLiteral("Cannot create file \"%1\". %2");
        QTest::newRow("the close fails")
            << QStringLiteral("close") << EIO << QStringLiteral("Stream write error");
    }
    void failedVersionLeavesNothing()
    {
        QFETCH(QString, call);
        QFETCH(int, error);
        QFETCH(QString, message);
        ChapterHistory history(QDir::currentPath() + QStringLiteral("/history"),
                               chapterFolderPath());
        const QDateTime time = QDateTime::currentDateTime();
        history.keep(1, QByteArray("first"), HistoryReason::Opened, time);
        const HistoryVersion planned =
            history.planned(1, QByteArray("second"), HistoryReason::Timed, time.addSecs(1));
        SyscallFaults::arm(call.toLatin1().constData(), error);
        const QString told = messageOf(
            [&] { history.keep(1, QByteArray("second"), HistoryReason::Timed, time.addSecs(1)); });
        SyscallFaults::disarm();
        QCOMPARE(told, message.contains(QLatin1Char('%'))
                           ? message.arg(planned.path, QString::fromLocal8Bit(::strerror(error)))
                           : message);
        QCOMPARE(QDir(history.chapterFolder(1)).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QCOMPARE(history.versions(1).size(), 1);
        // The next try keeps it.
        history.keep(1, QByteArray("second"), HistoryReason::Timed, time.addSecs(2));
        QCOMPARE(history.versions(1).size(), 2);
    }

    void failedCallKeepsTheChapterWhole_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("nth");
        QTest::addColumn<bool>("every");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message"); // %1: the chapter's full path; empty: no failure
        QTest::addColumn<QByteArray>("after");

        const QByteArray text("new text, longer than the old");
        const QByteArray shorter("new");
        const QString create = QStringLiteral("Cannot create file \"%1\". ");
        const QString write = QStringLiteral("Stream write error");
        const QString none;
        const QByteArray missing("<missing>");
        const auto row = [&](const char *tag, const char *way, const char *call, int nth, int error,
                             const QString &message, const QByteArray &after,
                             const QByteArray &newText, int mode = 0644, bool every = false) {
            const QString expected = message.endsWith(QLatin1String(". "))
                                         ? message + QString::fromLocal8Bit(::strerror(error))
                                         : message;
            QTest::newRow(tag) << way << mode << newText << call << nth << every << error
                               << expected << (after == "<new>" ? newText : after);
        };
        const QByteArray saved("<new>");

        // A chapter replaced through a new file renamed over it.
        row("replace: chapter cannot be opened", "replace", "open", 1, EIO, create, OldText, text);
        row("replace: chapter locked", "replace", "flock", 1, EWOULDBLOCK, create, OldText, text);
        row("replace: folder cannot be opened", "replace", "open", 2, EMFILE, create, OldText,
            text);
        row("replace: folder cannot be read", "replace", "getdents64", 1, EIO, none, saved, text);
        row("replace: no room for a new file", "replace", "openat", 1, ENOSPC, create, OldText,
            text);
        row("replace: folder denies creating", "replace", "openat", 1, EACCES, none, saved, text);
        row("replace: new file cannot be examined", "replace", "fstat", 2, EIO, none, saved, text);
        row("replace: mode not kept (FUSE)", "replace", "fchmod", 1, ENOSYS, none, saved, text,
            0666);
        row("replace: mode not kept (kernel FAT)", "replace", "fchmod", 1, EPERM, none, saved, text,
            0666);
        row("replace: mode refused", "replace", "fchmod", 1, EIO, none, saved, text, 0666);
        row("replace: attributes not kept", "replace", "flistxattr", 1, ENOTSUP, none, saved, text);
        row("replace: attribute cannot be given", "xattr", "fsetxattr", 1, ENOTSUP, none, saved,
            text);
        row("replace: disk full", "replace", "pwrite", 1, ENOSPC, write, OldText, text);
        row("replace: quota", "replace", "pwrite", 1, EDQUOT, write, OldText, text);
        row("replace: file-size limit", "replace", "pwrite", 1, EFBIG, write, OldText, text);
        row("replace: write error", "replace", "pwrite", 1, EIO, write, OldText, text);
        // The first close is of the chapter's name, looked up before the chapter was opened.
        row("replace: close reports a failed write", "replace", "close", 2, EIO, write, OldText,
            text);
        row("replace: rename fails", "replace", "renameat", 1, EIO, create, OldText, text);
        row("replace: read-only file system at the rename", "replace", "renameat", 1, EROFS, create,
            OldText, text);

        // A chapter that does not exist yet.
        row("new: folder gone", "new", "open", 2, ENOENT, create, missing, text);
        row("new: no room for the file", "new", "openat", 1, ENOSPC, create, missing, text);
        row("new: new file cannot be examined", "new", "fstat", 1, EIO, create, missing, text);
        row("new: disk full", "new", "pwrite", 1, ENOSPC, write, missing, text);
        row("new: close reports a failed write", "new", "close", 1, EIO, write, missing, text);
        row("new: rename fails", "new", "renameat", 1, EIO, create, missing, text);

        // A chapter with a second hard link, written in place.
        row("in place: cannot open for writing", "in place", "open", 2, EACCES, create, OldText,
            text);
        row("in place: previous text cannot be read", "in place", "pread", 1, EIO, create, OldText,
            text);
        row("in place: disk full at the tail", "in place", "pwrite", 1, ENOSPC, write, OldText,
            text);
        row("in place: writing the head fails", "in place", "pwrite", 2, EIO, write, OldText, text);
        row("in place: same length, write fails", "in place", "pwrite", 1, EIO, write, OldText,
            QByteArray("new text"));
        row("in place: cutting the end fails", "in place", "ftruncate", 1, EIO, write, OldText,
            shorter);
        row("in place: putting the old text back fails too", "in place", "pwrite", 2, EIO,
            QStringLiteral("Cannot restore file \"%1\" after a failed write. ") +
                QString::fromLocal8Bit(::strerror(EIO)),
            QByteArray("<any>"), text, 0644, true);
    }
    void failedCallKeepsTheChapterWhole()
    {
        QFETCH(QString, way);
        QFETCH(int, mode);
        QFETCH(QByteArray, text);
        QFETCH(QString, call);
        QFETCH(int, nth);
        QFETCH(bool, every);
        QFETCH(int, error);
        QFETCH(QString, message);
        QFETCH(QByteArray, after);

        QStringList expectedEntries{QStringLiteral("01.chr")};
        if (way != QLatin1String("new")) {
            m_dir.write(QStringLiteral("novel/01.chr"), OldText);
            QCOMPARE(::chmod("novel/01.chr", mode_t(mode)), 0);
        }
        if (way == QLatin1String("in place")) {
            QCOMPARE(::link("novel/01.chr", "novel/copy"), 0);
            expectedEntries.append(QStringLiteral("copy"));
        }
        if (way == QLatin1String("xattr"))
            QCOMPARE(::setxattr("novel/01.chr", "user.note", "kept", 4, 0), 0);
        if (way == QLatin1String("new") && call == QLatin1String("open") && error == ENOENT)
            QVERIFY(QDir(QStringLiteral("novel")).removeRecursively());

        FakeEditor memo;
        memo.bytes = text;
        const QByteArray chapter = QFile::encodeName(chapterFilePath(1));
        SyscallFaults::arm(qPrintable(call), error, nth, every);
        const QString got = messageOf([&] { SaveChapterFile(1, memo, m_sync); });
        const int calls = SyscallFaults::seen();
        SyscallFaults::disarm();
        QVERIFY2(calls >= nth, "the call to fail was never made: the row tests nothing");

        const QString expected = message.contains(QLatin1String("%1"))
                                     ? message.arg(chapterFilePath(1))
                                 : message.isEmpty() ? NoFailure
                                                     : message;
        QCOMPARE(got, expected);
        if (after != "<any>")
            QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), after);
        if (way == QLatin1String("in place"))
            QCOMPARE(m_dir.read(QStringLiteral("novel/copy")),
                     m_dir.read(QStringLiteral("novel/01.chr")));
        if (QDir(QStringLiteral("novel")).exists())
            QCOMPARE(folderEntries(), after == "<missing>" ? QStringList() : expectedEntries);
        if (way == QLatin1String("xattr")) {
            char value[8] = {};
            QCOMPARE(::getxattr("novel/01.chr", "user.note", value, sizeof value), ssize_t(4));
        }

        // Nothing stays broken: the next save writes the text.
        if (!QDir(QStringLiteral("novel")).exists())
            QVERIFY(QDir().mkdir(QStringLiteral("novel")));
        QCOMPARE(messageOf([&] { SaveChapterFile(1, memo, m_sync); }), NoFailure);
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), text);
        if (way == QLatin1String("in place"))
            QCOMPARE(m_dir.read(QStringLiteral("novel/copy")), text);
    }
    // A keystroke's save on a network share waits for every question it asks the storage (a
    // round trip each): after the first save of a chapter it asks only what can have changed
    // without the program seeing it, which keeps typing on a share at a handful of round trips
    // a key (docs/benchmarks.md). The chapter's attributes are among what can change unseen
    // (another program adds an ACL entry without a trace in the file's times), so they are read
    // at every save, once each.
    void repeatedSaveAsksOnlyWhatMayHaveChanged_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("most");
        // What a killed save left behind was cleared by the first save; a new leftover needs a
        // kill, which ends this run too.
        QTest::newRow("the folder not listed again") << QStringLiteral("getdents64") << 0;
        // The chapter's names (their size, then the names) and the new file's (none).
        QTest::newRow("attribute names read once") << QStringLiteral("flistxattr") << 3;
        // The one attribute's size, then its value.
        QTest::newRow("attribute value read once") << QStringLiteral("fgetxattr") << 2;
        QTest::newRow("the chapter, the new file and the version written examined once")
            << QStringLiteral("fstat") << 3;
        QTest::newRow("one new file") << QStringLiteral("openat") << 1;
        QTest::newRow("the chapter, its name and its folder opened once")
            << QStringLiteral("open") << 3;
    }
    void repeatedSaveAsksOnlyWhatMayHaveChanged()
    {
        QFETCH(QString, call);
        QFETCH(int, most);
        m_dir.write(QStringLiteral("novel/01.chr"), OldText);
        QCOMPARE(::setxattr("novel/01.chr", "user.note", "kept", 4, 0), 0);
        FakeEditor memo;
        memo.bytes = "first";
        ReplacementMemory memory;
        QVERIFY(SaveChapterFile(1, memo, m_sync, memory));
        memo.bytes = "second";
        // Armed far beyond the calls made: it only counts them.
        SyscallFaults::arm(qPrintable(call), EIO, 1000);
        QVERIFY(SaveChapterFile(1, memo, m_sync, memory));
        const int calls = SyscallFaults::seen();
        SyscallFaults::disarm();
        QVERIFY2(calls <= most, qPrintable(QStringLiteral("%1 calls").arg(calls)));
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), QByteArray("second"));
        char value[8] = {};
        QCOMPARE(::getxattr("novel/01.chr", "user.note", value, sizeof value), ssize_t(4));
    }

    // What another program does to the chapter between two saves that know it: another
    // version is never saved over, the same bytes are, and whatever it gave the file beyond
    // its bytes (mode, ACL entry, extended attribute) the next save keeps.
    void saveAfterAnotherProgramKeepsWhatItDid_data()
    {
        QTest::addColumn<OtherProgramStep>("step");
        for (const OtherProgramStep &step : OtherProgramSteps::all())
            QTest::newRow(qPrintable(step.name)) << step;
    }
    void saveAfterAnotherProgramKeepsWhatItDid()
    {
        QFETCH(OtherProgramStep, step);
        FakeEditor memo;
        memo.bytes = "first";
        ReplacementMemory memory;
        QVERIFY(SaveChapterFile(1, memo, m_sync, memory));
        memo.bytes = "second";
        QVERIFY(SaveChapterFile(1, memo, m_sync, memory));
        const std::optional<QByteArray> theirs = step.run("novel/01.chr", "second");
        QVERIFY(theirs);
        const QByteArray mark = step.mark("novel/01.chr");
        memo.bytes = "third";
        const bool saved = SaveChapterFile(1, memo, m_sync, memory);
        QCOMPARE(saved, step.effect != OtherProgramStep::NewBytes);
        QCOMPARE(m_dir.read(QStringLiteral("novel/01.chr")), saved ? memo.bytes : *theirs);
        QCOMPARE(step.mark("novel/01.chr"), mark);
        QCOMPARE(folderEntries(), QStringList{QStringLiteral("01.chr")});
    }
};

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
