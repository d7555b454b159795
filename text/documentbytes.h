#pragma once

#include "text/paragraphlengths.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QTextDocument;

/**
 * Keeps the bytes of a text document as a chapter file holds them (code page text, CR LF
 * breaks) up to date with every edit, so that saving on each keystroke never has to convert
 * the whole text again. Only the paragraphs an edit touched are encoded anew, and where they
 * start in the bytes is found without a walk over the paragraphs before them
 * (ParagraphLengths), so a keystroke in a long chapter costs about what one in a short one does.
 *
 * The copy follows an edit once the document has finished it (contentsChanged, after the
 * edit's contentsChange), so an edit made while the change is being announced (an input
 * method committing its text when a message box takes the focus) is followed as well. After
 * each update a cheap check (paragraph count and length) makes sure the copy still describes
 * the document; a copy that does not is built anew, so it can never drift from the editor.
 *
 * bytesChanged() is emitted synchronously, before the edit returns, and only when the bytes
 * really changed: not for formatting, input-method composition or emptying an empty document.
 */
class DocumentBytes : public QObject
{
    Q_OBJECT

public:
    explicit DocumentBytes(QTextDocument *document, QObject *parent = nullptr);

    const QByteArray &bytes() const { return m_bytes; }

    /** Encoded length of a paragraph, without its line break. */
    qsizetype paragraphBytes(int blockNumber) const { return m_blockLengths.length(blockNumber); }

    /**
     * Replaces the whole document through setText, which must put the decoded form of the
     * bytes into it (CodePage::decode). The bytes are then taken as they are instead of being
     * encoded again from the document, which matters for long chapters. Announces one change
     * when the bytes differ from before.
     */
    void replaceDocument(const QByteArray &bytes, const std::function<void()> &setText);

    /**
     * @p count characters of the text the copy holds, from character @p position on, each
     * paragraph end read as '\n'. While the document announces an edit (contentsChange) the
     * copy still holds the text before it, so these are the characters the edit removed: the
     * text before @p position is the same before and after an edit, which finds where they
     * start. Costs the paragraphs the range touches, never the whole text. Null when the copy
     * holds no such range (an edit it missed). Throws nothing.
     */
    QString followedText(int position, int count) const;

    /**
     * How many characters the edits followed since the last call removed from the text, then
     * starts again from 0. What an edit removed is what is left of the old text once the start
     * and the end it shares with the new one are set aside, so a character the document
     * reports as removed and added again (a format merge, the same text set) counts nothing,
     * and typing over a selection counts the characters that really went. A paragraph break
     * and a four-byte form (an emoji) count one each. replaceDocument() adds nothing: a load
     * is not a writer's edit. Costs nothing; throws nothing.
     */
    qsizetype takeRemovedCharacters() { return std::exchange(m_removedCharacters, 0); }

    /**
     * The bytes exactly as they were before the last change bytesChanged() announced (an
     * edit, a whole text set or replaceDocument()); null while none has been announced. After
     * an ordinary edit this costs one copy of the text, only when asked; after a change of
     * most of the text the old bytes are kept as they were and given shared, without a copy.
     * Throws nothing.
     */
    QByteArray bytesBeforeLastChange() const;

Q_SIGNALS:
    void bytesChanged();

private:
    void noteChange(int position, int charsRemoved, int charsAdded);
    void followDocument();
    bool updateChangedParagraphs(int head, int tail);
    bool describesDocument() const;
    void rebuild();
    qsizetype blockOffset(int blockNumber) const;

    // What the bytes were before a change: the whole of them, or the bytes of now with the
    // `freshLength` bytes from `start` on put back to `range`. A keystroke keeps only the few
    // bytes it replaced, in a buffer used again by the next one; the bytes of a change of most
    // of the text are kept whole, as they lay, instead of being copied.
    struct BytesBefore
    {
        enum class Kind { Nothing, Range, Whole };
        Kind kind = Kind::Nothing;
        QByteArray whole;
        QByteArray range;
        qsizetype start = 0;
        qsizetype freshLength = 0;
        qsizetype removedCharacters = 0; // what the change removed, in characters
    };
    QByteArray bytesBefore(const BytesBefore &change) const;
    void keepWholeBefore(QByteArray &whole, qsizetype removedCharacters);
    void announceChange();

    QTextDocument *m_document;
    QByteArray m_bytes;
    // Encoded length of each paragraph, without its CR LF, and its length in characters.
    ParagraphLengths m_blockLengths;
    std::vector<int> m_blockCharacters;
    // The document's characterCount() as the copy describes it.
    qsizetype m_characterCount = 0;
    // The edits announced since the copy was last brought up to date: how many paragraphs at
    // the start and at the end they left untouched; -1 when none is waiting.
    int m_unchangedHead = -1;
    int m_unchangedTail = -1;
    bool m_following = true;
    // The last announced change, and the change being followed until it is announced: a copy
    // built anew after it is compared with the bytes as last announced, which the pending
    // one still tells. The two swap, so both buffers are kept from key to key.
    BytesBefore m_lastChange;
    BytesBefore m_pendingChange;
    qsizetype m_removedCharacters = 0;
};
