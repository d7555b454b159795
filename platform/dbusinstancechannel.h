#pragma once

#include "platform/instancechannel.h"

#include <QDBusConnection>
#include <QString>

#include <memory>

class InstanceActivationAdaptor;

/**
 * The session bus as the way between starts, the desktop's usual way for single-instance
 * programs: the program editing a folder owns a bus name made from the application id and
 * the folder's device and inode, and answers org.freedesktop.Application.Activate on an object
 * path made from the same. The session bus is the user's own, so only this user's programs
 * meet; a program in another folder has a name of its own. The bus drops the name when the
 * program ends, however it ends.
 */
class DBusInstanceChannel : public InstanceChannel
{
public:
    /**
     * answerTimeoutMs bounds the wait for a holder that hangs; appearanceWaitMs the wait for
     * one that holds the folder but has not yet taken its name (it takes it right after).
     */
    explicit DBusInstanceChannel(QString applicationId,
                                 QDBusConnection connection = QDBusConnection::sessionBus(),
                                 int answerTimeoutMs = 5000, int appearanceWaitMs = 2000);
    ~DBusInstanceChannel() override;

    bool publish(const FolderIdentity &folder, std::function<void()> onActivate) override;
    void activate(const FolderIdentity &folder, const QString &folderPath) override;

    /** The bus name of the program editing the folder. */
    QString serviceName(const FolderIdentity &folder) const;
    /** The path of the object that answers Activate. */
    QString objectPath(const FolderIdentity &folder) const;

private:
    QString m_applicationId;
    QDBusConnection m_connection;
    int m_answerTimeoutMs;
    int m_appearanceWaitMs;
    std::unique_ptr<InstanceActivationAdaptor> m_adaptor;
    QString m_publishedService;
    QString m_publishedPath;
};
