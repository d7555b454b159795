// Saves numbered versions of a chapter through the program's own save, for e2e_powercut.sh to
// cut the power under. Every version differs from the others all through (each line names its
// version), so a file made of pieces of two versions, or with a block of zeros, matches none.
//
// Usage: powercutsaver <chapter> <reference folder> held|live <first> <length>...
// Saves versions first, first+1, ... of the given lengths to <chapter>, writing each one also
// to <reference folder>/v<N> (on another file system) for the driver to compare with. Once the
// first version is saved and the finishing thread has done all it had to (flush), everything
// is made durable (syncfs), as the system's own writeback does within half a minute of a
// writer's pause; the versions after it come at a writer's pace. With "held" the save's own
// durability step never reaches the disk, as when the power goes before the finishing
// thread's next sync; with "live" it runs as in the program. Prints "saved <last>" and then
// waits until its standard input ends, keeping open every descriptor the saves left open, as
// the running program would at the instant the power goes.
#include "chapters/backgroundsync.h"
#include "chapters/filereplacer.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// Version n, cut to the given length.
QByteArray version(int n, qsizetype length)
{
    QByteArray text;
    text.reserve(length + 64);
    for (int line = 0; text.size() < length; ++line)
        text += "v" + QByteArray::number(n) + " line " + QByteArray::number(line) +
                " of the chapter\r\n";
    text.truncate(length);
    return text;
}

[[noreturn]] void die(const char *what)
{
    std::fprintf(stderr, "powercutsaver: %s\n", what);
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 6)
        die("usage: powercutsaver <chapter> <reference folder> held|live <first> <length>...");
    const QByteArray chapter(argv[1]);
    const QByteArray references(argv[2]);
    const bool held = std::strcmp(argv[3], "held") == 0;
    const int first = std::atoi(argv[4]);
    if (!held && std::strcmp(argv[3], "live") != 0)
        die("the third argument is held or live");

    BackgroundSync sync(held ? BackgroundSync::SyncFunction([](int) { return 0; })
                             : BackgroundSync::SyncFunction());
    int n = first;
    for (int argument = 5; argument < argc; ++argument, ++n) {
        const QByteArray text = version(n, std::atoll(argv[argument]));
        QFile reference(QString::fromLocal8Bit(references + "/v" + QByteArray::number(n)));
        if (!reference.open(QIODevice::WriteOnly) || reference.write(text) != text.size())
            die("cannot write a reference copy");
        reference.close();
        try {
            replaceFileContents(chapter, text, sync);
        } catch (const FileReplaceError &error) {
            std::fprintf(stderr, "powercutsaver: saving version %d failed: %s\n", n,
                         std::strerror(error.errorNumber));
            return 1;
        }
        // A writer's pace: the finishing thread gets its turn between two saves.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (n == first) {
            sync.flush();
            const int fd = ::open(chapter.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::syncfs(fd) != 0)
                die("cannot make the first version durable");
            ::close(fd);
        }
    }
    std::printf("saved %d\n", n - 1);
    std::fflush(stdout);
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
