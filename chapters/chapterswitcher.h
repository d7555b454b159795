#pragma once

#include "chapters/chapterstate.h"

#include <chrono>

class BackgroundSync;
class ChapterEditor;

/**
 * Keeps the shown chapter's file equal to the editor: opens chapter 1 at start-up, switches
 * chapters on the chapter commands and saves the current chapter on every change of the text.
 * Failures are Failure exceptions from the chapter file operations; nothing here catches them,
 * so a failed step leaves the state it had reached.
 */
class ChapterSwitcher
{
public:
    static constexpr int ChapterCount = 4;

    /** Saves go through sync, which makes them durable; it must outlive this object. */
    ChapterSwitcher(ChapterEditor &memo, BackgroundSync &sync);

    const ChapterState &state() const { return m_state; }

    /** Loads chapter 1 (or creates its empty file), then makes it current and arms auto-save. */
    void OpenFirstChapter();

    /** Opens chapter 1 to 4: loads its file, or empties the editor and creates an empty file. */
    void SwitchToChapter(int chapter);

    /** The editor's change event: saves the current chapter while auto-save is armed. */
    void Memo1Change();

    /**
     * Reports a failed sync of the chapter's last save (see reportSyncFailure) unless the
     * writer is typing into it, whose next save reports it then. Throws that Failure; returns
     * when there is nothing to report now.
     */
    void checkSyncOf(int chapter);

    /**
     * Ends the editing for good, as the window closes: no change saves any more, and the
     * syncs of the saves made are waited for, at most bound (one not done by then counts as
     * failed). checkSyncOf then reports every chapter's failure. Never fails.
     */
    void finishSaving(std::chrono::milliseconds bound);

    /** False when a chapter's newest save is known not to be on the disk (see checkSyncOf). */
    bool allSavesDurable();

private:
    ChapterEditor &m_memo;
    BackgroundSync &m_sync;
    ChapterState m_state;
};
