/*
 * Checks the text a failure message is shown as: a message ending in a letter or digit, Chinese
 * characters included, gains a full stop, while one ending in a full stop, exclamation mark,
 * closing parenthesis or blank is shown unchanged, and an empty one stays empty.
 */
#include "failure/failuredisplay.h"

#include <QTest>

class TestFailureDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failureText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Stream write error"
                                << "Stream write error.";
        QTest::newRow("digit") << "I/O error 17"
                               << "I/O error 17.";
        QTest::newRow("chinese") << "错误"
                                 << "错误.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("exclamation") << "Stop!"
                                     << "Stop!";
        QTest::newRow("closing parenthesis") << "(x)"
                                             << "(x)";
        // A trailing blank counts as an ending of its own, so no full stop follows it.
        QTest::newRow("blank") << "x "
                               << "x ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void failureText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // Each row's message goes through failureDisplayText and must come back exactly as its
        // shown column.
        QCOMPARE(failureDisplayText(message), shown);
    }
};

QTEST_GUILESS_MAIN(TestFailureDisplay)
#include "tst_failuredisplay.moc"
