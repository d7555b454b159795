#include "chapters/filereplacer.h"

#include "chapters/backgroundsync.h"
#include "chapters/filedescriptor.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void failOpen(int errorNumber)
{
    throw FileReplaceError{FileReplaceError::Open, errorNumber};
}

[[noreturn]] void failWrite(int errorNumber)
{
    throw FileReplaceError{FileReplaceError::Write, errorNumber};
}

bool isSpecial(mode_t mode)
{
    return !S_ISREG(mode) && !S_ISDIR(mode);
}

// Writes all of the bytes at the offset; the errno of the failure otherwise (ENOSPC for a
// write the system cut short without saying why).
int writeAllAt(int fd, const char *data, qsizetype size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(size), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return ENOSPC;
        data += written;
        size -= written;
        offset += written;
    }
    return 0;
}

// The file to replace, opened and locked, or absent.
struct Target
{
    FileDescriptor fd;
    struct stat info = {};
    bool exists = false;
    bool isLink = false;
};

Target openAndLock(const QByteArray &path)
{
    // A few rounds at most: a round is only repeated when another program renamed a new
    // version over the file between our open and our lock.
    for (int round = 0; round < 8; ++round) {
        Target target;
        struct stat entry = {};
        const bool listed = ::lstat(path.constData(), &entry) == 0;
        target.isLink = listed && S_ISLNK(entry.st_mode);
        if (target.isLink && ::stat(path.constData(), &entry) != 0)
            entry.st_mode = S_IFREG; // a link to nothing yet: its file is created below
        // A pipe would block the open and a device may act on it: neither is opened at all.
        if (listed && isSpecial(entry.st_mode))
            failOpen(EINVAL);
        // Read-only: the lock and the checks need no more, and a replaced version then closes
        // without looking like a write of the chapter to those who watch the folder.
        target.fd.reset(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (target.fd.get() < 0) {
            if (errno != ENOENT)
                failOpen(errno);
            struct stat link = {};
            if (::lstat(path.constData(), &link) != 0)
                return target; // absent: nothing to lock, nothing to keep
            // A link to a file that does not exist yet: create that file, the link stays.
            target.fd.reset(
                ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
            if (target.fd.get() < 0)
                failOpen(errno);
        }
        if (::fstat(target.fd.get(), &target.info) != 0)
            failOpen(errno);
        if (S_ISDIR(target.info.st_mode))
            failOpen(EISDIR); // a folder named like the file is not the file
        if (!S_ISREG(target.info.st_mode))
            failOpen(EINVAL);
        if (::flock(target.fd.get(), LOCK_EX | LOCK_NB) != 0)
            failOpen(errno);
        struct stat now = {};
        if (::stat(path.constData(), &now) == 0 && now.st_dev == target.info.st_dev &&
            now.st_ino == target.info.st_ino) {
            target.exists = true;
            return target;
        }
    }
    failOpen(EAGAIN);
}

// The folder and name that the replacement works in: those of the file a link points to.
struct Place
{
    QByteArray folder;
    QByteArray name;
};

Place placeOf(const QByteArray &path, const Target &target)
{
    QByteArray resolved = path;
    if (target.exists && target.isLink) {
        char buffer[PATH_MAX];
        if (::realpath(path.constData(), buffer))
            resolved = QByteArray(buffer);
    }
    const qsizetype slash = resolved.lastIndexOf('/');
    if (slash < 0)
        return {QByteArray("."), resolved};
    return {slash == 0 ? QByteArray("/") : resolved.left(slash), resolved.mid(slash + 1)};
}

// Removes what a replacement of the same file that was killed midway left behind. Only
// regular files of our own are touched; the lock on the target means no live save of it
// by this program is using them.
void removeLeftovers(int folderFd, const QByteArray &prefix)
{
    // Read straight from the folder's descriptor: a save is made of few system calls, and a
    // directory stream would add five of its own.
    if (::lseek(folderFd, 0, SEEK_SET) != 0)
        return;
    alignas(dirent64) char buffer[8192];
    for (;;) {
        const ssize_t got = ::getdents64(folderFd, buffer, sizeof buffer);
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            at += entry->d_reclen;
            if (::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) != 0)
                continue;
            struct stat info = {};
            if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
                ::unlinkat(folderFd, entry->d_name, 0);
        }
    }
}

// A name nobody can guess: the prefix and eight random letters or digits.
QByteArray freshName(const QByteArray &prefix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    constexpr quint64 base = sizeof letters - 1;
    // One draw from the system's generator (one system call) gives all eight.
    quint64 random = QRandomGenerator::system()->generate64();
    QByteArray name = prefix;
    for (int i = 0; i < 8; ++i, random /= base)
        name.append(letters[random % base]);
    return name;
}

// A fresh file in the folder, created exclusively (an existing name or link is never
// opened or followed) and with no more permission than mode from the start.
FileDescriptor createFresh(int folderFd, const QByteArray &prefix, mode_t mode, QByteArray &name)
{
    for (int round = 0; round < 16; ++round) {
        name = freshName(prefix);
        FileDescriptor fd(::openat(folderFd, name.constData(),
                                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   mode & 0777));
        if (fd.get() >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return FileDescriptor();
}

// The old content stays until the new one fits: the tail beyond the old end is written
// first, as it is the only part that needs new space or can meet the file-size limit.
void writeInPlace(int fd, QByteArrayView bytes, off_t oldSize)
{
    const qsizetype newSize = bytes.size();
    if (newSize > oldSize) {
        if (const int error =
                writeAllAt(fd, bytes.data() + oldSize, newSize - qsizetype(oldSize), oldSize)) {
            // The write error is what the writer needs to hear of; a failed cut-back can only
            // leave the old text followed by part of the new one.
            const int cutBack = ::ftruncate(fd, oldSize);
            Q_UNUSED(cutBack);
            failWrite(error);
        }
        if (const int error = writeAllAt(fd, bytes.data(), qsizetype(oldSize), 0))
            failWrite(error);
    } else {
        if (const int error = writeAllAt(fd, bytes.data(), newSize, 0))
            failWrite(error);
        if (newSize < oldSize && ::ftruncate(fd, off_t(newSize)) != 0)
            failWrite(errno);
    }
}

bool mayGiveOwner(const struct stat &info)
{
    return ::geteuid() == 0 || (info.st_uid == ::geteuid() && info.st_gid == ::getegid());
}

// How many leading bytes the two texts share, in whole chunks: the chunk that differs is
// written again from its start.
qsizetype samePrefixLength(QByteArrayView held, QByteArrayView text)
{
    const qsizetype length = qMin(held.size(), text.size());
    constexpr qsizetype chunk = qsizetype(64) * 1024;
    qsizetype same = 0;
    while (same < length) {
        const qsizetype step = qMin(chunk, length - same);
        if (std::memcmp(held.data() + same, text.data() + same, size_t(step)) != 0)
            break;
        same += step;
    }
    return same;
}

// The folder as this save leaves it: later saves skip looking for leftovers while nobody
// else has changed it.
void noteFolder(BackgroundSync &sync, const std::string &key, int folderFd)
{
    struct stat after = {};
    if (::fstat(folderFd, &after) == 0)
        sync.noteFolder(key, after);
}

// Puts the finished new version, written through `written` under `name` in the folder, in the
// target's place: closes it (some file systems report a failed write only then), renames it over
// the target and hands the rest to the finishing thread. The new version is removed again when
// any step fails, so the target keeps its previous content.
void publish(int folderFd, const QByteArray &name, FileDescriptor &written, const Place &place,
             Target &target, BackgroundSync &sync, const std::string &key)
{
    // The sync gets a read-only descriptor of its own, so the write is over when this one closes.
    FileDescriptor forSync(::openat(folderFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (::close(written.release()) != 0) {
        const int error = errno;
        ::unlinkat(folderFd, name.constData(), 0);
        failWrite(error);
    }
    if (::renameat(folderFd, name.constData(), folderFd, place.name.constData()) != 0) {
        const int error = errno;
        ::unlinkat(folderFd, name.constData(), 0);
        failOpen(error);
    }
    // The replaced version is closed off the typing path; its lock must go now, as a lock of
    // our own would fail the next save of a file written in place.
    if (target.fd.get() >= 0)
        ::flock(target.fd.get(), LOCK_UN);
    noteFolder(sync, key, folderFd);
    sync.savedFile(key, forSync.release(), ::dup(folderFd), target.fd.release());
}

// Writes the new version into the spare made ready after the last save, names it and renames
// it over the target; false, with nothing changed, when no spare is ready or it cannot be used.
bool replaceThroughSpare(int folderFd, const struct stat &folderInfo, const Place &place,
                         const QByteArray &prefix, Target &target, QByteArrayView bytes,
                         BackgroundSync &sync, const std::string &key)
{
    BackgroundSync::Spare made = sync.takeSpare(key, folderInfo.st_dev, folderInfo.st_ino);
    FileDescriptor spare(made.fd);
    if (spare.get() < 0)
        return false;
    const struct stat &info = target.info;
    if ((made.owner != info.st_uid || made.group != info.st_gid) &&
        ::fchown(spare.get(), info.st_uid, info.st_gid) != 0)
        return false;
    if (made.mode != (info.st_mode & 07777) && ::fchmod(spare.get(), info.st_mode & 07777) != 0)
        return false;
    // The spare is nameless until it is complete: a kill before the link leaves nothing.
    // It holds the last saved text, so only what follows the first change is written: a
    // keystroke near the end of a long chapter dirties a page, not the whole file.
    const qsizetype same =
        made.size == made.content.size() ? samePrefixLength(made.content, bytes) : 0;
    if (const int error = writeAllAt(spare.get(), bytes.data() + same, bytes.size() - same, same))
        failWrite(error);
    if (made.size > bytes.size() && ::ftruncate(spare.get(), off_t(bytes.size())) != 0)
        failWrite(errno);

    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(spare.get());
    QByteArray name;
    bool linked = false;
    for (int round = 0; round < 16 && !linked; ++round) {
        name = freshName(prefix);
        // A link never replaces an existing name, so nothing planted there is followed.
        linked = ::linkat(AT_FDCWD, procPath.constData(), folderFd, name.constData(),
                          AT_SYMLINK_FOLLOW) == 0;
        if (!linked && errno != EEXIST)
            return false; // no /proc, or a file system that cannot: make a new file instead
    }
    if (!linked)
        return false;
    publish(folderFd, name, spare, place, target, sync, key);
    return true;
}

} // namespace

QByteArray replacementPrefix(const QByteArray &base)
{
    return '.' + base + ".saving-";
}

void replaceFileContents(const QByteArray &path, QByteArrayView bytes, BackgroundSync &sync)
{
    Target target = openAndLock(path);
    // Root may open any file for writing; a file with every write bit off stays untouched anyway.
    if (target.exists && (target.info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        failOpen(EACCES);

    // Another hard link must keep showing the text, and a file of someone else's must stay
    // theirs: both are only possible by writing the file itself.
    const bool inPlace = target.exists && (target.info.st_nlink > 1 || !mayGiveOwner(target.info));

    if (!inPlace) {
        const Place place = placeOf(path, target);
        FileDescriptor folder(::open(place.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() < 0)
            failOpen(errno);
        const QByteArray prefix = replacementPrefix(place.name);
        const std::string key = path.toStdString();
        struct stat folderInfo = {};
        if (::fstat(folder.get(), &folderInfo) != 0)
            failOpen(errno);
        if (sync.mayHoldLeftovers(key, folderInfo))
            removeLeftovers(folder.get(), prefix);

        const mode_t mode = target.exists ? target.info.st_mode & 07777 : 0666;
        QByteArray temporaryName;
        if (target.exists &&
            replaceThroughSpare(folder.get(), folderInfo, place, prefix, target, bytes, sync, key))
            return;
        FileDescriptor fresh = createFresh(folder.get(), prefix, mode, temporaryName);
        if (fresh.get() >= 0) {
            const auto discard = [&](int error) {
                ::unlinkat(folder.get(), temporaryName.constData(), 0);
                failWrite(error);
            };
            if (target.exists) {
                // Owner and group first, then the exact bits (the umask only took some away).
                if ((target.info.st_uid != ::geteuid() || target.info.st_gid != ::getegid()) &&
                    ::fchown(fresh.get(), target.info.st_uid, target.info.st_gid) != 0)
                    discard(errno);
                if (::fchmod(fresh.get(), mode) != 0)
                    discard(errno);
            } else {
                // The umask may take the owner's write bit away; a chapter the program could
                // not write again would be refused as read-only on the next change.
                struct stat info = {};
                if (::fstat(fresh.get(), &info) == 0 && (info.st_mode & S_IWUSR) == 0)
                    ::fchmod(fresh.get(), (info.st_mode & 07777) | S_IRUSR | S_IWUSR);
            }
            if (const int error = writeAllAt(fresh.get(), bytes.data(), bytes.size(), 0))
                discard(error);
            publish(folder.get(), temporaryName, fresh, place, target, sync, key);
            return;
        }
        // A folder that lets us write its files but not create new ones: write in place.
        const int error = errno;
        if (!target.exists || (error != EACCES && error != EPERM))
            failOpen(error);
    }

    FileDescriptor writing(::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (writing.get() < 0)
        failOpen(errno);
    struct stat info = {};
    if (::fstat(writing.get(), &info) != 0 || info.st_dev != target.info.st_dev ||
        info.st_ino != target.info.st_ino)
        failOpen(EAGAIN); // replaced by another program since it was locked
    writeInPlace(writing.get(), bytes, target.info.st_size);
    if (::close(writing.release()) != 0)
        failWrite(errno);
    ::flock(target.fd.get(), LOCK_UN);
    sync.savedFile(path.toStdString(), target.fd.release(), -1, -1);
}
