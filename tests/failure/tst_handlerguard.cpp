#include "failure/failure.h"
#include "failure/handlerguard.h"
#include "tests/support/fakes.h"

#include <QTest>

class TestHandlerGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void guardShowsFailureAndStopsThere()
    {
        FakeFailureDisplay failures;
        HandlerGuard guard(failures);
        bool after = false;
        guard.run([&] {
            throw Failure(QStringLiteral("inner"));
            after = true; // never reached
        });
        QCOMPARE(failures.shown, QStringList{QStringLiteral("inner")});
        QVERIFY(!after);
    }

    // A handler nested inside another (the change event inside a command) has its own boundary:
    // its failure is shown once and the outer command goes on.
    void nestedFailureEndsOnlyTheInnerHandler()
    {
        FakeFailureDisplay failures;
        HandlerGuard guard(failures);
        QStringList steps;
        guard.run([&] {
            steps << QStringLiteral("outer starts");
            guard.run([&] {
                steps << QStringLiteral("inner starts");
                throw Failure(QStringLiteral("inner failed"));
            });
            steps << QStringLiteral("outer goes on");
        });
        QCOMPARE(steps, QStringList({QStringLiteral("outer starts"), QStringLiteral("inner starts"),
                                     QStringLiteral("outer goes on")}));
        QCOMPARE(failures.shown, QStringList{QStringLiteral("inner failed")});
    }
};

QTEST_GUILESS_MAIN(TestHandlerGuard)
#include "tst_handlerguard.moc"
