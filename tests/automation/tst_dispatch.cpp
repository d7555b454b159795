/*
 * Tests the automation dispatch helpers putProperty and callMethod against a FakeAutomationObject
 * built on a FakeScript. The script lists the members the fake knows, and it can be set to fail a
 * member's lookup or its call. It records each call and each lookup or invoke event. Each test
 * fills a script, wraps it in the fake, runs the helpers and then inspects script.calls and
 * script.events. Failure cases compare the exact text that messageOf returns for the code run
 * inside it. The _data slots supply the rows for the test slot of the same name.
 */
#include "automation/automationboolean.h"
#include "automation/automationcodes.h"
#include "automation/automationerror.h"
#include "automation/dispatch.h"
#include "tests/support/failuremessage.h"
#include "tests/support/fakeautomationobject.h"

#include <QTest>

// Each private slot is one QtTest case; a slot ending in _data fills the table that QFETCH reads
// in its partner.
class TestDispatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void putPropertyPassesOneValueToTheNamedMember();
    void callMethodPassesArgumentsAndSeesByReferenceChanges();
    void eachCallLooksItsMemberUpJustBeforeIt();
    void unknownMemberNamesTheMember_data();
    void unknownMemberNamesTheMember();
    void otherLookupFailureShowsTheCodeText_data();
    void otherLookupFailureShowsTheCodeText();
    void callFailureMessage_data();
    void callFailureMessage();
    void automationTrueHasAllBitsSet();
};

// automationBoolean(true) must arrive as a qint16 holding -1, with all 16 bits set, not as a bool.
// The put must also pass exactly one by-value argument.
void TestDispatch::putPropertyPassesOneValueToTheNamedMember()
{
    FakeScript script;
    script.members = {QStringLiteral("Navigate"), QStringLiteral("Visible")};
    FakeAutomationObject object(script);

    putProperty(object, QStringLiteral("Visible"), automationBoolean(true));

    QCOMPARE(script.calls.size(), 1);
    const RecordedCall &call = script.calls.first();
    QCOMPARE(call.member, QStringLiteral("Visible"));
    QCOMPARE(call.kind, InvokeKind::PropertyPut);
    QCOMPARE(call.args.size(), 1);
    QCOMPARE(call.args.first().byReference, false);
    // Checking the meta type as well as the value rejects a variant that is equal to -1 but
    // carried in another type.
    QCOMPARE(call.args.first().value.metaType(), QMetaType::fromType<qint16>());
    QCOMPARE(call.args.first().value.value<qint16>(), qint16(-1));
}

void TestDispatch::callMethodPassesArgumentsAndSeesByReferenceChanges()
{
    FakeScript script;
    script.members = {QStringLiteral("Navigate")};
    // The fake is given "rewritten" for by-reference arguments of Navigate; the final check
    // expects that value in the caller's own list.
    script.byReferenceRewrites.insert(QStringLiteral("Navigate"), QStringLiteral("rewritten"));
    FakeAutomationObject object(script);

    QList<DispatchArgument> args{
        DispatchArgument::passedByReference(QStringLiteral("first")),
        DispatchArgument::passedByValue(42),
    };
    // The first argument is by reference and the second by value, so the recorded flags show both
    // are passed through in order and unchanged.
    callMethod(object, QStringLiteral("Navigate"), args);

    QCOMPARE(script.calls.size(), 1);
    const RecordedCall &call = script.calls.first();
    QCOMPARE(call.member, QStringLiteral("Navigate"));
    QCOMPARE(call.kind, InvokeKind::Method);
    QCOMPARE(call.args.size(), 2);
    QCOMPARE(call.args.at(0).value, QVariant(QStringLiteral("first")));
    QCOMPARE(call.args.at(0).byReference, true);
    QCOMPARE(call.args.at(1).value, QVariant(42));
    QCOMPARE(call.args.at(1).byReference, false);
    // The argument list is the caller's storage: the callee's change shows there.
    QCOMPARE(args.at(0).value, QVariant(QStringLiteral("rewritten")));
}

// Each of the four calls must log a lookup just before its invoke. A dispatcher that reused a
// member id found by an earlier lookup would log only two lookups, and the comparison would fail.
void TestDispatch::eachCallLooksItsMemberUpJustBeforeIt()
{
    FakeScript script;
    script.members = {QStringLiteral("Visible"), QStringLiteral("Navigate")};
    FakeAutomationObject object(script);
    QList<DispatchArgument> args{DispatchArgument::passedByValue(QStringLiteral("x"))};

    putProperty(object, QStringLiteral("Visible"), automationBoolean(true));
    callMethod(object, QStringLiteral("Navigate"), args);
    putProperty(object, QStringLiteral("Visible"), automationBoolean(false));
    callMethod(object, QStringLiteral("Navigate"), args);

    const QStringList expected = {
        QStringLiteral("lookup Visible"),  QStringLiteral("invoke Visible"),
        QStringLiteral("lookup Navigate"), QStringLiteral("invoke Navigate"),
        QStringLiteral("lookup Visible"),  QStringLiteral("invoke Visible"),
        QStringLiteral("lookup Navigate"), QStringLiteral("invoke Navigate"),
    };
    QCOMPARE(script.events, expected);
}

// Each row holds a member name, whether to reach it by putProperty (true) or by callMethod, and
// the exact text expected. The text says "Method" even for a property put.
void TestDispatch::unknownMemberNamesTheMember_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("asProperty");
    QTest::addColumn<QString>("message");

    QTest::newRow("Visible put") << QStringLiteral("Visible") << true
                                 << QStringLiteral(
                                        "Method 'Visible' not supported by automation object");
    QTest::newRow("Navigate call")
        << QStringLiteral("Navigate") << false
        << QStringLiteral("Method 'Navigate' not supported by automation object");
    // The message must keep "Go%1" as it is, so the member name must not pass through a later
    // placeholder substitution that would consume "%1".
    QTest::newRow("name with placeholder-like text")
        << QStringLiteral("Go%1") << false
        << QStringLiteral("Method 'Go%1' not supported by automation object");
}

void TestDispatch::unknownMemberNamesTheMember()
{
    QFETCH(QString, member);
    QFETCH(bool, asProperty);
    QFETCH(QString, message);

    FakeScript script;
    // Only "Other" is known, so the member in every row fails its lookup.
    script.members = {QStringLiteral("Other")};
    FakeAutomationObject object(script);
    QList<DispatchArgument> args;

    const QString shown = messageOf([&] {
        if (asProperty)
            putProperty(object, member, automationBoolean(true));
        else
            callMethod(object, member, args);
    });

    QCOMPARE(shown, message);
    // A failed lookup must stop before any invoke is recorded.
    QVERIFY(script.calls.isEmpty());
}

// Rows pair a lookup failure code with the text expected for it. A code with no system text falls
// back to "OLE error" followed by eight uppercase hex digits.
void TestDispatch::otherLookupFailureShowsTheCodeText_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("out of memory")
        << quint32(0x8007000E)
        << QStringLiteral("Not enough memory resources are available to complete this operation");
    QTest::newRow("access denied") << quint32(0x80070005) << QStringLiteral("Access is denied");
    QTest::newRow("code without text")
        << quint32(0x8ABCDEF0) << QStringLiteral("OLE error 8ABCDEF0");
}

void TestDispatch::otherLookupFailureShowsTheCodeText()
{
    QFETCH(quint32, code);
    QFETCH(QString, message);

    FakeScript script;
    script.members = {QStringLiteral("Visible")};
    // Visible is a known member, but its lookup is made to fail with the row's code, so only the
    // code's text can explain the failure.
    script.lookupFailures.insert(QStringLiteral("Visible"), code);
    FakeAutomationObject object(script);

    QCOMPARE(
        messageOf([&] { putProperty(object, QStringLiteral("Visible"), automationBoolean(true)); }),
        message);
    QVERIFY(script.calls.isEmpty());
}

// Rows fix how a call error becomes a message. The description is used after trailing blanks, line
// breaks and full stops are stripped, if anything is left. Otherwise the code's text is used, and
// failing that "OLE error XXXXXXXX". For example, ". \r\n" strips to nothing, so 0x80004005 yields
// "Unspecified error", while "Gone ... \t" yields "Gone".
void TestDispatch::callFailureMessage_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("message");

    QTest::newRow("description with full stop and line break")
        << quint32(0x80004005) << QStringLiteral("The page could not be opened.\r\n")
        << QStringLiteral("The page could not be opened");
    QTest::newRow("description with trailing blanks and stops")
        << quint32(0x80004005) << QStringLiteral("Gone ... \t") << QStringLiteral("Gone");
    QTest::newRow("inner full stops kept")
        << quint32(0x80004005) << QStringLiteral("Cannot start xdg-open: v1.2 failed.")
        << QStringLiteral("Cannot start xdg-open: v1.2 failed");
    QTest::newRow("description wins over code text")
        << quint32(0x80070005) << QStringLiteral("Blocked by policy")
        << QStringLiteral("Blocked by policy");
    QTest::newRow("empty description, code with text")
        << quint32(0x80070005) << QString() << QStringLiteral("Access is denied");
    QTest::newRow("empty description, member not found")
        << quint32(0x80020003) << QString() << QStringLiteral("Member not found");
    QTest::newRow("description of only stops, code with text")
        << quint32(0x80004005) << QStringLiteral(". \r\n") << QStringLiteral("Unspecified error");
    QTest::newRow("empty description, code without text")
        << quint32(0x8ABCDEF0) << QString() << QStringLiteral("OLE error 8ABCDEF0");
    // 0x2A is printed zero-padded to eight digits as "0000002A", not as "2A".
    QTest::newRow("small code padded to eight digits")
        << quint32(0x0000002A) << QString() << QStringLiteral("OLE error 0000002A");
}

void TestDispatch::callFailureMessage()
{
    QFETCH(quint32, code);
    QFETCH(QString, description);
    QFETCH(QString, message);

    FakeScript script;
    script.members = {QStringLiteral("Navigate")};
    // The lookup succeeds, and the invoke of Navigate fails with this code and description.
    script.callErrors.emplace(QStringLiteral("Navigate"), AutomationError(code, description));
    FakeAutomationObject object(script);
    QList<DispatchArgument> args{DispatchArgument::passedByReference(QStringLiteral("host"))};

    QCOMPARE(messageOf([&] { callMethod(object, QStringLiteral("Navigate"), args); }), message);
    // Unlike a lookup failure, the call was made and recorded once before its error came back.
    QCOMPARE(script.calls.size(), 1);
}

// AutomationTrue read as unsigned is 0xFFFF. False is 0 in the same qint16 type, so both truth
// values share one variant type.
void TestDispatch::automationTrueHasAllBitsSet()
{
    QCOMPARE(quint16(AutomationTrue), quint16(0xFFFF));
    QCOMPARE(automationBoolean(false).value<qint16>(), qint16(0));
    QCOMPARE(automationBoolean(false).metaType(), QMetaType::fromType<qint16>());
}

// The class is declared in this .cpp with Q_OBJECT, so the generated moc file must be included
// here for the slots to exist.
QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
