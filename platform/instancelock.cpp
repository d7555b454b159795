#include "platform/instancelock.h"

#include "failure/failure.h"
#include "failure/filefailures.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <utility>

namespace {

Failure lockFailure(const QString &path, int error)
{
    return Failure(QStringLiteral("Cannot lock folder \"%1\". %2")
                       .arg(QFileInfo(path).absoluteFilePath(), systemErrorText(error)));
}

// Nobody but this user may make, replace or remove what such a folder holds.
bool isOwnPrivateFolder(const struct stat &info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Makes the folder for the lock files, or finds the one made before and makes sure it is this
// user's alone. Returns why it cannot be used, or an empty text.
QString makePrivateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return systemErrorText(errno);
    // Never through a link: in /tmp anybody may have put one there, leading wherever they chose.
    const FileDescriptor folder(
        ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0)
        return systemErrorText(errno);
    struct stat info = {};
    QString reason;
    if (::fstat(folder.get(), &info) != 0) {
        reason = systemErrorText(errno);
    } else if (info.st_uid != ::geteuid()) {
        reason = QStringLiteral("\"%1\" belongs to another user").arg(path);
    } else if ((info.st_mode & 077) != 0) {
        // Ours, but left open to others (by hand, or made so before): made private again.
        if (::fchmod(folder.get(), 0700) != 0)
            reason = systemErrorText(errno);
    }
    return reason;
}

} // namespace

InstanceLock::InstanceLock()
    : InstanceLock(qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/tmp"))
{
}

InstanceLock::InstanceLock(QString runtimeFolder, QString temporaryFolder)
    : m_runtimeFolder(std::move(runtimeFolder)), m_temporaryFolder(std::move(temporaryFolder))
{
}

InstanceLock::~InstanceLock()
{
    release();
}

QString InstanceLock::lockFolder() const
{
    struct stat info = {};
    if (!m_runtimeFolder.isEmpty() && QDir::isAbsolutePath(m_runtimeFolder) &&
        ::stat(QFile::encodeName(m_runtimeFolder).constData(), &info) == 0 &&
        isOwnPrivateFolder(info))
        return QDir(m_runtimeFolder).filePath(QStringLiteral("qinghe-novel"));
    return QDir(m_temporaryFolder).filePath(QStringLiteral("qinghe-novel-%1").arg(::geteuid()));
}

InstanceLock::Outcome InstanceLock::tryLock(const QString &path)
{
    if (isHeld())
        return Outcome::Held;
    struct stat folder = {};
    if (::stat(QFile::encodeName(path).constData(), &folder) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR || error == ELOOP)
            return Outcome::NoFolder;
        throw lockFailure(path, error);
    }
    if (!S_ISDIR(folder.st_mode))
        return Outcome::NoFolder;
    m_identity = FolderIdentity{static_cast<std::uint64_t>(folder.st_dev),
                                static_cast<std::uint64_t>(folder.st_ino)};

    const QString lockFolderPath = lockFolder();
    m_lockFile =
        QDir(lockFolderPath)
            .filePath(
                QStringLiteral("folder-%1-%2.lock").arg(m_identity.device).arg(m_identity.inode));
    const QString unusable = makePrivateFolder(lockFolderPath);
    if (!unusable.isEmpty())
        throw cannotCreateFile(m_lockFile, unusable);
    const QByteArray lockName = QFile::encodeName(m_lockFile);
    for (;;) {
        // O_CLOEXEC: a flock belongs to the open file, which a child process would share and
        // keep locked after this program has ended (a browser outlives it).
        FileDescriptor descriptor(::open(
            lockName.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
        if (descriptor.get() < 0)
            throw cannotCreateFile(m_lockFile, systemErrorText(errno));
        int result = 0;
        do
            result = ::flock(descriptor.get(), LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        if (result != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK)
                return Outcome::HeldElsewhere;
            throw lockFailure(path, error);
        }
        // A holder that gave the folder up removed its file while this open was under way: the
        // lock then is on a file without its name, which nobody else would meet. Only the file
        // the name leads to counts.
        struct stat held = {};
        struct stat named = {};
        int error = 0;
        if (::fstat(descriptor.get(), &held) != 0 || ::lstat(lockName.constData(), &named) != 0)
            error = errno;
        else if (held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            m_descriptor = std::move(descriptor);
            return Outcome::Held;
        }
        if (error != 0 && error != ENOENT)
            throw cannotCreateFile(m_lockFile, systemErrorText(error));
    }
}

void InstanceLock::release()
{
    if (m_descriptor.get() < 0)
        return;
    // Removed while still held, so that the name never leads to a file that is free but was
    // given up: a start that opened it meanwhile finds it nameless and opens anew.
    ::unlink(QFile::encodeName(m_lockFile).constData());
    // Closing the only open of the file drops the lock.
    m_descriptor.reset();
}
