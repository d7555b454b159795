#pragma once

#include "frame/framemetrics.h"

#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

/** The caption buttons, from left to right. */
enum class FrameButton {
    SystemMenu,
    Minimize,
    Maximize,
    Close,
};

/** What lies under the pointer at a point of the window. */
enum class FrameZone {
    Client,
    Caption,
    SystemMenuButton,
    MinimizeButton,
    MaximizeButton,
    CloseButton,
    /** A border that does nothing (the window cannot be resized now). */
    Border,
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

/** The caption button a zone is, if it is one. Throws nothing. */
std::optional<FrameButton> buttonAt(FrameZone zone);

/** Whether a zone resizes the window when dragged. Throws nothing. */
bool isResizeZone(FrameZone zone);

/**
 * The window's edges a resize zone drags (none for any other zone), as the window system
 * takes them for a resize it runs itself. Throws nothing.
 */
Qt::Edges resizeEdges(FrameZone zone);

/**
 * Whether a right click in a zone opens the system menu: anywhere on the caption bar, over
 * its whole height and on its buttons, and on the borders beside and above it while they do
 * not resize. Throws nothing.
 */
bool opensSystemMenu(FrameZone zone);

/**
 * Where the frame's pieces lie in a window of a given outer size: the client area, the
 * caption bar, the caption's text area and the caption buttons, all in window coordinates.
 */
class FrameLayout
{
public:
    FrameLayout(const FrameMetrics &metrics, QSize windowSize);

    /** The frame's thickness on each side of the client area. Throws nothing. */
    QMargins margins() const;
    /** The area left to the window's controls. Throws nothing. */
    QRect clientRect() const;
    /** The caption bar, inside the borders. Throws nothing. */
    QRect captionBarRect() const;
    /** Where the caption text goes: between the system-menu button and the others. */
    QRect captionTextRect() const;
    /** A caption button's rectangle. Throws nothing. */
    QRect buttonRect(FrameButton button) const;

    /**
     * The zone under `point`. Edges and corners are resize zones only when `resizable`;
     * otherwise the top edge belongs to the caption bar and the others are plain border.
     * Points outside the window count as client. Throws nothing.
     */
    FrameZone hitTest(QPoint point, bool resizable) const;

    /** A rolled-up window's height: the frame alone, its caption bar and borders. */
    static int rolledUpHeight(const FrameMetrics &metrics);
    /** The smallest outer size: the frame with its buttons and no client area. */
    static QSize minimumSize(const FrameMetrics &metrics);

private:
    FrameMetrics m_metrics;
    QSize m_size;
};
