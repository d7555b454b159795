#include "chapters/chapterfiles.h"

#include "chapters/backgroundsync.h"
#include "chapters/chaptereditor.h"
#include "platform/filedescriptor.h"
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

namespace {

// The chapter's file opened, locked for reading (others may read along, a writer holding it
// fails this) and examined; a pipe, device or socket is never opened.
FileDescriptor openForReading(int chapter, struct stat &info)
{
    FileDescriptor file = openFileOrFolder(encodedPath(chapter), info);
    if (file.get() < 0)
        throw openFailure(chapter, errno);
    if (::flock(file.get(), LOCK_SH | LOCK_NB) != 0)
        throw openFailure(chapter, errno);
    if (S_ISDIR(info.st_mode))
        throw openFailure(chapter, EISDIR);
    return file;
}

// A file shortened by another program since fstat gives what it holds now.
QByteArray readWhole(const FileDescriptor &file, const struct stat &info)
{
    QByteArray raw(qsizetype(info.st_size), Qt::Uninitialized);
    if (readAllAt(file.get(), raw, 0) != 0)
        throw Failure(QStringLiteral("Stream read error"));
    return raw;
}

} // namespace

void LoadChapterFile(int chapter, ChapterEditor &memo)
{
    ReplacementMemory memory;
    LoadChapterFile(chapter, memo, memory);
}

void LoadChapterFile(int chapter, ChapterEditor &memo, ReplacementMemory &memory)
{
    struct stat info = {};
    const FileDescriptor file = openForReading(chapter, info);
    // Line-break normalisation only lengthens the text: a file already too large can't fit.
    const TextCapacity capacity = memo.capacity();
    if (info.st_size > capacity.bytes)
        throw Failure(TextCapacity::ExceededMessage);
    const QByteArray raw = readWhole(file, info);

    const QByteArray text = LineBreaks::normalize(raw);
    // Refused before the editor builds anything for it.
    if (!capacity.holds(text))
        throw Failure(TextCapacity::ExceededMessage);
    if (text != memo.text())
        memo.replaceText(text);
    memory = ReplacementMemory();
    memory.version = DiskVersion::of(info, raw);
}

ChapterOnDisk ExamineChapterFile(int chapter, ReplacementMemory &memory)
{
    ChapterOnDisk found;
    struct stat info = {};
    if (::stat(encodedPath(chapter).constData(), &info) != 0) {
        if (errno == ENOENT)
            found.state = ChapterOnDisk::Absent;
        return found;
    }
    if (memory.version.isStampOf(info) || !memory.version.isKnown())
        return found;
    try {
        const FileDescriptor file = openForReading(chapter, info);
        const QByteArray raw = readWhole(file, info);
        if (memory.version.holds(raw)) {
            // Touched, or written again with the same bytes: the same version, but its
            // attributes may have changed.
            memory.forgetDetails();
            memory.version = DiskVersion::of(info, raw);
            return found;
        }
        found.state = ChapterOnDisk::Changed;
        found.bytes = raw;
    } catch (const Failure &) {
        // Locked by its writer or unreadable just now: looked at again by the next save, which
        // meets the same cause and says so.
        return found;
    }
    return found;
}

ChapterOnDisk ReadChapterFile(int chapter)
{
    ChapterOnDisk found;
    struct stat info = {};
    if (::stat(encodedPath(chapter).constData(), &info) != 0 && errno == ENOENT) {
        found.state = ChapterOnDisk::Absent;
        return found;
    }
    const FileDescriptor file = openForReading(chapter, info);
    found.bytes = readWhole(file, info);
    found.version = DiskVersion::of(info, found.bytes);
    found.state = ChapterOnDisk::Changed;
    return found;
}

void reportSyncFailure(int chapter, BackgroundSync &sync)
{
    if (const int error = sync.takeFailure(encodedPath(chapter).toStdString()))
        throw failureWithPath("Cannot write file \"%1\" to the disk. %2", chapter, error);
}

void SaveChapterFile(int chapter, const ChapterEditor &memo, BackgroundSync &sync)
{
    ReplacementMemory memory; // nothing known of the file: whatever it holds is replaced
    static_cast<void>(SaveChapterFile(chapter, memo, sync, memory));
}

bool SaveChapterFile(int chapter, const ChapterEditor &memo, BackgroundSync &sync,
                     ReplacementMemory &memory)
{
    reportSyncFailure(chapter, sync);
    const QByteArray path = encodedPath(chapter);
    const QByteArray text = memo.text();
    try {
        return replaceFileContents(path, text, sync, memory) == ReplaceOutcome::Replaced;
    } catch (const FileReplaceError &error) {
        // A failed write in place may have left the file torn: whatever it holds now is ours.
        if (error.stage == FileReplaceError::Restore)
            memory = ReplacementMemory();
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
