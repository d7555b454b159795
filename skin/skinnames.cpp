/*
 * Builds the key of one caption button's piece from three parts, so tables of pieces can be filled
 * by looping over each button, each state and both looks.
 */
#include "skin/skinnames.h"

namespace SkinNames {

QString captionButtonPiece(CaptionButton button, ButtonState state, bool active)
{
    QString key;
    switch (button) {
    case CaptionButton::SystemMenu:
        key = QStringLiteral("sysmenu");
        break;
    case CaptionButton::Minimize:
        key = QStringLiteral("minimize");
        break;
    case CaptionButton::Maximize:
        key = QStringLiteral("maximize");
        break;
    case CaptionButton::Restore:
        key = QStringLiteral("restore");
        break;
    case CaptionButton::Close:
        key = QStringLiteral("close");
        break;
    }
    switch (state) {
    case ButtonState::Normal:
        key += QStringLiteral("Normal");
        break;
    case ButtonState::Hover:
        key += QStringLiteral("Hover");
        break;
    case ButtonState::Pressed:
        key += QStringLiteral("Pressed");
        break;
    }
    // The parts join in the fixed order kind, state, look: Close, Hover and active give "close",
    // then "closeHover", then "closeHoverActive".
    key += active ? QStringLiteral("Active") : QStringLiteral("Inactive");
    return key;
}

} // namespace SkinNames
