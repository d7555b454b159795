#include "text/linebreaks.h"

#include <algorithm>

namespace LineBreaks {

namespace {

// Position of the first line break that is not already CR LF, or size when there is none.
qsizetype firstLoneBreak(const uchar *data, qsizetype size)
{
    qsizetype i = 0;
    while (i < size) {
        const uchar byte = data[i];
        if (CodePage::isLeadByte(byte)) {
            i += 2;
        } else if (byte == '\r') {
            if (i + 1 < size && data[i + 1] == '\n')
                i += 2;
            else
                return i;
        } else if (byte == '\n') {
            return i;
        } else {
            ++i;
        }
    }
    return size;
}

} // namespace

QByteArray normalize(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    // Chapters written by this program are normalised already: then the bytes themselves are
    // the result, shared rather than copied (a copy of a long chapter costs more than the scan).
    const qsizetype first = firstLoneBreak(data, size);
    if (first >= size)
        return bytes;

    // Each lone break grows by one byte at most, so twice the size always suffices.
    QByteArray out(2 * size, Qt::Uninitialized);
    auto *to = reinterpret_cast<uchar *>(out.data());
    std::copy(data, data + first, to);
    to += first;
    qsizetype i = first;
    while (i < size) {
        const uchar byte = data[i];
        if (CodePage::isLeadByte(byte) && i + 1 < size) {
            *to++ = byte;
            *to++ = data[i + 1];
            i += 2;
        } else if (byte == '\r' || byte == '\n') {
            *to++ = '\r';
            *to++ = '\n';
            i += (byte == '\r' && i + 1 < size && data[i + 1] == '\n') ? 2 : 1;
        } else {
            *to++ = byte;
            ++i;
        }
    }
    out.truncate(to - reinterpret_cast<uchar *>(out.data()));
    out.squeeze();
    return out;
}

qsizetype lineEnd(QByteArrayView bytes, qsizetype from)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = from;
    while (i < size) {
        const uchar byte = data[i];
        if (CodePage::isLeadByte(byte))
            i += 2;
        else if (byte == '\r' && i + 1 < size && data[i + 1] == '\n')
            return i;
        else
            ++i;
    }
    return size;
}

std::vector<qsizetype> lineLengths(QByteArrayView bytes)
{
    std::vector<qsizetype> lengths;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = lineEnd(bytes, start);
        lengths.push_back(end - start);
        if (end == bytes.size())
            return lengths;
        start = end + 2;
    }
}

} // namespace LineBreaks
