/*
 * Provides descriptor reads and writes at an offset that retry on interruption and return errno
 * values. Also opens a name after looking it up once, then reopens that same file for reading
 * through /proc.
 */
#include "platform/fileio.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int readAllAt(int fd, QByteArray &bytes, off_t offset)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        // End of file stops early, and the array is truncated to what was read, so a short file
        // gives a shorter array rather than an error.
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return 0;
}

int writeAllAt(int fd, const char *data, qsizetype size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(size), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        // A write of nothing would loop forever, so it is taken as a full device.
        if (written == 0)
            return ENOSPC;
        data += written;
        size -= written;
        offset += written;
    }
    return 0;
}

FileDescriptor openFileOrFolder(const QByteArray &path, struct stat &info)
{
    // Only the name is looked up: nothing of the file itself is opened yet.
    const FileDescriptor entry(::open(path.constData(), O_PATH | O_CLOEXEC));
    if (entry.get() < 0)
        return FileDescriptor();
    if (::fstat(entry.get(), &info) != 0)
        return FileDescriptor();
    // Anything other than a regular file or folder is refused before it is opened, with errno set
    // like any other failure.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        errno = EINVAL;
        return FileDescriptor();
    }
    return reopenFile(entry.get(), O_RDONLY);
}

FileDescriptor reopenFile(int fd, int flags)
{
    // This has room for the prefix, any int and the terminator.
    char name[32];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    return FileDescriptor(::open(name, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
}
