#pragma once

#include "frame/framemetrics.h"
#include "skin/skinpiece.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QString>

class Skin;

/**
 * Everything the frame draws with: its sizes, the caption's fonts, colours and pictures in
 * the active and inactive looks, the caption buttons' pictures (or colours to draw them
 * plainly) and the system menu's font, colours and item height.
 */
struct FrameLook
{
    FrameMetrics metrics;

    QFont captionFont;
    QFont inactiveCaptionFont;
    QColor captionTextColor;
    QColor inactiveCaptionTextColor;
    /** Without pictures the bar is shaded from its top colour to its bottom colour ... */
    QColor captionTopColor;
    QColor captionBottomColor;
    QColor inactiveCaptionTopColor;
    QColor inactiveCaptionBottomColor;
    /** ... over a rule along its foot, when the colour is valid. */
    QColor captionLineColor;
    QColor inactiveCaptionLineColor;
    /** The bar's background pictures; null pieces when the skin has none. */
    SkinPiece captionPiece;
    SkinPiece inactiveCaptionPiece;

    /** The band of the border and the one-pixel line round the whole window. */
    QColor borderColor;
    QColor inactiveBorderColor;
    QColor outlineColor;
    QColor inactiveOutlineColor;

    /**
     * Each caption button whole (background and glyph) by look, keyed as the skin keys them
     * (SkinNames::captionButtonPiece). A button without its piece is drawn from the colours.
     */
    QMap<QString, SkinPiece> buttonPieces;
    QColor buttonColor;
    QColor buttonHoverColor;
    QColor buttonDownColor;
    QColor buttonEdgeColor;
    QColor buttonGlyphColor;
    QColor inactiveButtonGlyphColor;

    QFont menuFont;
    int menuItemHeight = 20;
    /** The menu's colours; invalid ones leave the style's own. */
    QColor menuBackground;
    QColor menuText;
    QColor menuHighlight;
    QColor menuHighlightText;
    QColor menuDisabledText;

    /**
     * The frame's plain look, used where the skin has nothing for the frame: the caption in
     * Arial 14 pixels bold, button-text coloured while active and shadow coloured while not,
     * plain buttons, and menu items 20 pixels high in Arial 14 pixels. Throws nothing.
     */
    static FrameLook plain();

    /**
     * The look drawn from the skin's "border", "caption", "captionbuttons" and "menu" objects;
     * whatever the skin lacks (a whole object or one of its keys) keeps the plain look's
     * value. An empty skin gives the plain look. Throws nothing.
     */
    static FrameLook fromSkin(const Skin &skin);
};
