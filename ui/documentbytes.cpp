#include "ui/documentbytes.h"

#include "chapters/codepage.h"
#include "chapters/linebreaks.h"

#include <QTextBlock>
#include <QTextDocument>

#include <numeric>

namespace {
const QByteArray lineBreak("\r\n", 2);
}

DocumentBytes::DocumentBytes(QTextDocument *document, QObject *parent)
    : QObject(parent), m_document(document)
{
    rebuild();
    connect(m_document, &QTextDocument::contentsChange, this, &DocumentBytes::updateFromDocument);
}

void DocumentBytes::rebuild()
{
    m_bytes.clear();
    m_blockLengths.clear();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (block != m_document->begin())
            m_bytes.append(lineBreak);
        const qsizetype before = m_bytes.size();
        CodePage::encodeAppend(block.text(), m_bytes);
        m_blockLengths.push_back(m_bytes.size() - before);
    }
}

qsizetype DocumentBytes::blockOffset(int blockNumber) const
{
    return std::accumulate(m_blockLengths.begin(), m_blockLengths.begin() + blockNumber,
                           qsizetype(0)) +
           qsizetype(blockNumber) * lineBreak.size();
}

qsizetype DocumentBytes::byteOffset(int position) const
{
    const QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        return m_bytes.size();
    const QString head = block.text().left(position - block.position());
    return blockOffset(block.blockNumber()) + CodePage::encode(head).size();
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
    // Decoding splits paragraphs exactly at the CR LF breaks that lineLengths() finds, and
    // encoding a decoded text gives back its bytes, so these are the paragraphs' encodings.
    m_bytes = bytes;
    m_blockLengths = LineBreaks::lineLengths(bytes);
    if (int(m_blockLengths.size()) != m_document->blockCount())
        rebuild(); // only if the caller broke the contract; stay correct
    if (changed)
        announceChange();
}

void DocumentBytes::announceChange()
{
    Q_EMIT bytesChanged();
}

void DocumentBytes::updateFromDocument(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    if (!m_following)
        return;
    const int lastPosition = qMax(0, m_document->characterCount() - 1);
    const QTextBlock first = m_document->findBlock(qMin(position, lastPosition));
    const QTextBlock last = m_document->findBlock(qMin(position + charsAdded, lastPosition));
    const int firstNumber = first.blockNumber();
    const int lastNumber = last.blockNumber();

    // The paragraphs after the edited ones are untouched, and as many as before; so the old
    // edited range ends where that unchanged tail begins in the old block list.
    const int unchangedTail = m_document->blockCount() - 1 - lastNumber;
    const int oldLastNumber = int(m_blockLengths.size()) - 1 - unchangedTail;
    if (firstNumber > oldLastNumber || oldLastNumber >= int(m_blockLengths.size())) {
        rebuild(); // not expected; stay correct rather than clever
        announceChange();
        return;
    }

    const qsizetype start = blockOffset(firstNumber);
    const qsizetype oldEnd = blockOffset(oldLastNumber) + m_blockLengths[size_t(oldLastNumber)];

    QByteArray fresh;
    std::vector<qsizetype> freshLengths;
    for (QTextBlock block = first;; block = block.next()) {
        const qsizetype before = fresh.size();
        CodePage::encodeAppend(block.text(), fresh);
        freshLengths.push_back(fresh.size() - before);
        if (block == last)
            break;
        fresh.append(lineBreak);
    }

    const bool changed = QByteArrayView(m_bytes).sliced(start, oldEnd - start) != fresh;
    m_blockLengths.erase(m_blockLengths.begin() + firstNumber,
                         m_blockLengths.begin() + oldLastNumber + 1);
    m_blockLengths.insert(m_blockLengths.begin() + firstNumber, freshLengths.begin(),
                          freshLengths.end());
    if (!changed)
        return;
    m_bytes.replace(start, oldEnd - start, fresh);
    announceChange();
}
