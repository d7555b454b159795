#pragma once

#include <QtGlobal>

#include <vector>

/**
 * The byte lengths of a document's paragraphs, and where each paragraph starts: the sum of
 * the lengths before it. A keystroke changes one paragraph's length, and the copy of the
 * document's bytes then needs that paragraph's offset; summing every paragraph before it each
 * time would make a keystroke cost a walk over the whole chapter.
 *
 * The lengths are kept in a Fenwick tree (binary indexed tree): each node holds the sum of a
 * run of paragraphs whose length is the lowest set bit of its number, so an offset is the sum
 * of at most log2(n) nodes, and a paragraph's new length updates at most log2(n) nodes.
 * Paragraphs added or removed shift every later paragraph, so then the nodes from the first
 * changed paragraph on are built anew: an edit near the end of the text, where a writer
 * mostly types, stays cheap, and none costs more than the vector's own shifting of the
 * lengths after it.
 */
class ParagraphLengths
{
public:
    /** Takes these lengths, one a paragraph in order. */
    void assign(std::vector<qsizetype> lengths);

    int count() const { return int(m_lengths.size()); }
    qsizetype length(int paragraph) const { return m_lengths.at(size_t(paragraph)); }

    /** The sum of the lengths of the paragraphs before @p paragraph (0 to count()). */
    qsizetype sumBefore(int paragraph) const;

    /**
     * Replaces @p removed paragraphs from @p first on with paragraphs of the given lengths;
     * @p first + @p removed must not pass count().
     */
    void replace(int first, int removed, const std::vector<qsizetype> &lengths);

private:
    void add(size_t index, qsizetype delta);
    void rebuildFrom(size_t first);

    std::vector<qsizetype> m_lengths;
    // Node i (from 1) holds the sum of the lengths of paragraphs i - lowbit(i) to i - 1;
    // node 0 is unused.
    std::vector<qsizetype> m_tree{0};
};
