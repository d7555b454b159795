#include "chapters/backgroundsync.h"

#include <chrono>

#include <unistd.h>

namespace {

void closeIfOpen(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace

BackgroundSync::BackgroundSync(SyncFunction sync, int intervalMilliseconds)
    : m_sync(sync ? std::move(sync) : SyncFunction([](int fd) { ::fsync(fd); })),
      m_intervalMs(intervalMilliseconds), m_owner(::getpid())
{
}

BackgroundSync::~BackgroundSync()
{
    if (!ownedByThisProcess())
        return; // a forked child: the parent's thread and descriptors are not ours to touch
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool BackgroundSync::ownedByThisProcess() const
{
    return ::getpid() == m_owner;
}

void BackgroundSync::savedFile(const std::string &key, int fileFd, int folderFd, int replacedFd)
{
    if (!ownedByThisProcess()) {
        // The parent's mutex may have been held at the fork; do it all here.
        std::vector<Pending> work{Pending{fileFd, folderFd}};
        syncNow(work);
        closeIfOpen(replacedFd);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        Pending &slot = m_pending[key];
        // The older version was either renamed over (it is gone from the folder) or is the
        // same file written in place: syncing the newest covers it either way.
        m_toClose.push_back(slot.fileFd);
        m_toClose.push_back(slot.folderFd);
        slot = Pending{fileFd, folderFd};
        m_toClose.push_back(replacedFd);
    }
    m_wake.notify_all();
}

void BackgroundSync::flush()
{
    if (!ownedByThisProcess())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_thread.joinable())
        return;
    m_flushRequested = true;
    m_wake.notify_all();
    m_idle.wait(lock, [this] { return !m_busy && m_pending.empty() && m_toClose.empty(); });
}

void BackgroundSync::syncNow(std::vector<Pending> &work)
{
    for (const Pending &file : work) {
        m_sync(file.fileFd);
        // The folder's entry is what a rename changed; without its sync the new name may not
        // survive a power loss even though the data did.
        if (file.folderFd >= 0)
            m_sync(file.folderFd);
        closeIfOpen(file.fileFd);
        closeIfOpen(file.folderFd);
    }
    work.clear();
}

void BackgroundSync::run()
{
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(m_intervalMs);
    auto lastSync = Clock::now() - interval;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_toClose.empty() || !m_pending.empty() || m_flushRequested; });

        // Replaced versions are closed at once: that frees their blocks, and nothing waits on it.
        std::vector<int> closing;
        closing.swap(m_toClose);
        const bool syncDue = m_stopping || m_flushRequested || Clock::now() - lastSync >= interval;
        std::vector<Pending> syncing;
        if (syncDue) {
            for (auto &entry : m_pending)
                syncing.push_back(entry.second);
            m_pending.clear();
            m_flushRequested = false;
        }
        m_busy = true;
        lock.unlock();
        for (const int fd : closing)
            closeIfOpen(fd);
        if (!syncing.empty()) {
            lastSync = Clock::now();
            syncNow(syncing);
        }
        lock.lock();
        m_busy = false;
        if (m_pending.empty() && m_toClose.empty()) {
            m_idle.notify_all();
            if (m_stopping)
                return;
        }
        if (!syncDue && !m_pending.empty() && m_toClose.empty() && !m_stopping && !m_flushRequested)
            m_wake.wait_until(lock, lastSync + interval,
                              [this] { return m_stopping || m_flushRequested || !m_toClose.empty(); });
    }
}
