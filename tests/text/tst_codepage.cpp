/*
 * Tests CodePage::decode and encode against fixed rows and, exhaustively, against ICU's GBK and
 * GB18030 converters reached through QStringDecoder and QStringEncoder. Each byte that forms no
 * character decodes to the unit 0xDC00 plus that byte, and CR LF decodes to one \n that encodes
 * back to CR LF. So every byte string survives decoding and encoding unchanged, and each decode
 * row checks this as well. The pair and code point sweeps compare each character with ICU, and a
 * seeded random test covers byte strings that no row lists.
 */
#include "tests/support/codepagesamples.h"
#include "text/codepage.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

namespace {

// Pads to at least four uppercase hex digits: 0x80 gives "U+0080" and 0x1E3F gives "U+1E3F".
QString codePoint(char32_t c)
{
    return QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper();
}

// The code page's decoding of one pair, as ICU gives it; an empty string when it is not valid.
QString icuGbkPair(QByteArrayView pair)
{
    // A fresh decoder each time: an earlier error would otherwise stay reported.
    QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(pair);
    // A pair counts as valid only if it decodes without error to exactly one UTF-16 unit other
    // than U+FFFD; any other outcome counts as not a code.
    if (decoder.hasError() || text.size() != 1 || text.front() == QChar(0xFFFD))
        return QString();
    return text;
}

} // namespace

class TestCodePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void decodesKnownBytes_data();
    void decodesKnownBytes();
    void encodesKnownText_data();
    void encodesKnownText();

    void everyCodePagePairRoundTrips();
    void everyCharacterRoundTrips();
    void randomBytesRoundTrip();
    void appendsToExistingBytes();
};

void TestCodePage::initTestCase()
{
    // The seed is printed so that a failure in randomBytesRoundTrip can be replayed with the same
    // strings.
    qInfo("random seed: %u", CodePageRandomSeed);
}

void TestCodePage::decodesKnownBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ASCII") << QByteArray("abc") << QStringLiteral("abc");
    // Only CR LF becomes \n; a lone CR or LF cannot, because \n encodes back to both bytes, so
    // each is kept as an escape unit.
    QTest::newRow("CR LF is one break") << QByteArray("a\r\nb", 4) << QStringLiteral("a\nb");
    QTest::newRow("CR LF at the end") << QByteArray("a\r\n", 3) << QStringLiteral("a\n");
    QTest::newRow("lone CR") << QByteArray("a\rb", 3) << units({u'a', 0xDC0D, u'b'});
    QTest::newRow("lone LF") << QByteArray("a\nb", 3) << units({u'a', 0xDC0A, u'b'});
    QTest::newRow("LF CR") << QByteArray("\n\r", 2) << units({0xDC0A, 0xDC0D});
    // The first CR has no LF after it and is escaped; the CR LF after it is one break.
    QTest::newRow("CR CR LF") << QByteArray("\r\r\n", 3) << units({0xDC0D, u'\n'});
    // NUL decodes to the escape 0xDC00, although U+0000 also encodes to a zero byte (see
    // encodesKnownText_data).
    QTest::newRow("NUL in the middle") << QByteArray("a\0b", 3) << units({u'a', 0xDC00, u'b'});
    QTest::newRow("NUL at the start and the end")
        << QByteArray("\0a\0", 3) << units({0xDC00, u'a', 0xDC00});
    QTest::newRow("control characters")
        << QByteArray("\x01\t\x1F\x7F", 4) << units({0x01, u'\t', 0x1F, 0x7F});
    QTest::newRow("pair") << QByteArray("\xD6\xD0\xCE\xC4", 4) << QStringLiteral("中文");
    // A trail byte can be below 0x80, so a lead byte changes how the ASCII byte after it is read.
    QTest::newRow("pair with trail below 0x80") << QByteArray("\x81\x40", 2) << units({0x4E02});
    QTest::newRow("user-defined pair") << QByteArray("\xAA\xA1", 2) << units({0xE000});
    QTest::newRow("0x80 is the euro sign") << QByteArray("\x80", 1) << units({0x20AC});
    QTest::newRow("A8 BC is a private-use character")
        << QByteArray("\xA8\xBC", 2) << units({0xE7C7});
    QTest::newRow("A2 E3 is a private-use character")
        << QByteArray("\xA2\xE3", 2) << units({0xE76C});
    // The literal is split because a hex escape takes every hex digit after it, and "\xFFb" would
    // be one escape.
    QTest::newRow("stray FF") << QByteArray("a\xFF"
                                            "b",
                                            3)
                              << units({u'a', 0xDCFF, u'b'});
    // An escape takes one byte only, so the pair after a stray byte still decodes.
    QTest::newRow("FF before a pair") << QByteArray("\xFF\xD6\xD0", 3) << units({0xDCFF, 0x4E2D});
    QTest::newRow("cut-off lead byte at the end")
        << QByteArray("a\xD6", 2) << units({u'a', 0xDCD6});
    QTest::newRow("lead byte alone") << QByteArray("\x81", 1) << units({0xDC81});
    QTest::newRow("lead byte followed by LF") << QByteArray("\xD6\n", 2) << units({0xDCD6, 0xDC0A});
    QTest::newRow("81 0A") << QByteArray("\x81\x0A", 2) << units({0xDC81, 0xDC0A});
    // 0x81 0x0D is no pair, yet the CR is not joined to the LF after it: all three bytes are
    // escaped.
    QTest::newRow("lead byte takes the CR of CR LF")
        << QByteArray("\x81\r\n", 3) << units({0xDC81, 0xDC0D, 0xDC0A});
    QTest::newRow("lead byte followed by NUL")
        << QByteArray("\xB0\0", 2) << units({0xDCB0, 0xDC00});
    // 0x7F is never a trail (the sweeps below skip it too), so this is two escapes.
    QTest::newRow("trail 7F is not DEL") << QByteArray("\x81\x7F", 2) << units({0xDC81, 0xDC7F});
    QTest::newRow("trail FF") << QByteArray("\x81\xFF", 2) << units({0xDC81, 0xDCFF});
    QTest::newRow("trail below 40") << QByteArray("\xB0 a", 3) << units({0xDCB0, 0xDC20, u'a'});
    QTest::newRow("pair then a cut-off lead byte")
        << QByteArray("\xB0\xA1\xA1", 3) << units({0x554A, 0xDCA1});
    // Four-byte forms have ASCII digits as their second and fourth bytes.
    QTest::newRow("four-byte U+0080") << QByteArray("\x81\x30\x81\x30", 4) << units({0x0080});
    QTest::newRow("four-byte U+FFFF") << QByteArray("\x84\x31\xA4\x39", 4) << units({0xFFFF});
    QTest::newRow("four-byte U+FFFD") << QByteArray("\x84\x31\xA4\x37", 4) << units({0xFFFD});
    QTest::newRow("four-byte emoji")
        << QByteArray("\x94\x39\xFC\x36", 4) << QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("four-byte first supplementary")
        << QByteArray("\x90\x30\x81\x30", 4) << units({0xD800, 0xDC00});
    QTest::newRow("four-byte CJK extension B")
        << QByteArray("\x95\x32\x82\x36", 4) << units({0xD840, 0xDC00});
    QTest::newRow("four-byte last character")
        << QByteArray("\xE3\x32\x9A\x35", 4) << units({0xDBFF, 0xDFFF});
    // A four-byte form that the decoder rejects is escaped byte by byte. This row and the next
    // four cover a value past the last character, a value between the planes, an unassigned lead,
    // and the forms of characters that encode otherwise (a space, CR LF, a pair). Decoding them
    // would break the check in decodesKnownBytes that encoding gives back the same bytes.
    QTest::newRow("four-byte after the last character")
        << QByteArray("\xE3\x32\x9A\x36", 4) << units({0xDCE3, 0xDC32, 0xDC9A, 0xDC36});
    QTest::newRow("four-byte between the planes")
        << QByteArray("\x84\x31\xA5\x30", 4) << units({0xDC84, 0xDC31, 0xDCA5, 0xDC30});
    QTest::newRow("four-byte with unassigned lead")
        << QByteArray("\x85\x30\x81\x30", 4) << units({0xDC85, 0xDC30, 0xDC81, 0xDC30});
    QTest::newRow("four-byte of a no-break space")
        << QByteArray("\x81\x30\x84\x32", 4) << units({0xDC81, 0xDC30, 0xDC84, 0xDC32});
    QTest::newRow("four-byte of a line separator")
        << QByteArray("\x81\x36\xA6\x35", 4) << units({0xDC81, 0xDC36, 0xDCA6, 0xDC35});
    QTest::newRow("four-byte of a character written as a pair")
        << QByteArray("\x83\x36\xC7\x39", 4) << units({0xDC83, 0xDC36, 0xDCC7, 0xDC39});
    // Accepted because the code page gives GB18030's pair for this character to another one, so
    // the four-byte form is the one encode writes.
    QTest::newRow("four-byte taken by U+1E3F")
        << QByteArray("\x81\x35\xF4\x37", 4) << units({0x1E3F});
    QTest::newRow("four-byte taken by a CJK radical")
        << QByteArray("\x83\x36\xC9\x34", 4) << units({0x2E81});
    QTest::newRow("four-byte cut off")
        << QByteArray("\x81\x30\x81", 3) << units({0xDC81, 0xDC30, 0xDC81});
    // The cut-off form's two bytes are escaped, and the pair after them decodes normally.
    QTest::newRow("four-byte with a pair inside")
        << QByteArray("\x81\x30\xD6\xD0", 4) << units({0xDC81, 0xDC30, 0x4E2D});
    QTest::newRow("digit trail before a letter") << QByteArray("\x81\x39"
                                                               "A",
                                                               3)
                                                 << units({0xDC81, 0xDC39, u'A'});
}

void TestCodePage::decodesKnownBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    const QString decoded = CodePage::decode(bytes);
    QCOMPARE(unitsOf(decoded), unitsOf(text));
    // Encoding the decoded text must give back the input exactly, so every row also tests that its
    // escapes and rejections round-trip.
    QCOMPARE(hexOf(CodePage::encode(decoded)), hexOf(bytes));
}

void TestCodePage::encodesKnownText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray();
    // Line and paragraph separators and the two frame markers also encode as CR LF, so they decode
    // back as \n, not as themselves.
    QTest::newRow("line break") << QStringLiteral("a\nb") << QByteArray("a\r\nb", 4);
    QTest::newRow("line separator") << units({0x2028}) << QByteArray("\r\n", 2);
    QTest::newRow("paragraph separator") << units({0x2029}) << QByteArray("\r\n", 2);
    QTest::newRow("frame start marker") << units({0xFDD0}) << QByteArray("\r\n", 2);
    QTest::newRow("frame end marker") << units({0xFDD1}) << QByteArray("\r\n", 2);
    // The no-break space encodes as a plain space; its own four-byte form is rejected on decoding.
    QTest::newRow("no-break space") << units({0x00A0}) << QByteArray(" ", 1);
    QTest::newRow("NUL") << units({0x0000}) << QByteArray("\0", 1);
    QTest::newRow("Chinese") << QStringLiteral("中文") << QByteArray("\xD6\xD0\xCE\xC4", 4);
    QTest::newRow("euro sign") << units({0x20AC}) << QByteArray("\x80", 1);
    QTest::newRow("private-use U+E7C7") << units({0xE7C7}) << QByteArray("\xA8\xBC", 2);
    QTest::newRow("U+F8F5 is not FF") << units({0xF8F5}) << QByteArray("\x83\x39\xFE\x30", 4);
    QTest::newRow("U+0080") << units({0x0080}) << QByteArray("\x81\x30\x81\x30", 4);
    QTest::newRow("U+FFFD") << units({0xFFFD}) << QByteArray("\x84\x31\xA4\x37", 4);
    QTest::newRow("Katakana middle dot") << units({0x30FB}) << QByteArray("\x81\x39\xA7\x39", 4);
    QTest::newRow("CJK extension A") << units({0x3400}) << QByteArray("\x81\x39\xEE\x39", 4);
    QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x98\x80")
                           << QByteArray("\x94\x39\xFC\x36", 4);
    QTest::newRow("CJK extension B")
        << units({0xD840, 0xDC00}) << QByteArray("\x95\x32\x82\x36", 4);
    QTest::newRow("U+1E3F") << units({0x1E3F}) << QByteArray("\x81\x35\xF4\x37", 4);
    QTest::newRow("U+01F9") << units({0x01F9}) << QByteArray("\x83\x36\xC8\x30", 4);
    QTest::newRow("CJK radical U+2E81") << units({0x2E81}) << QByteArray("\x83\x36\xC9\x34", 4);
    QTest::newRow("CJK extension A U+4DAE") << units({0x4DAE}) << QByteArray("\x83\x36\xCF\x39", 4);
    // Escape units 0xDC00 to 0xDCFF encode back to the one byte they hold.
    QTest::newRow("escape") << units({u'a', 0xDC81, 0xDCFF, 0xDC00})
                            << QByteArray("a\x81\xFF\0", 4);
    QTest::newRow("escapes after a surrogate pair")
        << units({0xD83D, 0xDE00, 0xDC0D}) << QByteArray("\x94\x39\xFC\x36\r", 5);
    // 0xDC81 is both an escape and a low surrogate; after a high surrogate it is read as half of a
    // character.
    QTest::newRow("high surrogate with an escape is a pair")
        << units({0xD83D, 0xDC81}) << QByteArray("\x94\x39\xD6\x33", 4);
    // 0xDD00 lies above the escape range and has no high surrogate before it, so it encodes as
    // '?'.
    QTest::newRow("lone low surrogate above the escapes") << units({0xDD00}) << QByteArray("?");
    QTest::newRow("lone high surrogate") << units({0xD83D, u'a'}) << QByteArray("?a");
    QTest::newRow("high surrogate at the end") << units({u'a', 0xD83D}) << QByteArray("a?");
}

void TestCodePage::encodesKnownText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    QCOMPARE(hexOf(CodePage::encode(text)), hexOf(bytes));
}

void TestCodePage::everyCodePagePairRoundTrips()
{
    int valid = 0;
    // Leads 0x81 to 0xFE and trails 0x40 to 0xFE without 0x7F give 126 × 190 = 23940 candidate
    // pairs.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char raw[2] = {char(lead), char(trail)};
            const QByteArray pair(raw, 2);
            const QString expected = icuGbkPair(pair);
            const QString decoded = CodePage::decode(pair);
            if (expected.isEmpty()) {
                // Not a code of the code page: both bytes are kept as they are.
                QCOMPARE(unitsOf(decoded),
                         unitsOf(units({char16_t(0xDC00 + lead), char16_t(0xDC00 + trail)})));
                continue;
            }
            ++valid;
            // A valid pair must decode to ICU's character and encode back to the same two bytes.
            if (decoded != expected || CodePage::encode(decoded) != pair) {
                QFAIL(qPrintable(QStringLiteral("%1 decodes to %2 (ICU: %3), encodes as %4")
                                     .arg(hexOf(pair), unitsOf(decoded), unitsOf(expected),
                                          hexOf(CodePage::encode(decoded)))));
            }
        }
    }
    // 23940 is every candidate pair, so ICU must accept each one.
    QCOMPARE(valid, 23940);
}

void TestCodePage::everyCharacterRoundTrips()
{
    // The whole repertoire at once through ICU's GB18030, to know the four-byte forms.
    QString all;
    std::vector<char32_t> chars;
    // Surrogate code points are skipped because they are no characters on their own.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // NUL is no character a writer types: its byte is read back as one that forms none.
        if (isSurrogate(c) || isChangedByEditor(c) || c == 0)
            continue;
        chars.push_back(c);
        all.append(character(c));
    }
    // Encoded in one call and cut into pieces below; the cutting needs each piece's length, worked
    // out from its bytes.
    const QByteArray gb18030Bytes = QStringEncoder("GB18030").encode(all);
    // The code page's pairs, by character (ICU's GBK encoder cannot be asked in bulk: it drops
    // some characters it lacks, the soft hyphen for one, instead of writing '?').
    QHash<char32_t, QByteArray> codePagePairs;
    // Built one pair at a time; if two pairs decoded to the same character, the later one would
    // replace the earlier in the hash.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char raw[2] = {char(lead), char(trail)};
            const QString c = icuGbkPair(QByteArray(raw, 2));
            if (!c.isEmpty())
                codePagePairs.insert(c.front().unicode(), QByteArray(raw, 2));
        }
    }

    qsizetype gb18030Pos = 0;
    int pairs = 0, fourBytes = 0;
    QStringList movedForms;
    for (char32_t c : chars) {
        // ICU's GB18030 gives one byte for ASCII, else four bytes when the second is a digit,
        // else two.
        const uchar h = uchar(gb18030Bytes[gb18030Pos]);
        // The unsigned subtraction is below 10 only for bytes 0x30 to 0x39. For example, 'A' gives
        // 1; 94 39 gives 4, since 0x39 - 0x30 = 9; and D6 D0 gives 2, since 0xD0 - 0x30 is far
        // above 9.
        const qsizetype gb18030Length =
            h < 0x80 ? 1 : (uchar(gb18030Bytes[gb18030Pos + 1]) - 0x30u < 10 ? 4 : 2);
        const QByteArray gb18030Piece = gb18030Bytes.mid(gb18030Pos, gb18030Length);
        gb18030Pos += gb18030Length;

        const QString text = character(c);
        const QByteArray bytes = CodePage::encode(text);
        const QString back = CodePage::decode(bytes);
        // Each character must survive encoding and decoding on its own before its bytes are
        // compared.
        if (back != text) {
            QFAIL(qPrintable(QStringLiteral("%1 encodes as %2, which decodes to %3")
                                 .arg(codePoint(c), hexOf(bytes), unitsOf(back))));
        }

        QByteArray expected;
        // The expected bytes are chosen in this order: \n as CR LF, ASCII as itself, the euro sign
        // as 0x80, the code page's pair, and then ICU's four-byte form.
        if (c == '\n') {
            expected = QByteArray("\r\n", 2);
        } else if (c < 0x80) {
            expected = QByteArray(1, char(c));
        } else if (c == 0x20AC) {
            expected = QByteArray("\x80", 1);
        } else if (codePagePairs.contains(c)) {
            expected = codePagePairs.value(c);
            ++pairs;
        } else if (gb18030Length == 4) {
            expected = gb18030Piece;
            ++fourBytes;
        } else {
            // GB18030 has a pair for it that the code page gives to another character.
            if (bytes.size() != 4 || uchar(bytes[1]) - 0x30u >= 10 || uchar(bytes[3]) - 0x30u >= 10)
                QFAIL(qPrintable(QStringLiteral("%1 encodes as %2, not in a four-byte form")
                                     .arg(codePoint(c), hexOf(bytes))));
            movedForms << codePoint(c);
            continue;
        }
        if (bytes != expected) {
            QFAIL(qPrintable(QStringLiteral("%1 encodes as %2, expected %3")
                                 .arg(codePoint(c), hexOf(bytes), hexOf(expected))));
        }
    }
    // All of ICU's bytes are used up, which shows that the length rule kept the pieces in step
    // with the characters.
    QCOMPARE(gb18030Pos, gb18030Bytes.size());
    QCOMPARE(pairs, 23940);
    // Over a million four-byte forms shows that the supplementary planes took the four-byte path.
    QVERIFY(fourBytes > 1000000);
    // The GB18030-2005 pairs that code page 936 maps to private-use characters (ICU 72):
    // U+01F9, U+1E3F, 12 ideographic description characters, U+303E, 14 CJK radicals and 52
    // CJK extension A characters.
    QCOMPARE(movedForms.size(), 81);
    QVERIFY(movedForms.contains(QStringLiteral("U+1E3F")));
}

void TestCodePage::randomBytesRoundTrip()
{
    QRandomGenerator random(CodePageRandomSeed);
    for (int i = 0; i < 20000; ++i) {
        // bounded(41) gives lengths 0 to 40 for the first 19980 strings; the last 20 are 4096
        // bytes each.
        const int length = i < 19980 ? random.bounded(41) : 4096;
        const QByteArray bytes = randomBytes(random, length);
        const QString text = CodePage::decode(bytes);
        const QByteArray back = CodePage::encode(text);
        // Every byte string, valid or not, must come back unchanged from decoding and encoding.
        if (back != bytes) {
            QFAIL(qPrintable(QStringLiteral("string %1: %2 decodes to %3, encodes as %4")
                                 .arg(i)
                                 .arg(hexOf(bytes), unitsOf(text), hexOf(back))));
        }
    }
}

void TestCodePage::appendsToExistingBytes()
{
    QByteArray bytes("ab");
    // The appended bytes follow "ab" untouched: D6 D0 for the character, then CR LF for the break.
    CodePage::encodeAppend(QStringLiteral("中\n"), bytes);
    QCOMPARE(hexOf(bytes), hexOf(QByteArray("ab\xD6\xD0\r\n", 6)));
    // An empty text appends nothing and leaves the bytes as they were.
    CodePage::encodeAppend(QString(), bytes);
    QCOMPARE(hexOf(bytes), hexOf(QByteArray("ab\xD6\xD0\r\n", 6)));
}

// A GUI-less main, because these tests need no widgets.
QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
