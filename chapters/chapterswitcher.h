#pragma once

#include "chapters/chapterstate.h"
#include "chapters/filereplacer.h"
#include "chapters/otherwrite.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class BackgroundSync;
class ChapterEditor;
class HistoryKeeper;
class VersionChooser;

/**
 * Keeps the shown chapter's file equal to the editor: opens chapter 1 at start-up, switches
 * chapters on the chapter commands and saves the current chapter on every change of the text.
 * A chapter file that another program wrote since it was loaded or saved is never saved over
 * unasked: once that program has finished writing it (OtherWrite), the writer chooses which
 * version to keep, and the other is kept whole in the chapter's history; the same bytes as the
 * editor's are no other version. Until then the chapter is not saved, and the writer types on. The
 * history also hears of every opening, change and leaving of a chapter (HistoryKeeper); a version
 * it could not keep never stops a save, and is reported after it. Failures are Failure exceptions
 * from the chapter file operations; nothing here catches them, so a failed step leaves the state it
 * had reached.
 */
class ChapterSwitcher
{
public:
    using Clock = std::function<OtherWrite::Clock::time_point()>;
    /** How often lookAgain() is due while needsLooks(). */
    static constexpr std::chrono::milliseconds LookInterval{250};

    /**
     * Saves go through sync, which makes them durable; chooser asks the writer which version
     * to keep; history keeps the chapters' versions. All must outlive this object. clock
     * measures how long another program has been writing (none: the system's steady clock).
     */
    ChapterSwitcher(ChapterEditor &memo, BackgroundSync &sync, VersionChooser &chooser,
                    HistoryKeeper &history, Clock clock = nullptr);

    const ChapterState &state() const { return m_state; }

    /**
     * Loads chapter 1 (or creates its empty file), then makes it current and arms auto-save.
     * A version of it the history could not keep is told by reportHistoryFailure().
     */
    void OpenFirstChapter();

    /**
     * Opens chapter 1 to 4: loads its file, or empties the editor and creates an empty file.
     * When another program wrote the chapter being left, the writer first chooses which
     * version of it to keep. A version the history could not keep is told by
     * reportHistoryFailure().
     */
    void SwitchToChapter(int chapter);

    /**
     * Throws the history's failure the writer has not heard of (once a run); for the handlers
     * whose own work goes on after the chapter step. Returns when there is none.
     */
    void reportHistoryFailure();

    /**
     * The editor's change event: saves the current chapter while auto-save is armed. When
     * another program wrote the chapter's file, nothing is saved until the writer has chosen
     * which version to keep.
     */
    void Memo1Change();

    /**
     * Something happened in the chapter folder to the entry named name (empty: the folder
     * itself): when another program is writing the current chapter's file, the chapter waits
     * for it to finish (see lookAgain).
     */
    void chapterFolderChanged(const QString &name);

    /**
     * When another program wrote the current chapter's file, decides now, finished or not:
     * when the file holds another version, the writer chooses which to keep (as the window
     * closes, say: the editor's version would be gone with it).
     */
    void checkChapterOnDisk();

    /** True while another program's writing is followed: lookAgain() is due every LookInterval. */
    bool needsLooks() const;

    /**
     * Looks whether the other program has finished writing the chapter: then the same bytes as
     * the editor's are taken as they are and saving goes on, and another version is asked
     * about; past OtherWrite::Bound the writer is asked anyway. Versions still being written
     * when the writer chose go into the history once complete. Throws the failures of the
     * question's steps and of the history.
     */
    void lookAgain();

    /**
     * Puts a version of the current chapter into the editor as one change the writer can undo,
     * saved like any change; the text it replaces is kept in the history first. Throws Failure
     * when chapter is no longer the current one, when that text cannot be kept (nothing then
     * changes), or "Text exceeds memo capacity".
     */
    void restoreVersion(int chapter, const QByteArray &bytes);

    /**
     * Every match of a phrase in the open chapter is about to be replaced as one edit: the
     * chapter's text is kept in its history first (a failure to keep it is told as the
     * history's failures are, and the replace goes on). Throws Failure "No chapter is open".
     */
    void replacingAll();

    /**
     * The history's quiet work: keeps the current chapter's text when a timed version is due,
     * and thins the history. Throws the history's failure the writer has not heard of.
     */
    void keepDueVersion();

    /** Keeps the current chapter's text, as the window closes, if it changed since its last
     * version. */
    void keepVersionAtClose();

    /** The folder holding the current chapter's file, to be watched; empty before one opens. */
    QString watchedFolder() const;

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

    /** True while a chapter is open and every change of the editor's text saves it. */
    bool isChapterOpen() const;

private:
    // That, and nobody is being asked which version to keep.
    bool isEditingUnasked() const;
    void saveCurrentChapter();
    void startWaiting();
    void decideOnChapterFile(OpenWriters writers);
    void settleChangedChapter(OpenWriters writers = OpenWriters::None);
    void keepDiskVersion(const QDateTime &asked);
    void keepEditorVersion(const QDateTime &asked);
    void openedChapter(int chapter);

    ChapterEditor &m_memo;
    BackgroundSync &m_sync;
    VersionChooser &m_chooser;
    HistoryKeeper &m_history;
    ChapterState m_state;
    // What is known of the current chapter's file between its saves.
    ReplacementMemory m_memory;
    // The writer is being asked: no save of the chapter until the answer.
    bool m_asking = false;
    Clock m_clock;
    // Another program is writing the current chapter: no save of it until it has finished.
    std::optional<OtherWrite> m_otherWrite;
    UnfinishedVersions m_unfinished;
};
