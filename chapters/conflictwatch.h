#pragma once

#include "chapters/conflictcopynotice.h"

#include <QSet>
#include <QString>

#include <optional>

class HistoryKeeper;

/**
 * Finds the conflict copies a sync tool leaves in the chapter folder (conflictCopyChapter) and
 * makes each one a version of its chapter's history (HistoryReason::SyncConflict) before the
 * writer is told of it, once: so the copy stays readable and can be restored after the sync
 * tool has removed it. Nothing in the chapter folder is ever changed, moved or added.
 *
 * Which copies were told is remembered across runs in ToldFileName in the novel's history
 * folder, a line per copy: its name, its size in bytes and its modification time in
 * nanoseconds since 1970, separated by tabs. A copy of the same name with another size or time
 * holds other bytes, and is told again.
 */
class ConflictWatch
{
public:
    /** A copy larger than this is not read: no chapter of the program's comes near it. */
    static constexpr qint64 ReadBound = qint64(256) << 20;
    static inline const QString ToldFileName = QStringLiteral("已告知的冲突副本.txt");

    /** Copies in chapterFolder go to keeper's history and are told through notice. */
    ConflictWatch(QString chapterFolder, HistoryKeeper &keeper, ConflictCopyNotice &notice);

    /**
     * Looks at the whole folder: each copy not told yet is kept, told, then remembered as told.
     * A copy that fails is tried again at the next look; the others go on. Asked again while a
     * copy is being told (the box runs events), it looks again once that look is done.
     * Throws the first Failure of the look: "Cannot open file "<path>". <reason>", "Stream read
     * error", a failure to keep the version (HistoryKeeper::keepNow), or "Cannot create file
     * "<told file>". <reason>".
     */
    void look();

    /** The folder watch reported the entry name (empty: the folder): looks if it may matter. */
    void entryChanged(const QString &name);

private:
    struct Copy
    {
        int chapter = 0;
        QString path;
        QString key; // its line in the told file
        QByteArray bytes;
    };

    void lookOnce();
    void loadTold();
    // The copy named name, unless it is told already or no regular file.
    std::optional<Copy> readCopy(int chapter, const QString &name) const;
    void rememberTold(const QString &key);

    QString m_chapterFolder;
    HistoryKeeper &m_keeper;
    ConflictCopyNotice &m_notice;
    QSet<QString> m_told;
    bool m_toldLoaded = false;
    bool m_looking = false;
    bool m_lookAgain = false;
};
