#pragma once

#include "platform/instancelock.h"

#include <QString>

#include <functional>

/**
 * How a start reaches the program of the same user that already edits the chapters in a
 * folder, to bring that program's window to the front instead of opening a second one.
 */
class InstanceChannel
{
public:
    virtual ~InstanceChannel() = default;

    /**
     * Makes this program reachable for later starts in the folder until it ends; onActivate
     * runs on this thread, from the event loop, each time one of them asks. Returns false when
     * it cannot be reached (no session bus): a later start then says so.
     */
    virtual bool publish(const FolderIdentity &folder, std::function<void()> onActivate) = 0;

    /**
     * Asks the program that holds the folder to bring its window to the front, and returns
     * once it has answered. Throws Failure (instanceUnreachableMessage) when it cannot be
     * reached or does not answer in time.
     */
    virtual void activate(const FolderIdentity &folder, const QString &folderPath) = 0;
};

/** The message of a start that found its folder held but could not reach the holder. */
inline QString instanceUnreachableMessage(const QString &folderPath, const QString &reason)
{
    return QStringLiteral(
               "The chapters in \"%1\" are open in another window of this program, which "
               "cannot be brought to the front: %2")
        .arg(folderPath, reason);
}
