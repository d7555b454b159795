#pragma once

#include <QString>

class ChapterEditor;

/** The folder holding the chapter files, relative to the current directory. */
inline const QString ChapterFolder = QStringLiteral("novel");

/** "novel/01.chr" … "novel/04.chr" for chapters 1 to 4. */
QString chapterFilePath(int chapter);

/** The chapter file's path as messages show it: the current directory joined with it. */
QString chapterFileFullPath(int chapter);

/**
 * Creates the chapter folder when "novel" is not an existing folder. Throws Failure with the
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
 * Writes the editor's whole text into the chapter's file, creating it when missing, so that
 * the file holds either its previous text or the new one at every instant, also after a kill.
 * The file stays the same file to the writer (permission bits, owner, a symbolic link, a
 * second hard link). Holds an exclusive lock while writing, so a file locked by another
 * program fails the save. A read-only file (no write permission bit) is never written, whoever
 * runs the program; neither is a pipe, device or socket. When the write fails (disk full,
 * quota, file-size limit) the file keeps its previous content. The text reaches the disk
 * itself within about a second, off the typing path (FlushChapterFiles waits for it).
 * Throws Failure "Cannot create file "<path>". <reason>" or "Stream write error".
 * The process must ignore SIGXFSZ so that a file-size limit fails the write instead of
 * ending the program.
 */
void SaveChapterFile(int chapter, const ChapterEditor &memo);

/** Returns once every chapter saved so far is on the disk itself. */
void FlushChapterFiles();
