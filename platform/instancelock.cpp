#include "platform/instancelock.h"

#include "failure/failure.h"
#include "platform/systemerror.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Failure lockFailure(const QString &path, int error)
{
    return Failure(QStringLiteral("Cannot lock folder \"%1\". %2")
                       .arg(QFileInfo(path).absoluteFilePath(), systemErrorText(error)));
}

} // namespace

InstanceLock::~InstanceLock()
{
    release();
}

InstanceLock::Outcome InstanceLock::tryLock(const QString &path)
{
    if (isHeld())
        return Outcome::Held;
    // O_CLOEXEC: a flock belongs to the open file, which a child process would share and keep
    // locked after this program has ended (a browser outlives it).
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR || error == ELOOP)
            return Outcome::NoFolder;
        throw lockFailure(path, error);
    }
    struct stat info = {};
    if (::fstat(descriptor, &info) != 0) {
        const int error = errno;
        ::close(descriptor);
        throw lockFailure(path, error);
    }
    m_identity = FolderIdentity{static_cast<std::uint64_t>(info.st_dev),
                                static_cast<std::uint64_t>(info.st_ino)};
    int result = 0;
    do
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK)
            return Outcome::HeldElsewhere;
        throw lockFailure(path, error);
    }
    m_descriptor = descriptor;
    return Outcome::Held;
}

void InstanceLock::release()
{
    if (m_descriptor < 0)
        return;
    // Closing the only open of the folder drops the lock.
    ::close(m_descriptor);
    m_descriptor = -1;
}
