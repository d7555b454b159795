#include "text/paragraphlengths.h"

#include <utility>

namespace {

// The lowest set bit of a node's number: how many paragraphs the node sums.
size_t lowBit(size_t node)
{
    return node & (~node + 1);
}

} // namespace

void ParagraphLengths::assign(std::vector<qsizetype> lengths)
{
    m_lengths = std::move(lengths);
    rebuildFrom(0);
}

qsizetype ParagraphLengths::sumBefore(int paragraph) const
{
    qsizetype sum = 0;
    for (size_t node = size_t(paragraph); node > 0; node -= lowBit(node))
        sum += m_tree[node];
    return sum;
}

void ParagraphLengths::replace(int first, int removed, const std::vector<qsizetype> &lengths)
{
    const auto at = m_lengths.begin() + first;
    if (lengths.size() == size_t(removed)) {
        // The paragraphs keep their numbers: only the nodes above each changed one change.
        for (size_t i = 0; i < lengths.size(); ++i) {
            add(size_t(first) + i, lengths[i] - at[qsizetype(i)]);
            at[qsizetype(i)] = lengths[i];
        }
        return;
    }
    m_lengths.erase(at, at + removed);
    m_lengths.insert(m_lengths.begin() + first, lengths.begin(), lengths.end());
    rebuildFrom(size_t(first));
}

void ParagraphLengths::add(size_t index, qsizetype delta)
{
    for (size_t node = index + 1; node < m_tree.size(); node += lowBit(node))
        m_tree[node] += delta;
}

void ParagraphLengths::rebuildFrom(size_t first)
{
    // Nodes up to number `first` sum paragraphs before `first` only: they stand. The rest
    // start from their own paragraph and gather the nodes below them, in order, as the
    // linear build of a whole tree does.
    const size_t count = m_lengths.size();
    m_tree.resize(count + 1);
    for (size_t node = first + 1; node <= count; ++node)
        m_tree[node] = m_lengths[node - 1];
    // The standing nodes that feed a rebuilt one are those whose run reaches past `first`:
    // exactly the nodes an offset of `first` sums.
    for (size_t node = first; node > 0; node -= lowBit(node)) {
        const size_t parent = node + lowBit(node);
        if (parent <= count)
            m_tree[parent] += m_tree[node];
    }
    for (size_t node = first + 1; node <= count; ++node) {
        const size_t parent = node + lowBit(node);
        if (parent <= count)
            m_tree[parent] += m_tree[node];
    }
}
