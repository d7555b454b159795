/*
 * Checks LineBreaks::normalize, which rewrites every lone CR or LF as CR LF, keeps existing CR LF
 * pairs, and treats a lead byte and the byte after it as one pair whose second byte is never a
 * break. Each case is also run a second time to check that output already normalized comes back
 * unchanged.
 */
#include "chapters/linebreaks.h"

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
        // Each lone byte is its own break: LF followed by CR is two breaks, not a reversed pair.
        QTest::newRow("lf cr is two breaks") << QByteArray("\n\r") << QByteArray("\r\n\r\n");
        // The first CR is lone; the second joins the LF after it.
        QTest::newRow("cr cr lf is two breaks") << QByteArray("\r\r\n") << QByteArray("\r\n\r\n");
        QTest::newRow("trailing cr") << QByteArray("a\r") << QByteArray("a\r\n");
        QTest::newRow("gbk pair") << QByteArray("\xc4\xe3\n") << QByteArray("\xc4\xe3\r\n");
        // 0x81 starts a pair, so the LF after it is part of that pair, not a break.
        QTest::newRow("lead byte swallows lf") << QByteArray("\x81\x0a") << QByteArray("\x81\x0a");
        // The CR is taken into the pair, leaving the LF lone, and it becomes CR LF.
        QTest::newRow("lead byte swallows cr, lf after it is lone")
            << QByteArray("\x81\x0d\x0a") << QByteArray("\x81\x0d\x0d\x0a");
        // A lead byte with nothing after it is kept as it is.
        QTest::newRow("cut-off lead byte at end") << QByteArray("a\x81") << QByteArray("a\x81");
        // 0x80 and 0xff do not start a pair, so the LF after each is still a break.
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
};

QTEST_GUILESS_MAIN(TestLineBreaks)
#include "tst_linebreaks.moc"
