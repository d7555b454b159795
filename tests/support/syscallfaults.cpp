/*
 * Lets a test make one chosen system call fail with a chosen errno. arm() stores the call's name,
 * the error, which occurrence fails, whether later ones fail too, and the arming thread in one
 * shared record that a mutex guards. Each wrapper asks failsNow() first and passes through to the
 * real call otherwise. With the linker's --wrap option, the code under test reaches these wrappers
 * without any change of its own. disarm() empties the record so that no wrapper's name matches,
 * and seen() reports the record's counter.
 */
#include "tests/support/syscallfaults.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The one fault armed at a time; arming again replaces the whole record, counter included.
struct Armed
{
    std::string call;
    int error = 0;
    // One-based number of the matching call that fails. With nth 0 and every false no call fails,
    // since seen is already 1 at the first comparison; with nth 0 and every true, every call
    // fails.
    int nth = 0;
    bool every = false;
    int seen = 0;
    // After disarm() this is a default id, which stands for no thread, so no caller matches it.
    std::thread::id thread;
};

// Guards armed, because wrapped calls may arrive from any thread while a test arms or reads it.
std::mutex mutex;
Armed armed;

// True when this call is the one to fail; errno is set then.
bool failsNow(const char *call)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Calls of another name or from another thread neither count nor fail, so seen() counts only
    // the arming thread's calls of the armed name.
    if (armed.call != call || std::this_thread::get_id() != armed.thread)
        return false;
    ++armed.seen;
    // With nth 2 and every false, the first call passes (seen 1), the second fails (seen 2) and
    // the third passes again; with every true, the third and all later calls fail too.
    if (armed.seen == armed.nth || (armed.every && armed.seen > armed.nth)) {
        // Set under the lock before returning, so the caller sees -1 with this errno, as a real
        // failure reports it.
        errno = armed.error;
        return true;
    }
    return false;
}

} // namespace

namespace SyscallFaults {

void arm(const char *call, int error, int nth, bool every)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // A null name is stored as empty, which no wrapper's name equals; the counter restarts at
    // zero.
    armed = Armed{call ? call : "", error, nth, every, 0, std::this_thread::get_id()};
}

void disarm()
{
    const std::lock_guard<std::mutex> lock(mutex);
    armed = Armed{};
}

int seen()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return armed.seen;
}

} // namespace SyscallFaults

// Each wrapper fails when armed for it and otherwise is the call itself.
#define QINGHE_WRAP(result, name, parameters, arguments)                                           \
    extern "C" result __real_##name parameters;                                                    \
    extern "C" result __wrap_##name parameters                                                     \
    {                                                                                              \
        if (failsNow(#name))                                                                       \
            return -1;                                                                             \
        return __real_##name arguments;                                                            \
    }

// A failing wrapper returns -1 without calling the real function, so the call has no effect at
// all.
QINGHE_WRAP(int, close, (int fd), (fd))
QINGHE_WRAP(int, flock, (int fd, int operation), (fd, operation))
QINGHE_WRAP(int, fstat, (int fd, struct stat *info), (fd, info))
QINGHE_WRAP(int, fchmod, (int fd, mode_t mode), (fd, mode))
QINGHE_WRAP(int, fchown, (int fd, uid_t owner, gid_t group), (fd, owner, group))
QINGHE_WRAP(int, fsetxattr, (int fd, const char *name, const void *value, size_t size, int flags),
            (fd, name, value, size, flags))
QINGHE_WRAP(ssize_t, fgetxattr, (int fd, const char *name, void *value, size_t size),
            (fd, name, value, size))
QINGHE_WRAP(ssize_t, flistxattr, (int fd, char *list, size_t size), (fd, list, size))
QINGHE_WRAP(int, fremovexattr, (int fd, const char *name), (fd, name))
QINGHE_WRAP(ssize_t, pwrite, (int fd, const void *data, size_t size, off_t offset),
            (fd, data, size, offset))
QINGHE_WRAP(ssize_t, pread, (int fd, void *data, size_t size, off_t offset),
            (fd, data, size, offset))
QINGHE_WRAP(int, ftruncate, (int fd, off_t size), (fd, size))
QINGHE_WRAP(int, renameat, (int from, const char *old, int to, const char *name),
            (from, old, to, name))
QINGHE_WRAP(int, unlinkat, (int folder, const char *name, int flags), (folder, name, flags))
QINGHE_WRAP(ssize_t, getdents64, (int fd, void *buffer, size_t size), (fd, buffer, size))

// open and openat take their mode only with O_CREAT (or O_TMPFILE). The linker's --wrap gives
// the names, reserved as they are.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" int __real_open(const char *path, int flags, ...);
extern "C" int __wrap_open(const char *path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    // The mode is read only when the flags say the caller passed one, because reading an argument
    // that was not passed is undefined. It is read as int because variadic arguments are promoted,
    // and it is forwarded in every case; open uses it only with these flags.
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(rest, int)) : 0;
    va_end(rest);
    if (failsNow("open"))
        return -1;
    return __real_open(path, flags, mode);
}

extern "C" int __real_openat(int folder, const char *path, int flags, ...);
// Same as __wrap_open, with the directory descriptor passed through.
extern "C" int __wrap_openat(int folder, const char *path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(rest, int)) : 0;
    va_end(rest);
    if (failsNow("openat"))
        return -1;
    return __real_openat(folder, path, flags, mode);
}
// NOLINTEND(bugprone-reserved-identifier)
