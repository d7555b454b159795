#include "chapters/chapterfiles.h"

#include "chapters/chaptereditor.h"
#include "chapters/linebreaks.h"
#include "platform/failure.h"
#include "platform/systemerror.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out of an operation, which also drops its lock.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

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

// Writes all of the bytes at the offset; false when the system wrote fewer.
bool writeAllAt(int fd, const char *data, qsizetype size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(size), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
        offset += written;
    }
    return true;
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
    struct stat info {};
    if (::stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return;
    if (::mkdir(folder.constData(), 0777) != 0)
        throw Failure(ioErrorMessage(errno));
}

bool ChapterFileExists(int chapter)
{
    struct stat info {};
    return ::stat(encodedPath(chapter).constData(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void LoadChapterFile(int chapter, ChapterEditor &memo)
{
    const FileDescriptor file(::open(encodedPath(chapter).constData(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        throw openFailure(chapter, errno);
    // Others may read along, but a writer holding the file fails the load.
    if (::flock(file.get(), LOCK_SH | LOCK_NB) != 0)
        throw openFailure(chapter, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw openFailure(chapter, errno);
    if (S_ISDIR(info.st_mode))
        throw openFailure(chapter, EISDIR);
    // Line-break normalisation only lengthens the text: a file already too large can't fit.
    if (info.st_size > memo.capacity())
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
    if (text == memo.text())
        return;
    memo.replaceText(text);
}

void SaveChapterFile(int chapter, const ChapterEditor &memo)
{
    const QByteArray text = memo.text();

    // No O_TRUNC: the old content must stay until the lock is held and the new text fits.
    const FileDescriptor file(
        ::open(encodedPath(chapter).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (file.get() < 0)
        throw createFailure(chapter, errno);
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        throw createFailure(chapter, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw createFailure(chapter, errno);
    // Root may open any file for writing; a file with every write bit off stays untouched anyway.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw createFailure(chapter, EACCES);

    const off_t oldSize = info.st_size;
    const qsizetype newSize = text.size();
    const char *data = text.constData();
    if (newSize > oldSize) {
        // Grow first: the part beyond the old end is the only write that needs new space or
        // can meet the file-size limit. If it fails, cutting the file back to its old length
        // leaves the old text whole.
        if (!writeAllAt(file.get(), data + oldSize, newSize - qsizetype(oldSize), oldSize)) {
            // The write error is what the writer needs to hear of; a failed cut-back can only
            // leave the old text followed by part of the new one.
            const int cutBack = ::ftruncate(file.get(), oldSize);
            Q_UNUSED(cutBack);
            throw writeFailure();
        }
        if (!writeAllAt(file.get(), data, qsizetype(oldSize), 0))
            throw writeFailure();
    } else {
        if (!writeAllAt(file.get(), data, newSize, 0))
            throw writeFailure();
        if (newSize < oldSize && ::ftruncate(file.get(), off_t(newSize)) != 0)
            throw writeFailure();
    }
}
