/*
 * Keeps given-up chapter versions as files of their own. pathFor picks an unused name from the
 * folder, the zero-padded chapter, the time and the origin. keep writes the bytes into a new file
 * at that path and makes both the bytes and the name durable. keep refuses a path that already
 * exists, so a name taken after pathFor answered makes keep throw.
 */
#include "chapters/keptversions.h"

#include "chapters/filedescriptor.h"
#include "failure/failure.h"
#include "platform/fileio.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

Failure createFailure(const QString &path, int errorNumber)
{
    return Failure(QStringLiteral("Cannot create file \"%1\". %2")
                       .arg(QFileInfo(path).absoluteFilePath(), systemErrorText(errorNumber)));
}

} // namespace

KeptVersions::KeptVersions(QString folder) : m_folder(std::move(folder)) {}

QString KeptVersions::defaultFolder()
{
    // Not the application's own data location: that follows the application's name, which
    // tests change, and the kept versions must be where the writer was told they are.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/qinghe-novel/versions");
}

QString KeptVersions::pathFor(int chapter, Origin origin, const QDateTime &time) const
{
    const QString base =
        QStringLiteral("%1/%2-%3-%4")
            .arg(m_folder)
            .arg(chapter, 2, 10, QLatin1Char('0'))
            .arg(time.toString(QStringLiteral("yyyy-MM-dd-HHmmss")),
                 origin == Origin::Editor ? QStringLiteral("编辑器") : QStringLiteral("磁盘"));
    QString path = base + QStringLiteral(".chr");
    // The first name tried is base.chr, then base-2.chr, base-3.chr and so on until one is free.
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = QStringLiteral("%1-%2.chr").arg(base).arg(number);
    return path;
}

void KeptVersions::keep(const QString &path, QByteArrayView bytes) const
{
    // mkpath may fail without setting errno, and EACCES is then reported as the reason.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw createFailure(path, errno != 0 ? errno : EACCES);
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL and O_NOFOLLOW refuse any existing file or link at path, and mode 0600 makes the file
    // readable by its owner alone.
    FileDescriptor file(
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0)
        throw createFailure(path, errno);
    const auto discard = [&] { ::unlink(name.constData()); };
    int error = writeAllAt(file.get(), bytes.data(), bytes.size(), 0);
    if (error == 0 && ::fsync(file.get()) != 0)
        error = errno;
    // An error reported by close counts too, so a write that close reveals as failed is not taken
    // as kept.
    if (::close(file.release()) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        discard();
        throw Failure(QStringLiteral("Stream write error"));
    }
    // The new name must survive a power cut as well as the bytes.
    const FileDescriptor folder(
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened or synced is left as it is, because the bytes are already
    // synced.
    if (folder.get() >= 0)
        ::fsync(folder.get());
}
