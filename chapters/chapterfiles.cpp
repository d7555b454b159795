#include "chapters/chapterfiles.h"

#include "chapters/backgroundsync.h"
#include "chapters/chaptereditor.h"
#include "chapters/filereplacer.h"
#include "chapters/textcapacity.h"
#include "failure/failure.h"
#include "failure/filefailures.h"
#include "platform/filedescriptor.h"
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
    return Failure(
        QString::fromLatin1(format).arg(chapterFilePath(chapter), systemErrorText(errorNumber)));
}

Failure openFailure(int chapter, int errorNumber)
{
    return cannotOpenFile(chapterFilePath(chapter), systemErrorText(errorNumber));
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

void ensureChapterFolder()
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

// Opens the chapter's file locked for reading (others may read along, a writer holding it
// fails this) and examines it; a pipe, device or socket is never opened. Returns 0, or the
// errno of the failure.
int openLockedForReading(int chapter, FileDescriptor &file, struct stat &info)
{
    file = openFileOrFolder(encodedPath(chapter), info);
    if (file.get() < 0)
        return errno;
    if (::flock(file.get(), LOCK_SH | LOCK_NB) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? EISDIR : 0;
}

FileDescriptor openForReading(int chapter, struct stat &info)
{
    FileDescriptor file;
    if (const int error = openLockedForReading(chapter, file, info))
        throw openFailure(chapter, error);
    return file;
}

// The whole file; a file shortened by another program since fstat gives what it holds now.
// False when it cannot be read.
bool readWhole(const FileDescriptor &file, const struct stat &info, QByteArray &bytes)
{
    bytes = QByteArray(qsizetype(info.st_size), Qt::Uninitialized);
    return readAllAt(file.get(), bytes, 0) == 0;
}

QByteArray readWhole(const FileDescriptor &file, const struct stat &info)
{
    QByteArray bytes;
    if (!readWhole(file, info, bytes))
        throw streamReadError();
    return bytes;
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

ChapterFileState examineChapterFile(int chapter, ReplacementMemory &memory)
{
    struct stat info = {};
    if (::stat(encodedPath(chapter).constData(), &info) != 0)
        return errno == ENOENT ? ChapterFileState::Absent : ChapterFileState::Unreadable;
    if (memory.version.isStampOf(info) || !memory.version.isKnown())
        return ChapterFileState::Known;
    FileDescriptor file;
    QByteArray raw;
    if (openLockedForReading(chapter, file, info) != 0 || !readWhole(file, info, raw))
        return ChapterFileState::Unreadable;
    if (!memory.version.holds(raw))
        return ChapterFileState::Changed;
    // Touched, or written again with the same bytes: the same version, but its entry and
    // attributes may have changed.
    memory.forgetDetails();
    memory.version = DiskVersion::of(info, raw);
    return ChapterFileState::Known;
}

std::optional<ChapterFileContent> readChapterFile(int chapter)
{
    struct stat info = {};
    if (::stat(encodedPath(chapter).constData(), &info) != 0 && errno == ENOENT)
        return std::nullopt;
    const FileDescriptor file = openForReading(chapter, info);
    ChapterFileContent content;
    content.bytes = readWhole(file, info);
    content.version = DiskVersion::of(info, content.bytes);
    return content;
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
            throw streamWriteError();
        case FileReplaceError::Restore:
            throw failureWithPath("Cannot restore file \"%1\" after a failed write. %2", chapter,
                                  error.errorNumber);
        case FileReplaceError::NothingChanged:
            break;
        }
        throw cannotCreateFile(chapterFilePath(chapter), systemErrorText(error.errorNumber));
    }
}
