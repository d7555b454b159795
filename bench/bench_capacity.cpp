// Opens chapters at the editor's capacity, one limit at a time and all at once, in the real
// editor at its window size, and prints how long each load took and how much memory the
// process needed for it. The capacity is chosen so that every line stays within 2 s and 1 GB.
#include "bench/benchchapters.h"
#include "bench/benchenvironment.h"
#include "chapters/backgroundsync.h"
#include "chapters/chapterfiles.h"
#include "chapters/textcapacity.h"
#include "platform/memorytuning.h"
#include "ui/tbsskinmemo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The process's peak resident memory since the last reset, in MiB.
long peakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// count paragraphs, the first of firstBytes bytes, the others sharing what is left of total.
QByteArray chapter(qsizetype total, qsizetype count, qsizetype firstBytes, char fill)
{
    QByteArray text(firstBytes, fill);
    const qsizetype rest = qMax<qsizetype>(0, total - firstBytes - 2 * (count - 1));
    const qsizetype each = count > 1 ? rest / (count - 1) : 0;
    text.reserve(total);
    for (qsizetype i = 1; i < count; ++i) {
        text.append("\r\n", 2);
        text.append(QByteArray(each, fill));
    }
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment(argc, argv);

    const TextCapacity limit = TextCapacity::editor();
    struct Case
    {
        const char *name;
        QByteArray text;
    };
    const Case cases[] = {
        {"most paragraphs, empty", chapter(2 * (limit.paragraphs - 1), limit.paragraphs, 0, 'a')},
        {"most bytes, latin", chapter(limit.bytes, limit.bytes / 4000, 2000, 'a')},
        {"longest paragraph", chapter(limit.paragraphBytes, 1, limit.paragraphBytes, 'a')},
        {"all limits at once", chapter(limit.bytes, limit.paragraphs, limit.paragraphBytes, 'a')},
    };
    std::printf("%-24s %10s %12s %8s %10s\n", "chapter", "bytes", "paragraphs", "load ms",
                "peak MiB");
    for (const Case &test : cases) {
        if (!limit.holds(test.text))
            qFatal("%s is not within the capacity", test.name);
        {
            QFile file(chapterFilePath(2));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(test.text) != test.text.size())
                qFatal("cannot write the chapter");
        }
        TbsSkinMemo memo;
        memo.resize(722, 449);
        memo.show();
        BenchChapters bench(memo);
        ChapterSwitcher &chapters = bench.chapters();
        QCoreApplication::processEvents();
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        chapters.SwitchToChapter(2);
        memo.repaint(); // the first paint lays out what is shown
        const qint64 elapsed = timer.elapsed();
        std::printf("%-24s %10lld %12d %8lld %10ld\n", test.name,
                    static_cast<long long>(test.text.size()), memo.document()->blockCount(),
                    static_cast<long long>(elapsed), peakMiB());
        std::fflush(stdout);
    }
    return 0;
}
