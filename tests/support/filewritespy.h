#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>

// Counts the saves of the files of a folder, however fast they follow each other: a file
// written in place is opened for writing and closed again, a replaced one has a new version
// renamed over it (the hidden or nameless file it was written to first is not counted). The kernel
// queues the events while the code under test runs; takeWrites() collects them afterwards.
class FileWriteSpy
{
public:
    explicit FileWriteSpy(const QString &folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Opens are watched too: they sit between two saves' close events, which the kernel
        // would otherwise merge into one when nobody has read the first yet.
        if (m_fd < 0 || inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                          IN_OPEN | IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
            qFatal("cannot watch %s", qPrintable(folder));
    }
    ~FileWriteSpy() { ::close(m_fd); }
    FileWriteSpy(const FileWriteSpy &) = delete;
    FileWriteSpy &operator=(const FileWriteSpy &) = delete;

    // The names of the files saved since the last call, in order.
    QStringList takeWrites()
    {
        QStringList names;
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                const QString name = QFile::decodeName(event->len ? event->name : "");
                if ((event->mask & IN_MOVED_TO) ||
                    ((event->mask & IN_CLOSE_WRITE) && !name.startsWith(QLatin1Char('.')) &&
                     !name.startsWith(QLatin1Char('#'))))
                    names << name;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_fd;
};
