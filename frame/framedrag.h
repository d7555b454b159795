#pragma once

#include "frame/framelayout.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class FrameState;

/**
 * A drag of the caption bar or of an edge in progress: keeps where the pointer went down and
 * the window's bounds at that moment, and turns each later pointer position into the bounds
 * to apply. Working from the start of the drag keeps a snapped window from drifting away
 * from the pointer.
 */
class FrameDrag
{
public:
    /** Starts a drag of `zone` (the caption or a resize zone). Throws nothing. */
    void begin(FrameZone zone, QPoint pointerGlobal, const QRect &bounds);
    /** Ends the drag. Throws nothing. */
    void end() { m_active = false; }
    bool isActive() const { return m_active; }
    FrameZone zone() const { return m_zone; }

    /**
     * The window's bounds for the pointer at `pointerGlobal`. A caption drag moves the window
     * as the state allows (snapped to the work area; not at all while maximized). An edge drag
     * resizes it when the state allows, keeping the opposite edges in place and the size
     * between `minimumSize` and the work area's size (or the size at the start, if larger).
     * Any other drag leaves the bounds as they were at its start. Throws nothing.
     */
    QRect boundsFor(QPoint pointerGlobal, const FrameState &state, const QRect &workArea,
                    QSize minimumSize) const;

private:
    QRect resized(QPoint delta, const QRect &workArea, QSize minimumSize) const;

    bool m_active = false;
    FrameZone m_zone = FrameZone::Client;
    QPoint m_pointerStart;
    QRect m_boundsStart;
};
