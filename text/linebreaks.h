#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace LineBreaks {

/** First byte of a double-byte character in the chapter code page. */
constexpr bool isLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

/**
 * Makes every line break CR LF: CR LF stays, a lone CR or a lone LF becomes CR LF.
 * A lead byte is copied together with the byte after it, whatever that byte is, so the
 * second half of a double-byte character is never taken for a line break.
 */
QByteArray normalize(const QByteArray &bytes);

/**
 * The byte lengths of the lines between CR LF breaks, read with the same pairing of lead
 * bytes: a text of n breaks has n + 1 lines, the last one possibly empty. A lone CR or LF
 * is part of its line.
 */
std::vector<qsizetype> lineLengths(QByteArrayView bytes);

} // namespace LineBreaks
