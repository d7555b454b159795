#pragma once

#include <QString>
#include <QStringList>

/**
 * Names of the objects in the program's skin and the keys each one provides. Readers must
 * not rely on a key being there: every lookup has a fallback (SkinObject::color(key, fallback),
 * metric(key, fallback), piece(key) == nullptr), and a missing object means the plain look.
 * The controls decode their objects once into typed looks (skinlooks.h), the window's frame
 * into FrameLook.
 *
 * "button" (push buttons)
 *   font; colours text, textHover, textPressed, textDisabled, focus;
 *   metrics pressedShift (pixels the caption moves down-right while pressed), focusInset,
 *   radius; nine-slice pieces normal, hover, pressed, disabled.
 * "panel" (panels; a raised panel draws the piece "raised", a flat one fills "face")
 *   colours face, raisedFace, light, shadow, text; metrics bevelWidth;
 *   pieces raised (nine-slice), emblem (optional picture for the foot of a tall flat panel).
 * "memo" (the editor)
 *   font; colours base, text, selection, selectionText, frame, frameFocus;
 *   metrics frameWidth, textMargin (space between the frame and the text).
 * "vscrollbar" (vertical scroll bar)
 *   colours track, trackEdge; metrics width, buttonLength, sliderMinLength;
 *   pieces thumbNormal, thumbHover, thumbPressed (nine-slice), grip (centred on the thumb),
 *   upNormal, upHover, upPressed, upDisabled, downNormal, downHover, downPressed, downDisabled
 *   (each the whole arrow button).
 * "stdlabel" (static text)
 *   font; colours text, textDisabled.
 * "caption" (the window's caption bar)
 *   font (the caption text); colours activeTop, activeBottom, inactiveTop, inactiveBottom
 *   (vertical gradient), activeText, inactiveText, activeLine, inactiveLine (the bar's bottom
 *   rule); metrics height (of the bar), textMarginLeft, textMarginTop, textMarginRight,
 *   textMarginBottom (the caption text's area inside the bar, the right margin counted from
 *   the leftmost caption button); nine-slice pieces active, inactive (the bar's background).
 * "captionbuttons" (system menu, minimize, maximize, restore, close)
 *   metrics width, height (of one button), spacing (between buttons), marginRight (from the
 *   bar's right end to the close button), marginTop (from the bar's top), sysMenuLeft (from
 *   the bar's left end to the system-menu button);
 *   colours glyphActive, glyphInactive, glyphHover, hoverBack, pressedBack, closeHoverBack,
 *   closePressedBack, closeGlyphHover (for a plain look drawn from colours);
 *   pieces named by captionButtonPiece(): each a whole button, background and glyph, drawn
 *   at width x height.
 * "border" (the frame around caption bar and client area)
 *   metrics left, top, right, bottom (frame widths); colours activeOuter, activeFace,
 *   inactiveOuter, inactiveFace (the outer one-pixel line and the band inside it).
 * "menu" (popup menus)
 *   font; colours background, border, text, highlight, highlightText, disabledText,
 *   separator; metrics itemHeight, borderWidth, padding (above the first and below the last
 *   item), textLeft, textRight (text insets of an item), separatorHeight, highlightRadius.
 */
namespace SkinNames {

inline const QString Button = QStringLiteral("button");
inline const QString Panel = QStringLiteral("panel");
inline const QString Memo = QStringLiteral("memo");
inline const QString VScrollBar = QStringLiteral("vscrollbar");
inline const QString StdLabel = QStringLiteral("stdlabel");
inline const QString Caption = QStringLiteral("caption");
inline const QString CaptionButtons = QStringLiteral("captionbuttons");
inline const QString Border = QStringLiteral("border");
inline const QString Menu = QStringLiteral("menu");

/** Every object the program's stored skin provides. */
inline const QStringList All = {Button,  Panel,          Memo,   VScrollBar, StdLabel,
                                Caption, CaptionButtons, Border, Menu};

enum class CaptionButton { SystemMenu, Minimize, Maximize, Restore, Close };
enum class ButtonState { Normal, Hover, Pressed };
/** How many values each enum above has: tables indexed by them are this long. */
inline constexpr int CaptionButtonCount = int(CaptionButton::Close) + 1;
inline constexpr int ButtonStateCount = int(ButtonState::Pressed) + 1;

/**
 * The key of a caption button's piece in "captionbuttons": kind, state and look joined,
 * e.g. "closeHoverActive", "sysmenuNormalInactive".
 */
QString captionButtonPiece(CaptionButton button, ButtonState state, bool active);

} // namespace SkinNames
