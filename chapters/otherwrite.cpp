/*
 * Tells from repeated looks at a chapter file whether another program has finished writing it, and
 * follows versions still being written until their finished content is in the history. Each look
 * yields a FileStamp, and any change in it restarts the quiet time. OtherWrite judges one file by
 * path, while UnfinishedVersions judges files it holds open and hands each new complete content to
 * HistoryKeeper.
 */
#include "chapters/otherwrite.h"

#include "chapters/diskversion.h"
#include "chapters/historykeeper.h"
#include "failure/filefailures.h"
#include "platform/fileio.h"

#include <cerrno>

namespace {

bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::chrono::milliseconds quietTime(OpenWriters writers)
{
    return writers == OpenWriters::None ? OtherWrite::QuietWhenClosed
                                        : OtherWrite::QuietWhenUnknown;
}

} // namespace

FileStamp FileStamp::of(const struct stat &info)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    return stamp;
}

bool FileStamp::operator==(const FileStamp &other) const
{
    // Two absent stamps are equal whatever their other fields hold, and an absent stamp always
    // differs from a present one.
    if (!exists || !other.exists)
        return exists == other.exists;
    // A file renamed over the path has a new inode, so it differs even with the same size and
    // times.
    return device == other.device && inode == other.inode && size == other.size &&
           sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

OtherWrite::OtherWrite(Clock::time_point now, const FileStamp &stamp)
    : m_started(now), m_lastChange(now), m_stamp(stamp)
{
}

OtherWrite::Verdict OtherWrite::look(Clock::time_point now, const FileStamp &stamp,
                                     OpenWriters writers)
{
    if (!(stamp == m_stamp)) {
        m_stamp = stamp;
        m_lastChange = now;
    }
    // Finished is tested before TooLong: started at 0 s and last changed at 29.7 s with no
    // writers, a look at 30.2 s gives Finished. While some writer holds the file, the verdict is
    // never Finished.
    if (writers != OpenWriters::Some && now - m_lastChange >= quietTime(writers))
        return Verdict::Finished;
    if (now - m_started >= Bound)
        return Verdict::TooLong;
    return Verdict::Writing;
}

FileStamp lookAtFile(const QByteArray &path, OpenWriters &writers)
{
    struct stat info = {};
    const FileDescriptor file = openFileOrFolder(path, info);
    if (file.get() >= 0) {
        writers = openWritersOf(file.get());
        return FileStamp::of(info);
    }
    if (::stat(path.constData(), &info) == 0) {
        // There, but not to be opened by us (no read permission, a pipe): nobody can tell.
        writers = OpenWriters::Unknown;
        return FileStamp::of(info);
    }
    // Any other error leaves the writers unknown, and the stamp returned reads as absent.
    writers = errno == ENOENT ? OpenWriters::None : OpenWriters::Unknown;
    return FileStamp();
}

void UnfinishedVersions::follow(int chapter, const QByteArray &path, std::size_t keptDigest,
                                OtherWrite::Clock::time_point now)
{
    struct stat info = {};
    FileDescriptor file = openFileOrFolder(path, info);
    if (file.get() < 0 || !S_ISREG(info.st_mode))
        return;
    // Both times start at now, so the first read waits out a full quiet time.
    m_versions.push_back(
        Followed{chapter, std::move(file), FileStamp::of(info), now, keptDigest, now});
}

void UnfinishedVersions::look(OtherWrite::Clock::time_point now, HistoryKeeper &history)
{
    for (auto followed = m_versions.begin(); followed != m_versions.end();) {
        struct stat info = {};
        if (::fstat(followed->file.get(), &info) != 0) {
            followed = m_versions.erase(followed);
            continue;
        }
        const FileStamp stamp = FileStamp::of(info);
        if (!(stamp == followed->stamp)) {
            followed->stamp = stamp;
            followed->lastChange = now;
        }
        const OpenWriters writers = openWritersOf(followed->file.get());
        // Each condition here means wait: the file is being written, it changed within the quiet
        // time, or its retry is not yet due.
        if (writers == OpenWriters::Some || now - followed->lastChange < quietTime(writers) ||
            now < followed->retryAt) {
            ++followed;
            continue;
        }
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        if (readAllAt(followed->file.get(), bytes, 0) != 0) {
            m_versions.erase(followed);
            throw streamReadError();
        }
        const std::size_t digest = DiskVersion::digestOf(bytes);
        if (digest != followed->keptDigest) {
            // Tried again a while later, not at every look, when the history cannot keep it.
            followed->retryAt = now + FollowUnknown;
            history.keepNow(followed->chapter, bytes, HistoryReason::DiskGivenUp);
            followed->keptDigest = digest;
            followed->retryAt = now;
        }
        // With unknown writers, the file stays followed until 60 s pass without a change, so a
        // later rewrite is kept too.
        if (writers == OpenWriters::None || now - followed->lastChange >= FollowUnknown)
            followed = m_versions.erase(followed);
        else
            ++followed;
    }
}
