#include "chapters/textcapacity.h"

#include "text/linebreaks.h"

#include <algorithm>

namespace {

struct Shape
{
    qsizetype breaks = 0;
    qsizetype longest = 0;
};

// The number of paragraph breaks and the longest paragraph, in bytes without its break, where
// the editor will find them: a lead byte's pair is never a break, even when its second byte is
// a line feed, so measuring at every line feed would let through a paragraph of any length.
Shape shapeOf(QByteArrayView text)
{
    Shape shape;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = LineBreaks::lineEnd(text, start);
        shape.longest = std::max(shape.longest, end - start);
        if (end == text.size())
            return shape;
        ++shape.breaks;
        start = end + 2;
    }
}

} // namespace

TextCapacity TextCapacity::editor()
{
    return TextCapacity{qsizetype(32) * 1024 * 1024, 250'000, qsizetype(128) * 1024};
}

bool TextCapacity::holds(QByteArrayView text) const
{
    if (text.size() > bytes)
        return false;
    const Shape shape = shapeOf(text);
    return shape.breaks + 1 <= paragraphs && shape.longest <= paragraphBytes;
}

bool TextCapacity::holdsAfterInserting(qsizetype textBytes, qsizetype textParagraphs,
                                       qsizetype paragraphBytesNow, QByteArrayView inserted) const
{
    if (textBytes + inserted.size() > bytes)
        return false;
    const Shape shape = shapeOf(inserted);
    return textParagraphs + shape.breaks <= paragraphs &&
           paragraphBytesNow + shape.longest <= paragraphBytes;
}

bool TextCapacity::holdsShape(qsizetype textBytes, qsizetype textParagraphs,
                              qsizetype longestParagraphBytes) const
{
    return textBytes <= bytes && textParagraphs <= paragraphs &&
           longestParagraphBytes <= paragraphBytes;
}
