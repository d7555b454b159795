/*
 * Checks AutomationRegistry. registerClass files a factory under an identifier, and create runs
 * that factory on every call and hands the caller sole ownership of the result. Identifiers match
 * regardless of case, and a later registration replaces an earlier one. Creation fails with fixed
 * texts in three cases: an unregistered identifier, a factory that throws an AutomationError, and
 * a factory that returns null. The FakeScript's destroyed counter shows which factory ran and when
 * its object was freed.
 */
#include "automation/automationcodes.h"
#include "automation/automationerror.h"
#include "automation/automationregistry.h"
#include "tests/support/failuremessage.h"
#include "tests/support/fakeautomationobject.h"

#include <QTest>

#include <memory>

class TestAutomationRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createGivesANewInstanceEachTime();
    void identifierMatchesWithoutRegardToCase();
    void laterRegistrationReplacesEarlier();
    void unknownIdentifierIsAnInvalidClassString_data();
    void unknownIdentifierIsAnInvalidClassString();
    void refusingFactoryShowsTheCodeText_data();
    void refusingFactoryShowsTheCodeText();
    void factoryGivingNothingIsRefused();

private:
    // Runs create and returns the message of the failure it is expected to throw.
    static QString createFailure(const AutomationRegistry &registry, const QString &progId);
};

QString TestAutomationRegistry::createFailure(const AutomationRegistry &registry,
                                              const QString &progId)
{
    return messageOf([&] { registry.create(progId); });
}

// made counts factory runs. Two creates give two distinct objects and run the factory twice.
void TestAutomationRegistry::createGivesANewInstanceEachTime()
{
    FakeScript script;
    int made = 0;
    AutomationRegistry registry;
    registry.registerClass(QStringLiteral("Test.Object"), [&]() {
        ++made;
        return std::make_unique<FakeAutomationObject>(script);
    });

    std::unique_ptr<AutomationObject> first = registry.create(QStringLiteral("Test.Object"));
    std::unique_ptr<AutomationObject> second = registry.create(QStringLiteral("Test.Object"));

    QVERIFY(first);
    QVERIFY(second);
    QVERIFY(first != second);
    QCOMPARE(made, 2);
    QVERIFY(dynamic_cast<FakeAutomationObject *>(first.get()));
    // Resetting the caller's pointer destroys the object, so ownership passed to the caller.
    first.reset();
    QCOMPARE(script.destroyed, 1);
}

void TestAutomationRegistry::identifierMatchesWithoutRegardToCase()
{
    FakeScript script;
    AutomationRegistry registry;
    registry.registerClass(QStringLiteral("InternetExplorer.Application"),
                           [&]() { return std::make_unique<FakeAutomationObject>(script); });

    QVERIFY(registry.create(QStringLiteral("internetexplorer.application")));
    QVERIFY(registry.create(QStringLiteral("INTERNETEXPLORER.APPLICATION")));
}

// Only the later factory runs. The created object is discarded at once, so later.destroyed becomes
// 1 while earlier.destroyed stays 0.
void TestAutomationRegistry::laterRegistrationReplacesEarlier()
{
    FakeScript earlier;
    FakeScript later;
    AutomationRegistry registry;
    registry.registerClass(QStringLiteral("Test.Object"),
                           [&]() { return std::make_unique<FakeAutomationObject>(earlier); });
    registry.registerClass(QStringLiteral("Test.Object"),
                           [&]() { return std::make_unique<FakeAutomationObject>(later); });

    registry.create(QStringLiteral("Test.Object"));

    QCOMPARE(earlier.destroyed, 0);
    QCOMPARE(later.destroyed, 1);
}

// A longer identifier is not a prefix match, and an empty identifier is not found.
void TestAutomationRegistry::unknownIdentifierIsAnInvalidClassString_data()
{
    QTest::addColumn<QString>("progId");

    QTest::newRow("other identifier") << QStringLiteral("InternetExplorer.Application");
    QTest::newRow("registered one with extra text") << QStringLiteral("Test.Object.1");
    QTest::newRow("empty") << QString();
}

void TestAutomationRegistry::unknownIdentifierIsAnInvalidClassString()
{
    QFETCH(QString, progId);

    FakeScript script;
    AutomationRegistry registry;
    registry.registerClass(QStringLiteral("Test.Object"),
                           [&]() { return std::make_unique<FakeAutomationObject>(script); });

    QCOMPARE(createFailure(registry, progId), QStringLiteral("Invalid class string"));
}

// A thrown code becomes its text. When the code has no known text, the message is "OLE error" plus
// eight upper-case hex digits: 0x8ABCDEF0 gives "OLE error 8ABCDEF0".
void TestAutomationRegistry::refusingFactoryShowsTheCodeText_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("message");

    QTest::newRow("server execution failed")
        << quint32(0x80080005) << QString() << QStringLiteral("Server execution failed");
    // During creation, the error's description is dropped and only the code's text is shown.
    QTest::newRow("description of a refused creation not shown")
        << quint32(0x80080005) << QStringLiteral("browser crashed")
        << QStringLiteral("Server execution failed");
    QTest::newRow("access denied")
        << quint32(0x80070005) << QString() << QStringLiteral("Access is denied");
    QTest::newRow("code without text")
        << quint32(0x8ABCDEF0) << QString() << QStringLiteral("OLE error 8ABCDEF0");
}

void TestAutomationRegistry::refusingFactoryShowsTheCodeText()
{
    QFETCH(quint32, code);
    QFETCH(QString, description);
    QFETCH(QString, message);

    AutomationRegistry registry;
    registry.registerClass(
        QStringLiteral("Test.Object"),
        [&]() -> std::unique_ptr<AutomationObject> { throw AutomationError(code, description); });

    QCOMPARE(createFailure(registry, QStringLiteral("Test.Object")), message);
}

// A factory that returns nullptr is refused instead of giving the caller an empty object.
void TestAutomationRegistry::factoryGivingNothingIsRefused()
{
    AutomationRegistry registry;
    registry.registerClass(QStringLiteral("Test.Object"), []() { return nullptr; });

    QCOMPARE(createFailure(registry, QStringLiteral("Test.Object")),
             QStringLiteral("No such interface supported"));
}

QTEST_GUILESS_MAIN(TestAutomationRegistry)
#include "tst_automationregistry.moc"
