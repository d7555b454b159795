#include "chapters/conflictwatch.h"

#include "chapters/conflictcopies.h"
#include "chapters/historykeeper.h"
#include "chapters/privatefile.h"
#include "failure/failure.h"
#include "failure/filefailures.h"
#include "platform/filedescriptor.h"
#include "platform/fileio.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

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
        throw cannotOpenFile(path, systemErrorText(errno));
    }
    struct stat info
    {
    };
    if (::fstat(file.get(), &info) != 0)
        throw cannotOpenFile(path, systemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    Copy copy;
    copy.chapter = chapter;
    copy.path = path;
    copy.key = toldKey(name, info);
    if (m_told.contains(copy.key))
        return std::nullopt;
    if (info.st_size > ReadBound)
        throw cannotOpenFile(path, systemErrorText(EFBIG));
    copy.bytes = QByteArray(qsizetype(info.st_size), Qt::Uninitialized);
    if (readAllAt(file.get(), copy.bytes, 0) != 0)
        throw streamReadError();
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
        throw cannotOpenFile(path, systemErrorText(errno));
    if (file.get() >= 0) {
        struct stat info
        {
        };
        if (::fstat(file.get(), &info) != 0)
            throw cannotOpenFile(path, systemErrorText(errno));
        if (!S_ISREG(info.st_mode) || info.st_size > ReadBound)
            throw cannotOpenFile(path, systemErrorText(EINVAL));
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        if (readAllAt(file.get(), bytes, 0) != 0)
            throw streamReadError();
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
    static_cast<void>(replacePrivateFile(
        m_keeper.history().novelFolder() + QLatin1Char('/') + ToldFileName, bytes, true));
}
