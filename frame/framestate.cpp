/*
 * Turns the frame's requests into state changes and the bounds to apply. captionDoubleClickStep
 * and restoreItemStep pick a FrameStep from the flags, and perform sends it to maximize, restore
 * or unroll. The remembered restore bounds and un-rolled height are set and cleared together with
 * the flags that need them, so they are read only while their flag is set.
 */
#include "frame/framestate.h"

#include "frame/edgesnapping.h"

// A window that is rolled up but not maximized, and one rolled up while maximized, both fall
// through to Unroll.
FrameStep FrameState::captionDoubleClickStep() const
{
    if (!m_maximized && !m_rolledUp)
        return FrameStep::Maximize;
    if (m_maximized && !m_rolledUpWhileMaximized)
        return FrameStep::Restore;
    return FrameStep::Unroll;
}

FrameStep FrameState::restoreItemStep() const
{
    if (m_rolledUp && (m_rolledUpWhileMaximized || !m_maximized))
        return FrameStep::Unroll;
    return FrameStep::Restore;
}

std::optional<QRect> FrameState::maximize(const QRect &bounds, const QRect &workArea)
{
    if (m_maximized)
        return std::nullopt;
    m_maximized = true;
    m_restoreBounds = bounds;
    return workArea;
}

std::optional<QRect> FrameState::restore()
{
    if (!m_maximized)
        return std::nullopt;
    if (m_rolledUpWhileMaximized) {
        m_rolledUp = false;
        m_rolledUpWhileMaximized = false;
        m_unrolledHeight.reset();
    }
    m_maximized = false;
    const QRect restored = *m_restoreBounds;
    m_restoreBounds.reset();
    return restored;
}

std::optional<QRect> FrameState::rollUp(const QRect &bounds, int rolledUpHeight)
{
    if (m_rolledUp)
        return std::nullopt;
    m_rolledUp = true;
    // This mark lets restore() and unroll() tell a roll-up of the maximized bar from a maximize of
    // a window that was already rolled up.
    m_rolledUpWhileMaximized = m_maximized;
    m_unrolledHeight = bounds.height();
    return QRect(bounds.topLeft(), QSize(bounds.width(), rolledUpHeight));
}

std::optional<QRect> FrameState::unroll(const QRect &bounds)
{
    // When the window was rolled up first and maximized afterwards, its roll-up belongs to the
    // bounds kept for restore, so un-rolling now is refused.
    if (!m_rolledUp || (m_maximized && !m_rolledUpWhileMaximized))
        return std::nullopt;
    const int height = *m_unrolledHeight;
    m_rolledUp = false;
    m_rolledUpWhileMaximized = false;
    m_unrolledHeight.reset();
    return QRect(bounds.topLeft(), QSize(bounds.width(), height));
}

std::optional<QRect> FrameState::perform(FrameStep step, const QRect &bounds, const QRect &workArea)
{
    switch (step) {
    case FrameStep::Maximize:
        return maximize(bounds, workArea);
    case FrameStep::Restore:
        return restore();
    case FrameStep::Unroll:
        return unroll(bounds);
    }
    return std::nullopt;
}

void FrameState::followWindowSystem(bool maximized, const QRect &normalBounds)
{
    // While the window is rolled up while maximized, showsMaximized() is false, so a report of
    // maximized takes the un-roll branch, clears the mark and keeps the maximized flag.
    if (maximized == showsMaximized())
        return;
    // The same bookkeeping as the frame's own requests; their answers are for a window the
    // frame places, and this one is placed already.
    if (!maximized)
        restore();
    else if (m_rolledUpWhileMaximized)
        unroll(normalBounds);
    else
        maximize(normalBounds, normalBounds);
}

QPoint FrameState::dragTo(const QRect &bounds, QPoint proposed, const QRect &workArea) const
{
    if (!canMove())
        return bounds.topLeft();
    return snapToWorkArea(proposed, bounds.size(), workArea);
}
