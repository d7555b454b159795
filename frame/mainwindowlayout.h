#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

/**
 * Where the main window's controls go in its client area. The command panel takes the left
 * edge, the scroll bar the right edge, the editor everything between them, each at full
 * height; the buttons keep their places inside the panel. The About panel keeps its size
 * and moves its centre in proportion to the client area's size.
 */
namespace MainWindowLayout {

inline constexpr QSize DesignClientSize(862, 449);
inline constexpr int CommandPanelWidth = 121;
inline constexpr int ScrollBarWidth = 19;
inline constexpr QRect AboutPanelDesignRect(288, 104, 297, 217);

struct Geometry
{
    QRect commandPanel;
    QRect editor;
    QRect scrollBar;
    QRect aboutPanel;
};

/**
 * The controls' places for a client area (the window's contents rectangle, in window
 * coordinates) given the client size the design was made for.
 */
Geometry place(const QRect &client, const QSize &designClient = DesignClientSize);

/**
 * The About panel's top-left, relative to the client area: each coordinate of its design
 * centre (halves dropped) scaled by the client size over the design size, rounded to the
 * nearest integer with halves away from zero, less half the panel's size.
 */
QPoint aboutPanelTopLeft(const QSize &client, const QSize &designClient = DesignClientSize);

/** numerator / denominator rounded to the nearest integer, halves away from zero. */
qint64 roundHalfAwayFromZero(qint64 numerator, qint64 denominator);

} // namespace MainWindowLayout
