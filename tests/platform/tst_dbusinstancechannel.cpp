/*
 * Tests DBusInstanceChannel on a real session bus, using a separate named connection for each
 * side. The holder publishes a folder's name with a callback, and a later start's activate reaches
 * that callback. The tests also cover failures when no one holds the name, when the holder never
 * replies, and when there is no bus. Service names and object paths are derived from the
 * application id and a folder's two numbers.
 */
#include "failure/failure.h"
#include "platform/dbusinstancechannel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QTest>

// A holder that hangs: it takes the call and never answers it.
class SilentHolder : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public Q_SLOTS:
    // The call gets a delayed reply that is never sent, so the caller can only wait for its
    // timeout.
    Q_SCRIPTABLE void Activate(const QVariantMap &) { setDelayedReply(true); }
};

// Runs on a private session bus (ctest starts it under dbus-run-session). The holder and the
// later start each get a connection of their own, as two programs would.
class TestDBusInstanceChannel : public QObject
{
    Q_OBJECT

private:
    // Both numbers appear in the derived names, and changing either one gives a different name, as
    // namesComeFromDeviceAndInode checks.
    static constexpr FolderIdentity Folder{2049, 131075};
    const QString m_appId = QStringLiteral("example.qinghe_novel.Writer");

    static QDBusConnection connection(const QString &name)
    {
        // Each distinct name gives its own bus connection with its own unique name. Asking again
        // for a name already in use returns the existing connection.
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without a session bus, every later test would fail with misleading reasons.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus to test on");
    }

    void namesComeFromDeviceAndInode()
    {
        const DBusInstanceChannel channel(m_appId, connection(QStringLiteral("names")));
        // The service name appends the folder to the dotted id; the object path turns the same
        // dots into slashes.
        QCOMPARE(channel.serviceName(Folder),
                 QStringLiteral("example.qinghe_novel.Writer.Folder_2049_131075"));
        QCOMPARE(channel.objectPath(Folder),
                 QStringLiteral("/example/qinghe_novel/Writer/Folder_2049_131075"));
        QVERIFY(channel.serviceName(Folder) != channel.serviceName(FolderIdentity{2049, 131076}));
        QVERIFY(channel.serviceName(Folder) != channel.serviceName(FolderIdentity{2050, 131075}));
    }

    void laterStartBringsTheHolderForward()
    {
        int activations = 0;
        {
            DBusInstanceChannel holder(m_appId, connection(QStringLiteral("holder")));
            QVERIFY(holder.publish(Folder, [&activations] { ++activations; }));
            DBusInstanceChannel later(m_appId, connection(QStringLiteral("later")));
            later.activate(Folder, QStringLiteral("/w/novel"));
            // The count is checked straight after activate returns, so activate must not return
            // before the holder's callback has run.
            QCOMPARE(activations, 1);
            // Another folder's holder is another program: this one is not asked.
            DBusInstanceChannel other(m_appId, connection(QStringLiteral("other")), 5000, 0);
            // No one publishes folder 1, 2, so this activate throws and leaves the holder's count
            // unchanged.
            QVERIFY_THROWS_EXCEPTION(Failure, other.activate(FolderIdentity{1, 2}, QString()));
            QCOMPARE(activations, 1);
        }
        // The name goes with the holder.
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("example.qinghe_novel.Writer.Folder_2049_131075")));
    }

    void aSecondHolderOfTheSameFolderIsRefused()
    {
        DBusInstanceChannel first(m_appId, connection(QStringLiteral("first")));
        QVERIFY(first.publish(Folder, [] {}));
        DBusInstanceChannel second(m_appId, connection(QStringLiteral("second")));
        // The name is already owned by the first connection, so publish reports failure instead of
        // taking it over.
        QVERIFY(!second.publish(Folder, [] {}));
    }

    void holderThatCannotBeReached_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no holder on the bus") << "none"
                                              << "it is not on the session bus";
        QTest::newRow("holder never answers") << "silent"
                                              << "it does not answer";
        QTest::newRow("no session bus") << "no bus"
                                        << "there is no session bus";
    }
    void holderThatCannotBeReached()
    {
        QFETCH(QString, holder);
        QFETCH(QString, reason);
        // This connection name is reused by every row, so each row gets the same connection. The
        // cleanup at the end of the test matters for that reason.
        QDBusConnection silent = connection(QStringLiteral("silent"));
        SilentHolder silentHolder;
        const DBusInstanceChannel names(m_appId, silent);
        if (holder == QLatin1String("silent")) {
            QVERIFY(silent.registerObject(names.objectPath(Folder), &silentHolder,
                                          QDBusConnection::ExportScriptableSlots));
            QVERIFY(silent.registerService(names.serviceName(Folder)));
        }
        // A QDBusConnection built only from a name that was never connected stands for the missing
        // bus.
        DBusInstanceChannel later(m_appId,
                                  holder == QLatin1String("no bus")
                                      ? QDBusConnection(QStringLiteral("never connected"))
                                      : connection(QStringLiteral("later")),
                                  300, 200);
        try {
            later.activate(Folder, QStringLiteral("/w/novel"));
            QFAIL("the start reached a holder that is not there");
        } catch (const Failure &failure) {
            // The message always names the folder and ends with a reason that is specific to the
            // row.
            QCOMPARE(failure.message(),
                     QStringLiteral("The chapters in \"/w/novel\" are open in another window of "
                                    "this program, which cannot be brought to the front: ") +
                         reason);
        }
        // These calls drop the name and object from the shared connection, so a later row, such as
        // "none", does not find a holder left behind.
        silent.unregisterService(names.serviceName(Folder));
        silent.unregisterObject(names.objectPath(Folder));
    }
};

// A core application without a GUI is enough for the D-Bus event handling these tests use.
QTEST_GUILESS_MAIN(TestDBusInstanceChannel)
#include "tst_dbusinstancechannel.moc"
