#pragma once

#include "platform/instancelock.h"

#include <QString>

#include <functional>

class InstanceChannel;

/**
 * This program's claim on its chapter folder, so that a second start in the same folder (or
 * through a link to it) never opens a second editor of the same chapters: the second start
 * brings the running window to the front and ends instead.
 */
class SingleInstance
{
public:
    /** The folder is the chapter folder's path. */
    SingleInstance(InstanceChannel &channel, QString folder);

    /**
     * Takes the folder for this program and makes the program reachable for later starts;
     * onActivate then brings its window to the front. Returns true when this program holds the
     * folder, or when there is no folder yet to hold (claim again once it has been made).
     * Returns false when a running program holds the folder: that program has been asked to
     * come to the front, and this start must end. Throws Failure when the folder cannot be
     * locked, or when the running program cannot be reached (then this start must end too:
     * see yielded()).
     */
    bool claim(const std::function<void()> &onActivate);

    /** True once a claim found the folder held by another program: this start must end. */
    bool yielded() const { return m_state != State::Open; }

    /** True when the holder was brought to the front (false when it could not be reached). */
    bool handedOver() const { return m_state == State::HandedOver; }

private:
    enum class State { Open, HandedOver, Unreachable };

    InstanceChannel &m_channel;
    QString m_folder;
    InstanceLock m_lock;
    State m_state = State::Open;
};
