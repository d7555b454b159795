#include "ui/documentbytes.h"

#include "chapters/codepage.h"
#include "chapters/linebreaks.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <numeric>

namespace {
const QByteArray lineBreak("\r\n", 2);
}

DocumentBytes::DocumentBytes(QTextDocument *document, QObject *parent)
    : QObject(parent), m_document(document)
{
    rebuild();
    connect(m_document, &QTextDocument::contentsChange, this, &DocumentBytes::noteChange);
    connect(m_document, &QTextDocument::contentsChanged, this, &DocumentBytes::followDocument);
}

void DocumentBytes::rebuild()
{
    m_bytes.clear();
    m_blockLengths.clear();
    m_blockCharacters.clear();
    m_characterCount = 0;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (block != m_document->begin())
            m_bytes.append(lineBreak);
        const qsizetype before = m_bytes.size();
        const QString text = block.text();
        CodePage::encodeAppend(text, m_bytes);
        m_blockLengths.push_back(m_bytes.size() - before);
        m_blockCharacters.push_back(int(text.size()));
        m_characterCount += text.size() + 1;
    }
}

bool DocumentBytes::describesDocument() const
{
    return qsizetype(m_blockLengths.size()) == m_document->blockCount() &&
           m_characterCount == m_document->characterCount();
}

qsizetype DocumentBytes::blockOffset(int blockNumber) const
{
    return std::accumulate(m_blockLengths.begin(), m_blockLengths.begin() + blockNumber,
                           qsizetype(0)) +
           qsizetype(blockNumber) * lineBreak.size();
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
    m_bytes = bytes;
    m_blockLengths = LineBreaks::lineLengths(bytes);
    m_blockCharacters.clear();
    m_blockCharacters.reserve(m_blockLengths.size());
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
    const int oldLast = int(m_blockLengths.size()) - 1 - tail;
    if (head > newLast || head > oldLast || newLast < 0 || oldLast < 0)
        return false; // not a range of this copy; the check that follows rebuilds it

    const qsizetype start = blockOffset(head);
    const qsizetype oldEnd = blockOffset(oldLast) + m_blockLengths[size_t(oldLast)];

    QByteArray fresh;
    std::vector<qsizetype> freshLengths;
    std::vector<int> freshCharacters;
    qsizetype freshCharacterCount = 0;
    QTextBlock block = m_document->findBlockByNumber(head);
    for (int number = head; number <= newLast; ++number, block = block.next()) {
        if (number > head)
            fresh.append(lineBreak);
        const qsizetype before = fresh.size();
        const QString text = block.text();
        CodePage::encodeAppend(text, fresh);
        freshLengths.push_back(fresh.size() - before);
        freshCharacters.push_back(int(text.size()));
        freshCharacterCount += text.size() + 1;
    }

    const auto oldCharacters =
        std::accumulate(m_blockCharacters.begin() + head, m_blockCharacters.begin() + oldLast + 1,
                        qsizetype(0)) +
        qsizetype(oldLast - head + 1);
    m_characterCount += freshCharacterCount - oldCharacters;
    m_blockLengths.erase(m_blockLengths.begin() + head, m_blockLengths.begin() + oldLast + 1);
    m_blockLengths.insert(m_blockLengths.begin() + head, freshLengths.begin(), freshLengths.end());
    m_blockCharacters.erase(m_blockCharacters.begin() + head,
                            m_blockCharacters.begin() + oldLast + 1);
    m_blockCharacters.insert(m_blockCharacters.begin() + head, freshCharacters.begin(),
                             freshCharacters.end());

    if (QByteArrayView(m_bytes).sliced(start, oldEnd - start) == fresh)
        return false;
    m_bytes.replace(start, oldEnd - start, fresh);
    return true;
}
