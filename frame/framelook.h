#pragma once

#include "frame/framemetrics.h"
#include "skin/skinnames.h"
#include "skin/skinpiece.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <array>

class Skin;

/**
 * What the frame draws differently while its window is active and while it is not: the
 * caption's font, colours and picture, the border's colours, and the caption buttons.
 */
struct FrameFace
{
    QFont captionFont;
    QColor captionTextColor;
    /** Without a picture the bar is shaded from its top colour to its bottom colour ... */
    QColor captionTopColor;
    QColor captionBottomColor;
    /** ... over a rule along its foot, when the colour is valid. */
    QColor captionLineColor;
    /** The bar's background picture; a null piece when the skin has none. */
    SkinPiece captionPiece;

    /** The band of the border and the one-pixel line round the whole window. */
    QColor borderColor;
    QColor outlineColor;

    /** The glyph of a caption button drawn from the colours. */
    QColor buttonGlyphColor;
    /**
     * Each caption button whole, background and glyph, by button and state; a null piece
     * where the skin has none, and the button is drawn from the colours.
     */
    std::array<std::array<SkinPiece, SkinNames::ButtonStateCount>, SkinNames::CaptionButtonCount>
        buttonPieces;

    const SkinPiece &buttonPiece(SkinNames::CaptionButton button,
                                 SkinNames::ButtonState state) const
    {
        return buttonPieces[size_t(button)][size_t(state)];
    }
};

/**
 * Everything the frame draws with: its sizes, its faces in the active and inactive looks and
 * the colours plain caption buttons are drawn from. (The system menu is a SkinPopupMenu and
 * reads the skin's "menu" object through the style, as the editor's context menu does.)
 */
struct FrameLook
{
    FrameMetrics metrics;

    FrameFace active;
    FrameFace inactive;
    const FrameFace &face(bool isActive) const { return isActive ? active : inactive; }

    /** Caption buttons drawn from colours: face at rest, under the pointer, pressed; edge. */
    QColor buttonColor;
    QColor buttonHoverColor;
    QColor buttonDownColor;
    QColor buttonEdgeColor;

    /**
     * The frame's plain look, used where the skin has nothing for the frame: the caption in
     * Arial 14 pixels bold, button-text coloured while active and shadow coloured while not,
     * and plain buttons. Throws nothing.
     */
    static FrameLook plain();

    /**
     * The look drawn from the skin's "border", "caption" and "captionbuttons" objects;
     * whatever the skin lacks (a whole object or one of its keys) keeps the plain look's
     * value. An empty skin gives the plain look. Throws nothing.
     */
    static FrameLook fromSkin(const Skin &skin);
};
