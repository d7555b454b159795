#include "chapters/backgroundsync.h"

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Replaced versions waiting for the thread, at most: saves that come faster than it runs
// close the rest themselves, so descriptors never pile up.
constexpr size_t MaxWaitingToClose = 64;

int syncToDisk(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

struct Pending
{
    FileDescriptor file;
    FileDescriptor folder;
};
using Work = std::vector<std::pair<std::string, Pending>>;

// A file whose newest version handed over is not known to be on the disk: why, and whether
// takeFailure() has handed that on.
struct NotDurable
{
    int error = 0;
    bool taken = false;
};

} // namespace

struct BackgroundSync::State
{
    State(SyncFunction syncFunction, std::chrono::milliseconds syncInterval)
        : sync(std::move(syncFunction)), interval(syncInterval)
    {
    }

    // Syncs and closes each file of the work, and notes how each went.
    void finish(Work &work);
    // Notes the outcome for key's file, with the lock held.
    void record(const std::string &key, int error);
    // Nothing handed over waits, and the thread is not at work.
    bool isIdle() const { return !busy && pending.empty() && toClose.empty(); }

    const SyncFunction sync;
    const std::chrono::milliseconds interval;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::map<std::string, Pending> pending;
    std::set<std::string> syncing; // taken from pending, not finished yet
    std::map<std::string, NotDurable> notDurable;
    std::vector<FileDescriptor> toClose;
    FailureListener listener;
    bool busy = false;
    bool flushRequested = false;
    bool stopping = false;
};

void BackgroundSync::State::finish(Work &work)
{
    for (auto &[key, file] : work) {
        // A file replaced by a rename is opened here, off the typing path (on a network share
        // an open is a round trip), and read-only: its close is no write to those who watch
        // the folder. A write error met before this open is still reported to it.
        // A file another program removed or moved away since (with its folder, say) is no
        // longer this program's to sync.
        if (file.file.get() < 0)
            file.file.reset(::open(key.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        int error = 0;
        if (file.file.get() >= 0)
            error = sync(file.file.get());
        else if (errno != ENOENT && errno != ENOTDIR)
            error = errno;
        // The folder's entry is what a rename changed: without its sync the new name may not
        // survive a power loss even though the data did.
        if (error == 0 && file.folder.get() >= 0)
            error = sync(file.folder.get());
        // Some file systems report a failed write only when the file is closed.
        if (file.file.get() >= 0 && ::close(file.file.release()) != 0 && error == 0 &&
            errno != EINTR)
            error = errno;
        file.folder.reset();
        const std::lock_guard<std::mutex> lock(mutex);
        record(key, error);
        syncing.erase(key);
    }
    work.clear();
}

void BackgroundSync::State::record(const std::string &key, int error)
{
    if (error == 0) {
        // The newest version is on the disk: an older one that failed to get there is moot.
        notDurable.erase(key);
        return;
    }
    notDurable[key] = NotDurable{error, false};
    if (listener)
        listener(key);
}

BackgroundSync::BackgroundSync(SyncFunction sync, std::chrono::milliseconds interval)
    : m_state(std::make_shared<State>(sync ? std::move(sync) : SyncFunction(syncToDisk), interval))
{
}

BackgroundSync::~BackgroundSync()
{
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stopping = true;
        m_state->listener = nullptr; // whoever listened may be gone next
    }
    m_state->wake.notify_all();
    if (!m_thread.joinable())
        return;
    // A thread held up past the bound of flushWithin() may stay in the kernel for ever; it
    // ends on its own, with the state it shares.
    if (m_abandoned)
        m_thread.detach();
    else
        m_thread.join();
}

bool BackgroundSync::startThread()
{
    if (m_thread.joinable())
        return true;
    try {
        m_thread = std::thread(run, m_state);
        return true;
    } catch (const std::system_error &) {
        return false; // no thread to be had now (EAGAIN): the caller does the work itself
    }
}

void BackgroundSync::savedFile(const std::string &key, FileDescriptor file, FileDescriptor folder,
                               FileDescriptor replaced)
{
    State &state = *m_state;
    std::vector<FileDescriptor> closeHere; // closed when this returns
    Work doHere;
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        if (startThread()) {
            Pending &slot = state.pending[key];
            // The older version was renamed over or is the same file: syncing the newest
            // covers it.
            for (FileDescriptor *older : {&slot.file, &slot.folder, &replaced}) {
                if (older->get() >= 0)
                    state.toClose.push_back(std::move(*older));
            }
            slot = Pending{std::move(file), std::move(folder)};
            if (state.toClose.size() > MaxWaitingToClose)
                closeHere.swap(state.toClose);
        } else {
            doHere.emplace_back(key, Pending{std::move(file), std::move(folder)});
            closeHere.push_back(std::move(replaced));
        }
    }
    state.wake.notify_all();
    closeHere.clear();
    state.finish(doHere);
}

int BackgroundSync::takeFailure(const std::string &key)
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    const auto found = m_state->notDurable.find(key);
    if (found == m_state->notDurable.end() || found->second.taken)
        return 0;
    found->second.taken = true;
    return found->second.error;
}

void BackgroundSync::setFailureListener(FailureListener listener)
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->listener = std::move(listener);
}

bool BackgroundSync::waitUntilIdle(std::unique_lock<std::mutex> &lock,
                                   std::optional<std::chrono::milliseconds> bound)
{
    State &state = *m_state;
    state.flushRequested = true;
    state.wake.notify_all();
    const auto idle = [&state] { return state.isIdle(); };
    // No bound is no deadline at all, rather than the longest duration there is: libstdc++'s
    // wait_for overflows on that and returns at once.
    if (!bound) {
        state.idle.wait(lock, idle);
        return true;
    }
    return state.idle.wait_for(lock, *bound, idle);
}

void BackgroundSync::flush()
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    if (m_thread.joinable())
        waitUntilIdle(lock, std::nullopt);
}

bool BackgroundSync::flushWithin(std::chrono::milliseconds bound)
{
    State &state = *m_state;
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!m_thread.joinable() || waitUntilIdle(lock, bound))
        return true;
    std::set<std::string> unfinished = state.syncing;
    for (const auto &entry : state.pending)
        unfinished.insert(entry.first);
    for (const std::string &key : unfinished) {
        // A failure not yet taken stays the one told.
        NotDurable &file = state.notDurable[key];
        if (file.error == 0 || file.taken)
            file = NotDurable{ETIMEDOUT, false};
    }
    m_abandoned = true;
    return false;
}

bool BackgroundSync::allDurable()
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->notDurable.empty();
}

void BackgroundSync::run(const std::shared_ptr<State> &shared)
{
    // The lowest share of the processor: woken by a save, the thread must not take it from
    // the typing path, yet under load it still gets its turn, so the sync stays within about
    // a second of the save.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);

    State &state = *shared;
    using Clock = std::chrono::steady_clock;
    auto lastSync = Clock::now() - state.interval;
    std::unique_lock<std::mutex> lock(state.mutex);
    for (;;) {
        state.wake.wait(lock, [&state] {
            return state.stopping || state.flushRequested || !state.toClose.empty() ||
                   !state.pending.empty();
        });
        std::vector<FileDescriptor> closing;
        closing.swap(state.toClose);
        const bool syncDue =
            state.stopping || state.flushRequested || Clock::now() - lastSync >= state.interval;
        Work syncing;
        if (syncDue) {
            for (auto &[key, file] : state.pending) {
                state.syncing.insert(key);
                syncing.emplace_back(key, std::move(file));
            }
            state.pending.clear();
            state.flushRequested = false;
        }
        state.busy = true;
        lock.unlock();
        closing.clear();
        if (!syncing.empty()) {
            lastSync = Clock::now();
            state.finish(syncing);
        }
        lock.lock();
        state.busy = false;
        if (state.isIdle()) {
            state.idle.notify_all();
            if (state.stopping)
                return;
        }
        // Saves keep coming: wait out the interval, unless something needs doing at once.
        if (!syncDue && !state.pending.empty())
            state.wake.wait_until(lock, lastSync + state.interval, [&state] {
                return state.stopping || state.flushRequested || !state.toClose.empty();
            });
    }
}
