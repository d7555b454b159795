#include "text/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr int FirstLead = CodePage::FirstLeadByte;
constexpr int LastLead = CodePage::LastLeadByte;
constexpr int LeadCount = LastLead - FirstLead + 1;

// GB18030 four-byte forms b1 b2 b3 b4 (b1, b3 in 0x81..0xFE; b2, b4 in '0'..'9') are numbered
// linearly. The forms of the basic plane take the numbers below BmpFourByteCount (81 30 81 30 to
// 84 31 A4 39); U+10000 onwards follow one to one from SupplementaryBase (90 30 81 30).
constexpr quint32 BmpFourByteCount = 39420;
constexpr quint32 SupplementaryBase = 189000;
constexpr quint32 SupplementaryCount = 0x100000;

constexpr char16_t EscapeBase = 0xDC00;
constexpr char16_t EuroSign = 0x20AC;
constexpr quint32 CrLf = 0x0D0A;
constexpr quint32 Unset = 0xFFFFFFFFu;

struct Tables
{
    // (lead - 0x81) * 256 + trail -> the character of a code page 936 pair; 0 where there is none.
    char16_t pair[LeadCount * 256];
    // Linear number -> the character of a basic-plane four-byte form; 0 where there is none.
    char16_t fourByte[BmpFourByteCount];
    // Basic-plane character -> its bytes, big-endian in one word: below 0x100 one byte, below
    // 0x10000 two bytes, above four bytes (every four-byte form starts with 0x81 or more).
    quint32 bytes[0x10000];
};

quint32 fourByteForm(quint32 linear)
{
    const quint32 b4 = 0x30 + linear % 10;
    linear /= 10;
    const quint32 b3 = 0x81 + linear % 126;
    linear /= 126;
    const quint32 b2 = 0x30 + linear % 10;
    const quint32 b1 = 0x81 + linear / 10;
    return b1 << 24 | b2 << 16 | b3 << 8 | b4;
}

quint32 linearNumber(quint32 form)
{
    const quint32 b1 = form >> 24, b2 = (form >> 16) & 0xFF, b3 = (form >> 8) & 0xFF,
                  b4 = form & 0xFF;
    return (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
}

bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// The tables are built with one converter call per direction and code page rather than one
// per code: '\n' is never part of a multi-byte sequence of these code pages, so it can
// separate the many short pieces in the joined input and in the output.
std::vector<char32_t> decodePieces(const char *codePage, const QByteArray &joined, size_t count)
{
    QStringDecoder decoder(codePage);
    Q_ASSERT(decoder.isValid());
    const QString text = decoder.decode(joined);
    std::vector<char32_t> result;
    result.reserve(count);
    qsizetype start = 0;
    while (start < text.size() && result.size() < count) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const QStringView piece = QStringView(text).mid(start, end - start);
        // Only a piece that is exactly one character, and not the replacement of a bad sequence,
        // is a candidate; the encode check afterwards settles the rare genuine U+FFFD.
        char32_t c = Unset;
        if (piece.size() == 1 && !piece.front().isSurrogate())
            c = piece.front().unicode();
        result.push_back(c);
        start = end + 1;
    }
    Q_ASSERT(result.size() == count);
    result.resize(count, Unset);
    return result;
}

// Returns each character's bytes packed as in Tables::bytes, or Unset when they are not one to
// four bytes long.
std::vector<quint32> encodePieces(const char *codePage, const std::vector<char32_t> &chars)
{
    QString joined;
    joined.reserve(qsizetype(chars.size()) * 2);
    for (char32_t c : chars) {
        if (c != Unset)
            joined.append(QChar(char16_t(c)));
        joined.append(QLatin1Char('\n'));
    }
    QStringEncoder encoder(codePage);
    Q_ASSERT(encoder.isValid());
    const QByteArray bytes = encoder.encode(joined);
    std::vector<quint32> result;
    result.reserve(chars.size());
    quint32 form = 0;
    int length = 0;
    for (const char b : bytes) {
        if (b == '\n') {
            result.push_back(length >= 1 && length <= 4 ? form : Unset);
            form = 0;
            length = 0;
        } else {
            form = form << 8 | uchar(b);
            ++length;
        }
    }
    Q_ASSERT(result.size() == chars.size());
    result.resize(chars.size(), Unset);
    return result;
}

std::unique_ptr<Tables> buildTables()
{
    auto tables = std::make_unique<Tables>();
    quint32 *bytes = tables->bytes;
    std::fill(std::begin(tables->bytes), std::end(tables->bytes), Unset);

    // Single bytes and the characters the editor turns into something else: each is written the
    // way the editor would give it back, so a save never depends on whether the editor has
    // already normalised the text.
    for (quint32 c = 0; c < 0x80; ++c)
        bytes[c] = c;
    bytes[u'\n'] = CrLf;
    bytes[0x2028] = CrLf; // line separator
    bytes[0x2029] = CrLf; // paragraph separator
    bytes[0xFDD0] = CrLf; // the document's frame markers
    bytes[0xFDD1] = CrLf;
    bytes[0x00A0] = ' '; // no-break space
    bytes[EuroSign] = 0x80;

    // Code page 936 pairs: ICU's GBK, kept where its decoding and encoding agree.
    std::vector<quint32> pairForms;
    QByteArray joinedPairs;
    for (int lead = FirstLead; lead <= LastLead; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            pairForms.push_back(quint32(lead << 8 | trail));
            joinedPairs.append(char(lead)).append(char(trail)).append('\n');
        }
    }
    const std::vector<char32_t> gbk = decodePieces("GBK", joinedPairs, pairForms.size());
    const std::vector<quint32> gbkBack = encodePieces("GBK", gbk);
    for (size_t i = 0; i < pairForms.size(); ++i) {
        const char32_t c = gbk[i];
        if (c != Unset && bytes[c] == Unset && gbkBack[i] == pairForms[i])
            bytes[c] = pairForms[i];
    }

    // Four-byte forms of the basic plane: ICU's GB18030, kept where decoding and encoding agree.
    std::vector<char32_t> fourByteChars;
    {
        QByteArray joined;
        joined.reserve(qsizetype(BmpFourByteCount) * 5);
        for (quint32 linear = 0; linear < BmpFourByteCount; ++linear) {
            const quint32 form = fourByteForm(linear);
            joined.append(char(form >> 24)).append(char(form >> 16));
            joined.append(char(form >> 8)).append(char(form)).append('\n');
        }
        fourByteChars = decodePieces("GB18030", joined, BmpFourByteCount);
    }
    const std::vector<quint32> fourByteBack = encodePieces("GB18030", fourByteChars);
    std::vector<quint32> linearOf(0x10000, Unset);
    for (quint32 linear = 0; linear < BmpFourByteCount; ++linear) {
        const char32_t c = fourByteChars[linear];
        if (c == Unset || fourByteBack[linear] != fourByteForm(linear))
            continue;
        linearOf[c] = linear;
        if (bytes[c] == Unset)
            bytes[c] = fourByteForm(linear);
    }

    // A few characters have a GB18030 pair that code page 936 gives to a private-use character
    // instead (U+1E3F and A8 BC, the CJK radicals and extension A characters of FE 50..FE 9F,
    // ...), and no four-byte form of their own. That private-use character is written as its
    // code page 936 pair, which leaves its GB18030 four-byte form unused: the typed character
    // takes it, so that it survives a save and a load (GB18030-2000 wrote U+1E3F so as well).
    const std::vector<char32_t> gb18030 = decodePieces("GB18030", joinedPairs, pairForms.size());
    for (size_t i = 0; i < pairForms.size(); ++i) {
        const char32_t typed = gb18030[i];
        const char32_t partner = gbk[i];
        if (typed == Unset || partner == Unset || typed == partner || bytes[typed] != Unset)
            continue;
        if (bytes[partner] == pairForms[i] && linearOf[partner] != Unset)
            bytes[typed] = fourByteForm(linearOf[partner]);
    }

    // Whatever is left has no byte form that decodes back to it; with the ICU data of Qt 6 this
    // is only the surrogate range, which the encoder handles before looking here.
    for (quint32 c = 0; c < 0x10000; ++c) {
        if (bytes[c] == Unset)
            bytes[c] = '?';
    }

    // Decoding is the exact inverse of encoding, so every pair or four-byte form decodes to a
    // character only when that character is written back as the same bytes.
    for (quint32 c = 0; c < 0x10000; ++c) {
        if (isSurrogate(c))
            continue;
        const quint32 form = bytes[c];
        if (form >= 0x01000000) {
            tables->fourByte[linearNumber(form)] = char16_t(c);
        } else if (form >= quint32(FirstLead << 8)) {
            tables->pair[((form >> 8) - FirstLead) * 256 + (form & 0xFF)] = char16_t(c);
        }
    }
    return tables;
}

const Tables &tables()
{
    // Built once on first use and kept for the program's life; immutable afterwards.
    static const std::unique_ptr<Tables> built = buildTables();
    return *built;
}

} // namespace

QString CodePage::decode(QByteArrayView bytes)
{
    const Tables &t = tables();
    // No unit of input gives more UTF-16 units than it has bytes.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    char16_t *const start = out;
    const uchar *p = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = p + bytes.size();

    while (p < end) {
        const uchar b = *p;
        if (b < 0x80) {
            if (b == '\r') {
                if (end - p >= 2 && p[1] == '\n') {
                    *out++ = u'\n';
                    p += 2;
                    continue;
                }
                *out++ = EscapeBase + b;
            } else if (b == '\n' || b == '\0') {
                // A NUL would end the text for whoever reads it as a C string (the screen
                // reader's bridge, other programs): it forms no character, as a lone LF does.
                *out++ = EscapeBase + b;
            } else {
                *out++ = b;
            }
            ++p;
            continue;
        }
        if (b == 0x80) {
            *out++ = EuroSign;
            ++p;
            continue;
        }
        if (!isLeadByte(b) || end - p < 2) {
            *out++ = EscapeBase + b;
            ++p;
            continue;
        }

        // A lead byte takes the next byte with it, whatever that is.
        const uchar trail = p[1];
        const char16_t c = t.pair[(b - FirstLead) * 256 + trail];
        if (c != 0) {
            *out++ = c;
            p += 2;
            continue;
        }
        if (trail - 0x30u < 10 && end - p >= 4 && p[2] - 0x81u < 126 && p[3] - 0x30u < 10) {
            const quint32 linear =
                linearNumber(quint32(b) << 24 | quint32(trail) << 16 | quint32(p[2]) << 8 | p[3]);
            if (linear < BmpFourByteCount) {
                const char16_t four = t.fourByte[linear];
                if (four != 0) {
                    *out++ = four;
                    p += 4;
                    continue;
                }
            } else if (linear - SupplementaryBase < SupplementaryCount) {
                const char32_t u = 0x10000 + (linear - SupplementaryBase);
                *out++ = QChar::highSurrogate(u);
                *out++ = QChar::lowSurrogate(u);
                p += 4;
                continue;
            }
        }
        *out++ = EscapeBase + b;
        *out++ = EscapeBase + trail;
        p += 2;
    }
    text.truncate(out - start);
    // Chinese text needs about half the units reserved; do not hold on to the rest.
    if (text.capacity() - text.size() > text.size())
        text.squeeze();
    return text;
}

void CodePage::encodeAppend(QStringView text, QByteArray &out)
{
    const Tables &t = tables();
    const qsizetype oldSize = out.size();
    // No UTF-16 unit gives more than four bytes.
    out.resize(oldSize + text.size() * 4);
    uchar *o = reinterpret_cast<uchar *>(out.data()) + oldSize;
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();

    while (p < end) {
        const char16_t c = *p++;
        quint32 form;
        if ((c & 0xF800) != 0xD800) {
            form = t.bytes[c];
        } else if (c < 0xDC00) {
            if (p < end && (*p & 0xFC00) == 0xDC00) {
                const char32_t u = QChar::surrogateToUcs4(c, *p++);
                form = fourByteForm(SupplementaryBase + (u - 0x10000));
            } else {
                form = '?';
            }
        } else if (c < EscapeBase + 0x100) {
            form = c - EscapeBase;
        } else {
            form = '?';
        }

        if (form < 0x100) {
            *o++ = uchar(form);
        } else if (form < 0x10000) {
            *o++ = uchar(form >> 8);
            *o++ = uchar(form);
        } else {
            *o++ = uchar(form >> 24);
            *o++ = uchar(form >> 16);
            *o++ = uchar(form >> 8);
            *o++ = uchar(form);
        }
    }
    out.resize(reinterpret_cast<char *>(o) - out.constData());
}

QByteArray CodePage::encode(QStringView text)
{
    QByteArray bytes;
    encodeAppend(text, bytes);
    // The worst-case reservation is four times the text; do not hand that back to a caller who
    // may keep the bytes.
    if (bytes.capacity() - bytes.size() > bytes.size())
        bytes.squeeze();
    return bytes;
}
