#include "chapters/filereplacer.h"

#include "chapters/backgroundsync.h"
#include "platform/filedescriptor.h"
#include "platform/fileio.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

constexpr int RandomLetters = 8;
const char NameLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
const char AccessAcl[] = "system.posix_acl_access";
constexpr decltype(statfs::f_type) FuseMagic = 0x65735546;

[[noreturn]] void fail(FileReplaceError::Stage stage, int errorNumber)
{
    throw FileReplaceError{stage, errorNumber};
}

[[noreturn]] void failOpen(int errorNumber)
{
    fail(FileReplaceError::NothingChanged, errorNumber);
}

// The answers of a file system that keeps no Unix owners, modes or attributes (FAT, exFAT,
// NTFS through FUSE, some network shares).
bool notSupported(int errorNumber)
{
    return errorNumber == ENOSYS || errorNumber == EOPNOTSUPP || errorNumber == ENOTSUP ||
           errorNumber == EPERM;
}

// The file to replace, opened and locked, or absent; and where its name lies.
struct Target
{
    FileDescriptor fd;
    struct stat info = {};
    bool exists = false;
    QByteArray place; // the path whose entry is replaced: a link's file, not the link
};

// Where a symbolic link leads, followed through further links to an entry that is not one
// (or does not exist). ELOOP when the chain does not end. This is the one way links are
// resolved: only the entry's own chain is followed, the folders on the way are left as named.
QByteArray followLinks(QByteArray path)
{
    for (int depth = 0; depth < 40; ++depth) {
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(path.constData(), buffer, sizeof buffer);
        if (length < 0) {
            // Not a link (EINVAL), or nothing there yet: this is the entry.
            if (errno == EINVAL || errno == ENOENT)
                return path;
            failOpen(errno);
        }
        const QByteArray link(buffer, length);
        const qsizetype slash = path.lastIndexOf('/');
        path = link.startsWith('/') || slash < 0 ? link : path.left(slash + 1) + link;
    }
    failOpen(ELOOP);
}

Target openAndLock(const QByteArray &path, const ReplacementMemory &memory)
{
    // A few rounds at most: a round is only repeated when another program renamed a new
    // version over the file between our open and our lock.
    for (int round = 0; round < 8; ++round) {
        Target target;
        target.fd = openFileOrFolder(path, target.info);
        if (target.fd.get() < 0) {
            if (errno != ENOENT)
                failOpen(errno);
            // Absent, or a link to a file that does not exist yet: that file is created.
            target.place = followLinks(path);
            return target;
        }
        if (S_ISDIR(target.info.st_mode))
            failOpen(EISDIR); // a folder named like the file is not the file
        if (::flock(target.fd.get(), LOCK_EX | LOCK_NB) != 0)
            failOpen(errno);
        target.exists = true;
        // The version this program wrote or read last, untouched: its entry is where it was.
        if (!memory.place.isEmpty() && memory.version.isStampOf(target.info)) {
            target.place = memory.place;
            return target;
        }
        struct stat now = {};
        if (::stat(path.constData(), &now) == 0 && now.st_dev == target.info.st_dev &&
            now.st_ino == target.info.st_ino) {
            target.place = followLinks(path);
            return target;
        }
    }
    failOpen(EAGAIN);
}

// The folder and the name within it.
std::pair<QByteArray, QByteArray> splitPath(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArray("."), path};
    return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

// True when name is one that a replacement makes: the prefix and exactly eight of our letters.
bool isReplacementName(QByteArrayView name, const QByteArray &prefix)
{
    if (name.size() != prefix.size() + RandomLetters || !name.startsWith(prefix))
        return false;
    for (const char letter : name.sliced(prefix.size())) {
        if (letter == '\0' || !std::strchr(NameLetters, letter))
            return false;
    }
    return true;
}

// Removes what replacements of the same file that were killed midway left behind: regular
// files of our own under the exact names we make, nothing else. The lock on the target means no
// live save of it by this program is using them. A folder that cannot be read is looked at again
// by the next save: false then.
bool removeLeftovers(int folderFd, const QByteArray &prefix)
{
    alignas(dirent64) char buffer[8192];
    for (;;) {
        const ssize_t got = ::getdents64(folderFd, buffer, sizeof buffer);
        if (got <= 0)
            return got == 0;
        for (ssize_t at = 0; at < got;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            at += entry->d_reclen;
            if (!isReplacementName(entry->d_name, prefix))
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
    constexpr quint64 base = sizeof NameLetters - 1;
    // One draw from the system's generator (one system call) gives all eight.
    quint64 random = QRandomGenerator::system()->generate64();
    QByteArray name = prefix;
    for (int i = 0; i < RandomLetters; ++i, random /= base)
        name.append(NameLetters[random % base]);
    return name;
}

// A fresh file in the folder, created exclusively (an existing name or link is never opened
// or followed) and with no more permission than mode from the start.
FileDescriptor createFresh(int folderFd, const QByteArray &prefix, mode_t mode, QByteArray &name)
{
    for (int round = 0; round < 16; ++round) {
        name = freshName(prefix);
        FileDescriptor fd(::openat(folderFd, name.constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd.get() >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return FileDescriptor();
}

// The names of a file's extended attributes (ACLs included), one after another, each ended by
// a zero byte; empty where there are none or the file system keeps none.
QByteArray attributeNames(int fd)
{
    for (int round = 0; round < 4; ++round) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size <= 0)
            return QByteArray();
        QByteArray names(size, Qt::Uninitialized);
        const ssize_t got = ::flistxattr(fd, names.data(), size_t(size));
        if (got >= 0)
            return names.left(got);
        if (errno != ERANGE)
            return QByteArray();
    }
    return QByteArray();
}

bool hasName(const QByteArray &names, const char *name)
{
    for (qsizetype at = 0; at < names.size();) {
        const char *current = names.constData() + at;
        if (std::strcmp(current, name) == 0)
            return true;
        at += qsizetype(std::strlen(current)) + 1;
    }
    return false;
}

// What a new file needs to become the target to its writer.
struct IdentityPlan
{
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    mode_t created = 0; // the mode the fresh file came out with
    bool changeOwner = false;
    bool changeMode = false;
    std::vector<std::pair<QByteArray, QByteArray>> attributes; // name, value
    bool removeAccessAcl = false;
};

// Reads the target's extended attributes and ACL into plan, and whether an ACL that the
// folder's default ACL gave the fresh file, and the target lacks, must go again (it may let
// others write); 0, or the errno of what could not be read.
int readAttributes(int from, int fresh, IdentityPlan &plan)
{
    const QByteArray names = attributeNames(from);
    for (qsizetype at = 0; at < names.size();) {
        const char *name = names.constData() + at;
        at += qsizetype(std::strlen(name)) + 1;
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0)
            return errno;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = ::fgetxattr(from, name, value.data(), size_t(size));
        if (got < 0)
            return errno;
        plan.attributes.emplace_back(QByteArray(name), value.left(got));
    }
    plan.removeAccessAcl = !hasName(names, AccessAcl) && hasName(attributeNames(fresh), AccessAcl);
    return 0;
}

// Works out what makes the fresh file the target to its writer: owner and group, mode, ACL
// and attributes, each only where it changes something. False when it cannot be made so.
bool planIdentity(int fresh, const Target &target, IdentityPlan &plan)
{
    const struct stat &wanted = target.info;
    struct stat has = {};
    if (::fstat(fresh, &has) != 0)
        return false;
    plan = IdentityPlan();
    plan.owner = wanted.st_uid;
    plan.group = wanted.st_gid;
    plan.mode = wanted.st_mode & 07777;
    plan.created = has.st_mode & 07777;
    plan.changeOwner = has.st_uid != wanted.st_uid || has.st_gid != wanted.st_gid;
    plan.changeMode = plan.created != plan.mode;
    return readAttributes(target.fd.get(), fresh, plan) == 0;
}

// Gives the fresh file what plan says; false when it cannot be given.
bool applyIdentity(int fresh, const IdentityPlan &plan)
{
    if (plan.changeOwner && ::fchown(fresh, plan.owner, plan.group) != 0)
        return false;
    // Owner first: a change of owner takes the set-id bits away again.
    if (plan.changeMode && ::fchmod(fresh, plan.mode) != 0) {
        // A file system that keeps no modes may answer so; it must not leave others more.
        if (!notSupported(errno) || (plan.created & ~plan.mode & 07777) != 0)
            return false;
    }
    // The ACL comes last: setting it sets the group bits of the mode from its mask, as the
    // target's are.
    for (const auto &[name, value] : plan.attributes) {
        if (::fsetxattr(fresh, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    return !plan.removeAccessAcl || ::fremovexattr(fresh, AccessAcl) == 0;
}

// A new file is created with the umask's bits; the owner must be able to write it again.
int makeOwnerWritable(int fresh)
{
    struct stat has = {};
    if (::fstat(fresh, &has) != 0)
        return errno;
    const mode_t owner = S_IRUSR | S_IWUSR;
    if ((has.st_mode & owner) == owner || ::fchmod(fresh, (has.st_mode & 07777) | owner) == 0)
        return 0;
    return notSupported(errno) ? 0 : errno;
}

bool mayGiveOwner(const struct stat &info)
{
    return ::geteuid() == 0 || (info.st_uid == ::geteuid() && info.st_gid == ::getegid());
}

// Replaces the target through a fresh file renamed over it. False, with nothing changed, where
// the target has to be written in place instead.
bool replaceByRename(Target &target, QByteArrayView bytes, BackgroundSync &sync,
                     const std::string &key, ReplacementMemory &memory)
{
    const auto [folderPath, name] = splitPath(target.place);
    FileDescriptor folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        failOpen(errno);
    const QByteArray prefix = replacementPrefix(name);
    if (!memory.leftoversRemoved)
        memory.leftoversRemoved = removeLeftovers(folder.get(), prefix);

    QByteArray temporary;
    const mode_t mode = target.exists ? target.info.st_mode & 0777 : 0666;
    FileDescriptor fresh = createFresh(folder.get(), prefix, mode, temporary);
    if (fresh.get() < 0) {
        // A folder that lets us write its files but not create new ones.
        if (target.exists && (errno == EACCES || errno == EPERM))
            return false;
        failOpen(errno);
    }
    const auto discard = [&] { ::unlinkat(folder.get(), temporary.constData(), 0); };
    const auto discardAndFail = [&](FileReplaceError::Stage stage, int error) {
        discard();
        fail(stage, error);
    };

    if (target.exists) {
        IdentityPlan identity;
        if (!planIdentity(fresh.get(), target, identity) || !applyIdentity(fresh.get(), identity)) {
            discard();
            return false;
        }
    } else if (const int error = makeOwnerWritable(fresh.get())) {
        discardAndFail(FileReplaceError::NothingChanged, error);
    }
    if (const int error = writeAllAt(fresh.get(), bytes.data(), bytes.size(), 0))
        discardAndFail(FileReplaceError::Write, error);
    // The version as written, to know it again without reading it.
    struct stat written = {};
    if (::fstat(fresh.get(), &written) != 0)
        discardAndFail(FileReplaceError::NothingChanged, errno);
    // Closed before the rename: some file systems report a failed write only then. The sync
    // opens the file anew once it is the chapter.
    if (::close(fresh.release()) != 0)
        discardAndFail(FileReplaceError::Write, errno);
    // A FUSE file system (sshfs, a USB stick's driver) cannot let a file that is still open
    // be replaced: it first renames it aside under a hidden name, two more round trips to a
    // network share on every key, and removes it only at its last close. There the replaced
    // version is let go just before the rename; elsewhere it stays locked to the end and its
    // last close, which frees its blocks, is left to the finishing thread.
    if (target.exists && memory.keepsReplacedAside < 0) {
        struct statfs system = {};
        memory.keepsReplacedAside =
            ::fstatfs(target.fd.get(), &system) == 0 && system.f_type == FuseMagic ? 1 : 0;
    }
    if (target.exists && memory.keepsReplacedAside == 1)
        target.fd.reset();
    if (::renameat(folder.get(), temporary.constData(), folder.get(), name.constData()) != 0)
        discardAndFail(FileReplaceError::NothingChanged, errno);
    memory.version = DiskVersion::of(written, bytes);
    memory.place = target.place;
    sync.savedFile(key, FileDescriptor(), std::move(folder), std::move(target.fd));
    return true;
}

// The file's bytes as they are, to be put back if writing in place fails.
QByteArray readAll(int fd, off_t size)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (const int error = readAllAt(fd, bytes, 0))
        failOpen(error);
    return bytes;
}

// Puts the previous bytes back after a failed write in place.
[[noreturn]] void restoreAndFail(int fd, const QByteArray &previous, int error)
{
    const int restoreError = writeAllAt(fd, previous.constData(), previous.size(), 0);
    if (restoreError != 0)
        fail(FileReplaceError::Restore, restoreError);
    if (::ftruncate(fd, off_t(previous.size())) != 0)
        fail(FileReplaceError::Restore, errno);
    fail(FileReplaceError::Write, error);
}

// Writes the file itself. The tail beyond the old end goes first: it is the only part that
// needs new space or can meet the file-size limit, so most failures happen before a byte of
// the old text changed.
void writeInPlace(Target &target, QByteArrayView bytes, BackgroundSync &sync,
                  const std::string &key, ReplacementMemory &memory)
{
    // The very file that is locked, whatever its name leads to by now.
    FileDescriptor file = reopenFile(target.fd.get(), O_RDWR);
    if (file.get() < 0)
        failOpen(errno);
    struct stat info = {};
    if (::fstat(file.get(), &info) != 0)
        failOpen(errno);
    const QByteArray previous = readAll(file.get(), info.st_size);
    const qsizetype oldSize = previous.size();
    const qsizetype newSize = bytes.size();
    if (newSize > oldSize) {
        if (const int error =
                writeAllAt(file.get(), bytes.data() + oldSize, newSize - oldSize, oldSize))
            restoreAndFail(file.get(), previous, error);
    }
    if (const int error = writeAllAt(file.get(), bytes.data(), qMin(oldSize, newSize), 0))
        restoreAndFail(file.get(), previous, error);
    if (newSize < oldSize && ::ftruncate(file.get(), off_t(newSize)) != 0)
        restoreAndFail(file.get(), previous, errno);
    struct stat written = {};
    if (::fstat(file.get(), &written) != 0)
        written = info; // only the stamp is missing: the next save reads the file instead
    memory.version = DiskVersion::of(written, bytes);
    // The text is in the file: a failure the close reports comes back from the sync.
    ::flock(target.fd.get(), LOCK_UN);
    sync.savedFile(key, std::move(file), FileDescriptor(), std::move(target.fd));
}

} // namespace

QByteArray replacementPrefix(const QByteArray &base)
{
    return '.' + base + ".saving-";
}

ReplaceOutcome replaceFileContents(const QByteArray &path, QByteArrayView bytes,
                                   BackgroundSync &sync, ReplacementMemory &memory)
{
    Target target = openAndLock(path, memory);
    if (target.exists && !memory.version.isStampOf(target.info)) {
        // Touched, moved or written since: only other bytes make it another version.
        if (memory.version.isKnown() &&
            (target.info.st_size != memory.version.length() ||
             !memory.version.holds(readAll(target.fd.get(), target.info.st_size))))
            return ReplaceOutcome::ChangedOnDisk;
        memory.forgetDetails();
    }
    // Root may open any file for writing; a file with every write bit off stays untouched anyway.
    if (target.exists && (target.info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        failOpen(EACCES);
    const std::string key = path.toStdString();
    // Another hard link must keep showing the text, and a file of someone else's must stay
    // theirs: both are only possible by writing the file itself.
    const bool inPlace = target.exists && (target.info.st_nlink > 1 || !mayGiveOwner(target.info));
    if (inPlace || !replaceByRename(target, bytes, sync, key, memory))
        writeInPlace(target, bytes, sync, key, memory);
    return ReplaceOutcome::Replaced;
}

void replaceFileContents(const QByteArray &path, QByteArrayView bytes, BackgroundSync &sync)
{
    ReplacementMemory memory;
    replaceFileContents(path, bytes, sync, memory);
}
