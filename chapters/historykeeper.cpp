/*
 * Turns editor events (open, change, replace all, leave, timer ticks) into versions in a
 * ChapterHistory, keeping per-chapter state of what still waits unkept. Event methods keep through
 * keepQuietly, which holds a failure for later, while keepNow lets it throw. Each successful keep
 * makes thinning due, and reportFailure() hands the held failure to the writer at most once in a
 * run.
 */
#include "chapters/historykeeper.h"

#include <QDir>

#include <algorithm>
#include <utility>

namespace {

// A tenth of the last kept version, never below RemovalFloor: 5000 kept characters give 500, and
// 2000 give 300, as does a chapter with nothing kept yet.
qsizetype removalThreshold(qsizetype chapterCharacters)
{
    return std::max(HistoryKeeper::RemovalFloor, chapterCharacters / 10);
}

} // namespace

HistoryKeeper::HistoryKeeper(ChapterHistory &history, Clock clock)
    : m_history(history),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      m_sizeBound(HistoryThinning::SizeBound)
{
}

HistoryKeeper::ChapterState &HistoryKeeper::stateOf(int chapter)
{
    // Out-of-range chapters are clamped, not rejected: -3 reads slot 0 and ChapterCount + 5 reads
    // slot ChapterCount.
    return m_chapters.at(std::size_t(std::clamp(chapter, 0, int(m_chapters.size()) - 1)));
}

void HistoryKeeper::opened(int chapter, QByteArrayView text)
{
    ChapterState &state = stateOf(chapter);
    // std::exchange marks the chapter opened and returns its previous flag, so only the first call
    // in a run keeps.
    const bool first = !std::exchange(state.opened, true);
    // A chapter opened again in the same run still holds what it was left with: nothing waits.
    state.changed = false;
    state.removed = 0;
    state.firstUnkept = QDateTime();
    if (first)
        keepQuietly(chapter, text, HistoryReason::Opened);
}

void HistoryKeeper::changed(int chapter, qsizetype removed, const TextSource &before)
{
    ChapterState &state = stateOf(chapter);
    state.removed += removed;
    // Only an edit that itself removes text can trigger this, and the threshold is measured
    // against the last kept version, not the current text.
    if (removed > 0 && state.removed >= removalThreshold(state.keptCharacters)) {
        // The text before this edit: on disk before the save that removes it replaces the
        // chapter, so a kill right after the key still leaves it.
        keepQuietly(chapter, before(), HistoryReason::LargeRemoval);
        state.removed = 0;
    }
    // A successful keep above has cleared changed through kept(), so this edit starts a fresh
    // wait.
    if (!state.changed) {
        state.changed = true;
        state.firstUnkept = m_clock();
    }
}

void HistoryKeeper::replacingAll(int chapter, QByteArrayView text)
{
    keepQuietly(chapter, text, HistoryReason::ReplacedAll);
}

void HistoryKeeper::leaving(int chapter, QByteArrayView text, HistoryReason reason)
{
    if (stateOf(chapter).changed)
        keepQuietly(chapter, text, reason);
}

std::optional<QDateTime> HistoryKeeper::due() const
{
    std::optional<QDateTime> next;
    for (const ChapterState &state : m_chapters)
        if (state.changed && state.firstUnkept.isValid()) {
            // Each waiting chapter is due Interval after its first unkept change, and the earliest
            // wins: a change at 10:00:00 is due at 10:04:30.
            const QDateTime at = state.firstUnkept.addSecs(
                std::chrono::duration_cast<std::chrono::seconds>(Interval).count());
            if (!next || at < *next)
                next = at;
        }
    return next;
}

void HistoryKeeper::keepIfDue(int chapter, const TextSource &text)
{
    const ChapterState &state = stateOf(chapter);
    // Returns until 270 seconds have passed since the first unkept change; text() is called only
    // when the version is kept.
    if (!state.changed || !state.firstUnkept.isValid() ||
        state.firstUnkept.secsTo(m_clock()) <
            std::chrono::duration_cast<std::chrono::seconds>(Interval).count())
        return;
    keepQuietly(chapter, text(), HistoryReason::Timed);
}

HistoryVersion HistoryKeeper::planned(int chapter, QByteArrayView bytes, HistoryReason reason,
                                      const QDateTime &time) const
{
    return m_history.planned(chapter, bytes, reason, time);
}

HistoryVersion HistoryKeeper::keepNow(int chapter, QByteArrayView bytes, HistoryReason reason)
{
    return keepNow(chapter, bytes, reason, m_clock());
}

HistoryVersion HistoryKeeper::keepNow(int chapter, QByteArrayView bytes, HistoryReason reason,
                                      const QDateTime &time)
{
    // Unlike keepQuietly, a failure here reaches the caller, and the chapter's waiting state is
    // left as it was.
    checkFreeSpace(bytes.size());
    HistoryVersion version = m_history.keep(chapter, bytes, reason, time);
    m_thinningDue = true;
    return version;
}

void HistoryKeeper::keepQuietly(int chapter, QByteArrayView bytes, HistoryReason reason)
{
    // The chapter's save goes on whatever becomes of its version; the writer hears of the
    // failure once the save is done (reportFailure).
    try {
        checkFreeSpace(bytes.size());
        // On a key, or between keys: synced by the history's own thread.
        kept(chapter,
             m_history.keep(chapter, bytes, reason, m_clock(), ChapterHistory::Durability::Soon));
        m_thinningDue = true;
    } catch (const Failure &failure) {
        noteFailure(failure);
        // Not kept: a change still waits, and the interval starts again rather than trying
        // on every key.
        ChapterState &state = stateOf(chapter);
        state.removed = 0;
        // changed is left as it was, so a chapter with a pending change becomes due again one
        // Interval from now.
        state.firstUnkept = m_clock();
    }
}

void HistoryKeeper::checkFreeSpace(qint64 bytes) const
{
    // A 100 MiB version raises the floor to 400 MiB, so 500 MiB must be free; a negative
    // freeSpace() skips the check.
    const qint64 floor = std::max(FreeSpaceFloor, 4 * bytes);
    const qint64 free = m_history.freeSpace();
    if (free >= 0 && free - bytes < floor)
        throw Failure(QStringLiteral("The chapter history keeps no new versions while less than "
                                     "%1 MB is free on the disk of \"%2\"")
                          .arg(floor >> 20)
                          .arg(QDir::toNativeSeparators(m_history.novelFolder())));
}

void HistoryKeeper::kept(int chapter, const HistoryVersion &version)
{
    ChapterState &state = stateOf(chapter);
    state.changed = false;
    state.removed = 0;
    state.firstUnkept = QDateTime();
    state.keptCharacters = version.characters;
}

void HistoryKeeper::thin()
{
    // Cleared before trying, so a failing thinning waits for the next kept version; it starts
    // true, so the first call thins.
    if (!std::exchange(m_thinningDue, false))
        return;
    try {
        const HistoryThinning thinning =
            HistoryThinning::decide(m_history.allVersions(), m_clock(), m_sizeBound);
        for (const HistoryVersion &version : thinning.drop)
            ChapterHistory::remove(version);
        // Versions are dropped before this check, so the size error comes only after the allowed
        // thinning is done.
        if (thinning.overBound)
            throw Failure(
                QStringLiteral("The chapter history in \"%1\" is larger than %2 MB and holds "
                               "only versions that are never removed unasked; remove some of "
                               "them to make room")
                    .arg(QDir::toNativeSeparators(m_history.novelFolder()))
                    .arg(m_sizeBound >> 20));
    } catch (const Failure &failure) {
        noteFailure(failure);
    }
}

void HistoryKeeper::noteFailure(const Failure &failure)
{
    // Only the first failure is held, and none once the writer has been told.
    if (!m_told && !m_failure)
        m_failure = failure;
}

void HistoryKeeper::reportFailure()
{
    try {
        // A sync failure is only noted, so an earlier keep or thinning failure still comes first.
        m_history.reportSyncFailure();
    } catch (const Failure &failure) {
        noteFailure(failure);
    }
    if (!m_failure)
        return;
    m_told = true;
    const Failure failure = *std::exchange(m_failure, std::nullopt);
    throw failure;
}
