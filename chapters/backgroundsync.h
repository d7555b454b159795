#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/**
 * Makes saved files durable and closes replaced versions, on a thread of its own.
 *
 * For each file handed over, the newest version is synced (the file, then its folder) at most
 * once an interval, so a burst of saves costs one sync. Replaced versions are closed at once:
 * the last close of a replaced file is where the system frees its blocks. A sync that fails is
 * remembered for its file until takeFailure() collects it. The owner creates one and keeps it
 * for as long as it saves; destroying it waits for the work handed over.
 */
class BackgroundSync
{
public:
    /** Makes one descriptor's file durable; 0, or the errno of the failure. */
    using SyncFunction = std::function<int(int fd)>;

    explicit BackgroundSync(SyncFunction sync = nullptr, int intervalMilliseconds = 1000);
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync &) = delete;
    BackgroundSync &operator=(const BackgroundSync &) = delete;

    /**
     * Hands over a save of the file named key that just completed: fileFd gives its data (kept
     * for the sync, closed afterwards, a close error counting as a failed sync), folderFd its
     * folder (-1 when no folder entry changed), replacedFd the replaced version (-1 if none).
     * The descriptors belong to this object from now on. Never fails: where the thread cannot
     * be started, the work is done here and now.
     */
    void savedFile(const std::string &key, int fileFd, int folderFd, int replacedFd);

    /** The errno of a sync of key's file that failed since the last call, then forgotten; or 0. */
    int takeFailure(const std::string &key);

    /** Returns once everything handed over so far is synced and closed. */
    void flush();

private:
    struct Pending
    {
        int fileFd = -1;
        int folderFd = -1;
    };
    using Work = std::vector<std::pair<std::string, Pending>>;

    void run();
    void finish(Work &work);
    bool startThread();

    SyncFunction m_sync;
    const int m_intervalMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<std::string, Pending> m_pending;
    std::map<std::string, int> m_failures;
    std::vector<int> m_toClose;
    bool m_busy = false;
    bool m_flushRequested = false;
    bool m_stopping = false;
    std::thread m_thread;
};
