/*
 * Checks OpenCommunitySite. It asks an AutomationRegistry for the object registered under
 * "InternetExplorer.Application", puts Visible, calls Navigate with the address, and releases the
 * object. In most tests the registry's factory builds a FakeAutomationObject that writes into the
 * shared FakeScript m_script. The script records lookups, invocations, the calls with their
 * arguments, and destruction. Its members list and callErrors decide which lookups fail and which
 * calls throw. A failed launch is turned into its message text, so each test can compare both the
 * message and the point where the event sequence stopped.
 */
#include "app/applicationnames.h"
#include "app/communitysite.h"
#include "automation/automationcodes.h"
#include "automation/automationerror.h"
#include "automation/automationregistry.h"
#include "automation/browserserver.h"
#include "tests/support/failuremessage.h"
#include "tests/support/fakeautomationobject.h"
#include "tests/support/fakes.h"

#include <QTest>

#include <memory>

class TestCommunitySite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Resets the script and the registry before each test. The factory captures this, so every
    // object it creates writes into the current m_script.
    void init();

    void setsVisibleThenNavigatesToTheAddress();
    void browserRewritingItsAddressLeavesTheCallersAlone();
    void failuresEndTheLaunchAndReleaseTheBrowser_data();
    void failuresEndTheLaunchAndReleaseTheBrowser();
    void noBrowserRegisteredIsAnInvalidClassString();
    void refusedCreationShowsTheCodeText();
    void realBrowserServerOpensTheCompletedSite();

private:
    // Runs a launch that is expected to fail and returns the message of the failure.
    QString launchFailure(const QString &address);

    // Shared record of one launch. It is read after OpenCommunitySite returns or fails.
    FakeScript m_script;
    AutomationRegistry m_registry;
};

void TestCommunitySite::init()
{
    m_script = FakeScript();
    m_script.members = {QStringLiteral("Visible"), QStringLiteral("Navigate")};
    m_registry = AutomationRegistry();
    m_registry.registerClass(QStringLiteral("InternetExplorer.Application"),
                             [this]() { return std::make_unique<FakeAutomationObject>(m_script); });
}

QString TestCommunitySite::launchFailure(const QString &address)
{
    return messageOf([&] { OpenCommunitySite(m_registry, address); });
}

// Visible is put as a property: one qint16 -1 passed by value. Navigate is then called as a method
// with the address passed by reference. The object is destroyed before the launch returns.
void TestCommunitySite::setsVisibleThenNavigatesToTheAddress()
{
    OpenCommunitySite(m_registry, QStringLiteral("qinghe.example"));

    const QStringList expectedEvents = {
        QStringLiteral("lookup Visible"),  QStringLiteral("invoke Visible"),
        QStringLiteral("lookup Navigate"), QStringLiteral("invoke Navigate"),
        QStringLiteral("destroyed"),
    };
    QCOMPARE(m_script.events, expectedEvents);
    QCOMPARE(m_script.calls.size(), 2);

    const RecordedCall &visible = m_script.calls.at(0);
    QCOMPARE(visible.member, QStringLiteral("Visible"));
    QCOMPARE(visible.kind, InvokeKind::PropertyPut);
    QCOMPARE(visible.args.size(), 1);
    QCOMPARE(visible.args.first().byReference, false);
    QCOMPARE(visible.args.first().value.metaType(), QMetaType::fromType<qint16>());
    QCOMPARE(visible.args.first().value.value<qint16>(), qint16(-1));

    const RecordedCall &navigate = m_script.calls.at(1);
    QCOMPARE(navigate.member, QStringLiteral("Navigate"));
    QCOMPARE(navigate.kind, InvokeKind::Method);
    QCOMPARE(navigate.args.size(), 1);
    QCOMPARE(navigate.args.first().byReference, true);
    QCOMPARE(navigate.args.first().value.metaType(), QMetaType::fromType<QString>());
    QCOMPARE(navigate.args.first().value.toString(), QStringLiteral("qinghe.example"));
}

// The fake overwrites the by-reference Navigate argument. The caller's address must still be
// unchanged afterwards.
void TestCommunitySite::browserRewritingItsAddressLeavesTheCallersAlone()
{
    m_script.byReferenceRewrites.insert(QStringLiteral("Navigate"),
                                        QStringLiteral("http://elsewhere.example/"));
    const QString address = QStringLiteral("qinghe.example");

    OpenCommunitySite(m_registry, address);

    QCOMPARE(address, QStringLiteral("qinghe.example"));
    QCOMPARE(m_script.calls.size(), 2);
    // The recorded call still shows the address that was sent, not the rewritten one.
    QCOMPARE(m_script.calls.at(1).args.first().value.toString(), QStringLiteral("qinghe.example"));
    QCOMPARE(m_script.destroyed, 1);
}

// missingMember is taken out of the script's members so its lookup fails. failingMember makes that
// call throw an AutomationError with the given description.
void TestCommunitySite::failuresEndTheLaunchAndReleaseTheBrowser_data()
{
    QTest::addColumn<QString>("missingMember");
    QTest::addColumn<QString>("failingMember");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("events");

    const QString lookupVisible = QStringLiteral("lookup Visible");
    const QString invokeVisible = QStringLiteral("invoke Visible");
    const QString lookupNavigate = QStringLiteral("lookup Navigate");
    const QString invokeNavigate = QStringLiteral("invoke Navigate");
    const QString destroyed = QStringLiteral("destroyed");

    QTest::newRow("Visible unknown")
        << QStringLiteral("Visible") << QString() << QString()
        << QStringLiteral("Method 'Visible' not supported by automation object")
        << QStringList{lookupVisible, destroyed};
    // The events stop at the failed lookup. "invoke Navigate" never appears, but "destroyed" still
    // does.
    QTest::newRow("Navigate unknown")
        << QStringLiteral("Navigate") << QString() << QString()
        << QStringLiteral("Method 'Navigate' not supported by automation object")
        << QStringList{lookupVisible, invokeVisible, lookupNavigate, destroyed};
    // The description "No window station.\r\n" is shown as "No window station": the trailing
    // period and line break are removed.
    QTest::newRow("Visible refused with description")
        << QString() << QStringLiteral("Visible") << QStringLiteral("No window station.\r\n")
        << QStringLiteral("No window station")
        << QStringList{lookupVisible, invokeVisible, destroyed};
    // With an empty description, the message is the code's own text.
    QTest::newRow("Navigate refused without description")
        << QString() << QStringLiteral("Navigate") << QString()
        << QStringLiteral("Unspecified error")
        << QStringList{lookupVisible, invokeVisible, lookupNavigate, invokeNavigate, destroyed};
}

// Each case checks three things: the failure message, where the events stopped, and that the
// object was released once.
void TestCommunitySite::failuresEndTheLaunchAndReleaseTheBrowser()
{
    QFETCH(QString, missingMember);
    QFETCH(QString, failingMember);
    QFETCH(QString, description);
    QFETCH(QString, message);
    QFETCH(QStringList, events);

    if (!missingMember.isEmpty())
        m_script.members.removeAll(missingMember);
    if (!failingMember.isEmpty())
        m_script.callErrors.emplace(failingMember,
                                    AutomationError(AutomationCode::Unspecified, description));

    QCOMPARE(launchFailure(QStringLiteral("qinghe.example")), message);
    QCOMPARE(m_script.events, events);
    QCOMPARE(m_script.destroyed, 1);
}

// An empty registry has nothing under the browser identifier, so creation itself fails.
void TestCommunitySite::noBrowserRegisteredIsAnInvalidClassString()
{
    AutomationRegistry empty;
    QCOMPARE(messageOf([&] { OpenCommunitySite(empty, QStringLiteral("qinghe.example")); }),
             QStringLiteral("Invalid class string"));
}

// This registration replaces the one from init. Creation now throws before any object exists.
void TestCommunitySite::refusedCreationShowsTheCodeText()
{
    m_registry.registerClass(QStringLiteral("InternetExplorer.Application"),
                             []() -> std::unique_ptr<AutomationObject> {
                                 throw AutomationError(AutomationCode::ServerExecutionFailed);
                             });

    QCOMPARE(launchFailure(QStringLiteral("qinghe.example")),
             QStringLiteral("Server execution failed"));
}

// Uses the real BrowserServer instead of the fake script. The host is completed into a full URL
// before it reaches the opener.
void TestCommunitySite::realBrowserServerOpensTheCompletedSite()
{
    FakeUrlOpener opener;
    AutomationRegistry registry;
    registerBrowserServer(registry, opener);

    OpenCommunitySite(registry, CommunitySiteHost);

    QCOMPARE(opener.opened, QStringList{QStringLiteral("http://qinghe.example/")});
}

QTEST_GUILESS_MAIN(TestCommunitySite)
#include "tst_communitysite.moc"
