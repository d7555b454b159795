#include "platform/folderwatcher.h"

#include <QFile>
#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Written in place (IN_MODIFY, IN_CLOSE_WRITE), replaced by a rename or created (IN_MOVED_TO,
// IN_CREATE), removed or renamed away (IN_DELETE, IN_MOVED_FROM), mode, owner, times or
// attributes (IN_ATTRIB, also for the folder itself); the folder gone (IN_DELETE_SELF,
// IN_MOVE_SELF; IN_UNMOUNT and IN_IGNORED come by themselves).
constexpr uint32_t Events = IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE |
                            IN_MOVED_FROM | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

FolderWatcher::FolderWatcher(QObject *parent)
    : QObject(parent), m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_inotify.get() < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_inotify.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
}

FolderWatcher::~FolderWatcher() = default;

void FolderWatcher::watch(const QString &path)
{
    if (m_inotify.get() < 0 || (m_watch >= 0 && path == m_path))
        return;
    if (m_watch >= 0)
        ::inotify_rm_watch(m_inotify.get(), m_watch);
    m_path = path;
    m_watch = ::inotify_add_watch(m_inotify.get(), QFile::encodeName(path).constData(), Events);
}

void FolderWatcher::readEvents()
{
    alignas(inotify_event) char buffer[16384];
    QSet<QString> names;
    bool lost = false;
    for (;;) {
        const ssize_t got = ::read(m_inotify.get(), buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->wd != m_watch)
                continue; // a watch given up since
            if (event->mask & IN_IGNORED) {
                lost = true;
                continue;
            }
            names.insert(event->len > 0 ? QFile::decodeName(event->name) : QString());
        }
    }
    // The folder was removed, moved or unmounted: the next watch() takes it up again.
    if (lost) {
        m_watch = -1;
        names.insert(QString());
    }
    for (const QString &name : std::as_const(names))
        Q_EMIT entryChanged(name);
}
