/*
 * Checks chooseQtPlatform, which maps a SessionEnvironment of four environment values to an
 * optional Qt platform list, and SessionEnvironment::current, which reads those values from the
 * process. In the table, "xcb;wayland" is chosen when QT_QPA_PLATFORM is unset or empty, a Wayland
 * session is signalled by WAYLAND_DISPLAY or by XDG_SESSION_TYPE being wayland, and an X display
 * is set as well. Every other row gets no value and so leaves the choice to Qt. A user's own
 * platform setting, a single name or a list, always gets no value.
 */
#include "platform/sessionplatform.h"

#include <QTest>

class TestSessionPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is a session as the environment describes it; "" in the last column leaves
    // the choice to Qt.
    void choice_data()
    {
        QTest::addColumn<QByteArray>("qtPlatform");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("x11Display");
        QTest::addColumn<QByteArray>("chosen");
        // Also serves as the expected answer for no choice, since value_or(QByteArray()) turns an
        // empty optional into this same null array.
        const QByteArray none;
        const QByteArray x11 = "xcb;wayland";
        QTest::newRow("wayland session with xwayland")
            << none << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray(":0") << x11;
        QTest::newRow("wayland display alone, with xwayland")
            << none << QByteArray("wayland-1") << none << QByteArray(":1") << x11;
        QTest::newRow("session type alone, with an x server")
            << none << none << QByteArray("wayland") << QByteArray(":0") << x11;
        // An empty QT_QPA_PLATFORM is handled like no setting, so the Wayland-with-X rule still
        // applies.
        QTest::newRow("empty platform counts as unset")
            << QByteArray("") << QByteArray("wayland-0") << QByteArray("wayland")
            << QByteArray(":0") << x11;
        // Without an X display there is nothing to offer before Wayland, so no choice is made.
        QTest::newRow("wayland session without xwayland")
            << none << QByteArray("wayland-0") << QByteArray("wayland") << none << none;
        QTest::newRow("user chose wayland") << QByteArray("wayland") << QByteArray("wayland-0")
                                            << QByteArray("wayland") << QByteArray(":0") << none;
        QTest::newRow("user chose xcb") << QByteArray("xcb") << QByteArray("wayland-0")
                                        << QByteArray("wayland") << QByteArray(":0") << none;
        QTest::newRow("user chose a list") << QByteArray("wayland;xcb") << QByteArray("wayland-0")
                                           << none << QByteArray(":0") << none;
        QTest::newRow("user chose offscreen in an x session")
            << QByteArray("offscreen") << none << QByteArray("x11") << QByteArray(":0") << none;
        QTest::newRow("x11 session")
            << none << none << QByteArray("x11") << QByteArray(":0") << none;
        // An X display with no sign of Wayland gives no choice.
        QTest::newRow("bare x server") << none << none << none << QByteArray(":99") << none;
        QTest::newRow("console") << none << none << QByteArray("tty") << none << none;
        // A session type other than wayland does not count as Wayland, even with an X display
        // present.
        QTest::newRow("other session type with an x server")
            << none << none << QByteArray("mir") << QByteArray(":0") << none;
    }
    void choice()
    {
        QFETCH(QByteArray, qtPlatform);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, x11Display);
        QFETCH(QByteArray, chosen);
        // The brace list fills the fields in declaration order: qtPlatform, waylandDisplay,
        // sessionType, x11Display. That order must match the columns above.
        const std::optional<QByteArray> platform =
            chooseQtPlatform({qtPlatform, waylandDisplay, sessionType, x11Display});
        QCOMPARE(platform.value_or(QByteArray()), chosen);
    }

    void readsTheProcessEnvironment()
    {
        // These calls change the real environment of the test process. Only QT_QPA_PLATFORM is
        // removed afterwards, and the other three stay set.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("WAYLAND_DISPLAY", "wayland-7");
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("DISPLAY", ":7");
        const SessionEnvironment session = SessionEnvironment::current();
        QCOMPARE(session.qtPlatform, QByteArray("offscreen"));
        QCOMPARE(session.waylandDisplay, QByteArray("wayland-7"));
        QCOMPARE(session.sessionType, QByteArray("wayland"));
        QCOMPARE(session.x11Display, QByteArray(":7"));
        qunsetenv("QT_QPA_PLATFORM");
        // With the user's setting removed, the remaining values form a Wayland session with an X
        // display. current() therefore feeds the same rule as the table's first row.
        QCOMPARE(chooseQtPlatform(SessionEnvironment::current()).value_or(QByteArray()),
                 QByteArray("xcb;wayland"));
    }
};

QTEST_APPLESS_MAIN(TestSessionPlatform)
#include "tst_sessionplatform.moc"
