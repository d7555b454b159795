#include "platform/openwriters.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>

OpenWriters openWritersOf(int fd)
{
    // A writer that locks the file for its whole write (as this program does) is writing.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? OpenWriters::Some : OpenWriters::Unknown;
    ::flock(fd, LOCK_UN);
    // A program opening the file for writing in the instant the lease is held waits until it is
    // given back, and the kernel signals the holder: with a signal whose default is to be
    // ignored, not SIGIO, whose default ends the process.
    if (::fcntl(fd, F_SETSIG, SIGURG) != 0)
        return OpenWriters::Unknown;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        return OpenWriters::None;
    }
    return errno == EAGAIN ? OpenWriters::Some : OpenWriters::Unknown;
}
