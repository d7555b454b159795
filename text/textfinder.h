#pragma once

#include <QString>

#include <optional>
#include <vector>

class QTextDocument;

/** A found phrase: where it starts in the document, in characters, and how many it spans. */
struct TextMatch
{
    int position = 0;
    int length = 0;

    int end() const { return position + length; }
    friend bool operator==(const TextMatch &a, const TextMatch &b)
    {
        return a.position == b.position && a.length == b.length;
    }
};

/**
 * Finding a phrase in a text document, on its characters: a chapter's bytes are never
 * searched, as two characters' code page bytes can spell a third across them. A match lies
 * within one paragraph; a phrase that holds a line break matches nothing (holdsLineBreak).
 * Without CaseSensitive, letters match whatever their case. Nothing here changes the document.
 */
namespace TextFinder {

enum class Direction { Forward, Backward };

struct Result
{
    std::optional<TextMatch> match;
    // The match was found only after the search went past the end (or the start) and went on
    // from the other end of the document.
    bool wrapped = false;
};

/** True when text holds a paragraph or line break of any kind (CR, LF, U+2028, U+2029). */
bool holdsLineBreak(const QString &text);

/**
 * The next match of phrase: Forward, the first that starts at or after from; Backward, the
 * last that ends at or before from. When there is none that way, the search goes on from the
 * other end of the document (wrapped). No match for an empty phrase.
 */
Result find(const QTextDocument &document, const QString &phrase, int from, Direction direction,
            Qt::CaseSensitivity caseSensitivity);

/** Every match of phrase, in document order and never overlapping. */
std::vector<TextMatch> findAll(const QTextDocument &document, const QString &phrase,
                               Qt::CaseSensitivity caseSensitivity);

/** True when text is exactly a match of phrase, as find() would match it. */
bool isMatch(const QString &text, const QString &phrase, Qt::CaseSensitivity caseSensitivity);

} // namespace TextFinder
