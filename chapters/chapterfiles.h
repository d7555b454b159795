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
 * for writing. Throws Failure "Cannot open file "<path>". <reason>", "Text exceeds memo
 * capacity" or "Stream read error".
 */
void LoadChapterFile(int chapter, ChapterEditor &memo);

/**
 * Writes the editor's whole text into the chapter's file, creating it when missing.
 * Holds an exclusive lock while writing and never shortens the file before it has the lock.
 * A read-only file (no write permission bit) is never written, whoever runs the program.
 * When the write fails (disk full, quota, file-size limit) the file keeps its previous
 * content. Throws Failure "Cannot create file "<path>". <reason>" or "Stream write error".
 * The process must ignore SIGXFSZ so that a file-size limit fails the write instead of
 * ending the program.
 */
void SaveChapterFile(int chapter, const ChapterEditor &memo);
