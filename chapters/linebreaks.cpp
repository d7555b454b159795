#include "chapters/linebreaks.h"

namespace LineBreaks {

QByteArray normalize(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    const char *data = bytes.data();
    QByteArray out;
    // Most chapters are already normalised: reserve the same size plus a little for lone breaks.
    out.reserve(size + size / 64 + 16);
    qsizetype i = 0;
    while (i < size) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (isLeadByte(byte) && i + 1 < size) {
            out.append(data + i, 2);
            i += 2;
        } else if (byte == '\r') {
            out.append("\r\n", 2);
            i += (i + 1 < size && data[i + 1] == '\n') ? 2 : 1;
        } else if (byte == '\n') {
            out.append("\r\n", 2);
            ++i;
        } else {
            out.append(char(byte));
            ++i;
        }
    }
    return out;
}

} // namespace LineBreaks
