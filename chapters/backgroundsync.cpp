#include "chapters/backgroundsync.h"

#include <cerrno>
#include <chrono>
#include <system_error>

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

void closeIfOpen(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace

BackgroundSync::BackgroundSync(SyncFunction sync, int intervalMilliseconds)
    : m_sync(sync ? std::move(sync) : SyncFunction(syncToDisk)), m_intervalMs(intervalMilliseconds)
{
}

BackgroundSync::~BackgroundSync()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool BackgroundSync::startThread()
{
    if (m_thread.joinable())
        return true;
    try {
        m_thread = std::thread([this] { run(); });
        return true;
    } catch (const std::system_error &) {
        return false; // no thread to be had now (EAGAIN): the caller does the work itself
    }
}

void BackgroundSync::savedFile(const std::string &key, int fileFd, int folderFd, int replacedFd)
{
    std::vector<int> closeHere;
    Work doHere;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (startThread()) {
            Pending &slot = m_pending[key];
            // The older version was renamed over or is the same file: syncing the newest
            // covers it.
            if (slot.fileFd >= 0)
                m_toClose.push_back(slot.fileFd);
            if (slot.folderFd >= 0)
                m_toClose.push_back(slot.folderFd);
            slot = Pending{fileFd, folderFd};
            if (replacedFd >= 0)
                m_toClose.push_back(replacedFd);
            if (m_toClose.size() > MaxWaitingToClose)
                closeHere.swap(m_toClose);
        } else {
            doHere.emplace_back(key, Pending{fileFd, folderFd});
            closeHere.push_back(replacedFd);
        }
    }
    m_wake.notify_all();
    for (const int fd : closeHere)
        closeIfOpen(fd);
    finish(doHere);
}

int BackgroundSync::takeFailure(const std::string &key)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_failures.find(key);
    if (found == m_failures.end())
        return 0;
    const int error = found->second;
    m_failures.erase(found);
    return error;
}

void BackgroundSync::flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_thread.joinable())
        return;
    m_flushRequested = true;
    m_wake.notify_all();
    m_idle.wait(lock, [this] { return !m_busy && m_pending.empty() && m_toClose.empty(); });
}

void BackgroundSync::finish(Work &work)
{
    for (const auto &[key, file] : work) {
        int error = m_sync(file.fileFd);
        // The folder's entry is what a rename changed: without its sync the new name may not
        // survive a power loss even though the data did.
        if (error == 0 && file.folderFd >= 0)
            error = m_sync(file.folderFd);
        // Some file systems report a failed write only when the file is closed.
        if (::close(file.fileFd) != 0 && error == 0 && errno != EINTR)
            error = errno;
        closeIfOpen(file.folderFd);
        if (error != 0) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_failures[key] = error;
        }
    }
    work.clear();
}

void BackgroundSync::run()
{
    // The lowest share of the processor: woken by a save, the thread must not take it from
    // the typing path, yet under load it still gets its turn, so the sync stays within about
    // a second of the save.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);

    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(m_intervalMs);
    auto lastSync = Clock::now() - interval;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] {
            return m_stopping || m_flushRequested || !m_toClose.empty() || !m_pending.empty();
        });
        std::vector<int> closing;
        closing.swap(m_toClose);
        const bool syncDue = m_stopping || m_flushRequested || Clock::now() - lastSync >= interval;
        Work syncing;
        if (syncDue) {
            syncing.assign(m_pending.begin(), m_pending.end());
            m_pending.clear();
            m_flushRequested = false;
        }
        m_busy = true;
        lock.unlock();
        for (const int fd : closing)
            closeIfOpen(fd);
        if (!syncing.empty()) {
            lastSync = Clock::now();
            finish(syncing);
        }
        lock.lock();
        m_busy = false;
        if (m_pending.empty() && m_toClose.empty()) {
            m_idle.notify_all();
            if (m_stopping)
                return;
        }
        // Saves keep coming: wait out the interval, unless something needs doing at once.
        if (!syncDue && !m_pending.empty())
            m_wake.wait_until(lock, lastSync + interval, [this] {
                return m_stopping || m_flushRequested || !m_toClose.empty();
            });
    }
}
