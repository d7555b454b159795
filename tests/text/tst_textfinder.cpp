/*
 * Checks the text finder against a QTextDocument built from each row's text. find takes a start
 * position, a direction and a case rule, and returns an optional match with a position and length
 * plus a wrapped flag. findAll lists every match in ascending order, and isMatch compares two
 * strings whole. Positions are document positions, where each paragraph break takes one place: in
 * the row text "张三说：“李四。”\n李四看着张三。" the break is at 9 and the second paragraph starts at 10. One
 * test checks in CodePage's bytes that a trap row of find is a real trap.
 */
#include "text/codepage.h"
#include "text/textfinder.h"

#include <QTest>
#include <QTextDocument>

using TextFinder::Direction;

// Registers Direction with the meta-type system so it can be a column of find_data and be read
// back by QFETCH.
Q_DECLARE_METATYPE(TextFinder::Direction)

// Finding a phrase in an editor's document: where the next match lies each way, when the
// search has gone round, and what never matches.
class TestTextFinder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<int>("from");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("position"); // -1: no match
        QTest::addColumn<bool>("wrapped");

        // Two paragraphs: 李四 lies at 5 and 10, 张三 at 0 and 14, the break is at 9 and the document
        // ends at 17.
        const QString twice = QStringLiteral("张三说：“李四。”\n李四看着张三。");
        QTest::newRow("forward from the start")
            << twice << QStringLiteral("李四") << 0 << Direction::Forward << false << 5 << false;
        // Forward from 7, the end of the match at 5, reaches the match at 10 without counting the
        // break as a hindrance.
        QTest::newRow("forward from a match's end finds the next, in the next paragraph")
            << twice << QStringLiteral("李四") << 7 << Direction::Forward << false << 10 << false;
        // From 12 no match lies ahead, so the search goes round to the match at 5 and reports that
        // it wrapped.
        QTest::newRow("forward past the last wraps to the first")
            << twice << QStringLiteral("李四") << 12 << Direction::Forward << false << 5 << true;
        QTest::newRow("backward from the end")
            << twice << QStringLiteral("张三") << 17 << Direction::Backward << false << 14 << false;
        // From 14 the match at 14 would end at 16, after from, so the one at 0 is taken.
        QTest::newRow("backward from a match's start finds the one before")
            << twice << QStringLiteral("张三") << 14 << Direction::Backward << false << 0 << false;
        QTest::newRow("backward before the first wraps to the last")
            << twice << QStringLiteral("张三") << 0 << Direction::Backward << false << 14 << true;
        // The match at 3 ends at 6, past 5, so only the one at 0 qualifies.
        QTest::newRow("backward never takes a match ending after from")
            << QStringLiteral("abcabc") << QStringLiteral("abc") << 5 << Direction::Backward
            << false << 0 << false;
        // 二 sits at 1; from 2 nothing follows, so the search goes round and lands on that same
        // match, flagged as wrapped.
        QTest::newRow("the only match, from its end, wraps onto itself")
            << QStringLiteral("一二三") << QStringLiteral("二") << 2 << Direction::Forward << false
            << 1 << true;
        QTest::newRow("no match") << twice << QStringLiteral("王五") << 0 << Direction::Forward
                                  << false << -1 << false;
        QTest::newRow("an empty phrase matches nothing")
            << twice << QString() << 0 << Direction::Forward << false << -1 << false;
        QTest::newRow("letters of either case, by default")
            << QStringLiteral("用iPhone拍照") << QStringLiteral("IPHONE") << 0 << Direction::Forward
            << false << 1 << false;
        QTest::newRow("case sensitive: another case is no match")
            << QStringLiteral("用iPhone拍照") << QStringLiteral("IPHONE") << 0 << Direction::Forward
            << true << -1 << false;
        QTest::newRow("case sensitive: the same case matches")
            << QStringLiteral("IPHONE与iPhone") << QStringLiteral("iPhone") << 0
            << Direction::Forward << true << 7 << false;
        // A paragraph break is no character of the phrase: "他\n笑" holds no "他笑".
        QTest::newRow("never across a paragraph break")
            << QStringLiteral("他\n笑了") << QStringLiteral("他笑") << 0 << Direction::Forward
            << false << -1 << false;
        QTest::newRow("a phrase holding a line break matches nothing")
            << QStringLiteral("他\n笑了") << QStringLiteral("他\n笑") << 0 << Direction::Forward
            << false << -1 << false;
        // The code page bytes of 你好 are C4 E3 BA C3, and E3 BA are those of 愫.
        QTest::newRow("never a character spelt by two characters' bytes")
            << QStringLiteral("你好") << QStringLiteral("愫") << 0 << Direction::Forward << false
            << -1 << false;
        // 𠮷 takes two UTF-16 units, so the match at 1 has length 4, the phrase's size, and 野 sits
        // at 3.
        QTest::newRow("a character beyond the basic plane")
            << QStringLiteral("去𠮷野家吃饭") << QStringLiteral("𠮷野家") << 0 << Direction::Forward
            << false << 1 << false;
        // 前言 holds 0 and 1, the empty paragraph sits at 3, 尾声 holds 4 and 5, and 6 is the
        // document's end, so a backward match may end exactly at from.
        QTest::newRow("at the very end, backward from the end")
            << QStringLiteral("前言\n\n尾声") << QStringLiteral("尾声") << 6 << Direction::Backward
            << false << 4 << false;
    }

    void find()
    {
        QFETCH(QString, text);
        QFETCH(QString, phrase);
        QFETCH(int, from);
        QFETCH(Direction, direction);
        QFETCH(bool, caseSensitive);
        QFETCH(int, position);
        QFETCH(bool, wrapped);

        QTextDocument document(text);
        const TextFinder::Result result =
            TextFinder::find(document, phrase, from, direction,
                             caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        // A row expects a match exactly when its position is not -1.
        QCOMPARE(result.match.has_value(), position >= 0);
        // Rows without a match stop here, so their wrapped column is never compared.
        if (position < 0)
            return;
        QCOMPARE(result.match->position, position);
        // Length is counted in UTF-16 units, as phrase.size() is.
        QCOMPARE(result.match->length, phrase.size());
        QCOMPARE(result.wrapped, wrapped);
    }

    void byteTrapHoldsInTheBytes()
    {
        // The trap above is real: the file's bytes do hold the other character's.
        QVERIFY(CodePage::encode(QStringLiteral("你好"))
                    .contains(CodePage::encode(QStringLiteral("愫"))));
    }

    void findAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QList<int>>("positions");

        // 甲乙, 乙乙丙, an empty paragraph and 丙乙 put breaks at 2, 6 and 7, so the matches fall at 1,
        // 3, 4 and 9.
        QTest::newRow("one per paragraph and two in one")
            << QStringLiteral("甲乙\n乙乙丙\n\n丙乙") << QStringLiteral("乙")
            << QList<int>{1, 3, 4, 9};
        // aaaa yields 0 and 2, not 1, because the next match starts after the previous one's end;
        // the lone a at 5 is too short for aa.
        QTest::newRow("matches never overlap")
            << QStringLiteral("aaaa a") << QStringLiteral("aa") << QList<int>{0, 2};
        QTest::newRow("either case") << QStringLiteral("Wi-Fi wi-fi WI-FI")
                                     << QStringLiteral("wi-fi") << QList<int>{0, 6, 12};
        QTest::newRow("none across a break")
            << QStringLiteral("ab\ncd") << QStringLiteral("bc") << QList<int>{};
        QTest::newRow("an empty document") << QString() << QStringLiteral("a") << QList<int>{};
    }

    void findAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, phrase);
        QFETCH(QList<int>, positions);

        QTextDocument document(text);
        QList<int> found;
        // Each match is checked against the text it covers before its position is collected, so
        // the order of found must equal the row's ascending positions.
        for (const TextMatch &match : TextFinder::findAll(document, phrase, Qt::CaseInsensitive)) {
            QCOMPARE(match.length, phrase.size());
            // Slicing the plain text at a document position relies on each paragraph break being
            // one character there too; both sides are lowered because the search ignores case.
            QCOMPARE(document.toPlainText().mid(match.position, match.length).toLower(),
                     phrase.toLower());
            found << match.position;
        }
        QCOMPARE(found, positions);
    }

    void isMatchFollowsTheCaseRule()
    {
        QVERIFY(TextFinder::isMatch(QStringLiteral("iphone"), QStringLiteral("iPhone"),
                                    Qt::CaseInsensitive));
        QVERIFY(!TextFinder::isMatch(QStringLiteral("iphone"), QStringLiteral("iPhone"),
                                     Qt::CaseSensitive));
        // A text that only contains the phrase is no match, so isMatch compares whole strings
        // rather than searching within one.
        QVERIFY(!TextFinder::isMatch(QStringLiteral("iPhone 14"), QStringLiteral("iPhone"),
                                     Qt::CaseInsensitive));
        // Two empty strings are no match, in line with find, which never matches an empty phrase.
        QVERIFY(!TextFinder::isMatch(QString(), QString(), Qt::CaseInsensitive));
    }
};

// Runs the slots under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TestTextFinder)
#include "tst_textfinder.moc"
