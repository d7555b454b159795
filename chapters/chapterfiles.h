#pragma once

#include <QString>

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

/** "<working folder>/novel/01.chr" … "<working folder>/novel/04.chr" for chapters 1 to 4. */
QString chapterFilePath(int chapter);

/**
 * The chapter file's path as messages show it: the same path, which names the chapter's real
 * place also while the current directory is gone.
 */
QString chapterFileFullPath(int chapter);

/**
 * Creates the chapter folder when it is not an existing folder. Throws Failure with the
 * I/O message for the creation's error number (a plain file named "novel" gives "I/O error 17").
 */
void EnsureChapterFolder();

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
