#include "ui/framelook.h"

namespace {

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

} // namespace

FrameLook FrameLook::plain()
{
    FrameLook look;
    look.captionFont = arial(14, true);
    look.inactiveCaptionFont = arial(14, true);
    look.captionTextColor = ButtonText;
    look.inactiveCaptionTextColor = ButtonShadow;
    look.captionTopColor = ButtonHighlight;
    look.captionBottomColor = ButtonFace;
    look.inactiveCaptionTopColor = ButtonFace;
    look.inactiveCaptionBottomColor = ButtonFace;
    look.borderColor = ButtonFace;
    look.inactiveBorderColor = ButtonFace;
    look.outlineColor = DarkShadow;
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
