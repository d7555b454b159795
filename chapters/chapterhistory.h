#pragma once

#include "chapters/historyreason.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BackgroundSync;

/** One kept version of a chapter, as its file's name describes it. */
struct HistoryVersion
{
    QString path;
    int chapter = 0;
    QDateTime time; // when it was kept
    HistoryReason reason = HistoryReason::Opened;
    qsizetype characters = 0; // the text's length in characters, a line break counting one
    qint64 bytes = 0;         // the file's exact size
    QByteArray digest;        // 16 hex digits: a 64-bit digest of the bytes
};

/**
 * A novel's chapter history: every kept version of a chapter is a whole chapter file (its exact
 * bytes) in the chapter's own folder under the user's data folder, outside the novel:
 * "<root>/<novel key>/01/2026-12-13-205512.123+0800-切换前-1234字-5678B-0123456789abcdef.chr".
 * The name carries the time, the reason, the length in characters and bytes and a digest of
 * the bytes, so the list is read from the folder alone. A novel is the chapter folder's
 * canonical path: a second path to the same folder (a symbolic link) finds the same history, a
 * moved folder or a stick mounted elsewhere starts a new one. Folders are 0700, files 0600.
 */
class ChapterHistory
{
public:
    /** How much free space the file system of a path has; -1 when it cannot be told. */
    using FreeSpaceFunction = std::function<qint64(const QString &path)>;

    /** When a kept version must be on the disk, safe from a power cut. */
    enum class Durability {
        BeforeReturning, // keep() syncs it itself
        Soon,            // a thread of the history's syncs it (see reportSyncFailure)
    };

    /** The histories' root in the user's data folder: $XDG_DATA_HOME/qinghe-novel/history. */
    static QString defaultRoot();

    /** The folder of the copies that older versions of the program kept, unsorted by novel. */
    static QString oldKeptVersionsFolder();

    /** 16 hex digits naming the novel whose chapters lie in chapterFolder. */
    static QString novelKey(const QString &chapterFolder);

    /**
     * The history of the novel in chapterFolder, under root. The novel's key is fixed on first
     * use, from the folder as it is then. freeSpace: none takes statvfs; syncToDisk makes
     * versions kept with Durability::Soon durable (none: fsync).
     */
    ChapterHistory(QString root, QString chapterFolder, FreeSpaceFunction freeSpace = nullptr,
                   std::function<int(int fd)> syncToDisk = nullptr);
    /** Waits until every version kept is synced. */
    ~ChapterHistory();
    ChapterHistory(const ChapterHistory &) = delete;
    ChapterHistory &operator=(const ChapterHistory &) = delete;

    /** "<root>/<novel key>": the folder of this novel's histories. */
    QString novelFolder() const;
    /** "<root>/<novel key>/01" … "/04". */
    QString chapterFolder(int chapter) const;

    /**
     * The chapter's versions, newest first, from the folder's names alone (and each file's size,
     * which must match its name: a torn or foreign file is left out). Never fails: a folder
     * that cannot be read lists nothing.
     */
    QList<HistoryVersion> versions(int chapter) const;

    /** Every chapter's versions, for thinning the novel's history as one. */
    QList<HistoryVersion> allVersions() const;

    /**
     * The version that keep() would give these bytes now: the newest one when it already holds
     * exactly these bytes, otherwise a new one (not yet written). Throws nothing.
     */
    HistoryVersion planned(int chapter, QByteArrayView bytes, HistoryReason reason,
                           const QDateTime &time) const;

    /**
     * Keeps bytes as the chapter's newest version, unless the newest already holds exactly
     * these bytes (then that one is answered, and nothing written). Written to a fresh file
     * that is renamed into place once whole, so a kill leaves the whole version or none, and a
     * power cut too once it is synced (as durability asks).
     * Throws Failure "Cannot create file "<path>". <reason>" or "Stream write error".
     */
    HistoryVersion keep(int chapter, QByteArrayView bytes, HistoryReason reason,
                        const QDateTime &time, Durability durability = Durability::BeforeReturning);

    /**
     * Throws Failure "Cannot write file "<path>" to the disk. <reason>" for a version kept with
     * Durability::Soon whose sync failed since the last call; returns when there is none.
     */
    void reportSyncFailure();

    /**
     * Reads a version whole. Throws Failure "Cannot open file "<path>". <reason>", "Stream
     * read error", or "Text exceeds memo capacity" for a file larger than limit bytes, which it
     * does not read.
     */
    static QByteArray read(const HistoryVersion &version, qint64 limit);

    /** Free space where the novel's history lies (or would be made); -1 when unknown. */
    qint64 freeSpace() const;

    /** Removes a version's file; throws Failure "Cannot delete file "<path>". <reason>". */
    static void remove(const HistoryVersion &version);

    /** The file name a version carries. */
    static QString fileName(const HistoryVersion &version);
    /** A version from its file name; nothing for a name this program did not give. */
    static std::optional<HistoryVersion> parseFileName(const QString &fileName);

private:
    struct SyncFailures;

    QString m_root;
    QString m_chapterFolder;
    mutable QString m_novelKey;
    FreeSpaceFunction m_freeSpace;
    std::shared_ptr<SyncFailures> m_syncFailures;
    std::unique_ptr<BackgroundSync> m_sync;
};
