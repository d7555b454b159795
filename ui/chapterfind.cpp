#include "ui/chapterfind.h"

#include "chapters/chapterstate.h"
#include "chapters/chapterswitcher.h"
#include "failure/failure.h"
#include "ui/tbsskinmemo.h"

#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {

// How much of a long paragraph is told around a match: a screen reader reads it whole.
constexpr qsizetype ToldAround = 60;

} // namespace

ChapterFind::ChapterFind(TbsSkinMemo &memo, ChapterSwitcher &chapters)
    : m_memo(memo), m_chapters(chapters)
{
}

ChapterFind::Found ChapterFind::find(const Query &query, TextFinder::Direction direction)
{
    m_last = query;
    const QTextCursor selection = m_memo.textCursor();
    const int from = direction == TextFinder::Direction::Forward ? selection.selectionEnd()
                                                                 : selection.selectionStart();
    return show(
        TextFinder::find(*m_memo.document(), query.phrase, from, direction, query.caseSensitivity));
}

std::pair<ChapterFind::Found, bool> ChapterFind::replace(const Query &query,
                                                         const QString &replacement)
{
    m_last = query;
    const QTextCursor selection = m_memo.textCursor();
    const bool onMatch =
        selection.hasSelection() &&
        TextFinder::isMatch(selection.selectedText(), query.phrase, query.caseSensitivity);
    if (onMatch) {
        checkWritable();
        const int start = selection.selectionStart();
        m_memo.replaceMatches({TextMatch{start, selection.selectionEnd() - start}}, replacement);
        // On from the end of what was put in, so a replacement holding the phrase is passed.
        QTextCursor after = m_memo.textCursor();
        after.setPosition(start + int(replacement.size()));
        m_memo.setTextCursor(after);
    }
    return {find(query, TextFinder::Direction::Forward), onMatch};
}

int ChapterFind::replaceAll(const Query &query, const QString &replacement)
{
    m_last = query;
    checkWritable();
    const std::vector<TextMatch> matches =
        TextFinder::findAll(*m_memo.document(), query.phrase, query.caseSensitivity);
    if (matches.empty())
        return 0;
    // Refused for its size before the history keeps anything of it.
    m_memo.checkReplacement(matches, replacement);
    m_chapters.replacingAll();
    m_memo.replaceCheckedMatches(matches, replacement);
    return int(matches.size());
}

void ChapterFind::reportHistoryFailure()
{
    m_chapters.reportHistoryFailure();
}

ChapterFind::Found ChapterFind::show(const TextFinder::Result &result)
{
    Found found{result.match, result.wrapped, 0, QString()};
    if (!result.match)
        return found;
    m_memo.showMatch(*result.match);
    const QTextBlock block = m_memo.document()->findBlock(result.match->position);
    found.paragraph = block.blockNumber() + 1;
    const QString text = block.text();
    const qsizetype at = result.match->position - block.position();
    qsizetype from = std::max<qsizetype>(0, at - ToldAround);
    qsizetype to = std::min(text.size(), at + result.match->length + ToldAround);
    // Never half of a character beyond the basic plane.
    if (from > 0 && text.at(from).isLowSurrogate())
        --from;
    if (to < text.size() && text.at(to).isLowSurrogate())
        ++to;
    found.line = (from > 0 ? QStringLiteral("…") : QString()) + text.mid(from, to - from) +
                 (to < text.size() ? QStringLiteral("…") : QString());
    return found;
}

void ChapterFind::checkWritable() const
{
    // No chapter open: what was replaced would be saved nowhere.
    if (m_memo.isReadOnly())
        throw Failure(NoChapterOpenMessage);
}
