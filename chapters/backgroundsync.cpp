#include "chapters/backgroundsync.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>

#include <pthread.h>
#include <sched.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Replaced files and descriptors waiting for the thread, at most.
constexpr size_t MaxWaitingToClose = 64;

std::atomic<int> forkCount{0};

// Counts the forks of which this process is the child.
int forksSeen()
{
    static const bool registered = [] {
        return ::pthread_atfork(nullptr, nullptr, [] { ++forkCount; }) == 0;
    }();
    Q_UNUSED(registered);
    return forkCount.load();
}

void closeIfOpen(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace

BackgroundSync::BackgroundSync(SyncFunction sync, int intervalMilliseconds)
    : m_sync(sync ? std::move(sync) : SyncFunction([](int fd) { ::fsync(fd); })),
      m_intervalMs(intervalMilliseconds), m_forks(forksSeen())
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
    // An unnamed spare leaves nothing behind when it is closed.
    for (auto &entry : m_spares)
        closeIfOpen(entry.second.fd);
}

namespace {

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool BackgroundSync::mayHoldLeftovers(const std::string &key, const struct stat &folder)
{
    if (!ownedByThisProcess())
        return true; // the parent's mutex may have been held at the fork
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_folders.find(key);
    if (found == m_folders.end())
        return true;
    FolderStamp &stamp = found->second;
    const bool unchanged = stamp.device == folder.st_dev && stamp.inode == folder.st_ino &&
                           sameTime(stamp.modified, folder.st_mtim) &&
                           sameTime(stamp.changed, folder.st_ctim);
    if (unchanged && ++stamp.savesSinceLook < 64)
        return false;
    stamp.savesSinceLook = 0;
    return true;
}

void BackgroundSync::noteFolder(const std::string &key, const struct stat &folder)
{
    if (!ownedByThisProcess())
        return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    FolderStamp &stamp = m_folders[key];
    stamp.device = folder.st_dev;
    stamp.inode = folder.st_ino;
    stamp.modified = folder.st_mtim;
    stamp.changed = folder.st_ctim;
}

BackgroundSync::Spare BackgroundSync::takeSpare(const std::string &key, dev_t folderDevice,
                                                ino_t folderInode)
{
    if (!ownedByThisProcess())
        return Spare();
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_spares.find(key);
    if (found == m_spares.end())
        return Spare();
    Spare spare = found->second;
    m_spares.erase(found);
    if (spare.folderDevice != folderDevice || spare.folderInode != folderInode) {
        // The folder was moved or replaced since: the spare would land in the wrong place.
        m_toClose.push_back(spare.fd);
        m_wake.notify_all();
        return Spare();
    }
    return spare;
}

bool BackgroundSync::ownedByThisProcess() const
{
    // Asked on every save: the fork count is a memory read where getpid() is a system call.
    return forksSeen() == m_forks;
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
    std::vector<int> closeHere;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        const auto closeLater = [this](int fd) {
            if (fd >= 0)
                m_toClose.push_back(fd);
        };
        Pending &slot = m_pending[key];
        // The older version was either renamed over (it is gone from the folder) or is the
        // same file written in place: syncing the newest covers it either way.
        closeLater(slot.fileFd);
        closeLater(slot.folderFd);
        slot = Pending{fileFd, folderFd};
        closeLater(replacedFd);
        // A spare only helps a file that is replaced, not one written in place.
        if (folderFd >= 0) {
            SpareWork &wanted = m_sparesWanted[key];
            closeLater(wanted.fileFd);
            closeLater(wanted.folderFd);
            wanted = SpareWork{key, ::dup(fileFd), ::dup(folderFd)};
        }
        // The thread runs only on an otherwise idle processor. Saves that come faster than
        // it gets to run close what waits themselves, so descriptors never pile up.
        if (m_toClose.size() > MaxWaitingToClose)
            closeHere.swap(m_toClose);
    }
    m_wake.notify_all();
    for (const int fd : closeHere)
        closeIfOpen(fd);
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
    m_idle.wait(lock, [this] {
        return !m_busy && m_pending.empty() && m_toClose.empty() && m_sparesWanted.empty();
    });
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

void BackgroundSync::prepareSpares(std::vector<SpareWork> &work)
{
    for (SpareWork &wanted : work) {
        struct stat saved = {};
        struct stat folder = {};
        Spare spare;
        if (::fstat(wanted.fileFd, &saved) == 0 && ::fstat(wanted.folderFd, &folder) == 0)
            spare.fd = ::openat(wanted.folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (spare.fd >= 0) {
            spare.folderDevice = folder.st_dev;
            spare.folderInode = folder.st_ino;
            spare.mode = saved.st_mode & 07777;
            spare.owner = saved.st_uid;
            spare.group = saved.st_gid;
            // Filled with the saved text: the next version shares most of it, and the
            // system now holds the pages that the next write will only overwrite.
            spare.content = QByteArray(qsizetype(saved.st_size), Qt::Uninitialized);
            off_t copied = 0;
            while (copied < saved.st_size) {
                const ssize_t got = ::pread(wanted.fileFd, spare.content.data() + copied,
                                            size_t(saved.st_size - copied), copied);
                if (got <= 0)
                    break;
                copied += got;
            }
            off_t written = 0;
            while (copied == saved.st_size && written < copied) {
                const ssize_t done = ::pwrite(spare.fd, spare.content.constData() + written,
                                              size_t(copied - written), written);
                if (done <= 0)
                    break;
                written += done;
            }
            spare.size = written;
            const bool ready = written == saved.st_size &&
                               (saved.st_uid == ::geteuid() && saved.st_gid == ::getegid()
                                    ? true
                                    : ::fchown(spare.fd, saved.st_uid, saved.st_gid) == 0) &&
                               ::fchmod(spare.fd, spare.mode) == 0;
            if (!ready) {
                ::close(spare.fd);
                spare.fd = -1;
            }
        }
        closeIfOpen(wanted.fileFd);
        closeIfOpen(wanted.folderFd);
        if (spare.fd < 0)
            continue; // no spare: the next save makes a new file, as without this
        const std::lock_guard<std::mutex> lock(m_mutex);
        Spare &slot = m_spares[wanted.key];
        closeIfOpen(slot.fd);
        slot = spare;
    }
    work.clear();
}

void BackgroundSync::run()
{
    // Only when the processor has nothing else to do: woken by a save, a thread of normal
    // priority would take the processor from the typing path at once, on a two-core machine
    // for as long as it frees and copies a long chapter.
    const sched_param idle{0};
    ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &idle);

    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(m_intervalMs);
    auto lastSync = Clock::now() - interval;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] {
            return m_stopping || !m_toClose.empty() || !m_pending.empty() ||
                   !m_sparesWanted.empty() || m_flushRequested;
        });

        // Replaced versions are closed at once: that frees their blocks, and nothing waits on it.
        std::vector<int> closing;
        closing.swap(m_toClose);
        std::vector<SpareWork> spares;
        for (auto &entry : m_sparesWanted)
            spares.push_back(entry.second);
        m_sparesWanted.clear();
        const bool syncDue = m_stopping || m_flushRequested || Clock::now() - lastSync >= interval;
        std::vector<Pending> syncing;
        if (syncDue) {
            for (auto &entry : m_pending)
                syncing.push_back(entry.second);
            m_pending.clear();
            m_flushRequested = false;
        }
        const bool stopping = m_stopping;
        m_busy = true;
        lock.unlock();
        for (const int fd : closing)
            closeIfOpen(fd);
        if (!stopping)
            prepareSpares(spares);
        for (const SpareWork &unused : spares) {
            closeIfOpen(unused.fileFd);
            closeIfOpen(unused.folderFd);
        }
        if (!syncing.empty()) {
            lastSync = Clock::now();
            syncNow(syncing);
        }
        lock.lock();
        m_busy = false;
        if (m_pending.empty() && m_toClose.empty() && m_sparesWanted.empty()) {
            m_idle.notify_all();
            if (m_stopping)
                return;
        }
        if (!syncDue && !m_pending.empty() && m_toClose.empty() && !m_stopping && !m_flushRequested)
            m_wake.wait_until(lock, lastSync + interval, [this] {
                return m_stopping || m_flushRequested || !m_toClose.empty() ||
                       !m_sparesWanted.empty();
            });
    }
}
