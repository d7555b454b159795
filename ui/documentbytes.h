#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <vector>

class QTextDocument;

/**
 * Keeps the bytes of a text document as a chapter file holds them (code page text, CR LF
 * breaks) up to date with every edit, so that saving on each keystroke never has to convert
 * the whole text again. Only the paragraphs an edit touched are encoded anew.
 *
 * bytesChanged() is emitted synchronously, from inside the edit, and only when the bytes
 * really changed: not for formatting, input-method composition or emptying an empty document.
 */
class DocumentBytes : public QObject
{
    Q_OBJECT

public:
    explicit DocumentBytes(QTextDocument *document, QObject *parent = nullptr);

    const QByteArray &bytes() const { return m_bytes; }

    /** Byte offset of a document position (a position between characters). */
    qsizetype byteOffset(int position) const;

    /**
     * Replaces the whole document through setText, which must put the decoded form of the
     * bytes into it (CodePage::decode). The bytes are then taken as they are instead of being
     * encoded again from the document, which matters for long chapters. Announces one change
     * when the bytes differ from before.
     */
    void replaceDocument(const QByteArray &bytes, const std::function<void()> &setText);

Q_SIGNALS:
    void bytesChanged();

private:
    void updateFromDocument(int position, int charsRemoved, int charsAdded);
    void rebuild();
    void announceChange();
    qsizetype blockOffset(int blockNumber) const;

    QTextDocument *m_document;
    QByteArray m_bytes;
    // Encoded length of each paragraph, without its CR LF.
    std::vector<qsizetype> m_blockLengths;
    bool m_following = true;
};
