#pragma once

#include "chapters/chapterhistory.h"
#include "chapters/chapterstate.h"
#include "chapters/historythinning.h"
#include "failure/failure.h"

#include <QByteArray>
#include <QDateTime>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

/**
 * Decides when a chapter's text becomes a version in its history, from what happens to the
 * editor's text (never from saves, so the history goes on while saves are held or failing):
 * - the first time a chapter is opened in a run, the text found;
 * - when the writer leaves the chapter or closes the window, the text, if it changed since the
 *   last version;
 * - before an edit once the characters removed since the last version pass the larger of
 *   RemovalFloor and a tenth of the chapter, the text before that edit (whole under its name
 *   before the edit's save, synced by the history's thread);
 * - Interval after the first change not yet kept, the text then: the window looks every 30
 *   seconds, so a version comes within 5 minutes of that change.
 * Identical bytes are never kept twice in a row.
 *
 * A version that cannot be kept (the folder cannot be written, the disk is nearly full) never
 * stops the chapter's save: the failure waits until reportFailure(), which the writer hears
 * once in a run. Nothing new is kept while less than FreeSpaceFloor (or four times the
 * version) would be left free, so the history never takes the space a chapter's save needs.
 */
class HistoryKeeper
{
public:
    using Clock = std::function<QDateTime()>;
    using TextSource = std::function<QByteArray()>;

    static constexpr std::chrono::seconds Interval{270};
    static constexpr qsizetype RemovalFloor = 300;
    static constexpr qint64 FreeSpaceFloor = qint64(256) << 20;

    /** clock: none takes the system's. */
    explicit HistoryKeeper(ChapterHistory &history, Clock clock = nullptr);

    ChapterHistory &history() { return m_history; }
    /** Thins to another size bound than HistoryThinning::SizeBound. */
    void setSizeBound(qint64 bound) { m_sizeBound = bound; }
    QDateTime now() const { return m_clock(); }

    /** The chapter was loaded (or created) with text; the first time in a run, it is kept. */
    void opened(int chapter, QByteArrayView text);

    /**
     * The chapter's text changed: removed characters went (see the class); before gives the
     * text as it was before this change, asked for only when that version is kept.
     */
    void changed(int chapter, qsizetype removed, const TextSource &before);

    /**
     * Every match of a phrase in the chapter is about to be replaced: its text as it is now is
     * kept first, so it is on disk before the save of the replaced text.
     */
    void replacingAll(int chapter, QByteArrayView text);

    /** The writer leaves the chapter (Switched) or closes the window (Closed). */
    void leaving(int chapter, QByteArrayView text, HistoryReason reason);

    /** When the next timed version is due; nothing while no change waits. */
    std::optional<QDateTime> due() const;

    /** Keeps the chapter's text when a timed version is due. */
    void keepIfDue(int chapter, const TextSource &text);

    /**
     * The version these bytes would become at time (an existing one when the newest holds
     * them).
     * Throws nothing.
     */
    HistoryVersion planned(int chapter, QByteArrayView bytes, HistoryReason reason,
                           const QDateTime &time) const;

    /**
     * Keeps a version the writer needs kept before the text changes (one given up, or the text
     * a restore replaces). Throws the Failure when it cannot be kept: then nothing may change.
     */
    HistoryVersion keepNow(int chapter, QByteArrayView bytes, HistoryReason reason);
    /** The same, as kept at time (the time a question named the version by). */
    HistoryVersion keepNow(int chapter, QByteArrayView bytes, HistoryReason reason,
                           const QDateTime &time);

    /**
     * Thins the novel's history (HistoryThinning) when a version was kept since the last
     * thinning, and once at the start: for a quiet moment, never a key.
     */
    void thin();

    /**
     * Throws the first failure of keeping or thinning that the writer has not heard of yet; the
     * writer hears of one once in a run. Returns when there is none.
     */
    void reportFailure();

private:
    struct ChapterState
    {
        bool opened = false;
        bool changed = false;
        qsizetype removed = 0;
        qsizetype keptCharacters = 0;
        QDateTime firstUnkept;
    };

    ChapterState &stateOf(int chapter);
    void keepQuietly(int chapter, QByteArrayView bytes, HistoryReason reason);
    void checkFreeSpace(qint64 bytes) const;
    void kept(int chapter, const HistoryVersion &version);
    void noteFailure(const Failure &failure);

    ChapterHistory &m_history;
    Clock m_clock;
    // Indexed by chapter; 0 stands for no chapter.
    std::array<ChapterState, ChapterCount + 1> m_chapters;
    std::optional<Failure> m_failure;
    bool m_told = false;
    bool m_thinningDue = true;
    qint64 m_sizeBound;
};
