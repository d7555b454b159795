/*
 * Decides which history versions to delete. Each chapter's versions are walked oldest first and
 * thinned to a spacing that grows with age, with protected ones always kept; then, while the kept
 * ones exceed the size bound, the oldest unprotected ones of any chapter go too. Versions are
 * tracked by address into the caller's list, so equal entries stay distinct.
 */
#include "chapters/historythinning.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

// How far apart the versions of an age are kept; zero keeps them all.
milliseconds spacingAt(milliseconds age)
{
    // A version dated after now has a negative age, so it falls in the keep-all span.
    if (age < hours(4))
        return milliseconds(0);
    if (age < hours(24))
        return hours(1);
    if (age < hours(24 * 30))
        return hours(24);
    return hours(24 * 7);
}

milliseconds between(const QDateTime &earlier, const QDateTime &later)
{
    return milliseconds(earlier.msecsTo(later));
}

} // namespace

HistoryThinning HistoryThinning::decide(const QList<HistoryVersion> &versions, const QDateTime &now,
                                        qint64 sizeBound)
{
    // Oldest first, each chapter on its own.
    std::map<int, QList<const HistoryVersion *>> chapters;
    for (const HistoryVersion &version : versions)
        chapters[version.chapter].append(&version);

    HistoryThinning result;
    std::set<const HistoryVersion *> dropped;
    std::set<const HistoryVersion *> guarded;
    QList<const HistoryVersion *> kept;
    for (auto &[chapter, list] : chapters) {
        std::sort(list.begin(), list.end(), [](const HistoryVersion *a, const HistoryVersion *b) {
            return a->time != b->time ? a->time < b->time : a->path < b->path;
        });
        // This stays invalid until the first keep, so each chapter's oldest version is always
        // kept.
        QDateTime lastKept;
        for (qsizetype at = 0; at < list.size(); ++at) {
            const HistoryVersion *version = list.at(at);
            const milliseconds age = between(version->time, now);
            const bool isProtected =
                at == list.size() - 1 || isProtectedVersion(version->reason) ||
                (isBeforeLargeEdit(version->reason) && age < RemovalProtection);
            const milliseconds spacing = spacingAt(age);
            // Gaps are measured from the last kept version, not the last one seen. For versions
            // aged 50 h, 40 h and 20 h, the first is kept, the second is dropped (10 h gap, 24 h
            // spacing) and the third is kept (30 h gap, 1 h spacing).
            if (isProtected || !lastKept.isValid() || spacing == milliseconds(0) ||
                between(lastKept, version->time) >= spacing) {
                lastKept = version->time;
                kept.append(version);
                if (isProtected)
                    guarded.insert(version);
            } else {
                dropped.insert(version);
            }
        }
    }

    qint64 size = 0;
    for (const HistoryVersion *version : kept)
        size += version->bytes;
    if (size > sizeBound) {
        // kept is in chapter order, so it is sorted again by time to drop the oldest of the whole
        // novel first.
        std::sort(kept.begin(), kept.end(), [](const HistoryVersion *a, const HistoryVersion *b) {
            return a->time != b->time ? a->time < b->time : a->path < b->path;
        });
        for (const HistoryVersion *version : kept) {
            if (size <= sizeBound)
                break;
            if (guarded.count(version) != 0)
                continue;
            dropped.insert(version);
            size -= version->bytes;
        }
        // True only when every unprotected version is gone and the protected ones alone exceed the
        // bound.
        result.overBound = size > sizeBound;
    }
    for (const HistoryVersion &version : versions)
        if (dropped.count(&version) != 0)
            result.drop.append(version);
    return result;
}
