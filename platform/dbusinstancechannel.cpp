#include "platform/dbusinstancechannel.h"

#include "failure/failure.h"
#include "platform/systemerror.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>
#include <QVariantMap>

#include <utility>

namespace {
const QString ApplicationInterface = QStringLiteral("org.freedesktop.Application");
} // namespace

/** The object a later start calls: the freedesktop interface's Activate, and nothing else. */
class InstanceActivationAdaptor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit InstanceActivationAdaptor(std::function<void()> onActivate)
        : m_onActivate(std::move(onActivate))
    {
    }

public Q_SLOTS:
    // The platform data (a startup notification id, an activation token) is not used: Qt
    // offers no way to hand it to the window system for a window already shown.
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData)
    {
        Q_UNUSED(platformData)
        if (m_onActivate)
            m_onActivate();
    }

private:
    std::function<void()> m_onActivate;
};

DBusInstanceChannel::DBusInstanceChannel(QString applicationId, QDBusConnection connection,
                                         int answerTimeoutMs, int appearanceWaitMs)
    : m_applicationId(std::move(applicationId)), m_connection(std::move(connection)),
      m_answerTimeoutMs(answerTimeoutMs), m_appearanceWaitMs(appearanceWaitMs)
{
}

DBusInstanceChannel::~DBusInstanceChannel()
{
    if (!m_publishedService.isEmpty())
        m_connection.unregisterService(m_publishedService);
    if (!m_publishedPath.isEmpty())
        m_connection.unregisterObject(m_publishedPath);
}

QString DBusInstanceChannel::serviceName(const FolderIdentity &folder) const
{
    // A bus name's elements may not start with a digit.
    return QStringLiteral("%1.Folder_%2_%3")
        .arg(m_applicationId)
        .arg(folder.device)
        .arg(folder.inode);
}

QString DBusInstanceChannel::objectPath(const FolderIdentity &folder) const
{
    QString base = m_applicationId;
    base.replace(QLatin1Char('.'), QLatin1Char('/'));
    return QStringLiteral("/%1/Folder_%2_%3").arg(base).arg(folder.device).arg(folder.inode);
}

bool DBusInstanceChannel::publish(const FolderIdentity &folder, std::function<void()> onActivate)
{
    if (!m_connection.isConnected() || m_adaptor)
        return false;
    const QString service = serviceName(folder);
    const QString path = objectPath(folder);
    auto adaptor = std::make_unique<InstanceActivationAdaptor>(std::move(onActivate));
    // The object is there before the name, so a start that finds the name finds the object.
    if (!m_connection.registerObject(path, adaptor.get(), QDBusConnection::ExportScriptableSlots))
        return false;
    if (!m_connection.registerService(service)) {
        m_connection.unregisterObject(path);
        return false;
    }
    m_adaptor = std::move(adaptor);
    m_publishedService = service;
    m_publishedPath = path;
    return true;
}

void DBusInstanceChannel::activate(const FolderIdentity &folder, const QString &folderPath)
{
    if (!m_connection.isConnected())
        throw Failure(
            instanceUnreachableMessage(folderPath, QStringLiteral("there is no session bus")));
    QDBusMessage call = QDBusMessage::createMethodCall(
        serviceName(folder), objectPath(folder), ApplicationInterface, QStringLiteral("Activate"));
    call.setArguments({QVariantMap()});
    call.setAutoStartService(false);
    // The holder takes its name right after the folder: a start that came in between waits for
    // the name a little.
    const QDeadlineTimer appearance(m_appearanceWaitMs);
    for (;;) {
        // The call keeps this thread's events going, so a holder in this very process answers.
        const QDBusMessage reply = m_connection.call(call, QDBus::BlockWithGui, m_answerTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
        const QDBusError error(reply);
        // Without auto-start the bus says that the name has no owner.
        const bool absent =
            error.type() == QDBusError::ServiceUnknown ||
            error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
        if (absent && !appearance.hasExpired()) {
            QThread::msleep(50);
            continue;
        }
        QString reason;
        if (absent)
            reason = QStringLiteral("it is not on the session bus");
        else if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout)
            reason = QStringLiteral("it does not answer");
        else
            reason = trimSystemText(error.message());
        throw Failure(instanceUnreachableMessage(folderPath, reason));
    }
}

#include "dbusinstancechannel.moc"
