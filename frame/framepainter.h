#pragma once

#include "frame/framelayout.h"
#include "frame/framelook.h"

#include <QPixmap>
#include <QString>

#include <optional>

class QPainter;

/** What the frame shows at one paint, apart from its look and where its pieces lie. */
struct FrameScene
{
    /** Whether the window is active: the active or the inactive face. */
    bool active = false;
    QString caption;
    /** The frame's maximized state: the maximize button shows its restore face. */
    bool maximized = false;
    std::optional<FrameButton> pressedButton;
    std::optional<FrameButton> hoverButton;
};

/**
 * Paints the window's frame from its look: the border round the client area with its outer
 * line, the caption bar's background, the caption elided to its area, and the caption buttons,
 * each from the skin's picture for its state or, where the skin has none, plainly from the
 * look's colours. It keeps the caption bar's background drawn at the bar's present size, the
 * look and the screen's resolution, for the active and the inactive face, and draws it again
 * only when one of them changes.
 */
class FramePainter
{
public:
    explicit FramePainter(FrameLook look);

    const FrameLook &look() const { return m_look; }
    /** Paints from `look` from now on. Throws nothing. */
    void setLook(FrameLook look);

    /**
     * Paints the frame of a window laid out as `layout` whose whole area is `whole`, leaving
     * the client area as it is. Throws nothing.
     */
    void paint(QPainter &painter, const FrameLayout &layout, const QRect &whole,
               const FrameScene &scene);

private:
    QPixmap captionBar(const QRect &bar, bool active, qreal devicePixelRatio);
    void paintButton(QPainter &painter, const FrameLayout &layout, FrameButton button,
                     const FrameScene &scene) const;

    FrameLook m_look;
    // The caption bar's background for the inactive and the active face.
    QPixmap m_captionBars[2];
};
