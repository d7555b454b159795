#pragma once

#include "text/textfinder.h"

#include <QString>

#include <optional>

class ChapterSwitcher;
class TbsSkinMemo;

/**
 * Find and replace in the chapter editor. Finding starts from the editor's selection (or its
 * caret) and shows the match there (TbsSkinMemo::showMatch); it never changes the text and
 * never saves. Replacing changes the text as the writer's edits do, so each replace is saved
 * whole and can be undone.
 */
class ChapterFind
{
public:
    struct Query
    {
        QString phrase;
        Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive;
    };

    struct Found
    {
        std::optional<TextMatch> match;
        bool wrapped = false; // went on from the other end of the chapter
        int paragraph = 0;    // the match's paragraph, from 1
        QString line;         // the match's paragraph, shortened around it when long
    };

    ChapterFind(TbsSkinMemo &memo, ChapterSwitcher &chapters);

    /**
     * Shows the next match forward from the selection's end, or backward from its start.
     * Throws nothing.
     */
    Found find(const Query &query, TextFinder::Direction direction);

    /**
     * When the selection is exactly a match, replaces it; then shows the next match. Returns
     * that match and whether one was replaced. Throws Failure "No chapter is open", "Text
     * exceeds memo capacity" or "A replacement cannot hold a line break", replacing nothing.
     */
    std::pair<Found, bool> replace(const Query &query, const QString &replacement);

    /**
     * Replaces every match as one edit, after the chapter's history has kept the text before
     * it; returns how many were replaced (0: nothing changed and nothing was kept). Throws
     * Failure as replace() does, changing nothing.
     */
    int replaceAll(const Query &query, const QString &replacement);

    /** Throws the history's failure the writer has not heard of (see replaceAll()). */
    void reportHistoryFailure();

    /** The phrase last looked for in this run (F3 looks for it again). */
    const Query &lastQuery() const { return m_last; }

private:
    Found show(const TextFinder::Result &result);
    void checkWritable() const;

    TbsSkinMemo &m_memo;
    ChapterSwitcher &m_chapters;
    Query m_last;
};
