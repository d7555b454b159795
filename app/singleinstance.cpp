#include "app/singleinstance.h"

#include "platform/instancechannel.h"

#include <QFileInfo>

#include <utility>

SingleInstance::SingleInstance(InstanceChannel &channel, QString folder)
    : m_channel(channel), m_folder(std::move(folder))
{
}

bool SingleInstance::claim(const std::function<void()> &onActivate)
{
    if (m_lock.isHeld())
        return true;
    switch (m_lock.tryLock(m_folder)) {
    case InstanceLock::Outcome::NoFolder:
        return true;
    case InstanceLock::Outcome::Held:
        // Without a session bus this program still holds the folder; a later start then says
        // that it cannot reach it, and ends.
        m_channel.publish(m_lock.identity(), onActivate);
        return true;
    case InstanceLock::Outcome::HeldElsewhere:
        break;
    }
    // Marked before asking, so that a failure to reach the holder ends this start too.
    m_state = State::Unreachable;
    m_channel.activate(m_lock.identity(), QFileInfo(m_folder).absoluteFilePath());
    m_state = State::HandedOver;
    return false;
}
