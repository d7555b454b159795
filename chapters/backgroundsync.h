#pragma once

#include "platform/filedescriptor.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

/**
 * Makes saved files durable and closes replaced versions, on a thread of its own.
 *
 * For each file handed over, the newest version is synced (the file, then its folder) at most
 * once an interval, so a burst of saves costs one sync. Replaced versions are closed at once:
 * the last close of a replaced file is where the system frees its blocks. A sync that fails is
 * remembered for its file until takeFailure() collects it or a later version of the file is
 * synced, and the failure listener hears of it as soon as it is known. The owner creates one
 * and keeps it for as long as it saves; destroying it waits for the work handed over, unless
 * flushWithin() gave up on it.
 */
class BackgroundSync
{
public:
    /** Makes one descriptor's file durable; 0, or the errno of the failure. */
    using SyncFunction = std::function<int(int fd)>;
    /**
     * Told the key of a file whose sync or close just failed, on the thread that found out,
     * with this object's lock held: it passes the news on and calls nothing of this object.
     */
    using FailureListener = std::function<void(const std::string &key)>;

    explicit BackgroundSync(SyncFunction sync = nullptr,
                            std::chrono::milliseconds interval = std::chrono::seconds(1));
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync &) = delete;
    BackgroundSync &operator=(const BackgroundSync &) = delete;

    /**
     * Hands over a save of the file named key that just completed: file gives its data (kept
     * for the sync, closed afterwards, a close error counting as a failed sync; none: the file
     * named key is opened for its sync, a failure to open it counting as failed), folder its
     * folder (none when no folder entry changed), replaced the replaced version (none if
     * none). Never fails: where the thread cannot be started, the work is done here and now.
     */
    void savedFile(const std::string &key, FileDescriptor file, FileDescriptor folder,
                   FileDescriptor replaced);

    /** The errno of a sync of key's file that failed since the last call, then forgotten; or 0. */
    int takeFailure(const std::string &key);

    /** From now on failures are told to listener (an empty one: to nobody). */
    void setFailureListener(FailureListener listener);

    /** Returns once everything handed over so far is synced and closed. */
    void flush();

    /**
     * As flush(), waiting at most bound; true when everything was done. Past the bound every
     * file not synced yet counts as failed with ETIMEDOUT, and the thread is left to end on
     * its own: destroying this object no longer waits for it. Never fails.
     */
    bool flushWithin(std::chrono::milliseconds bound);

    /**
     * False while the newest version handed over of some file is known not to be durable: its
     * sync or close failed (whether collected or not), or flushWithin() gave up on it.
     */
    bool allDurable();

private:
    struct State;

    static void run(const std::shared_ptr<State> &state);
    bool startThread();
    // Asks the thread to finish all it holds now and waits, at most bound when there is one;
    // true when it did. lock holds the state's mutex.
    bool waitUntilIdle(std::unique_lock<std::mutex> &lock,
                       std::optional<std::chrono::milliseconds> bound);

    // Shared with the thread, which outlives this object when flushWithin() gave up on it.
    std::shared_ptr<State> m_state;
    std::thread m_thread;
    bool m_abandoned = false;
};
