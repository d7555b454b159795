#include "chapters/chapterfiles.h"

#include "chapters/backgroundsync.h"
#include "chapters/chaptereditor.h"
#include "chapters/filedescriptor.h"
#include "chapters/filereplacer.h"
#include "chapters/textcapacity.h"
#include "failure/failure.h"
#include "platform/fileio.h"
#include "platform/systemerror.h"
#include "text/linebreaks.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set once at start by the program (and by tests for each case); read by every chapter path.
QString fixedWorkingFolder;

QByteArray encodedPath(int chapter)
{
    return QFile::encodeName(chapterFilePath(chapter));
}

// A message naming the chapter's file and the system's text for the error.
Failure failureWithPath(const char *format, int chapter, int errorNumber)
{
    return Failure(QString::fromLatin1(format).arg(chapterFileFullPath(chapter),
                                                   systemErrorText(errorNumber)));
}

Failure openFailure(int chapter, int errorNumber)
{
    return failureWithPath("Cannot open file \"%1\". %2", chapter, errorNumber);
}

Failure createFailure(int chapter, int errorNumber)
{
    return failureWithPath("Cannot create file \"%1\". %2", chapter, errorNumber);
}

Failure writeFailure()
{
    return Failure(QStringLiteral("Stream write error"));
}

} // namespace

void setWorkingFolder(const QString &absolutePath)
{
    fixedWorkingFolder = absolutePath.isEmpty() ? QString() : QDir::cleanPath(absolutePath);
}

QString workingFolder()
{
    return fixedWorkingFolder.isEmpty() ? QDir::currentPath() : fixedWorkingFolder;
}

QString chapterFolderPath()
{
    const QString folder = workingFolder();
    // With no current directory to name (its storage is gone) the path stays relative rather
    // than naming a chapter at the root.
    if (folder.isEmpty())
        return ChapterFolder;
    return QDir(folder).filePath(ChapterFolder);
}

QString chapterFilePath(int chapter)
{
    // Joined, not filled in: a folder's name may hold "%2" itself.
    return chapterFolderPath() + QStringLiteral("/%1.chr").arg(chapter, 2, 10, QLatin1Char('0'));
}

QString chapterFileFullPath(int chapter)
{
    return chapterFilePath(chapter);
}

void EnsureChapterFolder()
{
    const QByteArray folder = QFile::encodeName(chapterFolderPath());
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
        throw Failure(TextCapacity::ExceededMessage);

    // A file shortened by another program since fstat gives what it holds now.
    QByteArray raw(qsizetype(info.st_size), Qt::Uninitialized);
    if (readAllAt(file.get(), raw, 0) != 0)
        throw Failure(QStringLiteral("Stream read error"));

    const QByteArray text = LineBreaks::normalize(raw);
    // Refused before the editor builds anything for it.
    if (!capacity.holds(text))
        throw Failure(TextCapacity::ExceededMessage);
    if (text == memo.text())
        return;
    memo.replaceText(text);
}

void reportSyncFailure(int chapter, BackgroundSync &sync)
{
    if (const int error = sync.takeFailure(encodedPath(chapter).toStdString()))
        throw failureWithPath("Cannot write file \"%1\" to the disk. %2", chapter, error);
}

void SaveChapterFile(int chapter, const ChapterEditor &memo, BackgroundSync &sync)
{
    reportSyncFailure(chapter, sync);
    const QByteArray path = encodedPath(chapter);
    const QByteArray text = memo.text();
    try {
        replaceFileContents(path, text, sync);
    } catch (const FileReplaceError &error) {
        // The writer hears of a failed write as such, of anything before it as a file that
        // could not be created.
        switch (error.stage) {
        case FileReplaceError::Write:
            throw writeFailure();
        case FileReplaceError::Restore:
            throw failureWithPath("Cannot restore file \"%1\" after a failed write. %2", chapter,
                                  error.errorNumber);
        case FileReplaceError::Open:
            break;
        }
        throw createFailure(chapter, error.errorNumber);
    }
}
