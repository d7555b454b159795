#pragma once

#include "skin/skinpiece.h"

#include <QColor>
#include <QString>

#include <optional>

class SkinObject;

/*
 * Typed looks: a skin object decoded once, when the skin is applied, into the fields that
 * painting reads, so nothing is looked up by key while a control is drawn. The keys each
 * object provides are listed in skinnames.h.
 *
 * A field whose key the object lacks keeps its default: a fixed value, a null piece (the skin
 * draws nothing there), or an unset optional, which leaves the control's own (its palette's
 * colour, its style's metric). A skin that lacks the object gives no look at all (decodedLook()),
 * and the control draws its plain look. The object's font is taken alike by every control
 * (SkinnedControl::effectiveFont), so it is not part of these. "The palette" is always the
 * fixed plainPalette() (skin/plainpalette.h), never the desktop's.
 */

/** The states a control, or one part of it, is drawn in. */
enum class LookState { Normal, Hover, Pressed, Disabled };

/** One value for each LookState: a picture or a colour per state. */
template <typename T> struct PerState
{
    T normal{};
    T hover{};
    T pressed{};
    T disabled{};

    const T &at(LookState state) const
    {
        switch (state) {
        case LookState::Hover:
            return hover;
        case LookState::Pressed:
            return pressed;
        case LookState::Disabled:
            return disabled;
        case LookState::Normal:
            break;
        }
        return normal;
    }
};

/** A push button, from "button". */
struct ButtonLook
{
    /** The whole face in each state; a state without its piece is drawn plainly. */
    PerState<SkinPiece> faces;
    /**
     * The caption's colour in each state; unset, the palette's button text. A state the skin
     * gives no colour of its own takes the normal state's.
     */
    PerState<std::optional<QColor>> text;
    /** The focus ring, drawn focusInset pixels inside the face, round as the face's corners. */
    QColor focus = QColor(Qt::darkGray);
    int focusInset = 3;
    int radius = 3;
    /** Pixels the caption moves down and right while the button is pressed. */
    int pressedShift = 1;

    /** Decodes the object's keys; throws nothing. */
    static ButtonLook fromObject(const SkinObject &object);
};

/** The vertical scroll bar, from "vscrollbar". */
struct ScrollBarLook
{
    /** The arrow buttons and the thumb, each whole, per state; a missing piece is not drawn. */
    PerState<SkinPiece> up;
    PerState<SkinPiece> down;
    PerState<SkinPiece> thumb;
    /** Centred on a thumb at least three times its height. */
    SkinPiece grip;
    /** The track and its one-pixel left edge; unset, the palette's window and mid colours. */
    std::optional<QColor> track;
    std::optional<QColor> trackEdge;
    /** The bar's width; unset, the style's own. */
    std::optional<int> width;
    /** Each arrow button's length; unset, as long as the bar is wide. */
    std::optional<int> buttonLength;
    /** The shortest thumb; unset, the style's own metric. */
    std::optional<int> sliderMinLength;

    /** Whether the skin can draw the bar: the arrows' and the thumb's normal pieces are there. */
    bool drawsBar() const
    {
        return !up.normal.isNull() && !down.normal.isNull() && !thumb.normal.isNull();
    }

    /** Decodes the object's keys; throws nothing. */
    static ScrollBarLook fromObject(const SkinObject &object);
};

/** The editor, from "memo". */
struct MemoLook
{
    /** Unset colours leave the palette's. */
    std::optional<QColor> base;
    std::optional<QColor> text;
    std::optional<QColor> selection;
    std::optional<QColor> selectionText;
    /** The frame's colour; unset, the style draws its own frame. */
    std::optional<QColor> frame;
    /** The frame's colour while the editor has the focus; the skin's frame colour without it. */
    std::optional<QColor> frameFocus;
    /** The frame's width; unset, the style's own. */
    std::optional<int> frameWidth;
    /** The room between the frame and the text; unset, the editor's own. */
    std::optional<int> textMargin;

    /** Decodes the object's keys; throws nothing. */
    static MemoLook fromObject(const SkinObject &object);
};

/** A panel, from "panel". */
struct PanelLook
{
    /** A flat panel's and a raised panel's fill; unset, the palette's window colour. */
    std::optional<QColor> face;
    std::optional<QColor> raisedFace;
    /** The bevel of a raised panel drawn without its piece. */
    int bevelWidth = 1;
    /** The whole raised panel; null, the raised panel is filled and bevelled. */
    SkinPiece raised;
    /** The picture at the foot of a tall flat panel; null for none. */
    SkinPiece emblem;

    /** Decodes the object's keys; throws nothing. */
    static PanelLook fromObject(const SkinObject &object);
};

/** Static text, from "stdlabel". */
struct LabelLook
{
    /** The text's colour; unset, the control's default colour. */
    std::optional<QColor> text;
    /** The text's colour while disabled; the skin's text colour without it. */
    std::optional<QColor> textDisabled;

    /** Decodes the object's keys; throws nothing. */
    static LabelLook fromObject(const SkinObject &object);
};

/** A popup menu, from "menu". */
struct MenuLook
{
    /** The menu's colour; unset, the skin does not draw the menu at all. */
    std::optional<QColor> background;
    QColor border = QColor(Qt::gray);
    int borderWidth = 1;
    /** Above the first item and below the last. */
    int padding = 2;
    /** An item's text; unset, the palette's text colour. */
    std::optional<QColor> text;
    /** The disabled and the highlighted item's text; the item's text colour without them. */
    std::optional<QColor> disabledText;
    std::optional<QColor> highlightText;
    /** The highlight behind the chosen item; unset, the palette's highlight. */
    std::optional<QColor> highlight;
    int highlightRadius = 0;
    QColor separator = QColor(Qt::lightGray);
    int itemHeight = 22;
    int separatorHeight = 7;
    /** An item's text insets. */
    int textLeft = 20;
    int textRight = 20;

    /** Decodes the object's keys; throws nothing. */
    static MenuLook fromObject(const SkinObject &object);
};

/** The look decoded from object, or none when the skin lacks the object. Throws nothing. */
template <typename Look> std::optional<Look> decodedLook(const SkinObject *object)
{
    if (!object)
        return std::nullopt;
    return Look::fromObject(*object);
}

/*
 * Reading one key into a look's field: the field takes the object's value when the object has
 * the key and keeps its own otherwise. Metrics go into ints, colours into colours, pieces into
 * pieces.
 */
namespace SkinLooks {

void read(const SkinObject &object, const QString &key, int &field);
void read(const SkinObject &object, const QString &key, std::optional<int> &field);
void read(const SkinObject &object, const QString &key, QColor &field);
void read(const SkinObject &object, const QString &key, std::optional<QColor> &field);
void read(const SkinObject &object, const QString &key, SkinPiece &field);

} // namespace SkinLooks
