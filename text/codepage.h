#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

/**
 * Converts between the bytes of a chapter (code page 936, CR LF line breaks) and the text the
 * editor holds.
 *
 * The conversion is lossless in both directions that matter:
 * - bytes -> text -> bytes gives back every byte string unchanged, including broken double-byte
 *   sequences, lone CR or LF, NUL and 0xFF. A byte that cannot be shown as a character is kept as
 *   an "escape": the lone low surrogate U+DC00 + byte, which no typed or pasted text can hold and
 *   which the editor keeps as it is.
 * - text -> bytes -> text gives back every character a writer can type: characters code page 936
 *   lacks (emoji, rarer CJK, other scripts) are written in their GB18030 four-byte form. The 81
 *   characters (U+1E3F, U+01F9, CJK radicals, ...) whose GB18030 pair code page 936 gives to a
 *   private-use character take the four-byte form GB18030 has for that private-use character,
 *   which is free because the private-use character itself is written as the pair.
 * Only the characters the editor itself turns into a line break or a space (U+2028, U+2029,
 * U+FDD0, U+FDD1, U+00A0) are written as that line break or space.
 *
 * The tables behind it are built from the system's ICU converters on first use (about ten
 * milliseconds); the conversions themselves are table lookups (10 MB of Chinese text in a few
 * tens of milliseconds, most of it the first touch of the new memory).
 */
class CodePage
{
public:
    CodePage() = delete;

    /** The bytes that start a double-byte character or a four-byte form. */
    static constexpr uchar FirstLeadByte = 0x81;
    static constexpr uchar LastLeadByte = 0xFE;

    /**
     * True for a byte that starts a double-byte character or a four-byte form: whoever reads
     * chapter bytes takes the byte after it along, whatever that byte is.
     */
    static constexpr bool isLeadByte(uchar byte)
    {
        return byte >= FirstLeadByte && byte <= LastLeadByte;
    }

    /**
     * Turns chapter bytes into editor text. CR LF becomes '\n'; code page 936 pairs and GB18030
     * four-byte forms become their characters; 0x80 becomes the euro sign; every byte that is
     * none of these (NUL, lone CR or LF, 0xFF, a cut-off or invalid pair, a form whose
     * character would not be written back as the same bytes) becomes an escape, so the text
     * holds no NUL character.
     * Throws nothing.
     */
    static QString decode(QByteArrayView bytes);

    /**
     * Appends the bytes of editor text to @p out. Line breaks (and the characters the editor
     * treats as line breaks) become CR LF, a no-break space becomes a space, escapes become
     * their raw byte, characters outside code page 936 their GB18030 four-byte form. A lone
     * surrogate that is not an escape, which only a broken text can hold, becomes '?'.
     * Throws nothing.
     */
    static void encodeAppend(QStringView text, QByteArray &out);

    /** Returns the bytes of editor text, as encodeAppend() writes them. Throws nothing. */
    static QByteArray encode(QStringView text);
};
