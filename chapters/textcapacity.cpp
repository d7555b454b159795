#include "chapters/textcapacity.h"

#include <algorithm>
#include <cstring>

namespace {

struct Shape
{
    qsizetype breaks = 0;
    qsizetype longest = 0;
};

// The number of line breaks and the longest line, in bytes without its break.
Shape shapeOf(QByteArrayView text)
{
    Shape shape;
    const char *at = text.data();
    const char *const end = at + text.size();
    while (at < end) {
        const auto *newline = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
        const char *lineEnd = newline ? newline : end;
        qsizetype length = lineEnd - at;
        if (newline && length > 0 && lineEnd[-1] == '\r')
            --length;
        shape.longest = std::max(shape.longest, length);
        if (!newline)
            break;
        ++shape.breaks;
        at = newline + 1;
    }
    return shape;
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
