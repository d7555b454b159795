#pragma once

#include "text/codepage.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace LineBreaks {

/** The line break of chapter text. */
inline const QByteArray CrLf = QByteArrayLiteral("\r\n");

/**
 * Makes every line break CR LF: CR LF stays, a lone CR or a lone LF becomes CR LF.
 * A lead byte is copied together with the byte after it, whatever that byte is, so the
 * second half of a double-byte character is never taken for a line break.
 */
QByteArray normalize(const QByteArray &bytes);

/**
 * Where the line of chapter text (CR LF breaks) that starts at @p from ends: the place of the
 * next CR LF break, or the size of @p bytes when no break follows. The text is read as the
 * editor gets it: a lead byte takes the byte after it along, so the second half of a pair is
 * never a break, and a lone CR or LF is part of its line. @p from must start a character.
 * This is the one rule for where the editor's paragraphs end.
 */
qsizetype lineEnd(QByteArrayView bytes, qsizetype from);

/**
 * The byte lengths of the lines between CR LF breaks, as lineEnd() finds them: a text of n
 * breaks has n + 1 lines, the last one possibly empty.
 */
std::vector<qsizetype> lineLengths(QByteArrayView bytes);

} // namespace LineBreaks
