#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

/** How close, in pixels, a dragged window's edge comes to a work-area edge before it sticks. */
inline constexpr int MagneticSize = 5;

/**
 * Adjusts the proposed top-left corner of a window being dragged: an outer edge that lies
 * strictly less than `magneticSize` pixels from the matching edge of the work area is put on
 * it. Left and top are tested first; right and bottom are then tested with the adjusted
 * position, so when both edges of one axis are in range the right or bottom edge wins.
 * The size is never changed. Throws nothing.
 */
QPoint snapToWorkArea(QPoint proposed, QSize size, const QRect &workArea,
                      int magneticSize = MagneticSize);
