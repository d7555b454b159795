#pragma once

#include "platform/filedescriptor.h"

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

/**
 * Tells when another entry of a folder is created, written, renamed, removed or has its
 * attributes changed (inotify). A watch holds nothing open in the folder: its storage can
 * still be unmounted, which ends the watch; watch() then takes it up again once the folder is
 * there anew.
 */
class FolderWatcher : public QObject
{
    Q_OBJECT

public:
    explicit FolderWatcher(QObject *parent = nullptr);
    ~FolderWatcher() override;

    /**
     * Watches the folder at path from now on, unless it already does and the watch still
     * holds. Never fails: a folder that cannot be watched (absent, or no watch to be had) is
     * simply not watched.
     */
    void watch(const QString &path);

    /** True while a watch holds. */
    bool isWatching() const { return m_watch >= 0; }

Q_SIGNALS:
    /** Something happened to the folder's entry named name, or to the folder itself (empty). */
    void entryChanged(const QString &name);

private:
    void readEvents();

    FileDescriptor m_inotify;
    int m_watch = -1;
    QString m_path;
    // Declared after the descriptor it listens to, so that it goes first.
    std::unique_ptr<QSocketNotifier> m_notifier;
};
