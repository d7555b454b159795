#include "text/documentbytes.h"

#include "text/codepage.h"
#include "text/linebreaks.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

// Replaces `removed` elements from `first` on with `fresh`. An edit inside one paragraph
// keeps the count: then the elements are overwritten where they stand, without shifting the
// ones after them.
template <typename T>
void splice(std::vector<T> &elements, int first, int removed, const std::vector<T> &fresh)
{
    const auto at = elements.begin() + first;
    if (fresh.size() == size_t(removed)) {
        std::copy(fresh.begin(), fresh.end(), at);
        return;
    }
    elements.erase(at, at + removed);
    elements.insert(elements.begin() + first, fresh.begin(), fresh.end());
}

// Paragraphs encoded in order, with CR LF between them.
struct EncodedParagraphs
{
    QByteArray bytes;
    std::vector<qsizetype> lengths; // each without its CR LF
    std::vector<int> characters;
    qsizetype characterCount = 0; // as characterCount() counts: each paragraph's end too
};

// The room a text's bytes are given when it is loaded: more than a writer types in a sitting,
// so that no key has to move the whole chapter to a larger buffer. Room never written is never
// copied.
qsizetype roomFor(qsizetype size)
{
    return size + std::max(qsizetype(64) * 1024, size / 8);
}

// Replaces `length` bytes from `start` on with `fresh`, moving only the bytes after them and
// keeping the buffer while it has room. QByteArray::replace moves its data to the buffer's
// middle, or to a new buffer, when the edit is at the very start, which would cost a copy of
// the whole chapter for a key typed in its first paragraph.
void replaceWithinBuffer(QByteArray &bytes, qsizetype start, qsizetype length, QByteArrayView fresh)
{
    const qsizetype oldSize = bytes.size();
    const qsizetype newSize = oldSize - length + fresh.size();
    if (newSize > oldSize)
        bytes.resize(newSize);
    char *data = bytes.data();
    std::memmove(data + start + fresh.size(), data + start + length,
                 size_t(oldSize - start - length));
    std::memcpy(data + start, fresh.data(), size_t(fresh.size()));
    if (newSize < oldSize)
        bytes.resize(newSize);
}

EncodedParagraphs encodeParagraphs(QTextBlock block, int count)
{
    EncodedParagraphs encoded;
    for (int number = 0; number < count; ++number, block = block.next()) {
        if (number > 0)
            encoded.bytes.append(LineBreaks::CrLf);
        const qsizetype before = encoded.bytes.size();
        const QString text = block.text();
        CodePage::encodeAppend(text, encoded.bytes);
        encoded.lengths.push_back(encoded.bytes.size() - before);
        encoded.characters.push_back(int(text.size()));
        encoded.characterCount += text.size() + 1;
    }
    return encoded;
}

} // namespace

DocumentBytes::DocumentBytes(QTextDocument *document, QObject *parent)
    : QObject(parent), m_document(document)
{
    // A document announces where an edit happened (contentsChange) only once it has a layout;
    // an editor's document has one already, a bare one gets its default layout here, so that
    // an edit that keeps the text's length is followed too.
    m_document->documentLayout();
    rebuild();
    connect(m_document, &QTextDocument::contentsChange, this, &DocumentBytes::noteChange);
    connect(m_document, &QTextDocument::contentsChanged, this, &DocumentBytes::followDocument);
}

void DocumentBytes::rebuild()
{
    EncodedParagraphs all = encodeParagraphs(m_document->begin(), m_document->blockCount());
    m_bytes = std::move(all.bytes);
    m_blockLengths.assign(std::move(all.lengths));
    m_blockCharacters = std::move(all.characters);
    m_characterCount = all.characterCount;
}

bool DocumentBytes::describesDocument() const
{
    return m_blockLengths.count() == m_document->blockCount() &&
           m_characterCount == m_document->characterCount();
}

qsizetype DocumentBytes::blockOffset(int blockNumber) const
{
    return m_blockLengths.sumBefore(blockNumber) + qsizetype(blockNumber) * LineBreaks::CrLf.size();
}

void DocumentBytes::replaceDocument(const QByteArray &bytes, const std::function<void()> &setText)
{
    const bool changed = bytes != m_bytes;
    struct Pause
    {
        bool &following;
        explicit Pause(bool &f) : following(f) { following = false; }
        ~Pause() { following = true; }
    };
    {
        const Pause pause(m_following);
        setText();
    }
    m_unchangedHead = m_unchangedTail = -1;
    // Decoding splits paragraphs exactly at the CR LF breaks that lineLengths() finds, and
    // encoding a decoded text gives back its bytes, so these are the paragraphs' encodings.
    // They are copied into a buffer of the copy's own with room to grow: shared with the
    // caller's, or full to the last byte, the first edit would have to copy the whole chapter
    // into fresh memory before the writer sees the key.
    m_bytes = QByteArray();
    m_bytes.reserve(roomFor(bytes.size()));
    m_bytes.append(bytes);
    m_blockLengths.assign(LineBreaks::lineLengths(bytes));
    m_blockCharacters.clear();
    m_blockCharacters.reserve(size_t(m_blockLengths.count()));
    m_characterCount = 0;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        m_blockCharacters.push_back(block.length() - 1);
        m_characterCount += block.length();
    }
    if (!describesDocument())
        rebuild(); // only if the caller broke the contract; stay correct
    if (changed)
        Q_EMIT bytesChanged();
}

QString DocumentBytes::followedText(int position, int count) const
{
    if (position < 0 || count <= 0)
        return QString();
    const QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        return QString();
    int paragraph = block.blockNumber();
    qsizetype offset = position - block.position();
    QString text;
    text.reserve(count);
    while (text.size() < count && paragraph < m_blockLengths.count()) {
        const QString decoded = CodePage::decode(QByteArrayView(m_bytes).sliced(
            blockOffset(paragraph), m_blockLengths.length(paragraph)));
        // A paragraph that decodes to another length than the one followed is not the text the
        // document held: better no text than a wrong one.
        if (decoded.size() != m_blockCharacters.at(size_t(paragraph)) || offset > decoded.size())
            return QString();
        text += QStringView(decoded).sliced(offset).left(count - text.size());
        if (text.size() < count)
            text += QLatin1Char('\n');
        offset = 0;
        ++paragraph;
    }
    return text;
}

void DocumentBytes::noteChange(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    if (!m_following)
        return;
    // Paragraphs before an edit keep their numbers, and those after it their distance from the
    // end; so several edits waiting together leave the fewest of each untouched.
    const int lastPosition = qMax(0, m_document->characterCount() - 1);
    const int first = m_document->findBlock(qMin(position, lastPosition)).blockNumber();
    const int last = m_document->findBlock(qMin(position + charsAdded, lastPosition)).blockNumber();
    const int head = qMax(0, first);
    const int tail = qMax(0, m_document->blockCount() - 1 - last);
    m_unchangedHead = m_unchangedHead < 0 ? head : qMin(m_unchangedHead, head);
    m_unchangedTail = m_unchangedTail < 0 ? tail : qMin(m_unchangedTail, tail);
}

void DocumentBytes::followDocument()
{
    if (!m_following)
        return;
    // Taken before anything is announced: an edit made while this one is being announced is
    // a change of its own, followed by a nested call.
    const int head = m_unchangedHead;
    const int tail = m_unchangedTail;
    m_unchangedHead = m_unchangedTail = -1;

    bool changed = head >= 0 && updateChangedParagraphs(head, tail);
    if (!describesDocument()) {
        // An edit went by unannounced (the document announces no change made while it is
        // still announcing another): build the copy anew rather than write a wrong text.
        const QByteArray before = m_bytes;
        rebuild();
        changed = m_bytes != before;
    }
    if (changed)
        Q_EMIT bytesChanged();
}

bool DocumentBytes::updateChangedParagraphs(int head, int tail)
{
    const int newLast = m_document->blockCount() - 1 - tail;
    const int oldLast = m_blockLengths.count() - 1 - tail;
    if (head > newLast || head > oldLast || newLast < 0 || oldLast < 0)
        return false; // not a range of this copy; the check that follows rebuilds it

    const qsizetype start = blockOffset(head);
    const qsizetype oldEnd = blockOffset(oldLast) + m_blockLengths.length(oldLast);

    const EncodedParagraphs fresh =
        encodeParagraphs(m_document->findBlockByNumber(head), newLast - head + 1);

    const auto oldCharacters =
        std::accumulate(m_blockCharacters.begin() + head, m_blockCharacters.begin() + oldLast + 1,
                        qsizetype(0)) +
        qsizetype(oldLast - head + 1);
    m_characterCount += fresh.characterCount - oldCharacters;
    m_blockLengths.replace(head, oldLast - head + 1, fresh.lengths);
    splice(m_blockCharacters, head, oldLast - head + 1, fresh.characters);

    if (QByteArrayView(m_bytes).sliced(start, oldEnd - start) == fresh.bytes)
        return false;
    replaceWithinBuffer(m_bytes, start, oldEnd - start, fresh.bytes);
    return true;
}
