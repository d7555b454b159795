#include "chapters/conflictwatch.h"

#include "chapters/conflictcopies.h"
#include "chapters/filedescriptor.h"
#include "chapters/historykeeper.h"
#include "failure/failure.h"
#include "platform/fileio.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

Failure openFailure(const QString &path, int errorNumber)
{
    return Failure(QStringLiteral("Cannot open file \"%1\". %2")
                       .arg(QDir::toNativeSeparators(path), systemErrorText(errorNumber)));
}

Failure createFailure(const QString &path, int errorNumber)
{
    return Failure(QStringLiteral("Cannot create file \"%1\". %2")
                       .arg(QDir::toNativeSeparators(path), systemErrorText(errorNumber)));
}

// The size and the time to the nanosecond: a tool that writes the copy again leaves another
// time even when the size stays.
QString toldKey(const QString &name, const struct stat &info)
{
    const qint64 modified = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return QStringLiteral("%1\t%2\t%3").arg(name).arg(qint64(info.st_size)).arg(modified);
}

} // namespace

ConflictWatch::ConflictWatch(QString chapterFolder, HistoryKeeper &keeper,
                             ConflictCopyNotice &notice)
    : m_chapterFolder(std::move(chapterFolder)), m_keeper(keeper), m_notice(notice)
{
}

void ConflictWatch::entryChanged(const QString &name)
{
    // Every save of a chapter is reported too: those names are no copies and cost nothing.
    if (name.isEmpty() || conflictCopyChapter(name) != 0)
        look();
}

void ConflictWatch::look()
{
    // The box runs events, and a copy the folder watch reports meanwhile is looked at once
    // this look is done, rather than told a second time from inside it.
    if (m_looking) {
        m_lookAgain = true;
        return;
    }
    m_looking = true;
    const auto done = qScopeGuard([this] { m_looking = false; });
    do {
        m_lookAgain = false;
        lookOnce();
    } while (m_lookAgain);
}

void ConflictWatch::lookOnce()
{
    const QStringList names =
        QDir(m_chapterFolder).entryList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    std::optional<Failure> first;
    for (const QString &name : names) {
        const int chapter = conflictCopyChapter(name);
        if (chapter == 0)
            continue;
        // One copy that cannot be kept holds back none of the others.
        try {
            // Only once there is a copy: a folder without one never reaches the history, which
            // may not be there to be read.
            loadTold();
            const std::optional<Copy> copy = readCopy(chapter, name);
            if (!copy)
                continue;
            // In the history before the writer hears of it, so what the box promises is true.
            m_keeper.keepNow(chapter, copy->bytes, HistoryReason::SyncConflict);
            m_notice.tellConflictCopy(chapter, copy->path);
            rememberTold(copy->key);
        } catch (const Failure &failure) {
            if (!first)
                first = failure;
        }
    }
    if (first)
        throw *first;
}

std::optional<ConflictWatch::Copy> ConflictWatch::readCopy(int chapter, const QString &name) const
{
    const QString path = m_chapterFolder + QLatin1Char('/') + name;
    // Not followed: a link or a device named like a copy is no copy a sync tool left.
    const FileDescriptor file(::open(QFile::encodeName(path).constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ELOOP || errno == ENOENT)
            return std::nullopt;
        throw openFailure(path, errno);
    }
    struct stat info
    {
    };
    if (::fstat(file.get(), &info) != 0)
        throw openFailure(path, errno);
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    Copy copy;
    copy.chapter = chapter;
    copy.path = path;
    copy.key = toldKey(name, info);
    if (m_told.contains(copy.key))
        return std::nullopt;
    if (info.st_size > ReadBound)
        throw openFailure(path, EFBIG);
    copy.bytes = QByteArray(qsizetype(info.st_size), Qt::Uninitialized);
    if (readAllAt(file.get(), copy.bytes, 0) != 0)
        throw Failure(QStringLiteral("Stream read error"));
    return copy;
}

void ConflictWatch::loadTold()
{
    if (m_toldLoaded)
        return;
    const QString path = m_keeper.history().novelFolder() + QLatin1Char('/') + ToldFileName;
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // No history folder yet, or none to be had: nothing was told from it.
    if (file.get() < 0 && errno != ENOENT && errno != ENOTDIR)
        throw openFailure(path, errno);
    if (file.get() >= 0) {
        struct stat info
        {
        };
        if (::fstat(file.get(), &info) != 0)
            throw openFailure(path, errno);
        if (!S_ISREG(info.st_mode) || info.st_size > ReadBound)
            throw openFailure(path, EINVAL);
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        if (readAllAt(file.get(), bytes, 0) != 0)
            throw Failure(QStringLiteral("Stream read error"));
        for (const QByteArray &line : bytes.split('\n'))
            if (!line.isEmpty())
                m_told.insert(QString::fromUtf8(line));
    }
    m_toldLoaded = true;
}

void ConflictWatch::rememberTold(const QString &key)
{
    // Told in this run whatever becomes of the file: a failure to write it is shown once, and
    // the next run tells the copy again.
    m_told.insert(key);
    QStringList lines(m_told.cbegin(), m_told.cend());
    std::sort(lines.begin(), lines.end());
    const QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8() + '\n';

    // Replaced whole, never written in place: a kill or a power cut leaves the old list or the
    // new one, and a copy told once is never lost from it.
    const QString folder = m_keeper.history().novelFolder();
    const QString path = folder + QLatin1Char('/') + ToldFileName;
    const QByteArray partialName = QFile::encodeName(
        QStringLiteral("%1/.%2.%3")
            .arg(folder, ToldFileName)
            .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
    FileDescriptor file(::open(partialName.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0)
        throw createFailure(path, errno);
    int error = writeAllAt(file.get(), bytes.constData(), bytes.size(), 0);
    if (error == 0 && ::fdatasync(file.get()) != 0)
        error = errno;
    if (::close(file.release()) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(partialName.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(partialName.constData());
        throw createFailure(path, error);
    }
    // The new name must survive a power cut as well as the bytes.
    const FileDescriptor folderDescriptor(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderDescriptor.get() >= 0)
        ::fsync(folderDescriptor.get());
}
