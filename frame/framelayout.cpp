/*
 * Maps a window's outer size and frame metrics to the rectangles of its border, caption bar,
 * caption text and caption buttons, and maps a point to the zone under it. The free functions
 * classify zones: which ones resize, which edges they move, which button a zone is, and whether it
 * opens the system menu. hitTest checks resize bands first, then the buttons through buttonRect,
 * then the caption strip, then the client area. captionTextRect relies on buttonRect, which relies
 * on captionBarRect.
 */
#include "frame/framelayout.h"

#include "frame/captionbuttons.h"

std::optional<FrameButton> buttonAt(FrameZone zone)
{
    for (const CaptionButtonInfo &info : CaptionButtons) {
        if (info.zone == zone)
            return info.button;
    }
    return std::nullopt;
}

bool isResizeZone(FrameZone zone)
{
    switch (zone) {
    case FrameZone::Left:
    case FrameZone::Right:
    case FrameZone::Top:
    case FrameZone::Bottom:
    case FrameZone::TopLeft:
    case FrameZone::TopRight:
    case FrameZone::BottomLeft:
    case FrameZone::BottomRight:
        return true;
    default:
        return false;
    }
}

Qt::Edges resizeEdges(FrameZone zone)
{
    switch (zone) {
    case FrameZone::Left:
        return Qt::LeftEdge;
    case FrameZone::Right:
        return Qt::RightEdge;
    case FrameZone::Top:
        return Qt::TopEdge;
    case FrameZone::Bottom:
        return Qt::BottomEdge;
    case FrameZone::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case FrameZone::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case FrameZone::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case FrameZone::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

bool opensSystemMenu(FrameZone zone)
{
    // The caption and any zone that buttonAt maps to a button qualify; resize zones, the plain
    // border and the client do not.
    return zone == FrameZone::Caption || buttonAt(zone).has_value();
}

FrameLayout::FrameLayout(const FrameMetrics &metrics, QSize windowSize)
    : m_metrics(metrics), m_size(windowSize)
{
}

QMargins FrameLayout::margins() const
{
    return {m_metrics.borderLeft, m_metrics.borderTop + m_metrics.captionHeight,
            m_metrics.borderRight, m_metrics.borderBottom};
}

QRect FrameLayout::clientRect() const
{
    const QRect client = QRect(QPoint(0, 0), m_size).marginsRemoved(margins());
    // A rolled-up or tiny window has no client area; keep the rectangle's size non-negative.
    return QRect(client.topLeft(), QSize(qMax(0, client.width()), qMax(0, client.height())));
}

QRect FrameLayout::captionBarRect() const
{
    // The bar spans the inner width. With default metrics and a 200-pixel-wide window it is 192 by
    // 22 at (4, 4).
    return {m_metrics.borderLeft, m_metrics.borderTop,
            qMax(0, m_size.width() - m_metrics.borderLeft - m_metrics.borderRight),
            m_metrics.captionHeight};
}

QRect FrameLayout::buttonRect(FrameButton button) const
{
    const QRect bar = captionBarRect();
    const int top = bar.y() + m_metrics.buttonTop;
    const std::size_t index = captionButtonIndex(button);
    // The first entry of CaptionButtons sits at the bar's left end.
    if (index == 0)
        return {bar.x() + m_metrics.systemButtonLeft, top, m_metrics.buttonWidth,
                m_metrics.buttonHeight};
    // The others line up from the bar's right end, the last of them rightmost.
    const int fromRight = int(CaptionButtons.size() - 1 - index);
    const int step = m_metrics.buttonWidth + m_metrics.buttonSpacing;
    // With defaults and a 192-wide bar at x 4, rightmost is 4 + 192 - 3 - 21 = 172. A button one
    // place before the last then sits at 172 - 23 = 149.
    const int rightmost = bar.x() + bar.width() - m_metrics.buttonsRight - m_metrics.buttonWidth;
    return {rightmost - fromRight * step, top, m_metrics.buttonWidth, m_metrics.buttonHeight};
}

QRect FrameLayout::captionTextRect() const
{
    const QRect bar = captionBarRect();
    const int left = bar.x() + m_metrics.textLeft;
    // The caption ends before the leftmost of the buttons at the bar's right end.
    const int right = buttonRect(CaptionButtons.at(1).button).x() - m_metrics.textRight;
    const int top = bar.y() + m_metrics.textTop;
    const int bottom = bar.y() + bar.height() - m_metrics.textBottom;
    return {left, top, qMax(0, right - left), qMax(0, bottom - top)};
}

FrameZone FrameLayout::hitTest(QPoint point, bool resizable) const
{
    const int x = point.x();
    const int y = point.y();
    const int width = m_size.width();
    const int height = m_size.height();
    // Points outside the window are reported as client, so the frame does nothing with them.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return FrameZone::Client;

    const int grip = m_metrics.cornerGrip;
    const bool left = x < m_metrics.borderLeft;
    const bool right = x >= width - m_metrics.borderRight;
    const bool top = y < m_metrics.borderTop;
    const bool bottom = y >= height - m_metrics.borderBottom;
    // A point in a border band that lies within cornerGrip of a corner, along either edge, takes
    // that corner. For example, (2, 10) with defaults is in the left band and within 12 of the
    // top, so it is TopLeft.
    if (resizable && (left || right || top || bottom)) {
        const bool nearLeft = x < grip;
        const bool nearRight = x >= width - grip;
        const bool nearTop = y < grip;
        const bool nearBottom = y >= height - grip;
        if ((top && nearLeft) || (left && nearTop))
            return FrameZone::TopLeft;
        if ((top && nearRight) || (right && nearTop))
            return FrameZone::TopRight;
        if ((bottom && nearLeft) || (left && nearBottom))
            return FrameZone::BottomLeft;
        if ((bottom && nearRight) || (right && nearBottom))
            return FrameZone::BottomRight;
        if (left)
            return FrameZone::Left;
        if (right)
            return FrameZone::Right;
        if (top)
            return FrameZone::Top;
        return FrameZone::Bottom;
    }

    // Buttons are tested before the caption strip, so a click on a button reaches it instead of
    // moving the window.
    for (const CaptionButtonInfo &info : CaptionButtons) {
        if (buttonRect(info.button).contains(point))
            return info.zone;
    }
    // Above the client area everything else moves the window: the bar, and the borders beside
    // and above it while they do not resize.
    if (y < m_metrics.borderTop + m_metrics.captionHeight)
        return FrameZone::Caption;
    if (clientRect().contains(point))
        return FrameZone::Client;
    // Only the side and bottom bands of a non-resizable window reach this point.
    return FrameZone::Border;
}

int FrameLayout::rolledUpHeight(const FrameMetrics &metrics)
{
    return metrics.borderTop + metrics.captionHeight + metrics.borderBottom;
}

QSize FrameLayout::minimumSize(const FrameMetrics &metrics)
{
    // The borders, and a bar just wide enough for the buttons with an empty caption between.
    const int leftPart = qMax(metrics.textLeft, metrics.systemButtonLeft + metrics.buttonWidth);
    // Every button but the first sits at the right end. With defaults and four entries in
    // CaptionButtons, rightPart = 6 + 3·21 + 2·2 + 3 = 76 and leftPart = max(30, 24) = 30, so the
    // width is 4 + 30 + 76 + 4 = 114.
    const int rightButtons = int(CaptionButtons.size()) - 1;
    const int rightPart = metrics.textRight + rightButtons * metrics.buttonWidth +
                          (rightButtons - 1) * metrics.buttonSpacing + metrics.buttonsRight;
    return {metrics.borderLeft + leftPart + rightPart + metrics.borderRight,
            rolledUpHeight(metrics)};
}
