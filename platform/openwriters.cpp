#include "platform/openwriters.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/vfs.h>

namespace {

// File systems another computer writes through: a lease there answers only for this one.
// NFS, SMB (both magics), FUSE (sshfs and the like), 9p, Ceph, AFS, Coda.
constexpr std::array<unsigned long, 8> SharedFileSystems = {
    0x6969, 0xFE534D42, 0xFF534D42, 0x65735546, 0x01021997, 0x00c36400, 0x5346414F, 0x73757245,
};

bool isShared(int fd)
{
    struct statfs info = {};
    if (::fstatfs(fd, &info) != 0)
        return true;
    for (const unsigned long type : SharedFileSystems) {
        if (static_cast<unsigned long>(info.f_type) == type)
            return true;
    }
    return false;
}

} // namespace

OpenWriters openWritersOf(int fd)
{
    // A writer that locks the file for its whole write (as this program does) is writing.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? OpenWriters::Some : OpenWriters::Unknown;
    ::flock(fd, LOCK_UN);
    if (isShared(fd))
        return OpenWriters::Unknown;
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
