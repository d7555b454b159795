/*
 * Checks countWords, which turns a string into four figures: words, Chinese characters, non-space
 * characters counted by code point, and paragraphs that hold anything but spaces. For words, each
 * Chinese character counts alone, and so does each quote, dash and ellipsis character, while a run
 * of Latin letters, digits, in-word apostrophes and hyphens, ASCII punctuation or emoji counts
 * once. The QTest::toString specialisation lets a failing QCOMPARE of two WordCounts print their
 * figures. Further tests check that the counts of pieces joined by a line break add up with +=,
 * and that a long repeated paragraph scales exactly.
 */
#include "text/wordcount.h"

#include <QString>
#include <QTest>

namespace QTest {
// QTest frees the returned string with delete[], so it must be a fresh copy, which qstrdup makes.
template <> char *toString(const WordCount &count)
{
    return qstrdup(QStringLiteral("%1 words, %2 chinese, %3 non-space, %4 paragraphs")
                       .arg(count.words)
                       .arg(count.chinese)
                       .arg(count.nonSpace)
                       .arg(count.paragraphs)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

namespace {

// Text with a character the source cannot hold literally: a lone surrogate.
QString withUnit(const QString &before, char16_t unit, const QString &after)
{
    // QChar(unit) yields a one-unit string even when unit is an unpaired surrogate.
    return before + QChar(unit) + after;
}

} // namespace

class TestWordCount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void count_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("words");
        QTest::addColumn<qsizetype>("chinese");
        QTest::addColumn<qsizetype>("nonSpace");
        QTest::addColumn<qsizetype>("paragraphs");

        auto row = [](const char *tag, const QString &text, qsizetype words, qsizetype chinese,
                      qsizetype nonSpace, qsizetype paragraphs) {
            QTest::newRow(tag) << text << words << chinese << nonSpace << paragraphs;
        };
        row("empty", QString(), 0, 0, 0, 0);
        // CR LF, lone LF, lone CR, the paragraph separator and the line separator are no content,
        // so every figure stays 0.
        row("line breaks only", QStringLiteral("\r\n\n\r\u2029\u2028\r\n"), 0, 0, 0, 0);
        // Ideographic, ASCII and no-break spaces and tabs all count as space.
        row("whitespace only", QStringLiteral("\u3000\u3000 \t\u00a0\r\n\u3000"), 0, 0, 0, 0);
        row("paragraph opened by ideographic spaces", QStringLiteral("\u3000\u3000他笑了。"), 4, 3,
            4, 1);
        row("quotes and comma", QStringLiteral("“你好，”她说。"), 8, 4, 8, 1);
        // 他 用 iPhone 14 拍 了 3.14 张 照 片 and the two ellipsis characters make 12 words; non-space is
        // 2+6+2+2+4+3+2 = 21; the seven Chinese characters are 他用拍了张照片.
        row("latin word, number, decimal and ellipsis",
            QStringLiteral("他用iPhone 14拍了3.14张照片……"), 12, 7, 21, 1);
        row("ascii apostrophe inside a word", QStringLiteral("don't stop"), 2, 0, 9, 1);
        row("hyphenated word", QStringLiteral("Wi-Fi"), 1, 0, 5, 1);
        row("typographic apostrophe inside a word", QStringLiteral("don’t"), 1, 0, 5, 1);
        // Each curly quote is a word of its own.
        row("single quotes around a character", QStringLiteral("‘他’"), 3, 1, 3, 1);
        // ‘, Tom, ’, 来 and 了 make five words, because the closing quote does not join the Latin
        // run.
        row("closing quote after a latin word", QStringLiteral("‘Tom’来了"), 5, 2, 7, 1);
        row("dash and ellipsis count each character", QStringLiteral("啊——……"), 5, 1, 5, 1);
        // 好, the run !? and 好 make 3 words, while non-space counts all 4 characters.
        row("ascii punctuation between characters is a run", QStringLiteral("好!?好"), 3, 2, 4, 1);
        // The middle dot is a word but not a Chinese character, hence 7 words and 6 Chinese.
        row("middle dot in a name", QStringLiteral("列夫·托尔斯泰"), 7, 6, 7, 1);
        row("book title marks and brackets", QStringLiteral("《红楼梦》【注】"), 8, 4, 8, 1);
        // Fullwidth letters and digits count one word each and none as Chinese.
        row("fullwidth letters and digits", QStringLiteral("ＡＢＣ１２３"), 6, 0, 6, 1);
        row("ideographic zero", QStringLiteral("二〇二四年"), 5, 5, 5, 1);
        row("extension A and compatibility ideographs", QStringLiteral("\u3400\uf900"), 2, 2, 2, 1);
        row("ideograph beyond the BMP", QStringLiteral("𠮷野家"), 3, 3, 3, 1);
        row("kana", QStringLiteral("ひらがなカタカナ"), 8, 0, 8, 1);
        row("hangul", QStringLiteral("한국어 말"), 4, 0, 4, 1);
        row("private-use character", QStringLiteral("\ue000字"), 2, 1, 2, 1);
        // The two emoji form one word, while non-space counts 3 code points although the string
        // holds 5 UTF-16 units.
        row("emoji run", QStringLiteral("好😀😀"), 2, 1, 3, 1);
        row("no-break space separates", QStringLiteral("a\u00a0b"), 2, 0, 2, 1);
        // The selector adds to non-space, making 3, but neither to words nor to Chinese.
        row("variation selector belongs to its character", QStringLiteral("葛\U000e0100城"), 2, 2,
            3, 1);
        // Non-space is 7 because the combining accent counts as a character, yet the accented word
        // is still one word.
        row("combining accent belongs to its letter", QStringLiteral("cafe\u0301 au"), 2, 0, 7, 1);
        row("lone low surrogate is a sign of its own",
            withUnit(QString(), 0xdc81, QStringLiteral("好")), 2, 1, 2, 1);
        row("lone high surrogate at the end", withUnit(QStringLiteral("好"), 0xd842, QString()), 2,
            1, 2, 1);
        row("high surrogate before a letter", withUnit(QString(), 0xd842, QStringLiteral("a b")), 2,
            0, 3, 1);
        // A CR LF pair is one break and the blank paragraph between 乙 and 丙 is not counted, so
        // there are 3 paragraphs.
        row("CR LF breaks", QStringLiteral("甲\r\n乙\r\n\r\n丙\r\n"), 3, 3, 3, 3);
        row("paragraph separator breaks", QStringLiteral("甲\u2029乙\u2029\u2029丙\u2029"), 3, 3, 3,
            3);
        row("lone CR, lone LF and line separator", QStringLiteral("甲\r乙\n丙\u2028丁"), 4, 4, 4,
            4);
        row("frame markers break", QStringLiteral("甲\ufdd0乙\ufdd1丙"), 3, 3, 3, 3);
        // A paragraph of spaces only is blank and is not counted.
        row("blank paragraphs not counted", QStringLiteral("甲\r\n\u3000\u3000 \r\n\r\n乙"), 2, 2,
            2, 2);
        // The break ends the run, so abc and def are two words.
        row("a run ends at a line break", QStringLiteral("abc\r\ndef"), 2, 0, 6, 2);
    }
    void count()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, words);
        QFETCH(qsizetype, chinese);
        QFETCH(qsizetype, nonSpace);
        QFETCH(qsizetype, paragraphs);
        const WordCount counted = countWords(text);
        QCOMPARE(counted.words, words);
        QCOMPARE(counted.chinese, chinese);
        QCOMPARE(counted.nonSpace, nonSpace);
        QCOMPARE(counted.paragraphs, paragraphs);
    }

    // A novel's figures are its chapters' figures added up: whole paragraphs add as they are.
    void chaptersAddUp_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("chinese paragraphs")
            << QStringLiteral("\u3000\u3000他笑了。\r\n") << QStringLiteral("“你好，”她说。");
        QTest::newRow("latin words") << QStringLiteral("don't stop") << QStringLiteral("Wi-Fi");
        QTest::newRow("one empty") << QString() << QStringLiteral("他用iPhone 14拍了3.14张");
    }
    void chaptersAddUp()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        WordCount sum = countWords(first);
        sum += countWords(second);
        // Joining with CR LF keeps both texts whole paragraphs, so the figures of the joined text
        // must equal the sum.
        QCOMPARE(countWords(first + QStringLiteral("\r\n") + second), sum);
        // Guards against rows that count as nothing, where the sum would match without proving
        // anything.
        QVERIFY(sum != WordCount());
    }

    // The counts of a long text carry no state from one paragraph into the next.
    void longText()
    {
        const QString paragraph =
            QStringLiteral("\u3000\u3000“你好，”他用iPhone拍了3.14张照片𠮷……don’t\r\n");
        const WordCount one = countWords(paragraph);
        QString text;
        const int times = 20000;
        // Each of the 20000 copies ends in CR LF, so the text holds exactly 20000 paragraphs;
        // reserving first avoids repeated growth.
        text.reserve(paragraph.size() * times);
        for (int i = 0; i < times; ++i)
            text += paragraph;
        const WordCount all = countWords(text);
        QCOMPARE(all.words, one.words * times);
        QCOMPARE(all.chinese, one.chinese * times);
        QCOMPARE(all.nonSpace, one.nonSpace * times);
        QCOMPARE(all.paragraphs, qsizetype(times));
    }
};

// Runs with no application object, as countWords needs none.
QTEST_APPLESS_MAIN(TestWordCount)
#include "tst_wordcount.moc"
