#include "text/textfinder.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace TextFinder {

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool findable(const QString &phrase)
{
    return !phrase.isEmpty() && !holdsLineBreak(phrase);
}

// The first match starting at or after from and before before.
std::optional<TextMatch> findForward(const QTextDocument &document, const QString &phrase, int from,
                                     Qt::CaseSensitivity caseSensitivity,
                                     int before = std::numeric_limits<int>::max())
{
    const int start = std::clamp(from, 0, document.characterCount() - 1);
    QTextBlock block = document.findBlock(start);
    // Where each block starts is counted on rather than asked: the document finds it in a tree.
    int position = block.position();
    qsizetype offset = start - position;
    for (; block.isValid() && position < before;
         position += block.length(), block = block.next(), offset = 0) {
        // A block is read only when it can hold the phrase at all.
        if (block.length() - 1 - offset < phrase.size())
            continue;
        const qsizetype at = block.text().indexOf(phrase, offset, caseSensitivity);
        if (at >= 0 && position + at < before)
            return TextMatch{position + int(at), int(phrase.size())};
    }
    return std::nullopt;
}

// The last match ending at or before to and after after.
std::optional<TextMatch> findBackward(const QTextDocument &document, const QString &phrase, int to,
                                      Qt::CaseSensitivity caseSensitivity, int after = -1)
{
    const int end = std::clamp(to, 0, document.characterCount() - 1);
    QTextBlock block = document.findBlock(end);
    int position = block.position();
    // How many of the block's characters lie before the end of the search.
    qsizetype before = end - position;
    while (block.isValid() && position + before > after) {
        const qsizetype lastStart = before - phrase.size();
        if (lastStart >= 0) {
            const qsizetype at = block.text().lastIndexOf(phrase, lastStart, caseSensitivity);
            if (at >= 0 && position + at + phrase.size() > after)
                return TextMatch{position + int(at), int(phrase.size())};
        }
        block = block.previous();
        before = block.length() - 1;
        position -= block.length();
    }
    return std::nullopt;
}

} // namespace

bool holdsLineBreak(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isLineBreak);
}

Result find(const QTextDocument &document, const QString &phrase, int from, Direction direction,
            Qt::CaseSensitivity caseSensitivity)
{
    if (!findable(phrase))
        return {};
    const int end = document.characterCount() - 1;
    // Round the end only as far as the first pass began: a chapter without the phrase is read
    // once, not twice.
    if (direction == Direction::Forward) {
        if (auto match = findForward(document, phrase, from, caseSensitivity))
            return {match, false};
        return {findForward(document, phrase, 0, caseSensitivity, from), true};
    }
    if (auto match = findBackward(document, phrase, from, caseSensitivity))
        return {match, false};
    return {findBackward(document, phrase, end, caseSensitivity, from), true};
}

std::vector<TextMatch> findAll(const QTextDocument &document, const QString &phrase,
                               Qt::CaseSensitivity caseSensitivity)
{
    std::vector<TextMatch> matches;
    if (!findable(phrase))
        return matches;
    int position = 0;
    for (QTextBlock block = document.begin(); block.isValid();
         position += block.length(), block = block.next()) {
        if (block.length() - 1 < phrase.size())
            continue;
        const QString text = block.text();
        for (qsizetype at = text.indexOf(phrase, 0, caseSensitivity); at >= 0;
             at = text.indexOf(phrase, at + phrase.size(), caseSensitivity))
            matches.push_back(TextMatch{position + int(at), int(phrase.size())});
    }
    return matches;
}

bool isMatch(const QString &text, const QString &phrase, Qt::CaseSensitivity caseSensitivity)
{
    return findable(phrase) && text.compare(phrase, caseSensitivity) == 0;
}

} // namespace TextFinder
