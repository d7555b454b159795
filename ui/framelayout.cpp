/*
 * Computes the geometry of a self-drawn window frame from FrameMetrics and a window size. This
 * covers the margins and client area, the caption bar, the four caption buttons and the caption
 * text between them. hitTest maps a point in window coordinates to a FrameZone, checking resize
 * edges first, then buttons, caption, client and plain border. buttonAt and isResizeZone classify
 * those zones for callers.
 */
#include "ui/framelayout.h"

// Only the four button zones have a button; every other zone gives nullopt.
std::optional<FrameButton> buttonAt(FrameZone zone)
{
    switch (zone) {
    case FrameZone::SystemMenuButton:
        return FrameButton::SystemMenu;
    case FrameZone::MinimizeButton:
        return FrameButton::Minimize;
    case FrameZone::MaximizeButton:
        return FrameButton::Maximize;
    case FrameZone::CloseButton:
        return FrameButton::Close;
    default:
        return std::nullopt;
    }
}

// True for the four edges and four corners only; Caption, Border, Client and the buttons are
// false.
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

FrameLayout::FrameLayout(const FrameMetrics &metrics, QSize windowSize)
    : m_metrics(metrics), m_size(windowSize)
{
}

QMargins FrameLayout::margins() const
{
    // The caption height is the top margin; the border width is used for the other three sides.
    return {m_metrics.borderWidth, m_metrics.captionHeight, m_metrics.borderWidth,
            m_metrics.borderWidth};
}

QRect FrameLayout::clientRect() const
{
    const QRect client = QRect(QPoint(0, 0), m_size).marginsRemoved(margins());
    // A rolled-up or tiny window has no client area; keep the rectangle's size non-negative.
    return QRect(client.topLeft(), QSize(qMax(0, client.width()), qMax(0, client.height())));
}

QRect FrameLayout::captionBarRect() const
{
    return {0, 0, m_size.width(), m_metrics.captionHeight};
}

QRect FrameLayout::buttonRect(FrameButton button) const
{
    // Centres the button in the caption below the top border. For example, a caption of 30, a
    // border of 4 and a button height of 18 give a top of 4 + (30 − 4 − 18) / 2 = 8.
    const int top = m_metrics.borderWidth +
                    (m_metrics.captionHeight - m_metrics.borderWidth - m_metrics.buttonHeight) / 2;
    const int step = m_metrics.buttonWidth + m_metrics.buttonSpacing;
    // The three right-hand buttons are laid out leftward from Close. With a width of 400, border
    // 4, margin 2, button width 20 and spacing 2, Close is at 374, Maximize at 352 and Minimize at
    // 330.
    const int rightmost =
        m_size.width() - m_metrics.borderWidth - m_metrics.buttonMargin - m_metrics.buttonWidth;
    int left = 0;
    switch (button) {
    case FrameButton::SystemMenu:
        left = m_metrics.borderWidth + m_metrics.buttonMargin;
        break;
    case FrameButton::Minimize:
        left = rightmost - 2 * step;
        break;
    case FrameButton::Maximize:
        left = rightmost - step;
        break;
    case FrameButton::Close:
        left = rightmost;
        break;
    }
    return {left, top, m_metrics.buttonWidth, m_metrics.buttonHeight};
}

QRect FrameLayout::captionTextRect() const
{
    const QRect system = buttonRect(FrameButton::SystemMenu);
    const QRect minimize = buttonRect(FrameButton::Minimize);
    const int left = system.x() + system.width() + m_metrics.captionTextMargin;
    const int right = minimize.x() - m_metrics.captionTextMargin;
    // When the window is too narrow, the text area's width becomes 0 rather than negative.
    return {left, m_metrics.borderWidth, qMax(0, right - left),
            m_metrics.captionHeight - m_metrics.borderWidth};
}

FrameZone FrameLayout::hitTest(QPoint point, bool resizable) const
{
    const int x = point.x();
    const int y = point.y();
    const int width = m_size.width();
    const int height = m_size.height();
    // A point outside the window counts as Client, not as frame.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return FrameZone::Client;

    const int border = m_metrics.borderWidth;
    const int grip = m_metrics.cornerGrip;
    const bool left = x < border;
    const bool right = x >= width - border;
    const bool top = y < border;
    const bool bottom = y >= height - border;
    if (resizable && (left || right || top || bottom)) {
        const bool nearLeft = x < grip;
        const bool nearRight = x >= width - grip;
        const bool nearTop = y < grip;
        const bool nearBottom = y >= height - grip;
        // Corners reach cornerGrip along each edge. With a border of 4 and a grip of 16, the point
        // (10, 2) lies on the top edge within the grip of the left, so it is TopLeft.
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

    for (const FrameButton button : {FrameButton::SystemMenu, FrameButton::Minimize,
                                     FrameButton::Maximize, FrameButton::Close}) {
        if (buttonRect(button).contains(point)) {
            switch (button) {
            case FrameButton::SystemMenu:
                return FrameZone::SystemMenuButton;
            case FrameButton::Minimize:
                return FrameZone::MinimizeButton;
            case FrameButton::Maximize:
                return FrameZone::MaximizeButton;
            case FrameButton::Close:
                return FrameZone::CloseButton;
            }
        }
    }
    // The bar's own left and right ends are border too, but a drag there still moves.
    if (y < m_metrics.captionHeight)
        return FrameZone::Caption;
    if (clientRect().contains(point))
        return FrameZone::Client;
    // This is reached for the side and bottom borders of a window that is not resizable.
    return FrameZone::Border;
}

int FrameLayout::rolledUpHeight(const FrameMetrics &metrics)
{
    // The caption plus the bottom border.
    return metrics.captionHeight + metrics.borderWidth;
}

QSize FrameLayout::minimumSize(const FrameMetrics &metrics)
{
    // Both borders, the system-menu button and the three others with their margins.
    const int width = 2 * metrics.borderWidth + 2 * metrics.buttonMargin + 4 * metrics.buttonWidth +
                      2 * metrics.buttonSpacing + 2 * metrics.captionTextMargin;
    return {width, rolledUpHeight(metrics)};
}
