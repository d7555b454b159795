/*
 * Replaces a history file atomically by writing a hidden file beside it and renaming it over,
 * optionally syncing the bytes and then the folder. syncFolderEntries is that folder sync and can
 * also be called alone.
 */
#include "chapters/privatefile.h"

#include "failure/filefailures.h"
#include "platform/fileio.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

FileDescriptor replacePrivateFile(const QString &path, QByteArrayView bytes, bool sync)
{
    const QString folder = QFileInfo(path).path();
    // A name that no listing of the history takes for one of its files.
    const QByteArray partialName = QFile::encodeName(
        QStringLiteral("%1/.keeping-%2")
            .arg(folder)
            .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
    // The name ends in 16 random hex digits, and O_EXCL makes a clash fail rather than reuse an
    // existing file.
    FileDescriptor file(::open(partialName.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0)
        throw cannotCreateFile(path, systemErrorText(errno));
    int error = writeAllAt(file.get(), bytes.data(), bytes.size(), 0);
    if (error == 0 && sync && ::fdatasync(file.get()) != 0)
        error = errno;
    // Without sync, the descriptor stays open through the rename and is returned, and the file
    // then lives at path.
    if (sync && ::close(file.release()) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(partialName.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(partialName.constData());
        // Full disk, quota and I/O errors are reported as a write error, and any other error names
        // the path and the reason.
        if (error == ENOSPC || error == EDQUOT || error == EIO)
            throw streamWriteError();
        throw cannotCreateFile(path, systemErrorText(error));
    }
    if (sync) {
        // The new name must survive a power cut as well as the bytes.
        syncFolderEntries(folder);
        return FileDescriptor();
    }
    return file;
}

void syncFolderEntries(const QString &folder)
{
    const FileDescriptor entries(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (entries.get() >= 0)
        ::fsync(entries.get());
}
