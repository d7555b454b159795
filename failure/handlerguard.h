#pragma once

#include <functional>

class FailureDisplay;

/**
 * The boundary of every event handler: runs the handler's work and shows a failure that
 * ends it, so no exception ever reaches Qt. A failure ends only the handler it happened in;
 * a handler nested inside another (the change event inside a paste) has a boundary of its own.
 */
class HandlerGuard
{
public:
    explicit HandlerGuard(FailureDisplay &display);

    void run(const std::function<void()> &work) noexcept;

private:
    FailureDisplay &m_display;
};
