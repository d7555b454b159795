/*
 * Builds the look the window frame draws with. plain() fills a FrameLook with Arial fonts and
 * classic system colours. fromSkin() starts from that plain look and overlays whatever the skin's
 * border, caption, caption-button and menu objects hold. Each take function reads one skin object
 * into its own fields through setMetric and setColor, so no two of them write the same field.
 */
#include "ui/framelook.h"

#include "skin/skin.h"
#include "skin/skinnames.h"

namespace {

// Sized in pixels, like every frame metric; arial(14, true) gives the plain caption font.
QFont arial(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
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

void setMetric(const SkinObject &object, const QString &key, int &value)
{
    // The field's current value is passed as the fallback, so a key the skin lacks leaves it as it
    // was: a caption object without "height" keeps captionHeight from plain().
    value = object.metric(key, value);
}

void setColor(const SkinObject &object, const QString &key, QColor &value)
{
    // Same fallback rule as setMetric: a missing key keeps the colour already in the field.
    value = object.color(key, value);
}

void takeBorder(const SkinObject &border, FrameLook &look)
{
    setMetric(border, QStringLiteral("left"), look.metrics.borderLeft);
    setMetric(border, QStringLiteral("top"), look.metrics.borderTop);
    setMetric(border, QStringLiteral("right"), look.metrics.borderRight);
    setMetric(border, QStringLiteral("bottom"), look.metrics.borderBottom);
    setColor(border, QStringLiteral("activeFace"), look.borderColor);
    setColor(border, QStringLiteral("inactiveFace"), look.inactiveBorderColor);
    setColor(border, QStringLiteral("activeOuter"), look.outlineColor);
    setColor(border, QStringLiteral("inactiveOuter"), look.inactiveOutlineColor);
}

void takeCaption(const SkinObject &caption, FrameLook &look)
{
    // One skin font serves both the active and inactive caption; without one, both stay Arial 14
    // bold.
    if (const SkinFont *font = caption.font()) {
        look.captionFont = font->toFont();
        look.inactiveCaptionFont = font->toFont();
    }
    setMetric(caption, QStringLiteral("height"), look.metrics.captionHeight);
    setMetric(caption, QStringLiteral("textMarginLeft"), look.metrics.textLeft);
    setMetric(caption, QStringLiteral("textMarginTop"), look.metrics.textTop);
    setMetric(caption, QStringLiteral("textMarginRight"), look.metrics.textRight);
    setMetric(caption, QStringLiteral("textMarginBottom"), look.metrics.textBottom);
    setColor(caption, QStringLiteral("activeText"), look.captionTextColor);
    setColor(caption, QStringLiteral("inactiveText"), look.inactiveCaptionTextColor);
    setColor(caption, QStringLiteral("activeTop"), look.captionTopColor);
    setColor(caption, QStringLiteral("activeBottom"), look.captionBottomColor);
    setColor(caption, QStringLiteral("inactiveTop"), look.inactiveCaptionTopColor);
    setColor(caption, QStringLiteral("inactiveBottom"), look.inactiveCaptionBottomColor);
    setColor(caption, QStringLiteral("activeLine"), look.captionLineColor);
    setColor(caption, QStringLiteral("inactiveLine"), look.inactiveCaptionLineColor);
    // Copied only when the skin has the piece; otherwise the field keeps its default, null piece
    // and the bar is shaded from its colours.
    if (const SkinPiece *piece = caption.piece(QStringLiteral("active")))
        look.captionPiece = *piece;
    if (const SkinPiece *piece = caption.piece(QStringLiteral("inactive")))
        look.inactiveCaptionPiece = *piece;
}

void takeCaptionButtons(const SkinObject &buttons, FrameLook &look)
{
    setMetric(buttons, QStringLiteral("width"), look.metrics.buttonWidth);
    setMetric(buttons, QStringLiteral("height"), look.metrics.buttonHeight);
    setMetric(buttons, QStringLiteral("spacing"), look.metrics.buttonSpacing);
    setMetric(buttons, QStringLiteral("marginRight"), look.metrics.buttonsRight);
    setMetric(buttons, QStringLiteral("marginTop"), look.metrics.buttonTop);
    setMetric(buttons, QStringLiteral("sysMenuLeft"), look.metrics.systemButtonLeft);
    // A skinned button is drawn on the bar itself: no face or edge of its own at rest.
    look.buttonColor = Qt::transparent;
    look.buttonEdgeColor = Qt::transparent;
    // Glyph colours still fall back to ButtonText and ButtonShadow from plain() when the skin
    // omits them.
    setColor(buttons, QStringLiteral("glyphActive"), look.buttonGlyphColor);
    setColor(buttons, QStringLiteral("glyphInactive"), look.inactiveButtonGlyphColor);
    setColor(buttons, QStringLiteral("hoverBack"), look.buttonHoverColor);
    setColor(buttons, QStringLiteral("pressedBack"), look.buttonDownColor);
    // Every piece of the object is copied under the skin's own key; plain() leaves the map empty,
    // so only skinned buttons have a picture.
    for (auto it = buttons.pieces().cbegin(); it != buttons.pieces().cend(); ++it)
        look.buttonPieces.insert(it.key(), it.value());
}

void takeMenu(const SkinObject &menu, FrameLook &look)
{
    if (const SkinFont *font = menu.font())
        look.menuFont = font->toFont();
    // Falls back to 20 pixels, the value plain() sets.
    setMetric(menu, QStringLiteral("itemHeight"), look.menuItemHeight);
    // plain() sets no menu colours, so each one the skin omits stays invalid and the menu keeps
    // its style's own colour.
    setColor(menu, QStringLiteral("background"), look.menuBackground);
    setColor(menu, QStringLiteral("text"), look.menuText);
    setColor(menu, QStringLiteral("highlight"), look.menuHighlight);
    setColor(menu, QStringLiteral("highlightText"), look.menuHighlightText);
    setColor(menu, QStringLiteral("disabledText"), look.menuDisabledText);
}

} // namespace

// Fields set nowhere here keep their struct defaults: metrics, invalid caption line and menu
// colours, and null pieces.
FrameLook FrameLook::plain()
{
    FrameLook look;
    look.captionFont = arial(14, true);
    look.inactiveCaptionFont = arial(14, true);
    look.captionTextColor = ButtonText;
    look.inactiveCaptionTextColor = ButtonShadow;
    // The active bar shades from white down to face grey, while the inactive bar is flat face
    // grey.
    look.captionTopColor = ButtonHighlight;
    look.captionBottomColor = ButtonFace;
    look.inactiveCaptionTopColor = ButtonFace;
    look.inactiveCaptionBottomColor = ButtonFace;
    look.borderColor = ButtonFace;
    look.inactiveBorderColor = ButtonFace;
    look.outlineColor = DarkShadow;
    look.inactiveOutlineColor = DarkShadow;
    // The plain buttons have a face and an edge; takeCaptionButtons makes both transparent for a
    // skin.
    look.buttonColor = ButtonFace;
    look.buttonHoverColor = ButtonHighlight;
    look.buttonDownColor = ButtonShadow;
    look.buttonEdgeColor = ButtonShadow;
    look.buttonGlyphColor = ButtonText;
    look.inactiveButtonGlyphColor = ButtonShadow;
    look.menuFont = arial(14, false);
    look.menuItemHeight = 20;
    return look;
}

FrameLook FrameLook::fromSkin(const Skin &skin)
{
    // Starting from plain() is what gives every missing object or key its plain value.
    FrameLook look = plain();
    // Each object is optional and read on its own, so a skin with only a menu still changes the
    // menu.
    if (const SkinObject *border = skin.object(SkinNames::Border))
        takeBorder(*border, look);
    if (const SkinObject *caption = skin.object(SkinNames::Caption))
        takeCaption(*caption, look);
    if (const SkinObject *buttons = skin.object(SkinNames::CaptionButtons))
        takeCaptionButtons(*buttons, look);
    if (const SkinObject *menu = skin.object(SkinNames::Menu))
        takeMenu(*menu, look);
    return look;
}
