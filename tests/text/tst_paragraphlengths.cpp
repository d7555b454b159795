#include "text/paragraphlengths.h"

#include <QList>
#include <QRandomGenerator>
#include <QTest>

#include <utility>

namespace {

std::vector<qsizetype> toVector(const QList<qsizetype> &list)
{
    return std::vector<qsizetype>(list.begin(), list.end());
}

// Every length and every offset against plain sums of the expected lengths; empty when all
// agree.
QString differences(const ParagraphLengths &lengths, const std::vector<qsizetype> &expected)
{
    if (lengths.count() != int(expected.size()))
        return QStringLiteral("%1 paragraphs, expected %2")
            .arg(lengths.count())
            .arg(expected.size());
    qsizetype sum = 0;
    for (int i = 0; i <= lengths.count(); ++i) {
        if (lengths.sumBefore(i) != sum)
            return QStringLiteral("%1 before paragraph %2, expected %3")
                .arg(lengths.sumBefore(i))
                .arg(i)
                .arg(sum);
        if (i == lengths.count())
            break;
        if (lengths.length(i) != expected[size_t(i)])
            return QStringLiteral("paragraph %1 is %2 long, expected %3")
                .arg(i)
                .arg(lengths.length(i))
                .arg(expected[size_t(i)]);
        sum += expected[size_t(i)];
    }
    return QString();
}

} // namespace

class TestParagraphLengths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replace_data()
    {
        QTest::addColumn<QList<qsizetype>>("start");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<qsizetype>>("fresh");
        QTest::addColumn<QList<qsizetype>>("after");
        using L = QList<qsizetype>;
        QTest::newRow("one paragraph of one grows") << L{3} << 0 << 1 << L{4} << L{4};
        QTest::newRow("a middle paragraph grows") << L{3, 1, 4} << 1 << 1 << L{5} << L{3, 5, 4};
        QTest::newRow("the last paragraph empties") << L{3, 1, 4} << 2 << 1 << L{0} << L{3, 1, 0};
        QTest::newRow("a paragraph split in two")
            << L{3, 1, 4} << 1 << 1 << L{0, 1} << L{3, 0, 1, 4};
        QTest::newRow("two paragraphs joined") << L{3, 1, 4} << 1 << 2 << L{5} << L{3, 5};
        QTest::newRow("paragraphs added at the start")
            << L{3, 1, 4} << 0 << 1 << L{2, 7, 1, 8, 3} << L{2, 7, 1, 8, 3, 1, 4};
        QTest::newRow("all joined into one") << L{3, 1, 4, 1, 5} << 0 << 5 << L{9} << L{9};
        QTest::newRow("paragraphs added at the end")
            << L{3, 1, 4} << 2 << 1 << L{4, 0, 0, 6} << L{3, 1, 4, 0, 0, 6};
        // Seven paragraphs become nine from the fifth on: the counts cross a power of two, and
        // the nodes before the change that feed the rebuilt ones lie on both sides of it.
        QTest::newRow("seven become nine in the middle")
            << L{1, 2, 3, 4, 5, 6, 7} << 5 << 1 << L{10, 20, 30} << L{1, 2, 3, 4, 5, 10, 20, 30, 7};
        QTest::newRow("nine become seven in the middle")
            << L{1, 2, 3, 4, 5, 6, 7, 8, 9} << 3 << 4 << L{40, 50} << L{1, 2, 3, 40, 50, 8, 9};
    }
    void replace()
    {
        QFETCH(QList<qsizetype>, start);
        QFETCH(int, first);
        QFETCH(int, removed);
        QFETCH(QList<qsizetype>, fresh);
        QFETCH(QList<qsizetype>, after);
        ParagraphLengths lengths;
        lengths.assign(toVector(start));
        QCOMPARE(differences(lengths, toVector(start)), QString());
        lengths.replace(first, removed, toVector(fresh));
        QCOMPARE(differences(lengths, toVector(after)), QString());
    }

    // Replacements of every kind, one after the other on the same lengths, each checked
    // against plain sums: the tree never drifts from the lengths it describes.
    void manyReplacementsKeepEveryOffset()
    {
        QRandomGenerator random(2026'1212);
        std::vector<qsizetype> expected{0};
        ParagraphLengths lengths;
        lengths.assign(expected);
        for (int step = 0; step < 3000; ++step) {
            const int count = int(expected.size());
            const int first = int(random.bounded(count));
            const int removed = int(random.bounded(qMin(count - first, 4) + 1));
            // Mostly as many paragraphs as removed (typing), else one to five.
            const int added = random.bounded(2) ? removed : int(random.bounded(1, 6));
            std::vector<qsizetype> fresh;
            fresh.reserve(size_t(added) + 1);
            for (int i = 0; i < added; ++i)
                fresh.push_back(qsizetype(random.bounded(300)));
            if (count - removed + added == 0)
                fresh.push_back(0); // a document always has a paragraph
            lengths.replace(first, removed, fresh);
            // The lengths as they should be now, built afresh beside the tree.
            std::vector<qsizetype> next;
            next.reserve(expected.size() + fresh.size());
            for (int i = 0; i < count; ++i) {
                if (i == first)
                    next.insert(next.end(), fresh.begin(), fresh.end());
                if (i < first || i >= first + removed)
                    next.push_back(expected[size_t(i)]);
            }
            expected = std::move(next);
            const QString wrong = differences(lengths, expected);
            if (!wrong.isEmpty())
                QFAIL(qPrintable(QStringLiteral("step %1: %2").arg(step).arg(wrong)));
        }
    }
};

QTEST_GUILESS_MAIN(TestParagraphLengths)
#include "tst_paragraphlengths.moc"
