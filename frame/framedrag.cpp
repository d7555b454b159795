/*
 * Turns pointer movement during a frame drag into new window bounds. begin must come first: it
 * records the zone, where the pointer went down and the bounds at that moment. boundsFor then
 * works from the total offset since begin. A caption drag goes through the state's dragTo, and an
 * edge drag through resized.
 */
#include "frame/framedrag.h"

#include "frame/framestate.h"

void FrameDrag::begin(FrameZone zone, QPoint pointerGlobal, const QRect &bounds)
{
    m_active = true;
    m_zone = zone;
    m_pointerStart = pointerGlobal;
    m_boundsStart = bounds;
}

QRect FrameDrag::boundsFor(QPoint pointerGlobal, const FrameState &state, const QRect &workArea,
                           QSize minimumSize) const
{
    // The offset is taken from the drag's start, not the previous move, so calling again with the
    // same pointer position gives the same bounds.
    const QPoint delta = pointerGlobal - m_pointerStart;
    if (m_zone == FrameZone::Caption) {
        const QPoint topLeft =
            state.dragTo(m_boundsStart, m_boundsStart.topLeft() + delta, workArea);
        return QRect(topLeft, m_boundsStart.size());
    }
    if (isResizeZone(m_zone) && state.canResize())
        return resized(delta, workArea, minimumSize);
    return m_boundsStart;
}

QRect FrameDrag::resized(QPoint delta, const QRect &workArea, QSize minimumSize) const
{
    const bool left = m_zone == FrameZone::Left || m_zone == FrameZone::TopLeft ||
                      m_zone == FrameZone::BottomLeft;
    const bool right = m_zone == FrameZone::Right || m_zone == FrameZone::TopRight ||
                       m_zone == FrameZone::BottomRight;
    const bool top =
        m_zone == FrameZone::Top || m_zone == FrameZone::TopLeft || m_zone == FrameZone::TopRight;
    const bool bottom = m_zone == FrameZone::Bottom || m_zone == FrameZone::BottomLeft ||
                        m_zone == FrameZone::BottomRight;

    const int minWidth = minimumSize.width();
    const int minHeight = minimumSize.height();
    // A window already larger than the work area may shrink but does not jump to its size.
    const int maxWidth = qMax(qMax(minWidth, workArea.width()), m_boundsStart.width());
    const int maxHeight = qMax(qMax(minHeight, workArea.height()), m_boundsStart.height());

    // Exclusive right and bottom, so that width = x2 - x1.
    int x1 = m_boundsStart.x();
    int y1 = m_boundsStart.y();
    int x2 = x1 + m_boundsStart.width();
    int y2 = y1 + m_boundsStart.height();
    // Each moving edge is clamped so the span stays between the minimum and maximum. For example,
    // with x1 100, x2 400, minimum width 200 and delta +150, x1 becomes qBound(400 - maxWidth,
    // 250, 200) = 200.
    if (left)
        x1 = qBound(x2 - maxWidth, x1 + delta.x(), x2 - minWidth);
    if (right)
        x2 = qBound(x1 + minWidth, x2 + delta.x(), x1 + maxWidth);
    if (top)
        y1 = qBound(y2 - maxHeight, y1 + delta.y(), y2 - minHeight);
    if (bottom)
        y2 = qBound(y1 + minHeight, y2 + delta.y(), y1 + maxHeight);
    return {x1, y1, x2 - x1, y2 - y1};
}
