// Times one keystroke at the end of long chapters, with and without the save that follows
// every change, against a raw write of the same bytes (keystrokes at a writer's pace); and the load
// of a chapter against a bare setPlainText of its text. Prints one line per chapter size.
#include "bench/benchchapters.h"
#include "bench/benchenvironment.h"
#include "bench/benchtext.h"
#include "chapters/backgroundsync.h"
#include "chapters/chapterfiles.h"
#include "platform/memorytuning.h"
#include "text/codepage.h"
#include "ui/tbsskinmemo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

void typeOneCharacter(TbsSkinMemo &memo)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&memo, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&memo, &release);
}

void rawWrite(const QByteArray &bytes)
{
    const int fd = ::open("novel/raw.chr", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        qFatal("raw write failed");
    ::close(fd);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read back");
    return file.readAll();
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment(argc, argv);

    // Build the code page tables before anything is timed.
    CodePage::decode(QByteArrayView("\xb5\xda"));
    std::printf("%-8s %10s %10s %10s %12s %10s %10s %8s\n", "size", "a ms", "b ms", "c ms",
                "(a-b)/c", "load ms", "set ms", "load/set");
    const std::vector<qsizetype> sizes = {10'000, 100'000, 1'000'000, 10'000'000};
    for (const qsizetype size : sizes) {
        // Two chapters of the same size, loaded in turn, so that every load replaces a text.
        const QByteArray chapter = chineseChapter(size);
        QByteArray other = chapter;
        other[0] = 'x';
        for (const auto &[path, bytes] : {std::pair{QStringLiteral("novel/01.chr"), chapter},
                                          std::pair{QStringLiteral("novel/02.chr"), other}}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                qFatal("cannot write chapter");
            file.write(bytes);
        }

        TbsSkinMemo memo;
        memo.resize(722, 449);
        memo.show();
        BenchChapters bench(memo);
        ChapterSwitcher &chapters = bench.chapters();
        BackgroundSync &sync = bench.sync();
        bool armed = true;
        QObject::connect(&memo, &TbsSkinMemo::changed, [&] {
            if (armed)
                chapters.Memo1Change();
        });
        TbsSkinMemo bare;
        bare.resize(722, 449);
        bare.show();
        const QString texts[] = {CodePage::decode(chapter), CodePage::decode(other)};

        std::vector<double> loads, bareSets;
        for (int round = 0; round < 5; ++round) {
            loads.push_back(millisecondsOf([&] { chapters.SwitchToChapter(1 + round % 2); }));
            bareSets.push_back(millisecondsOf([&] { bare.setPlainText(texts[round % 2]); }));
        }
        const double load = median(loads), bareSet = median(bareSets);
        if (memo.text() != chapter)
            qFatal("the last load did not give chapter 1");

        memo.moveCursor(QTextCursor::End);
        const int rounds = size >= 10'000'000 ? 7 : 21;
        std::vector<double> withSave, withoutSave, raw;
        for (int round = 0; round < rounds; ++round) {
            armed = true;
            withSave.push_back(millisecondsOf([&] { typeOneCharacter(memo); }));
            if (fileBytes(QStringLiteral("novel/01.chr")) != memo.text())
                qFatal("the chapter file differs from the editor");
            // At a writer's pace the work a save leaves for later (its sync, the closing of the
            // replaced version) is done before the next keystroke: a writer types a few keys a
            // second, that work takes milliseconds.
            sync.flush();
            armed = false;
            withoutSave.push_back(millisecondsOf([&] { typeOneCharacter(memo); }));
            const QByteArray bytes = memo.text();
            raw.push_back(millisecondsOf([&] { rawWrite(bytes); }));
        }
        const double a = median(withSave), b = median(withoutSave), c = median(raw);
        std::printf("%-8lld %10.3f %10.3f %10.3f %12.2f %10.1f %10.1f %8.2f\n",
                    static_cast<long long>(size), a, b, c, (a - b) / c, load, bareSet,
                    load / bareSet);
        std::fflush(stdout);
    }
    return 0;
}
