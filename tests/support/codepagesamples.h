#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Texts and bytes for the code page's tests, and how a failure shows them.

// Builds a text from UTF-16 units, so lone surrogates (escapes) can be written out.
inline QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (char16_t u : list)
        text.append(QChar(u));
    return text;
}

// One character as editor text (QString::fromUcs4 would drop U+FEFF as a byte-order mark).
inline QString character(char32_t c)
{
    if (QChar::requiresSurrogates(c))
        return units({QChar::highSurrogate(c), QChar::lowSurrogate(c)});
    return units({char16_t(c)});
}

inline QString hexOf(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

inline QString unitsOf(QStringView text)
{
    QStringList list;
    for (QChar c : text)
        list << QString::asprintf("%04X", c.unicode());
    return list.join(u' ');
}

// The characters the editor does not keep as they are: it turns them into a line break or a
// space, so no byte string is decoded to one of them.
inline bool isChangedByEditor(char32_t c)
{
    return c == 0x0D || c == 0xA0 || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

inline bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Random chapter bytes, mostly from the ranges where the decoding rules meet: lead and trail
// bytes, line breaks, NUL, and the digits of four-byte forms.
inline QByteArray randomBytes(QRandomGenerator &random, int length)
{
    QByteArray bytes;
    bytes.reserve(length);
    for (int i = 0; i < length; ++i) {
        const int kind = random.bounded(100);
        if (kind < 40)
            bytes.append(char(random.bounded(0x80, 0x100)));
        else if (kind < 50)
            bytes.append('\r');
        else if (kind < 60)
            bytes.append('\n');
        else if (kind < 65)
            bytes.append('\0');
        else if (kind < 80)
            bytes.append(char(random.bounded(0x30, 0x3A)));
        else
            bytes.append(char(random.bounded(0x100)));
    }
    return bytes;
}

// The seed of the code page tests' random bytes, fixed so that a failure can be replayed;
// printed at the start.
constexpr quint32 CodePageRandomSeed = 936'2000;
