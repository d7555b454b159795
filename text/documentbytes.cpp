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

// The bytes of one character as CodePage::decode reads them from `at` on, and how many
// characters of the text they give: CR LF is the one character of a paragraph break, a lead
// byte takes the next byte along (a pair, or two escapes when that byte ends no pair) or the
// next three in a four-byte form. Reading needs no tables, so a four-byte form the decoder
// does not know counts one as well.
struct Character
{
    qsizetype bytes;
    qsizetype count;
};

Character characterAt(QByteArrayView text, qsizetype at)
{
    const qsizetype rest = text.size() - at;
    const auto byte = [&](qsizetype i) { return uchar(text[at + i]); };
    const auto isDigit = [](uchar b) { return b >= '0' && b <= '9'; };
    const uchar first = byte(0);
    if (first == '\r' && rest >= 2 && byte(1) == '\n')
        return {2, 1};
    if (!CodePage::isLeadByte(first) || rest < 2)
        return {1, 1};
    const uchar second = byte(1);
    if (isDigit(second) && rest >= 4 && CodePage::isLeadByte(byte(2)) && isDigit(byte(3)))
        return {4, 1};
    if (second >= 0x40 && second != 0x7F && second != 0xFF)
        return {2, 1};
    return {2, 2};
}

// Where two texts differ: the bytes between a start and an end they share, each cut between
// characters, and how many characters of `before` lie there, which is what an edit from one to
// the other removed.
struct Difference
{
    qsizetype start = 0;        // the bytes before it are the same in both
    qsizetype beforeLength = 0; // the differing bytes of `before`
    qsizetype afterLength = 0;  // and of `after`; the bytes after them are the same in both
    qsizetype removedCharacters = 0;
};

// Both texts must start and end between characters (a paragraph's start and end do). Costs
// the bytes up to where they differ and their differing part, or the whole when they differ
// throughout.
Difference difference(QByteArrayView before, QByteArrayView after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    const qsizetype same =
        std::mismatch(before.begin(), before.begin() + shorter, after.begin()).first -
        before.begin();
    // Back to the last character both read alike: where a character ends can depend on the
    // byte after it (CR before LF, a pair or a four-byte form), and that byte may differ.
    Difference found;
    while (found.start < same) {
        const qsizetype length = characterAt(before, found.start).bytes;
        if (found.start + length > same || characterAt(after, found.start).bytes != length)
            break;
        found.start += length;
    }
    qsizetype sameEnd = 0;
    while (sameEnd < shorter - found.start &&
           before[before.size() - 1 - sameEnd] == after[after.size() - 1 - sameEnd])
        ++sameEnd;
    // The same bytes at the end need not be the same characters (a trail byte equal to a
    // letter): read both on until each stands at a character's start as far from its end as
    // the other, inside those bytes; from there on they read alike.
    qsizetype inBefore = found.start;
    qsizetype inAfter = found.start;
    for (;;) {
        const qsizetype beforeLeft = before.size() - inBefore;
        const qsizetype afterLeft = after.size() - inAfter;
        if (beforeLeft == afterLeft && beforeLeft <= sameEnd)
            break;
        if (beforeLeft >= afterLeft) {
            const Character character = characterAt(before, inBefore);
            inBefore += character.bytes;
            found.removedCharacters += character.count;
        }
        if (afterLeft >= beforeLeft)
            inAfter += characterAt(after, inAfter).bytes;
    }
    found.beforeLength = inBefore - found.start;
    found.afterLength = inAfter - found.start;
    return found;
}

// From this many bytes on, a change of most of the text keeps the old bytes whole rather than
// copying them: Select All and a key, a whole text pasted over.
constexpr qsizetype KeptWholeFrom = qsizetype(64) * 1024;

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
    // The old bytes are kept as they lie; a load removes nothing a writer typed.
    if (changed)
        keepWholeBefore(m_bytes, 0);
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
        announceChange();
}

QByteArray DocumentBytes::bytesBefore(const BytesBefore &change) const
{
    switch (change.kind) {
    case BytesBefore::Kind::Nothing:
        return QByteArray();
    case BytesBefore::Kind::Whole:
        // Not null: null tells that nothing changed yet.
        return change.whole.isNull() ? QByteArray("") : change.whole;
    case BytesBefore::Kind::Range:
        break;
    }
    const QByteArrayView now(m_bytes);
    const qsizetype freshEnd = change.start + change.freshLength;
    QByteArray before("");
    before.reserve(now.size() - change.freshLength + change.range.size());
    before.append(now.first(change.start));
    before.append(change.range);
    before.append(now.sliced(freshEnd));
    return before;
}

QByteArray DocumentBytes::bytesBeforeLastChange() const
{
    return bytesBefore(m_lastChange);
}

void DocumentBytes::keepWholeBefore(QByteArray &whole, qsizetype removedCharacters)
{
    m_pendingChange.kind = BytesBefore::Kind::Whole;
    m_pendingChange.whole = std::move(whole);
    whole = QByteArray(); // the move swaps: do not leave the caller an old buffer
    m_pendingChange.removedCharacters = removedCharacters;
}

void DocumentBytes::announceChange()
{
    std::swap(m_lastChange, m_pendingChange);
    // A whole text kept for an earlier change is let go once a later one is announced.
    m_pendingChange.whole = QByteArray();
    m_removedCharacters += m_lastChange.removedCharacters;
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
        // still announcing another): build the copy anew rather than write a wrong text, and
        // compare it with the bytes as last announced, before any update just made.
        QByteArray before = changed ? bytesBefore(m_pendingChange) : m_bytes;
        rebuild();
        changed = m_bytes != before;
        if (changed)
            keepWholeBefore(before, difference(before, m_bytes).removedCharacters);
    }
    if (changed)
        announceChange();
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

    const qsizetype oldLength = oldEnd - start;
    const QByteArrayView old = QByteArrayView(m_bytes).sliced(start, oldLength);
    if (old == fresh.bytes)
        return false;
    const Difference differs = difference(old, fresh.bytes);

    if (differs.beforeLength >= KeptWholeFrom && differs.beforeLength > m_bytes.size() / 2) {
        // Most of the text replaced: the old buffer is kept as it is, and the new text, which
        // has to be written anyway, goes to a fresh buffer with room to grow.
        QByteArray before = std::move(m_bytes);
        const QByteArrayView kept(before);
        m_bytes = QByteArray();
        m_bytes.reserve(roomFor(kept.size() - oldLength + fresh.bytes.size()));
        m_bytes.append(kept.first(start));
        m_bytes.append(fresh.bytes);
        m_bytes.append(kept.sliced(oldEnd));
        keepWholeBefore(before, differs.removedCharacters);
        return true;
    }

    // Only the bytes that differ are kept (a key's few, not its paragraph), in a buffer of
    // this copy's own: resizing it keeps its memory from key to key, and it shares none with
    // the text, whose change in place would otherwise copy the whole text. One large edit's
    // buffer is not kept for good.
    QByteArray &range = m_pendingChange.range;
    if (range.capacity() >= KeptWholeFrom && range.capacity() / 4 > differs.beforeLength)
        range = QByteArray();
    range.resize(differs.beforeLength);
    std::memcpy(range.data(), old.data() + differs.start, size_t(differs.beforeLength));
    m_pendingChange.kind = BytesBefore::Kind::Range;
    m_pendingChange.whole = QByteArray();
    m_pendingChange.start = start + differs.start;
    m_pendingChange.freshLength = differs.afterLength;
    m_pendingChange.removedCharacters = differs.removedCharacters;
    replaceWithinBuffer(m_bytes, start, oldLength, fresh.bytes);
    return true;
}
