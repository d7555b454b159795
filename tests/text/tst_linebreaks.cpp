/*
 * Tests two byte-level routines against tables of cases. LineBreaks::normalize must turn every
 * lone CR or LF into CRLF, keep existing CRLF pairs, and leave any byte alone once a two-byte
 * pair's lead byte has claimed it. lineLengths must split only at CRLF and count everything else
 * as text, including lone breaks and bytes inside pairs.
 */
#include "text/linebreaks.h"

#include <QTest>

class TestLineBreaks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalize_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("no breaks") << QByteArray("abc") << QByteArray("abc");
        QTest::newRow("crlf kept") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
        QTest::newRow("lone lf") << QByteArray("a\nb") << QByteArray("a\r\nb");
        QTest::newRow("lone cr") << QByteArray("a\rb") << QByteArray("a\r\nb");
        // LF followed by CR is not a pair, so each of them is lone and becomes its own CRLF: two
        // bytes in, four out.
        QTest::newRow("lf cr is two breaks") << QByteArray("\n\r") << QByteArray("\r\n\r\n");
        QTest::newRow("cr cr lf is two breaks") << QByteArray("\r\r\n") << QByteArray("\r\n\r\n");
        QTest::newRow("trailing cr") << QByteArray("a\r") << QByteArray("a\r\n");
        QTest::newRow("gbk pair") << QByteArray("\xc4\xe3\n") << QByteArray("\xc4\xe3\r\n");
        QTest::newRow("lead byte swallows lf") << QByteArray("\x81\x0a") << QByteArray("\x81\x0a");
        // 0x81 takes 0x0d as its second byte, so only the 0x0a stands alone and gains a CR before
        // it.
        QTest::newRow("lead byte swallows cr, lf after it is lone")
            << QByteArray("\x81\x0d\x0a") << QByteArray("\x81\x0d\x0d\x0a");
        // A lead byte with nothing after it is kept as it is and not dropped.
        QTest::newRow("cut-off lead byte at end") << QByteArray("a\x81") << QByteArray("a\x81");
        QTest::newRow("0x80 and 0xff are single bytes")
            << QByteArray("\x80\n\xff\n") << QByteArray("\x80\r\n\xff\r\n");
        QTest::newRow("nul kept") << QByteArray("a\0\nb", 4) << QByteArray("a\0\r\nb", 5);
    }
    void normalize()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QCOMPARE(LineBreaks::normalize(input), expected);
        // A second pass changes nothing.
        QCOMPARE(LineBreaks::normalize(expected), expected);
    }

    void lineLengths_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<qsizetype>>("lengths");
        // Lengths leave out the CRLF itself, so text with no breaks, even empty text, is one line,
        // and a final break leaves a last line of 0.
        QTest::newRow("empty") << QByteArray() << QList<qsizetype>{0};
        QTest::newRow("one line") << QByteArray("abc") << QList<qsizetype>{3};
        QTest::newRow("ends with a break") << QByteArray("ab\r\n") << QList<qsizetype>{2, 0};
        QTest::newRow("two breaks") << QByteArray("a\r\n\r\nbc") << QList<qsizetype>{1, 0, 2};
        QTest::newRow("lone breaks are text") << QByteArray("a\rb\nc") << QList<qsizetype>{5};
        // 0x81 takes the CR, so the LF after it is lone text: 0x81, CR, LF and x give 4.
        QTest::newRow("pair hides cr") << QByteArray("\x81\r\nx") << QList<qsizetype>{4};
        QTest::newRow("pair hides lf") << QByteArray("a\x81\nb\r\n") << QList<qsizetype>{4, 0};
        QTest::newRow("pair before a break")
            << QByteArray("\xb5\xda\r\nx") << QList<qsizetype>{2, 1};
        QTest::newRow("cut-off lead byte") << QByteArray("a\r\n\x81") << QList<qsizetype>{1, 1};
    }
    void lineLengths()
    {
        QFETCH(QByteArray, input);
        QFETCH(QList<qsizetype>, lengths);
        const std::vector<qsizetype> got = LineBreaks::lineLengths(input);
        // QCOMPARE needs both sides to be of one type, so the vector is copied into a QList.
        QCOMPARE(QList<qsizetype>(got.begin(), got.end()), lengths);
    }
};

QTEST_GUILESS_MAIN(TestLineBreaks)
#include "tst_linebreaks.moc"
