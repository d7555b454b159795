#include "chapters/chapterhistory.h"

#include "chapters/backgroundsync.h"
#include "chapters/chapterstate.h"

#include "chapters/privatefile.h"
#include "chapters/textcapacity.h"
#include "failure/failure.h"
#include "failure/filefailures.h"
#include "platform/filedescriptor.h"
#include "platform/fileio.h"
#include "platform/systemerror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// A version's file name: its time to the millisecond with the zone's offset, so that an hour
// that a change of clocks repeats still sorts, then the reason, the length in characters and
// in bytes, and the digest.
const QRegularExpression VersionName(QStringLiteral(
    "^(\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.\\d{3})([+-])(\\d\\d)(\\d\\d)-(.+)-(\\d{1,12})字-(\\d{1,15})B-"
    "([0-9a-f]{16})\\.chr$"));
const QString TimeFormat = QStringLiteral("yyyy-MM-dd-HHmmss.zzz");
const QString NovelPathFile = QStringLiteral("小说位置.txt");

// 64 bits of FNV-1a taken a word at a time, written as 16 hex digits: stable across runs and
// machines, and cheap enough for the key that keeps a version of a long chapter. It only tells
// versions apart; equal digests are confirmed byte for byte before a version counts as kept.
QByteArray digestOf(QByteArrayView bytes)
{
    constexpr quint64 Prime = 0x100000001b3ULL;
    quint64 hash = 0xcbf29ce484222325ULL;
    const char *data = bytes.data();
    const qsizetype words = bytes.size() / 8;
    for (qsizetype word = 0; word < words; ++word) {
        hash ^= qFromLittleEndian<quint64>(data + word * 8);
        hash *= Prime;
        hash ^= hash >> 29;
    }
    for (qsizetype at = words * 8; at < bytes.size(); ++at) {
        hash ^= quint8(data[at]);
        hash *= Prime;
    }
    hash ^= quint64(bytes.size());
    hash *= Prime;
    return QByteArray::number(hash, 16).rightJustified(16, '0');
}

// Characters as the editor counts them: a CR LF break is one, a double-byte pair one, a
// GB18030 four-byte form one.
qsizetype charactersIn(QByteArrayView bytes)
{
    qsizetype count = 0;
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size; ++count) {
        const uchar byte = data[at];
        if (byte == '\r' && at + 1 < size && data[at + 1] == '\n')
            at += 2;
        else if (byte >= 0x81 && byte <= 0xFE && at + 1 < size)
            at += data[at + 1] >= 0x30 && data[at + 1] <= 0x39 && at + 3 < size ? 4 : 2;
        else
            ++at;
    }
    return count;
}

// Makes a folder of the history readable by its owner alone; an existing one is left as it is.
void makeFolder(const QString &path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST)
        return;
    throw cannotCreateFile(path, systemErrorText(errno));
}

// Whether the version's file holds exactly bytes; one that cannot be read does not.
bool holdsBytes(const HistoryVersion &version, QByteArrayView bytes)
{
    QFile file(version.path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.size() != bytes.size())
        return false;
    constexpr qint64 Chunk = 1 << 20;
    QByteArray chunk(qsizetype(qMin<qint64>(Chunk, qMax<qint64>(bytes.size(), 1))),
                     Qt::Uninitialized);
    for (qsizetype at = 0; at < bytes.size();) {
        const qint64 read = file.read(chunk.data(), qMin<qint64>(Chunk, bytes.size() - at));
        if (read <= 0 || QByteArrayView(chunk.constData(), read) != bytes.sliced(at, read))
            return false;
        at += read;
    }
    return true;
}

qint64 statvfsFreeSpace(const QString &path)
{
    // The history's folders may not exist yet: the nearest folder that does tells.
    QString at = path;
    struct statvfs info
    {
    };
    while (::statvfs(QFile::encodeName(at).constData(), &info) != 0) {
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            return -1;
        at = parent;
    }
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

} // namespace

QString ChapterHistory::defaultRoot()
{
    // Not the application's own data location: that follows the application's name, which
    // tests change, and the history must be where the writer was told it is.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/qinghe-novel/history");
}

QString ChapterHistory::oldKeptVersionsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/qinghe-novel/versions");
}

QString ChapterHistory::novelKey(const QString &chapterFolder)
{
    // Links resolved, so every path to the same folder names the same novel.
    QString path = QFileInfo(chapterFolder).canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(QFileInfo(chapterFolder).absoluteFilePath());
    return QString::fromLatin1(
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// The versions whose sync failed, told by the sync thread.
struct ChapterHistory::SyncFailures
{
    std::mutex mutex;
    std::vector<std::string> paths;
};

ChapterHistory::ChapterHistory(QString root, QString chapterFolder, FreeSpaceFunction freeSpace,
                               std::function<int(int fd)> syncToDisk)
    : m_root(std::move(root)), m_chapterFolder(std::move(chapterFolder)),
      m_freeSpace(freeSpace ? std::move(freeSpace) : FreeSpaceFunction(statvfsFreeSpace)),
      m_syncFailures(std::make_shared<SyncFailures>()),
      m_sync(std::make_unique<BackgroundSync>(std::move(syncToDisk)))
{
    // A sync of its own: a version that did not reach the disk is no chapter that did not.
    m_sync->setFailureListener([failures = m_syncFailures](const std::string &path) {
        const std::lock_guard<std::mutex> lock(failures->mutex);
        failures->paths.push_back(path);
    });
}

ChapterHistory::~ChapterHistory()
{
    // A history on a disk that stopped answering does not keep the program from ending.
    static_cast<void>(m_sync->flushWithin(std::chrono::seconds(10)));
    m_sync->setFailureListener(nullptr);
}

void ChapterHistory::reportSyncFailure()
{
    std::vector<std::string> paths;
    {
        const std::lock_guard<std::mutex> lock(m_syncFailures->mutex);
        paths.swap(m_syncFailures->paths);
    }
    for (const std::string &path : paths) {
        const int error = m_sync->takeFailure(path);
        if (error != 0)
            throw Failure(QStringLiteral("Cannot write file \"%1\" to the disk. %2")
                              .arg(QDir::toNativeSeparators(QString::fromStdString(path)),
                                   systemErrorText(error)));
    }
}

QString ChapterHistory::novelFolder() const
{
    // Fixed on first use: the chapter folder may not exist before the program has made it.
    if (m_novelKey.isEmpty())
        m_novelKey = novelKey(m_chapterFolder);
    return m_root + QLatin1Char('/') + m_novelKey;
}

QString ChapterHistory::chapterFolder(int chapter) const
{
    return QStringLiteral("%1/%2").arg(novelFolder()).arg(chapter, 2, 10, QLatin1Char('0'));
}

QString ChapterHistory::fileName(const HistoryVersion &version)
{
    const int offset = version.time.offsetFromUtc() / 60;
    return QStringLiteral("%1%2%3%4-%5-%6字-%7B-%8.chr")
        .arg(version.time.toString(TimeFormat),
             offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
        .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'))
        .arg(historyReasonText(version.reason))
        .arg(version.characters)
        .arg(version.bytes)
        .arg(QString::fromLatin1(version.digest));
}

std::optional<HistoryVersion> ChapterHistory::parseFileName(const QString &fileName)
{
    const QRegularExpressionMatch match = VersionName.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<HistoryReason> reason = historyReasonFromText(match.capturedView(5));
    if (!reason)
        return std::nullopt;
    const int offset = (match.captured(3).toInt() * 60 + match.captured(4).toInt()) * 60 *
                       (match.capturedView(2) == QLatin1String("-") ? -1 : 1);
    QDateTime time = QDateTime::fromString(match.captured(1), TimeFormat);
    if (!time.isValid())
        return std::nullopt;
    time.setOffsetFromUtc(offset);
    HistoryVersion version;
    version.time = time;
    version.reason = *reason;
    version.characters = match.captured(6).toLongLong();
    version.bytes = match.captured(7).toLongLong();
    version.digest = match.captured(8).toLatin1();
    return version;
}

QList<HistoryVersion> ChapterHistory::versions(int chapter) const
{
    QList<HistoryVersion> found;
    const QDir folder(chapterFolder(chapter));
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        std::optional<HistoryVersion> version = parseFileName(entry.fileName());
        // A file cut short by a power cut, or another program's, is not shown as a version.
        if (!version || entry.size() != version->bytes)
            continue;
        version->path = entry.absoluteFilePath();
        version->chapter = chapter;
        found.append(*version);
    }
    std::sort(found.begin(), found.end(), [](const HistoryVersion &a, const HistoryVersion &b) {
        return a.time != b.time ? a.time > b.time : a.path > b.path;
    });
    return found;
}

QList<HistoryVersion> ChapterHistory::allVersions() const
{
    QList<HistoryVersion> all;
    for (int chapter = 1; chapter <= ChapterCount; ++chapter)
        all.append(versions(chapter));
    return all;
}

HistoryVersion ChapterHistory::planned(int chapter, QByteArrayView bytes, HistoryReason reason,
                                       const QDateTime &time) const
{
    HistoryVersion version;
    version.digest = digestOf(bytes);
    version.bytes = bytes.size();
    const QList<HistoryVersion> kept = versions(chapter);
    if (!kept.isEmpty() && kept.first().digest == version.digest &&
        kept.first().bytes == version.bytes && holdsBytes(kept.first(), bytes))
        return kept.first();
    version.time = time.toOffsetFromUtc(time.offsetFromUtc());
    version.reason = reason;
    version.characters = charactersIn(bytes);
    version.chapter = chapter;
    version.path = chapterFolder(chapter) + QLatin1Char('/') + fileName(version);
    return version;
}

HistoryVersion ChapterHistory::keep(int chapter, QByteArrayView bytes, HistoryReason reason,
                                    const QDateTime &time, Durability durability)
{
    HistoryVersion version = planned(chapter, bytes, reason, time);
    if (QFileInfo::exists(version.path))
        return version;

    QDir().mkpath(QFileInfo(m_root).path());
    makeFolder(m_root);
    const QString novel = novelFolder();
    makeFolder(novel);
    const QString folder = chapterFolder(chapter);
    makeFolder(folder);
    // Which novel a history belongs to, for whoever looks at the folder.
    const QString novelPath = novel + QLatin1Char('/') + NovelPathFile;
    if (!QFileInfo::exists(novelPath)) {
        // Only a help for whoever looks: a note that cannot be written keeps no version back.
        const FileDescriptor note(::open(QFile::encodeName(novelPath).constData(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         0600));
        const QByteArray text =
            QFile::encodeName(QFileInfo(m_chapterFolder).absoluteFilePath()) + '\n';
        if (note.get() >= 0)
            static_cast<void>(writeAllAt(note.get(), text.constData(), text.size(), 0));
    }

    // Whole under its name or not there at all, whatever stops the program.
    const bool syncHere = durability == Durability::BeforeReturning;
    FileDescriptor file = replacePrivateFile(version.path, bytes, syncHere);
    if (syncHere)
        return version;
    // The bytes and the name reach the disk off the key that kept them.
    FileDescriptor folderDescriptor(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    m_sync->savedFile(QFile::encodeName(version.path).toStdString(), std::move(file),
                      std::move(folderDescriptor), FileDescriptor());
    return version;
}

QByteArray ChapterHistory::read(const HistoryVersion &version, qint64 limit)
{
    const auto openFailure = [&](int errorNumber) {
        return cannotOpenFile(version.path, systemErrorText(errorNumber));
    };
    const FileDescriptor file(::open(QFile::encodeName(version.path).constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        throw openFailure(errno);
    struct stat info
    {
    };
    if (::fstat(file.get(), &info) != 0)
        throw openFailure(errno);
    if (!S_ISREG(info.st_mode))
        throw openFailure(EINVAL);
    // No version file is trusted to be small.
    if (info.st_size > limit)
        throw Failure(TextCapacity::ExceededMessage);
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    if (readAllAt(file.get(), bytes, 0) != 0)
        throw streamReadError();
    // A version whose bytes are not the ones it was kept with (cut short or garbled by a power
    // cut, changed by hand) is not shown as that version.
    if (bytes.size() != version.bytes || digestOf(bytes) != version.digest)
        throw streamReadError();
    return bytes;
}

qint64 ChapterHistory::freeSpace() const
{
    return m_freeSpace(novelFolder());
}

void ChapterHistory::remove(const HistoryVersion &version)
{
    if (::unlink(QFile::encodeName(version.path).constData()) != 0 && errno != ENOENT)
        throw Failure(QStringLiteral("Cannot delete file \"%1\". %2")
                          .arg(QDir::toNativeSeparators(version.path), systemErrorText(errno)));
}
