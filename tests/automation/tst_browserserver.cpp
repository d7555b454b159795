/*
 * Checks BrowserServer, the automation object that registerBrowserServer files under
 * BrowserProgId. It hands addresses to a UrlOpener instead of driving a browser. It opens an
 * address only once Visible is true and Navigate has been given an address, in either order, and
 * each navigation opens once. Navigate completes a bare host into an http URL and leaves the
 * caller's argument alone. putProperty and callMethod drive it the way OpenCommunitySite does, and
 * refused calls must fail with fixed texts before anything is opened.
 */
#include "automation/automationboolean.h"
#include "automation/automationregistry.h"
#include "automation/browserserver.h"
#include "automation/dispatch.h"
#include "tests/support/failuremessage.h"
#include "tests/support/fakes.h"

#include <QTest>

#include <memory>

namespace {

// One by-reference argument, the form OpenCommunitySite sends Navigate.
QList<DispatchArgument> addressArgs(const QVariant &address)
{
    return {DispatchArgument::passedByReference(address)};
}
} // namespace

class TestBrowserServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void registeredUnderTheBrowserIdentifier();
    void creationFailsWithoutAnOpener();
    void navigateCompletesTheAddress_data();
    void navigateCompletesTheAddress();
    void navigateLeavesTheCallersAddressAlone();
    void visibleAloneOpensNothing();
    void pageNavigatedWhileHiddenOpensWhenShown();
    void eachVisibleNavigationOpensOnce();
    void visibleTakesBooleansAndIntegers_data();
    void visibleTakesBooleansAndIntegers();
    void openerFailureIsShownWithItsMessage();
    void refusedCalls_data();
    void refusedCalls();
    void memberNamesIgnoreCase();

private:
    std::unique_ptr<AutomationObject> createBrowser();

    FakeUrlOpener m_opener;
    AutomationRegistry m_registry;
};

// The registered factory refers to m_opener, so later changes to m_opener apply to every browser
// created afterwards.
void TestBrowserServer::init()
{
    m_opener = FakeUrlOpener();
    m_registry = AutomationRegistry();
    registerBrowserServer(m_registry, m_opener);
}

std::unique_ptr<AutomationObject> TestBrowserServer::createBrowser()
{
    return m_registry.create(QStringLiteral("InternetExplorer.Application"));
}

void TestBrowserServer::registeredUnderTheBrowserIdentifier()
{
    const std::unique_ptr<AutomationObject> browser = createBrowser();
    QVERIFY(dynamic_cast<BrowserServer *>(browser.get()));
    QCOMPARE(BrowserProgId, QStringLiteral("InternetExplorer.Application"));
}

// With no opener available, creation fails and nothing is opened.
void TestBrowserServer::creationFailsWithoutAnOpener()
{
    m_opener.available = false;

    QCOMPARE(messageOf([&] { createBrowser(); }), QStringLiteral("Server execution failed"));
    QVERIFY(m_opener.opened.isEmpty());

    // Availability is asked at each creation, not once at registration.
    m_opener.available = true;
    QVERIFY(createBrowser());
}

void TestBrowserServer::navigateCompletesTheAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url");

    QTest::newRow("bare host") << QStringLiteral("host") << QStringLiteral("http://host/");
    QTest::newRow("community host")
        << QStringLiteral("qinghe.example") << QStringLiteral("http://qinghe.example/");
    QTest::newRow("host with port")
        << QStringLiteral("localhost:8080") << QStringLiteral("http://localhost:8080/");
    QTest::newRow("host with path")
        << QStringLiteral("host/a/b") << QStringLiteral("http://host/a/b");
    QTest::newRow("host with query")
        << QStringLiteral("host?q=1") << QStringLiteral("http://host/?q=1");
    QTest::newRow("full address unchanged")
        << QStringLiteral("http://host/") << QStringLiteral("http://host/");
    QTest::newRow("other scheme and path unchanged")
        << QStringLiteral("https://h/x") << QStringLiteral("https://h/x");
    QTest::newRow("scheme without slash")
        << QStringLiteral("http://host") << QStringLiteral("http://host/");
    QTest::newRow("file address unchanged")
        << QStringLiteral("file:///tmp/a.html") << QStringLiteral("file:///tmp/a.html");
    QTest::newRow("non-ASCII host")
        << QStringLiteral("青禾.example") << QStringLiteral("http://青禾.example/");
}

// Visible is put first, so Navigate opens at once.
void TestBrowserServer::navigateCompletesTheAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, url);

    const std::unique_ptr<AutomationObject> browser = createBrowser();
    putProperty(*browser, QStringLiteral("Visible"), automationBoolean(true));
    QList<DispatchArgument> args = addressArgs(address);
    callMethod(*browser, QStringLiteral("Navigate"), args);

    QCOMPARE(m_opener.opened, QStringList{url});
}

// The by-reference argument still holds "host" after the call, so the completed URL is not written
// back.
void TestBrowserServer::navigateLeavesTheCallersAddressAlone()
{
    const std::unique_ptr<AutomationObject> browser = createBrowser();
    putProperty(*browser, QStringLiteral("Visible"), automationBoolean(true));
    QList<DispatchArgument> args = addressArgs(QStringLiteral("host"));
    callMethod(*browser, QStringLiteral("Navigate"), args);

    QCOMPARE(args.size(), 1);
    QCOMPARE(args.first().value, QVariant(QStringLiteral("host")));
}

void TestBrowserServer::visibleAloneOpensNothing()
{
    const std::unique_ptr<AutomationObject> browser = createBrowser();
    putProperty(*browser, QStringLiteral("Visible"), automationBoolean(true));

    QVERIFY(m_opener.opened.isEmpty());
    // Visible is recorded on the object even though nothing is opened.
    QVERIFY(static_cast<BrowserServer *>(browser.get())->isVisible());
}

// While hidden, Navigate only remembers the address. It is opened when Visible becomes true.
void TestBrowserServer::pageNavigatedWhileHiddenOpensWhenShown()
{
    const std::unique_ptr<AutomationObject> browser = createBrowser();
    QList<DispatchArgument> args = addressArgs(QStringLiteral("host"));
    callMethod(*browser, QStringLiteral("Navigate"), args);
    QVERIFY(m_opener.opened.isEmpty());

    putProperty(*browser, QStringLiteral("Visible"), automationBoolean(true));
    QCOMPARE(m_opener.opened, QStringList{QStringLiteral("http://host/")});

    // Shown once: hiding and showing again does not reopen the page.
    putProperty(*browser, QStringLiteral("Visible"), automationBoolean(false));
    putProperty(*browser, QStringLiteral("Visible"), automationBoolean(true));
    QCOMPARE(m_opener.opened, QStringList{QStringLiteral("http://host/")});
}

// Both addresses are opened, in call order, each once.
void TestBrowserServer::eachVisibleNavigationOpensOnce()
{
    const std::unique_ptr<AutomationObject> browser = createBrowser();
    putProperty(*browser, QStringLiteral("Visible"), automationBoolean(true));
    QList<DispatchArgument> first = addressArgs(QStringLiteral("one"));
    QList<DispatchArgument> second = addressArgs(QStringLiteral("two"));
    callMethod(*browser, QStringLiteral("Navigate"), first);
    callMethod(*browser, QStringLiteral("Navigate"), second);

    const QStringList expected = {QStringLiteral("http://one/"), QStringLiteral("http://two/")};
    QCOMPARE(m_opener.opened, expected);
}

// Automation true is qint16 -1 and false is 0. bool and int values are accepted too, and int 1
// counts as true.
void TestBrowserServer::visibleTakesBooleansAndIntegers_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("visible");

    QTest::newRow("automation true") << QVariant::fromValue<qint16>(-1) << true;
    QTest::newRow("automation false") << QVariant::fromValue<qint16>(0) << false;
    QTest::newRow("bool true") << QVariant(true) << true;
    QTest::newRow("int one") << QVariant(1) << true;
    QTest::newRow("int zero") << QVariant(0) << false;
}

void TestBrowserServer::visibleTakesBooleansAndIntegers()
{
    QFETCH(QVariant, value);
    QFETCH(bool, visible);

    const std::unique_ptr<AutomationObject> browser = createBrowser();
    putProperty(*browser, QStringLiteral("Visible"), value);

    QCOMPARE(static_cast<BrowserServer *>(browser.get())->isVisible(), visible);
}

// The opener's failure message is passed through unchanged. The URL was still handed to the opener
// before it failed.
void TestBrowserServer::openerFailureIsShownWithItsMessage()
{
    m_opener.failure = QStringLiteral("Cannot start xdg-open: No such file or directory");
    const std::unique_ptr<AutomationObject> browser = createBrowser();
    putProperty(*browser, QStringLiteral("Visible"), automationBoolean(true));
    QList<DispatchArgument> args = addressArgs(QStringLiteral("host"));

    QCOMPARE(messageOf([&] { callMethod(*browser, QStringLiteral("Navigate"), args); }),
             QStringLiteral("Cannot start xdg-open: No such file or directory"));
    QCOMPARE(m_opener.opened, QStringList{QStringLiteral("http://host/")});
}

// asProperty chooses between putProperty with the first value and callMethod with all values as
// by-reference arguments.
void TestBrowserServer::refusedCalls_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("asProperty");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("message");

    const QVariant address = QStringLiteral("host");
    // An unknown member is named in its message.
    QTest::newRow("unknown member")
        << QStringLiteral("Quit") << false << QVariantList{}
        << QStringLiteral("Method 'Quit' not supported by automation object");
    // Using a known member as the wrong kind, property or method, gives "Member not found".
    QTest::newRow("Navigate put as property")
        << QStringLiteral("Navigate") << true << QVariantList{address}
        << QStringLiteral("Member not found");
    QTest::newRow("Visible called as method")
        << QStringLiteral("Visible") << false << QVariantList{automationBoolean(true)}
        << QStringLiteral("Member not found");
    // Navigate needs exactly one argument: none, or an extra one, gives "Invalid number of
    // parameters".
    QTest::newRow("Navigate without address")
        << QStringLiteral("Navigate") << false << QVariantList{}
        << QStringLiteral("Invalid number of parameters");
    QTest::newRow("Navigate with optional arguments")
        << QStringLiteral("Navigate") << false << QVariantList{address, QVariant(0)}
        << QStringLiteral("Invalid number of parameters");
    QTest::newRow("Navigate with a number")
        << QStringLiteral("Navigate") << false << QVariantList{QVariant(5)}
        << QStringLiteral("Type mismatch");
    // An empty address is refused, even though it is a string.
    QTest::newRow("Navigate with empty address")
        << QStringLiteral("Navigate") << false << QVariantList{QVariant(QString())}
        << QStringLiteral("The parameter is incorrect");
    QTest::newRow("Visible with a string")
        << QStringLiteral("Visible") << true << QVariantList{QVariant(QStringLiteral("yes"))}
        << QStringLiteral("Type mismatch");
}

// Visible is set to true first, so any Navigate that got through would open at once. An empty
// opened list therefore proves the refusal came before opening.
void TestBrowserServer::refusedCalls()
{
    QFETCH(QString, member);
    QFETCH(bool, asProperty);
    QFETCH(QVariantList, values);
    QFETCH(QString, message);

    const std::unique_ptr<AutomationObject> browser = createBrowser();
    putProperty(*browser, QStringLiteral("Visible"), automationBoolean(true));
    QList<DispatchArgument> args;
    for (const QVariant &value : values)
        args.append(DispatchArgument::passedByReference(value));

    QCOMPARE(messageOf([&] {
                 if (asProperty)
                     putProperty(*browser, member, values.value(0));
                 else
                     callMethod(*browser, member, args);
             }),
             message);
    QVERIFY(m_opener.opened.isEmpty());
}

// Member names match regardless of case: "visible" and "NAVIGATE" act as "Visible" and "Navigate".
void TestBrowserServer::memberNamesIgnoreCase()
{
    const std::unique_ptr<AutomationObject> browser = createBrowser();
    putProperty(*browser, QStringLiteral("visible"), automationBoolean(true));
    QList<DispatchArgument> args = addressArgs(QStringLiteral("host"));
    callMethod(*browser, QStringLiteral("NAVIGATE"), args);

    QCOMPARE(m_opener.opened, QStringList{QStringLiteral("http://host/")});
}

QTEST_GUILESS_MAIN(TestBrowserServer)
#include "tst_browserserver.moc"
