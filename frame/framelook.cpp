/*
 * Builds the frame's look. plain gives fixed classic colours and a bold 14-pixel caption font;
 * fromSkin starts from that and overwrites what the skin's border, caption and caption-button
 * objects provide. Each take function reads one skin object into the shared metrics and into both
 * faces, using keys that lookKey builds for the active and inactive face. Every read goes through
 * SkinLooks::read, which is handed the field to fill.
 */
#include "frame/framelook.h"

#include "skin/skin.h"
#include "skin/skinlooks.h"
#include "skin/skinnames.h"

namespace {

QFont arial(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    // A pixel size ties the caption's height to the bar's pixel metrics rather than to a point
    // size.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The classic system colours the plain look is drawn in.
const QColor ButtonFace(212, 208, 200);
const QColor ButtonText(0, 0, 0);
const QColor ButtonShadow(128, 128, 128);
const QColor ButtonHighlight(255, 255, 255);
const QColor DarkShadow(64, 64, 64);

using SkinLooks::read;

// The key of an entry for one of the frame's looks: the look's name ("active", "inactive")
// joined to what the entry is for ("activeText", "inactiveOuter").
QString lookKey(bool active, const char *what)
{
    return (active ? QStringLiteral("active") : QStringLiteral("inactive")) + QLatin1String(what);
}

void takeBorder(const SkinObject &border, FrameLook &look)
{
    read(border, QStringLiteral("left"), look.metrics.borderLeft);
    read(border, QStringLiteral("top"), look.metrics.borderTop);
    read(border, QStringLiteral("right"), look.metrics.borderRight);
    read(border, QStringLiteral("bottom"), look.metrics.borderBottom);
    // Both faces read from the same border object under their own keys, for example "activeFace"
    // and "inactiveFace" for the band colour.
    for (const bool active : {true, false}) {
        FrameFace &face = active ? look.active : look.inactive;
        read(border, lookKey(active, "Face"), face.borderColor);
        read(border, lookKey(active, "Outer"), face.outlineColor);
    }
}

void takeCaption(const SkinObject &caption, FrameLook &look)
{
    // Caption sizes go to the shared metrics, so both faces use one bar height and one set of text
    // margins.
    read(caption, QStringLiteral("height"), look.metrics.captionHeight);
    read(caption, QStringLiteral("textMarginLeft"), look.metrics.textLeft);
    read(caption, QStringLiteral("textMarginTop"), look.metrics.textTop);
    read(caption, QStringLiteral("textMarginRight"), look.metrics.textRight);
    read(caption, QStringLiteral("textMarginBottom"), look.metrics.textBottom);
    for (const bool active : {true, false}) {
        FrameFace &face = active ? look.active : look.inactive;
        // The skin's caption font, when it has one, goes to both faces alike; without it the plain
        // font stays.
        if (const SkinFont *font = caption.font())
            face.captionFont = font->toFont();
        read(caption, lookKey(active, "Text"), face.captionTextColor);
        read(caption, lookKey(active, "Top"), face.captionTopColor);
        read(caption, lookKey(active, "Bottom"), face.captionBottomColor);
        read(caption, lookKey(active, "Line"), face.captionLineColor);
        // The bar's pictures are keyed by the look's name alone.
        read(caption, lookKey(active, ""), face.captionPiece);
    }
}

void takeCaptionButtons(const SkinObject &buttons, FrameLook &look)
{
    using SkinNames::ButtonState;
    using SkinNames::CaptionButton;
    read(buttons, QStringLiteral("width"), look.metrics.buttonWidth);
    read(buttons, QStringLiteral("height"), look.metrics.buttonHeight);
    read(buttons, QStringLiteral("spacing"), look.metrics.buttonSpacing);
    read(buttons, QStringLiteral("marginRight"), look.metrics.buttonsRight);
    read(buttons, QStringLiteral("marginTop"), look.metrics.buttonTop);
    read(buttons, QStringLiteral("sysMenuLeft"), look.metrics.systemButtonLeft);
    // A skinned button is drawn on the bar itself: no face or edge of its own at rest.
    look.buttonColor = Qt::transparent;
    look.buttonEdgeColor = Qt::transparent;
    // Glyph colours are kept per face, while the hover and pressed backgrounds are shared by both
    // faces.
    read(buttons, QStringLiteral("glyphActive"), look.active.buttonGlyphColor);
    read(buttons, QStringLiteral("glyphInactive"), look.inactive.buttonGlyphColor);
    read(buttons, QStringLiteral("hoverBack"), look.buttonHoverColor);
    read(buttons, QStringLiteral("pressedBack"), look.buttonDownColor);
    for (const bool active : {true, false}) {
        FrameFace &face = active ? look.active : look.inactive;
        // Each button and state gets its own piece, named by SkinNames::captionButtonPiece for
        // that face. The integer loops are cast back to the enums for every value from 0 up to the
        // Count constants.
        for (int button = 0; button < SkinNames::CaptionButtonCount; ++button)
            for (int state = 0; state < SkinNames::ButtonStateCount; ++state)
                read(buttons,
                     SkinNames::captionButtonPiece(CaptionButton(button), ButtonState(state),
                                                   active),
                     face.buttonPieces[size_t(button)][size_t(state)]);
    }
}

} // namespace

FrameLook FrameLook::plain()
{
    FrameLook look;
    // Only the active face is filled field by field; the inactive one is copied from it below and
    // then changed.
    look.active.captionFont = arial(14, true);
    look.active.captionTextColor = ButtonText;
    look.active.captionTopColor = ButtonHighlight;
    look.active.captionBottomColor = ButtonFace;
    look.active.borderColor = ButtonFace;
    look.active.outlineColor = DarkShadow;
    look.active.buttonGlyphColor = ButtonText;
    // An inactive window is greyed: its caption text and glyphs in shadow, its bar flat.
    look.inactive = look.active;
    look.inactive.captionTextColor = ButtonShadow;
    look.inactive.captionTopColor = ButtonFace;
    look.inactive.buttonGlyphColor = ButtonShadow;
    // The plain buttons' colours are shared by both faces; only the glyph colour differs between
    // them.
    look.buttonColor = ButtonFace;
    look.buttonHoverColor = ButtonHighlight;
    look.buttonDownColor = ButtonShadow;
    look.buttonEdgeColor = ButtonShadow;
    return look;
}

FrameLook FrameLook::fromSkin(const Skin &skin)
{
    FrameLook look = plain();
    // Each object is optional, and no take function writes a field that another one writes or
    // reads, so the order they run in does not change the result.
    if (const SkinObject *border = skin.object(SkinNames::Border))
        takeBorder(*border, look);
    if (const SkinObject *caption = skin.object(SkinNames::Caption))
        takeCaption(*caption, look);
    if (const SkinObject *buttons = skin.object(SkinNames::CaptionButtons))
        takeCaptionButtons(*buttons, look);
    return look;
}
