#pragma once

#include "ui/framemetrics.h"

#include <QColor>
#include <QFont>

/**
 * Everything the frame draws with: its sizes, the caption fonts and colours in the active and
 * inactive looks, the caption buttons' colours and the system menu's font and item height.
 */
struct FrameLook
{
    FrameMetrics metrics;

    QFont captionFont;
    QFont inactiveCaptionFont;
    QColor captionTextColor;
    QColor inactiveCaptionTextColor;
    /** The caption bar is shaded from the first colour at its top to the second at its foot. */
    QColor captionTopColor;
    QColor captionBottomColor;
    QColor inactiveCaptionTopColor;
    QColor inactiveCaptionBottomColor;
    QColor borderColor;
    QColor inactiveBorderColor;
    /** The one-pixel line around the whole window. */
    QColor outlineColor;

    QColor buttonColor;
    QColor buttonHoverColor;
    QColor buttonDownColor;
    QColor buttonEdgeColor;
    QColor buttonGlyphColor;
    QColor inactiveButtonGlyphColor;

    QFont menuFont;
    int menuItemHeight = 20;

    /**
     * The frame's plain look, used where the skin has nothing for the frame: the caption in
     * Arial 14 pixels bold, button-text coloured while active and shadow coloured while not,
     * plain buttons, and menu items 20 pixels high in Arial 14 pixels. Throws nothing.
     */
    static FrameLook plain();
};
