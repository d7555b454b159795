#pragma once

#include "chapters/chapterhistory.h"

#include <QDateTime>
#include <QList>

#include <chrono>

/**
 * Which versions of a novel's history age out, as a backup tool thins its copies: every version
 * of the last four hours, then the oldest of each hour for a day, the oldest of each day for a
 * month, the oldest of each week after that. Keeping the oldest of each span keeps what the
 * span's later changes overwrote. Never dropped: each chapter's newest version, the versions
 * the writer gave up in the question about another program's version, the sync tools'
 * conflict copies, and the versions kept before a large removal in the last month.
 *
 * Past the size bound (the whole novel's history), the remaining versions that are not
 * protected go too, oldest first; protected ones stay even then.
 */
struct HistoryThinning
{
    /** A novel's history holds at most this much, protected versions aside. */
    static constexpr qint64 SizeBound = qint64(1) << 30;
    /** How long a version kept before a large removal is protected. */
    static constexpr std::chrono::hours RemovalProtection{24 * 30};

    QList<HistoryVersion> drop; // the versions to delete
    bool overBound = false;     // still over the size bound: only protected versions are left

    /** Decides for versions (any chapters, any order) at now, with the size bound given. */
    static HistoryThinning decide(const QList<HistoryVersion> &versions, const QDateTime &now,
                                  qint64 sizeBound = SizeBound);
};
