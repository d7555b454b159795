/*
 * Computes the main window's control rectangles from the client rectangle. The edge controls have
 * fixed widths and the editor takes what is left. The About panel is re-centred with integer
 * arithmetic only.
 */
#include "frame/mainwindowlayout.h"

namespace MainWindowLayout {

qint64 roundHalfAwayFromZero(qint64 numerator, qint64 denominator)
{
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // Adding half the denominator away from zero before the division, which truncates toward zero,
    // rounds halves outward: 7/2 gives (14+2)/4 = 4, and -7/2 gives (-14-2)/4 = -4.
    const qint64 twice = 2 * numerator + (numerator < 0 ? -denominator : denominator);
    return twice / (2 * denominator);
}

QPoint aboutPanelTopLeft(const QSize &client, const QSize &designClient)
{
    const QRect &design = AboutPanelDesignRect;
    const int halfWidth = design.width() / 2;
    const int halfHeight = design.height() / 2;
    const QPoint centre(design.left() + halfWidth, design.top() + halfHeight);
    // An empty design size would divide by zero, so the panel stays at its design place.
    if (designClient.isEmpty())
        return design.topLeft();
    const qint64 x =
        roundHalfAwayFromZero(qint64(centre.x()) * client.width(), designClient.width());
    const qint64 y =
        roundHalfAwayFromZero(qint64(centre.y()) * client.height(), designClient.height());
    // At the design size the centre (436, 212) comes back unchanged, giving (288, 104). A client
    // 1000 wide gives 436·1000/862 ≈ 505.8, rounded to 506, so x is 358.
    return QPoint(int(x) - halfWidth, int(y) - halfHeight);
}

Geometry place(const QRect &client, const QSize &designClient)
{
    const int left = client.left();
    const int top = client.top();
    const int height = qMax(0, client.height());
    Geometry geometry;
    // Aligned controls are placed left, then right, then the rest; a client narrower than
    // the two edges leaves the editor empty rather than negative.
    geometry.commandPanel = QRect(left, top, CommandPanelWidth, height);
    geometry.scrollBar = QRect(left + client.width() - ScrollBarWidth, top, ScrollBarWidth, height);
    geometry.editor = QRect(left + CommandPanelWidth, top,
                            qMax(0, client.width() - CommandPanelWidth - ScrollBarWidth), height);
    geometry.aboutPanel = QRect(client.topLeft() + aboutPanelTopLeft(client.size(), designClient),
                                AboutPanelDesignRect.size());
    return geometry;
}

} // namespace MainWindowLayout
