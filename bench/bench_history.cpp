// Times the keys that keep a chapter's history, from the key event to the chapter on disk, at
// the end of a 10 KiB and a 10 MiB chapter: an ordinary key, the key that replaces the whole
// text after Select All (its text before is kept as a version first), and the key that follows
// the timed version (with the timed version itself); beside them, for scale, a bare synced
// write of the chapter's bytes. For each, the median and the largest time and the bytes the
// process wrote per key: /proc/self/io's wchar, which counts every byte handed to write(), page
// cache included. Prints one line per chapter size and key.
#include "bench/benchchapters.h"
#include "bench/benchenvironment.h"
#include "bench/benchtext.h"
#include "chapters/backgroundsync.h"
#include "chapters/chapterhistory.h"
#include "text/codepage.h"
#include "ui/tbsskinmemo.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// The bytes this process has handed to write() so far, all threads together.
qint64 writtenBytes()
{
    char buffer[1024];
    const int fd = ::open("/proc/self/io", O_RDONLY);
    const ssize_t length = fd < 0 ? -1 : ::read(fd, buffer, sizeof buffer - 1);
    if (fd >= 0)
        ::close(fd);
    if (length <= 0)
        qFatal("cannot read /proc/self/io");
    buffer[length] = '\0';
    const char *wchar = std::strstr(buffer, "wchar: ");
    if (!wchar)
        qFatal("/proc/self/io has no wchar");
    return std::atoll(wchar + 7);
}

// One timed piece of work: how long it took, and what the process wrote meanwhile.
struct Cost
{
    double milliseconds = 0;
    qint64 written = 0;
};

Cost costOf(const std::function<void()> &work)
{
    const qint64 writtenBefore = writtenBytes();
    QElapsedTimer timer;
    timer.start();
    work();
    const double milliseconds = double(timer.nsecsElapsed()) / 1e6;
    return {milliseconds, writtenBytes() - writtenBefore};
}

void press(TbsSkinMemo &memo, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&memo, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(&memo, &up);
}

void type(TbsSkinMemo &memo, char character)
{
    press(memo, Qt::Key(Qt::Key_A + (character - 'a')), Qt::NoModifier,
          QString(QLatin1Char(character)));
}

// What keeping a copy of bytes costs at the least: a fresh file written, its data synced,
// renamed into place, the folder synced.
void syncedWrite(const QByteArray &bytes)
{
    const int fd = ::open("copy.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() ||
        ::fdatasync(fd) != 0 || ::close(fd) != 0 || ::rename("copy.tmp", "copy") != 0)
        qFatal("synced write failed");
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY);
    if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0)
        qFatal("folder sync failed");
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read back");
    return file.readAll();
}

void printRow(const char *size, const char *key, const std::vector<Cost> &costs)
{
    std::vector<double> times;
    qint64 written = 0;
    for (const Cost &cost : costs) {
        times.push_back(cost.milliseconds);
        written += cost.written;
    }
    std::sort(times.begin(), times.end());
    std::printf("%-7s %-13s %5zu %10.3f %10.3f %14lld\n", size, key, times.size(),
                times[times.size() / 2], times.back(),
                static_cast<long long>(written / qint64(costs.size())));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment(argc, argv);

    // Build the code page tables before anything is timed.
    CodePage::decode(QByteArrayView("\xb5\xda"));
    std::printf("%-7s %-13s %5s %10s %10s %14s\n", "size", "key", "keys", "median ms", "max ms",
                "wchar B/key");
    // The history's clock, which the benchmark moves on to make a timed version due; it never
    // goes back, so the newest version is always the last one kept.
    qint64 clockAhead = 0;
    struct Size
    {
        const char *name;
        qsizetype bytes;
        int rounds;
    };
    for (const Size &size : {Size{"10KiB", 10 << 10, 41}, Size{"10MiB", 10 << 20, 21}}) {
        {
            QFile file(QStringLiteral("novel/01.chr"));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(chineseChapter(size.bytes)) != size.bytes)
                qFatal("cannot write chapter");
        }

        TbsSkinMemo memo;
        memo.resize(722, 449);
        memo.show();
        BenchChapters bench(memo, [&] { return QDateTime::currentDateTime().addSecs(clockAhead); });
        ChapterSwitcher &chapters = bench.chapters();
        BackgroundSync &sync = bench.sync();
        QObject::connect(&memo, &TbsSkinMemo::changed, [&] { chapters.Memo1Change(); });
        chapters.SwitchToChapter(1);
        memo.moveCursor(QTextCursor::End);
        const auto newestVersion = [&] {
            const QList<HistoryVersion> versions = bench.history().versions(1);
            return versions.isEmpty() ? HistoryVersion() : versions.first();
        };
        const auto checkSaved = [&] {
            if (fileBytes(QStringLiteral("novel/01.chr")) != memo.text())
                qFatal("the chapter file differs from the editor");
        };

        // Keys come at a writer's pace: the work a save leaves for later (its sync) is done
        // before the next key, as it is within milliseconds while a writer types.
        std::vector<Cost> ordinary;
        for (int round = 0; round < size.rounds; ++round) {
            ordinary.push_back(costOf([&] { type(memo, 'a'); }));
            checkSaved();
            sync.flush();
        }
        printRow(size.name, "ordinary", ordinary);

        // Select All, then a key: the key removes the whole chapter. Undo brings the text back
        // for the next round, a key typed before it makes the text one not kept yet.
        std::vector<Cost> removal, synced;
        for (int round = 0; round < size.rounds; ++round) {
            memo.moveCursor(QTextCursor::End);
            type(memo, 'b');
            sync.flush();
            // A copy of its own: one sharing the editor's buffer would make the next edit copy it.
            QByteArray before = memo.text();
            before.detach();
            synced.push_back(costOf([&] { syncedWrite(before); }));
            press(memo, Qt::Key_A, Qt::ControlModifier, QString());
            removal.push_back(costOf([&] { type(memo, 'x'); }));
            checkSaved();
            const HistoryVersion kept = newestVersion();
            if (memo.text() != "x" || kept.reason != HistoryReason::LargeRemoval ||
                kept.bytes != before.size())
                qFatal("the key did not replace the chapter after keeping it");
            sync.flush();
            press(memo, Qt::Key_Z, Qt::ControlModifier, QString());
            if (memo.text() != before)
                qFatal("undo did not bring the chapter back");
            sync.flush();
            // The window's timer, between keys: nothing is due, the history is thinned.
            chapters.keepDueVersion();
        }
        printRow(size.name, "removal", removal);
        printRow(size.name, "synced-write", synced);

        // The timed version: a change waits, the interval passes, the window's timer keeps the
        // version; then a key. A key pressed while the version is written waits for both.
        std::vector<Cost> timed, afterTimed;
        memo.moveCursor(QTextCursor::End);
        for (int round = 0; round < size.rounds; ++round) {
            type(memo, 'c');
            sync.flush();
            const qsizetype length = memo.text().size();
            clockAhead += 301;
            timed.push_back(costOf([&] { chapters.keepDueVersion(); }));
            const HistoryVersion kept = newestVersion();
            if (kept.reason != HistoryReason::Timed || kept.bytes != length)
                qFatal("no timed version was kept");
            afterTimed.push_back(costOf([&] { type(memo, 'd'); }));
            checkSaved();
            sync.flush();
        }
        printRow(size.name, "timed-version", timed);
        printRow(size.name, "after-timed", afterTimed);
    }
    return 0;
}
