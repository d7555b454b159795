#pragma once

#include <QByteArray>
#include <QRandomGenerator>

/**
 * A chapter of about the given size as its file holds it: common GB2312 hanzi (lead
 * 0xB0-0xD7, trail 0xA1-0xFE), 300 to a line, CR LF line breaks. The same size always gives
 * the same text.
 */
inline QByteArray chineseChapter(qsizetype bytes)
{
    QRandomGenerator random(42);
    QByteArray text;
    text.reserve(bytes + 1024);
    int column = 0;
    while (text.size() < bytes) {
        text.append(char(0xB0 + random.bounded(0x28)));
        text.append(char(0xA1 + random.bounded(0x5E)));
        if (++column == 300) {
            text.append("\r\n");
            column = 0;
        }
    }
    return text;
}
