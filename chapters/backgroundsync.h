#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <sys/types.h>

/**
 * Finishes chapter saves off the typing path.
 *
 * A save only has to make the new text visible under the chapter's name; two slower steps
 * follow it here, on a thread of their own:
 * - the newest version of each saved file is made durable (fsync of the file, then of its
 *   folder, so that the rename that put it in place survives a power loss too), at most once
 *   a second per file, so a burst of typing costs one sync and no more than about a second of
 *   typing is ever waiting for the disk;
 * - the replaced versions are closed at once: the last close of a replaced file is when the
 *   system frees its blocks, which for a long chapter costs as much as writing it.
 *
 * - a spare file for the next save of the same file is made ready: an unnamed file in the
 *   same folder (O_TMPFILE), with the saved file's permissions, already as long as the saved
 *   text. Writing the next version into it only overwrites memory the system already holds,
 *   where a new file would have to be given all of it on the typing path.
 *
 * Descriptors handed over belong to this object from then on. In a process forked from the
 * one that started the thread, the work is done at once instead and no spare is made.
 */
class BackgroundSync
{
public:
    /** How a file's data reaches the disk; fdatasync-like calls in tests. */
    using SyncFunction = std::function<void(int fd)>;

    explicit BackgroundSync(SyncFunction sync = nullptr, int intervalMilliseconds = 1000);
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync &) = delete;
    BackgroundSync &operator=(const BackgroundSync &) = delete;

    /**
     * Hands over a save that just completed: fileFd is the saved file (kept for its sync),
     * folderFd its folder (or -1 when the file was written in place), replacedFd the version
     * it replaced (or -1). key names the file: a newer save of the same key makes an older one's
     * pending sync unnecessary.
     */
    void savedFile(const std::string &key, int fileFd, int folderFd, int replacedFd);

    /** Returns once every save handed over so far is on the disk and every replaced file closed. */
    void flush();

    /** A spare file made ready for the next save of key, and what it was made like. */
    struct Spare
    {
        int fd = -1;
        dev_t folderDevice = 0;
        ino_t folderInode = 0;
        mode_t mode = 0;
        uid_t owner = 0;
        gid_t group = 0;
        off_t size = 0;
    };

    /**
     * Takes the spare made ready for key, when there is one in the given folder (fd -1
     * otherwise). The caller owns its descriptor.
     */
    Spare takeSpare(const std::string &key, dev_t folderDevice, ino_t folderInode);

private:
    struct Pending
    {
        int fileFd = -1;
        int folderFd = -1;
    };
    struct SpareWork
    {
        std::string key;
        int fileFd = -1;
        int folderFd = -1;
    };

    void run();
    void syncNow(std::vector<Pending> &work);
    void prepareSpares(std::vector<SpareWork> &work);
    bool ownedByThisProcess() const;

    SyncFunction m_sync;
    const int m_intervalMs;
    const int m_forks;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<std::string, Pending> m_pending;
    std::vector<int> m_toClose;
    std::map<std::string, SpareWork> m_sparesWanted;
    std::map<std::string, Spare> m_spares;
    bool m_busy = false;
    bool m_flushRequested = false;
    bool m_stopping = false;
    std::thread m_thread;
};
