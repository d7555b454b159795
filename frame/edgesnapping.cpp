#include "frame/edgesnapping.h"

namespace {

bool near(int edge, int target, int magneticSize)
{
    return target - magneticSize < edge && edge < target + magneticSize;
}

} // namespace

QPoint snapToWorkArea(QPoint proposed, QSize size, const QRect &workArea, int magneticSize)
{
    // The work area's right and bottom are the first pixels outside it (QRect's right() and
    // bottom() are the last ones inside), so they compare with left + width and top + height.
    const int areaRight = workArea.x() + workArea.width();
    const int areaBottom = workArea.y() + workArea.height();
    int left = proposed.x();
    int top = proposed.y();
    if (near(left, workArea.x(), magneticSize))
        left = workArea.x();
    if (near(top, workArea.y(), magneticSize))
        top = workArea.y();
    if (near(left + size.width(), areaRight, magneticSize))
        left = areaRight - size.width();
    if (near(top + size.height(), areaBottom, magneticSize))
        top = areaBottom - size.height();
    return {left, top};
}
