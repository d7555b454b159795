// Loaded into the program (LD_PRELOAD) for e2e_syncfailure.sh: fsync of a file whose text
// holds "zz" fails with EIO, as it does for a disk that went away after the save wrote the
// file; every other fsync is the system's.
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const auto systemFsync = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    char text[4096];
    // A folder cannot be read so: it is synced by the system.
    const ssize_t length = ::pread(fd, text, sizeof text, 0);
    if (length > 0 && ::memmem(text, size_t(length), "zz", 2) != nullptr) {
        errno = EIO;
        return -1;
    }
    return systemFsync(fd);
}
