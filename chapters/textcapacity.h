#pragma once

#include <QByteArrayView>
#include <QString>

/**
 * How much text the editor holds. The editor spends time and memory on every byte, more on
 * every paragraph (about 450 bytes each) and lays out a whole paragraph at once, so all three
 * are limited. The editor's limits were measured (bench/bench_capacity) so that a chapter at
 * every limit at once still opens within two seconds and one gigabyte on a two-core machine.
 */
struct TextCapacity
{
    qsizetype bytes;
    qsizetype paragraphs;
    qsizetype paragraphBytes;

    /** The message of the failure that refuses text beyond the capacity. */
    static inline const QString ExceededMessage = QStringLiteral("Text exceeds memo capacity");

    /** The editor's capacity. */
    static TextCapacity editor();

    /**
     * True when chapter text (CR LF breaks) is within every limit, its paragraphs ending where
     * the editor ends them (LineBreaks::lineEnd). Throws nothing.
     */
    bool holds(QByteArrayView text) const;

    /**
     * True when a text of @p textBytes bytes and @p textParagraphs paragraphs, none longer
     * than @p longestParagraphBytes, is within every limit. Throws nothing.
     */
    bool holdsShape(qsizetype textBytes, qsizetype textParagraphs,
                    qsizetype longestParagraphBytes) const;

    /**
     * True when inserting the chapter bytes @p inserted into a text of @p textBytes bytes and
     * @p textParagraphs paragraphs, inside a paragraph of @p paragraphBytes bytes, keeps the
     * text within every limit (the paragraph is counted whole on both ends of the insertion,
     * as the place inside it does not matter for the limit).
     */
    bool holdsAfterInserting(qsizetype textBytes, qsizetype textParagraphs,
                             qsizetype paragraphBytes, QByteArrayView inserted) const;
};
