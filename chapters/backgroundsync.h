#pragma once

#include <QByteArray>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <vector>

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
 *   same folder (O_TMPFILE), with the saved file's permissions, holding the saved text, and
 *   that text in memory beside it. The next save compares its text with it and writes only
 *   from the first difference on, into memory the system already holds, where a new file
 *   would have to be given and written whole on the typing path.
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
        QByteArray content; // what the spare holds
    };

    /**
     * False when the folder is as the last save of key left it (nobody created or removed
     * anything there since), so no killed save can have left anything behind; true otherwise,
     * the first time, and every 64th save all the same (a folder changed within the same tick
     * of its clock keeps its time).
     */
    bool mayHoldLeftovers(const std::string &key, const struct stat &folder);

    /** Notes the folder as a save of key left it. */
    void noteFolder(const std::string &key, const struct stat &folder);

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
    struct FolderStamp
    {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        timespec changed{};
        int savesSinceLook = 0;
    };
    std::map<std::string, FolderStamp> m_folders;
    bool m_busy = false;
    bool m_flushRequested = false;
    bool m_stopping = false;
    std::thread m_thread;
};
