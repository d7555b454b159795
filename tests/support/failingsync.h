#pragma once

#include "chapters/backgroundsync.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <climits>
#include <unistd.h>

// The path a descriptor of this process refers to, as the system names it.
inline QByteArray descriptorPath(int fd)
{
    char path[PATH_MAX] = {};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), path, sizeof path - 1);
    return length > 0 ? QByteArray(path, qsizetype(length)) : QByteArray();
}

// A sync to disk that fails with EIO for every descriptor of the file named like the given
// chapter path (its folder and the other chapters are synced for real), as a disk going away
// under one chapter does. Safe on any thread.
inline BackgroundSync::SyncFunction syncFailingFor(const QString &chapterPath)
{
    const QByteArray ending = '/' + QFileInfo(chapterPath).fileName().toLocal8Bit();
    return [ending](int fd) {
        if (descriptorPath(fd).endsWith(ending))
            return EIO;
        return ::fsync(fd) == 0 ? 0 : errno;
    };
}
