#pragma once

#include "chapters/filereplacer.h"

#include <QString>

#include <optional>

class BackgroundSync;
class ChapterEditor;

/** The folder holding the chapter files, inside the working folder. */
inline const QString ChapterFolder = QStringLiteral("novel");

/**
 * Fixes the working folder, the one that holds the chapter folder, as an absolute path; taken
 * once at start, before anything reaches a chapter. Every chapter path is then this path joined
 * with the chapter's, looked up afresh by each use, so storage that went away and was mounted
 * again at the same place is reached again, whatever became of the current directory. An empty
 * path (the start) means the current directory at each use.
 */
void setWorkingFolder(const QString &absolutePath);

/** The working folder: the one fixed at start, otherwise the current directory. */
QString workingFolder();

/** The chapter folder: "<working folder>/novel". */
QString chapterFolderPath();

/**
 * "<working folder>/novel/01.chr" … "<working folder>/novel/04.chr" for chapters 1 to 4: also the
 * path messages show, which names the chapter's real place while the current directory is gone.
 */
QString chapterFilePath(int chapter);

/**
 * Creates the chapter folder when it is not an existing folder. Throws Failure with the
 * I/O message for the creation's error number (a plain file named "novel" gives "I/O error 17").
 */
void ensureChapterFolder();

/** True when the chapter's file exists and is not a folder. Never fails. */
bool ChapterFileExists(int chapter);

/**
 * Reads the chapter's file whole, makes its line breaks CR LF and puts it into the editor,
 * unless the editor already holds exactly that text (then nothing changes at all).
 * Holds a shared lock while reading, so it fails when another program holds the file locked
 * for writing. A pipe, device or socket is never opened: it fails as an unreadable file does.
 * Throws Failure "Cannot open file "<path>". <reason>", "Text exceeds memo capacity" or "Stream
 * read error".
 */
void LoadChapterFile(int chapter, ChapterEditor &memo);

/** The same, and memory then knows the version read (and nothing else of the file). */
void LoadChapterFile(int chapter, ChapterEditor &memo, ReplacementMemory &memory);

/** What a look at a chapter's file finds, against the version memory knows. */
enum class ChapterFileState {
    Known,      // the version memory knows, perhaps touched or rewritten with the same bytes
    Absent,     // no file (deleted): the next save writes it anew
    Changed,    // other bytes than memory's version
    Unreadable, // locked by a writer, or unreadable just now: the next save meets it again
};

/**
 * Looks whether the chapter's file still holds the version memory knows; its bytes are read
 * only when its size, identity or time changed. Throws nothing.
 */
ChapterFileState examineChapterFile(int chapter, ReplacementMemory &memory);

/** A chapter's file as it is. */
struct ChapterFileContent
{
    QByteArray bytes;
    DiskVersion version;
};

/**
 * Reads the chapter's file exactly as it is; none when there is no file. Throws Failure "Cannot
 * open file "<path>". <reason>" or "Stream read error".
 */
std::optional<ChapterFileContent> readChapterFile(int chapter);

/**
 * Reports, once, that sync could not make the chapter's last save durable (its sync or close
 * failed, or it was not done in time): throws Failure "Cannot write file "<path>" to the disk.
 * <reason>"; returns when there is nothing to report.
 */
void reportSyncFailure(int chapter, BackgroundSync &sync);

/**
 * Writes the editor's whole text into the chapter's file, creating it when missing (see
 * replaceFileContents: the file holds its previous text or the new one at every instant, and
 * stays the same file to the writer). The written file is handed to sync to reach the disk.
 * When sync could not make an earlier save of this chapter durable, that is reported instead
 * (reportSyncFailure) and nothing is written: the next save writes the text anew.
 * Throws Failure "Cannot create file "<path>". <reason>", "Stream write error", "Cannot restore
 * file "<path>" after a failed write. <reason>" or "Cannot write file "<path>" to the disk.
 * <reason>".
 */
void SaveChapterFile(int chapter, const ChapterEditor &memo, BackgroundSync &sync);

/**
 * The same, for a chapter whose file memory knows: when another program left other bytes in
 * it than memory's version, nothing is written and false is returned. Afterwards memory knows
 * the version written.
 */
[[nodiscard]] bool SaveChapterFile(int chapter, const ChapterEditor &memo, BackgroundSync &sync,
                                   ReplacementMemory &memory);
