/*
 * Fills typed control looks from a SkinObject key by key, where each fromObject starts from the
 * look's own default fields and read overwrites only what the object holds. The int and QColor
 * overloads keep the current value when the key is absent, the optional overloads stay empty, and
 * a missing piece leaves the field untouched. Several looks copy one colour into related fields
 * before reading those fields' own keys, so a skin that names only the base colour gets it in
 * every state.
 */
#include "skin/skinlooks.h"

#include "skin/skinobject.h"

namespace SkinLooks {

void read(const SkinObject &object, const QString &key, int &field)
{
    field = object.metric(key, field);
}

void read(const SkinObject &object, const QString &key, std::optional<int> &field)
{
    if (object.hasMetric(key))
        field = object.metric(key);
}

void read(const SkinObject &object, const QString &key, QColor &field)
{
    field = object.color(key, field);
}

void read(const SkinObject &object, const QString &key, std::optional<QColor> &field)
{
    if (object.hasColor(key))
        field = object.color(key);
}

void read(const SkinObject &object, const QString &key, SkinPiece &field)
{
    // The look receives its own SkinPiece value and does not point into the object.
    if (const SkinPiece *piece = object.piece(key))
        field = *piece;
}

} // namespace SkinLooks

using SkinLooks::read;

namespace {

// The pieces of one part in each state, under their four keys.
PerState<SkinPiece> statePieces(const SkinObject &object, const QString &normal,
                                const QString &hover, const QString &pressed,
                                const QString &disabled)
{
    // Each state is looked up on its own, and a state the skin lacks keeps whatever PerState holds
    // by default.
    PerState<SkinPiece> pieces;
    read(object, normal, pieces.normal);
    read(object, hover, pieces.hover);
    read(object, pressed, pieces.pressed);
    read(object, disabled, pieces.disabled);
    return pieces;
}

} // namespace

// Button faces use four plain state keys, while text colours are read per state with a shared
// fallback.
ButtonLook ButtonLook::fromObject(const SkinObject &object)
{
    ButtonLook look;
    look.faces = statePieces(object, QStringLiteral("normal"), QStringLiteral("hover"),
                             QStringLiteral("pressed"), QStringLiteral("disabled"));
    read(object, QStringLiteral("text"), look.text.normal);
    // The plain text colour is copied into the other three states before their keys are read; for
    // example, text red with only textHover blue gives blue hover and red pressed and disabled
    // text.
    look.text.hover = look.text.pressed = look.text.disabled = look.text.normal;
    read(object, QStringLiteral("textHover"), look.text.hover);
    read(object, QStringLiteral("textPressed"), look.text.pressed);
    read(object, QStringLiteral("textDisabled"), look.text.disabled);
    read(object, QStringLiteral("focus"), look.focus);
    read(object, QStringLiteral("focusInset"), look.focusInset);
    read(object, QStringLiteral("radius"), look.radius);
    read(object, QStringLiteral("pressedShift"), look.pressedShift);
    return look;
}

// The arrow buttons and the thumb each get four state pieces under prefixed keys, while the grip,
// track, track edge and sizes are single entries.
ScrollBarLook ScrollBarLook::fromObject(const SkinObject &object)
{
    ScrollBarLook look;
    look.up = statePieces(object, QStringLiteral("upNormal"), QStringLiteral("upHover"),
                          QStringLiteral("upPressed"), QStringLiteral("upDisabled"));
    look.down = statePieces(object, QStringLiteral("downNormal"), QStringLiteral("downHover"),
                            QStringLiteral("downPressed"), QStringLiteral("downDisabled"));
    // A disabled bar shows no thumb, so the skin has no disabled thumb to give.
    look.thumb = statePieces(object, QStringLiteral("thumbNormal"), QStringLiteral("thumbHover"),
                             QStringLiteral("thumbPressed"), QStringLiteral("thumbDisabled"));
    read(object, QStringLiteral("grip"), look.grip);
    read(object, QStringLiteral("track"), look.track);
    read(object, QStringLiteral("trackEdge"), look.trackEdge);
    read(object, QStringLiteral("width"), look.width);
    read(object, QStringLiteral("buttonLength"), look.buttonLength);
    read(object, QStringLiteral("sliderMinLength"), look.sliderMinLength);
    return look;
}

MemoLook MemoLook::fromObject(const SkinObject &object)
{
    MemoLook look;
    read(object, QStringLiteral("base"), look.base);
    read(object, QStringLiteral("text"), look.text);
    read(object, QStringLiteral("selection"), look.selection);
    read(object, QStringLiteral("selectionText"), look.selectionText);
    read(object, QStringLiteral("frame"), look.frame);
    // frameFocus falls back to frame, which must already have been read; a skin without frameFocus
    // shows the same frame when focused.
    look.frameFocus = look.frame;
    read(object, QStringLiteral("frameFocus"), look.frameFocus);
    read(object, QStringLiteral("frameWidth"), look.frameWidth);
    read(object, QStringLiteral("textMargin"), look.textMargin);
    return look;
}

PanelLook PanelLook::fromObject(const SkinObject &object)
{
    PanelLook look;
    read(object, QStringLiteral("face"), look.face);
    read(object, QStringLiteral("raisedFace"), look.raisedFace);
    read(object, QStringLiteral("bevelWidth"), look.bevelWidth);
    read(object, QStringLiteral("raised"), look.raised);
    read(object, QStringLiteral("emblem"), look.emblem);
    return look;
}

LabelLook LabelLook::fromObject(const SkinObject &object)
{
    LabelLook look;
    read(object, QStringLiteral("text"), look.text);
    // textDisabled starts from the text just read, or from the look's default when the skin has no
    // text.
    look.textDisabled = look.text;
    read(object, QStringLiteral("textDisabled"), look.textDisabled);
    return look;
}

MenuLook MenuLook::fromObject(const SkinObject &object)
{
    MenuLook look;
    read(object, QStringLiteral("background"), look.background);
    read(object, QStringLiteral("border"), look.border);
    read(object, QStringLiteral("borderWidth"), look.borderWidth);
    read(object, QStringLiteral("padding"), look.padding);
    read(object, QStringLiteral("text"), look.text);
    // Disabled and highlighted text both start as the text colour, so a skin needs to name only
    // text.
    look.disabledText = look.highlightText = look.text;
    read(object, QStringLiteral("disabledText"), look.disabledText);
    read(object, QStringLiteral("highlightText"), look.highlightText);
    read(object, QStringLiteral("highlight"), look.highlight);
    read(object, QStringLiteral("highlightRadius"), look.highlightRadius);
    read(object, QStringLiteral("separator"), look.separator);
    read(object, QStringLiteral("itemHeight"), look.itemHeight);
    read(object, QStringLiteral("separatorHeight"), look.separatorHeight);
    read(object, QStringLiteral("textLeft"), look.textLeft);
    read(object, QStringLiteral("textRight"), look.textRight);
    return look;
}
