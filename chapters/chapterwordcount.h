#pragma once

#include "text/wordcount.h"

#include <QString>

#include <optional>

/** A chapter file's figures, or why there are none. */
struct ChapterWordCount
{
    std::optional<WordCount> count; // none when the file could not be read
    QString failure;                // then the failure's message, as the failure box gets it
};

/**
 * Counts a chapter's file as it is on disk, read with the chapter load's guarded open
 * (readChapterFile) and its line breaks read as the load reads them; a missing file is an empty
 * chapter (all 0). Throws nothing: an unreadable chapter comes back with its failure's message.
 */
ChapterWordCount countChapterFile(int chapter);
