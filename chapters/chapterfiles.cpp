#include "chapters/chapterfiles.h"

#include "chapters/backgroundsync.h"
#include "chapters/chaptereditor.h"
#include "chapters/filedescriptor.h"
#include "chapters/filereplacer.h"
#include "platform/failure.h"
#include "platform/systemerror.h"
#include "text/linebreaks.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encodedPath(int chapter)
{
    return QFile::encodeName(chapterFilePath(chapter));
}

Failure openFailure(int chapter, int errorNumber)
{
    return Failure(QStringLiteral("Cannot open file \"%1\". %2")
                       .arg(chapterFileFullPath(chapter), systemErrorText(errorNumber)));
}

Failure createFailure(int chapter, int errorNumber)
{
    return Failure(QStringLiteral("Cannot create file \"%1\". %2")
                       .arg(chapterFileFullPath(chapter), systemErrorText(errorNumber)));
}

Failure writeFailure()
{
    return Failure(QStringLiteral("Stream write error"));
}

// Finishes the saves of this process: durability and the closing of replaced versions.
BackgroundSync &chapterSync()
{
    static BackgroundSync sync;
    return sync;
}

} // namespace

QString chapterFilePath(int chapter)
{
    return QStringLiteral("%1/%2.chr").arg(ChapterFolder).arg(chapter, 2, 10, QLatin1Char('0'));
}

QString chapterFileFullPath(int chapter)
{
    return QDir::currentPath() + QLatin1Char('/') + chapterFilePath(chapter);
}

void EnsureChapterFolder()
{
    const QByteArray folder = QFile::encodeName(ChapterFolder);
    struct stat info = {};
    if (::stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return;
    if (::mkdir(folder.constData(), 0777) != 0)
        throw Failure(ioErrorMessage(errno));
}

bool ChapterFileExists(int chapter)
{
    struct stat info = {};
    return ::stat(encodedPath(chapter).constData(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void LoadChapterFile(int chapter, ChapterEditor &memo)
{
    // A pipe would block the open (and the read) for ever and a device may act on being
    // opened: only regular files are opened at all.
    struct stat entry = {};
    if (::stat(encodedPath(chapter).constData(), &entry) == 0 && !S_ISREG(entry.st_mode) &&
        !S_ISDIR(entry.st_mode))
        throw openFailure(chapter, EINVAL);
    const FileDescriptor file(
        ::open(encodedPath(chapter).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0)
        throw openFailure(chapter, errno);
    // Others may read along, but a writer holding the file fails the load.
    if (::flock(file.get(), LOCK_SH | LOCK_NB) != 0)
        throw openFailure(chapter, errno);
    struct stat info = {};
    if (::fstat(file.get(), &info) != 0)
        throw openFailure(chapter, errno);
    if (S_ISDIR(info.st_mode))
        throw openFailure(chapter, EISDIR);
    if (!S_ISREG(info.st_mode)) // replaced by a special file since the check above
        throw openFailure(chapter, EINVAL);
    // Line-break normalisation only lengthens the text: a file already too large can't fit.
    const TextCapacity capacity = memo.capacity();
    if (info.st_size > capacity.bytes)
        throw Failure(QStringLiteral("Text exceeds memo capacity"));

    QByteArray raw(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < raw.size()) {
        const ssize_t got = ::read(file.get(), raw.data() + done, size_t(raw.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Failure(QStringLiteral("Stream read error"));
        if (got == 0)
            break; // shortened by another program since fstat: take what it holds now
        done += got;
    }
    raw.truncate(done);

    const QByteArray text = LineBreaks::normalize(raw);
    // Refused before the editor builds anything for it.
    if (!capacity.holds(text))
        throw Failure(QStringLiteral("Text exceeds memo capacity"));
    if (text == memo.text())
        return;
    memo.replaceText(text);
}

void SaveChapterFile(int chapter, const ChapterEditor &memo)
{
    const QByteArray text = memo.text();
    try {
        replaceFileContents(encodedPath(chapter), text, chapterSync());
    } catch (const FileReplaceError &error) {
        // The writer hears of a failed write as such, of anything before it as a file that
        // could not be created.
        if (error.stage == FileReplaceError::Write)
            throw writeFailure();
        throw createFailure(chapter, error.errorNumber);
    }
}

void FlushChapterFiles()
{
    chapterSync().flush();
}
