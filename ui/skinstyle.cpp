/*
 * Draws skinned controls from the looks they decoded and leaves everything else to Fusion through
 * QProxyStyle. Each override asks the widget for its look through SkinnedControlOf::lookOf. A
 * missing look, or one lacking the part needed (a null button face, no menu background, a
 * horizontal bar), falls through to the base call at the end. Skin pieces become pixmaps in
 * piecePixmap, cached per piece, size and ratio, and the cache is cleared whenever the skin data's
 * generation moves. The skinned scroll bar's painting and hit areas both come from this style's
 * subControlRect, so they agree.
 */
#include "ui/skinstyle.h"

#include "skin/skinlooks.h"
#include "skin/tbsskindata.h"
#include "ui/skinnedcontrol.h"

#include <QAbstractButton>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// The shortest thumb of a bar the skin draws, when the skin gives none.
constexpr int DrawnSliderMinLength = 20;
// The width of a frame the skin colours, when the skin gives none.
constexpr int DrawnFrameWidth = 1;

// The look of a widget that is a skinned control drawing from that kind of look, when its
// skin has the control's object; else nullptr.
template <typename Look> const Look *lookOf(const QWidget *widget)
{
    // Yields nullptr both for widgets of other kinds and for controls whose skin lacks the object,
    // so callers need one check.
    return SkinnedControlOf<Look>::lookOf(widget);
}

// Disabled outranks pressed, which outranks hover: a disabled checked button shows its disabled
// face, and a pressed button under the mouse shows its pressed face.
LookState buttonState(const QStyleOption &option)
{
    if (!(option.state & QStyle::State_Enabled))
        return LookState::Disabled;
    if (option.state & (QStyle::State_Sunken | QStyle::State_On))
        return LookState::Pressed;
    if (option.state & QStyle::State_MouseOver)
        return LookState::Hover;
    return LookState::Normal;
}

// The state of one part of the scroll bar: its arrows and thumb have a piece per state.
LookState scrollPartState(const QStyleOptionSlider &option, QStyle::SubControl part)
{
    if (!(option.state & QStyle::State_Enabled))
        return LookState::Disabled;
    // Pressed and hover apply only to the part the mouse is on, so pressing the up arrow leaves
    // the thumb and down arrow in their normal pieces.
    if (option.activeSubControls & part) {
        if (option.state & QStyle::State_Sunken)
            return LookState::Pressed;
        if (option.state & QStyle::State_MouseOver)
            return LookState::Hover;
    }
    return LookState::Normal;
}

// The look of a vertical bar the skin draws; nullptr for a bar drawn plainly.
const ScrollBarLook *skinnedVerticalBar(const QWidget *widget, const QStyleOptionComplex *option)
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    const ScrollBarLook *look = lookOf<ScrollBarLook>(widget);
    // Horizontal bars, and bars whose look does not draw them, go to Fusion. subControlRect uses
    // this same test, so the geometry and the painting always come from the same source.
    return look && bar && bar->orientation == Qt::Vertical && look->drawsBar() ? look : nullptr;
}

// The look of a menu the skin draws; nullptr for a menu drawn plainly.
const MenuLook *skinnedMenu(const QWidget *widget)
{
    const MenuLook *look = lookOf<MenuLook>(widget);
    // A menu look without a background colour counts as unskinned, so every menu function falls
    // back to Fusion together rather than mixing skinned and plain parts.
    return look && look->background ? look : nullptr;
}

// A frame of lines width pixels wide along the inside of rect's edges.
void fillFrame(QPainter *painter, const QRect &rect, int width, const QColor &colour)
{
    // Four strips are drawn: the top and bottom span the full width, and the left and right the
    // full height, overlapping at the corners. For a rect 30 rows tall with width 2, the bottom
    // strip starts at bottom() - 1 and covers the last two rows.
    const QRect r = rect;
    painter->fillRect(QRect(r.left(), r.top(), r.width(), width), colour);
    painter->fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), colour);
    painter->fillRect(QRect(r.left(), r.top(), width, r.height()), colour);
    painter->fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), colour);
}

} // namespace

SkinStyle::SkinStyle(TbsSkinData &data)
    // Fusion draws the same on every desktop, so the plain look does not depend on the
    // desktop's theme.
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_data(data)
{
}

QPixmap SkinStyle::piecePixmap(const SkinPiece &piece, const QSize &size,
                               qreal devicePixelRatio) const
{
    // A null pixmap makes drawPiece skip painting entirely.
    if (piece.isNull() || size.isEmpty())
        return QPixmap();
    // The generation moves with the skin, so every pixmap from an older skin is dropped at once
    // before the lookup. The cache is mutable because drawing is const.
    if (m_cacheGeneration != m_data.generation()) {
        m_cache.clear();
        m_cacheGeneration = m_data.generation();
    }
    const QString key = QStringLiteral("%1|%2x%3@%4")
                            .arg(piece.cacheKey())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio);
    auto found = m_cache.constFind(key);
    if (found != m_cache.cend())
        return *found;
    // Rendered once for this key at the device ratio. Later calls with the same piece, size and
    // ratio reuse it until the generation moves.
    QPixmap pixmap = QPixmap::fromImage(piece.render(size, devicePixelRatio));
    m_cache.insert(key, pixmap);
    return pixmap;
}

void SkinStyle::drawPiece(QPainter *painter, const SkinPiece &piece, const QRect &rect) const
{
    const QPixmap pixmap = piecePixmap(piece, rect.size(), devicePixelRatioOf(*painter));
    // Into the rectangle: at a fractional ratio the pixmap's device size is rounded.
    if (!pixmap.isNull())
        painter->drawPixmap(rect, pixmap);
}

void SkinStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // Without WA_Hover, Qt sends no State_MouseOver to these widgets, and buttonState and
    // scrollPartState would never return Hover.
    if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QScrollBar *>(widget))
        widget->setAttribute(Qt::WA_Hover, true);
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                              QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    case PE_FrameFocusRect:
        // A skinned button draws its own focus ring with its face.
        if (const ButtonLook *button = lookOf<ButtonLook>(widget);
            button && !button->faces.normal.isNull())
            return;
        break;
    case PE_PanelMenu:
        // The panel is a flat fill of the skin's background colour.
        if (const MenuLook *menu = skinnedMenu(widget)) {
            painter->fillRect(option->rect, *menu->background);
            return;
        }
        break;
    case PE_FrameMenu:
        if (const MenuLook *menu = skinnedMenu(widget)) {
            // The border width matches PM_MenuPanelWidth below, so Qt reserves exactly the strip
            // this frame paints.
            fillFrame(painter, option->rect, menu->borderWidth, menu->border);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    switch (element) {
    case CE_PushButtonBevel: {
        const ButtonLook *button = lookOf<ButtonLook>(widget);
        if (!button)
            break;
        // The face for the current state. If the look lacks that state's piece, Fusion draws the
        // bevel for that state only.
        const SkinPiece &face = button->faces.at(buttonState(*option));
        if (face.isNull())
            break;
        drawPiece(painter, face, option->rect);
        if (option->state & State_HasFocus) {
            const int inset = button->focusInset;
            // The ring sits focusInset pixels inside the face, so its corners are one pixel
            // tighter than the face's radius: radius 4 gives 3, and 0 stays 0.
            const int radius = qMax(0, button->radius - 1);
            // The save and restore keep the antialiasing, pen and brush from leaking into the
            // label drawn next. The half-pixel offsets put the 1-pixel pen on pixel centres: inset
            // 2 on a 75x23 rect spans x 2.5 to 72.5 and y 2.5 to 19.5.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(button->focus, 1.0));
            painter->setBrush(Qt::NoBrush);
            // The face ends one row above the rect: the last row is the button's shadow.
            painter->drawRoundedRect(
                QRectF(option->rect).adjusted(inset + 0.5, inset + 0.5, -inset - 0.5, -inset - 1.5),
                radius, radius);
            painter->restore();
        }
        return;
    }
    case CE_PushButtonLabel: {
        const auto *buttonOption = qstyleoption_cast<const QStyleOptionButton *>(option);
        const ButtonLook *button = lookOf<ButtonLook>(widget);
        // Without a normal face, the whole label goes to Fusion, matching the bevel and focus-rect
        // checks above.
        if (!button || !buttonOption || button->faces.normal.isNull())
            break;
        QStyleOptionButton label(*buttonOption);
        // A state without its own text colour keeps the palette's button text.
        label.palette.setColor(
            QPalette::ButtonText,
            button->text.at(buttonState(*option)).value_or(option->palette.buttonText().color()));
        // A sunken or checked button moves its label pressedShift pixels right and down.
        if (option->state & (State_Sunken | State_On))
            label.rect.translate(button->pressedShift, button->pressedShift);
        // Fusion draws the label without its pressed shift; the shift is applied above.
        QProxyStyle::drawControl(element, &label, painter, widget);
        return;
    }
    case CE_ShapedFrame:
        if (const MemoLook *memo = lookOf<MemoLook>(widget); memo && memo->frame) {
            // A focused editor uses frameFocus, or the normal frame colour when the skin gives
            // none.
            const QColor colour = (option->state & State_HasFocus)
                                      ? memo->frameFocus.value_or(*memo->frame)
                                      : *memo->frame;
            fillFrame(painter, option->rect, memo->frameWidth.value_or(DrawnFrameWidth), colour);
            return;
        }
        break;
    case CE_MenuItem:
        // The item is drawn whole by drawMenuItem: highlight, text and shortcut.
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            if (const MenuLook *menu = skinnedMenu(widget)) {
                drawMenuItem(*menu, *item, painter);
                return;
            }
        }
        break;
    case CE_MenuEmptyArea:
        if (const MenuLook *menu = skinnedMenu(widget)) {
            painter->fillRect(option->rect, *menu->background);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SkinStyle::drawMenuItem(const MenuLook &look, const QStyleOptionMenuItem &option,
                             QPainter *painter) const
{
    const QRect r = option.rect;
    // A separator is a one-pixel line on the item's middle row, indented by half of each text
    // margin. With textLeft 24 and textRight 16 on a 200-wide item, it starts at x 12 and runs 180
    // pixels.
    if (option.menuItemType == QStyleOptionMenuItem::Separator) {
        painter->fillRect(QRect(r.left() + look.textLeft / 2, r.top() + r.height() / 2,
                                r.width() - look.textLeft / 2 - look.textRight / 2, 1),
                          look.separator);
        return;
    }
    const bool enabled = option.state & State_Enabled;
    // A disabled item never shows as selected, so moving over it draws no highlight.
    const bool selected = enabled && (option.state & State_Selected);
    if (selected) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(look.highlight.value_or(option.palette.highlight().color()));
        // The half-pixel inset keeps the antialiased edges inside the item's rect.
        painter->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), look.highlightRadius,
                                 look.highlightRadius);
        painter->restore();
    }
    const QColor plain = option.palette.text().color();
    // Disabled wins over selected. Each colour the skin lacks falls back to the palette's text
    // colour, not to the look's normal text.
    QColor color = look.text.value_or(plain);
    if (!enabled)
        color = look.disabledText.value_or(plain);
    else if (selected)
        color = look.highlightText.value_or(plain);
    painter->save();
    painter->setPen(color);
    painter->setFont(option.font);
    const QRect textRect = r.adjusted(look.textLeft, 0, -look.textRight, 0);
    // Text after a tab is the shortcut label, drawn right-aligned in the same rectangle. With no
    // tab, left(-1) returns the whole text. TextShowMnemonic underlines the key letter instead of
    // showing its ampersand.
    const qsizetype tab = option.text.indexOf(QLatin1Char('\t'));
    const int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    painter->drawText(textRect, flags | Qt::AlignLeft, option.text.left(tab));
    if (tab >= 0)
        painter->drawText(textRect, flags | Qt::AlignRight, option.text.mid(tab + 1));
    painter->restore();
}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                   QPainter *painter, const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        if (const ScrollBarLook *bar = skinnedVerticalBar(widget, option)) {
            // The cast is already known to succeed, because skinnedVerticalBar returned a look
            // only for a slider option.
            drawScrollBar(*bar, *qstyleoption_cast<const QStyleOptionSlider *>(option), painter,
                          widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void SkinStyle::drawScrollBar(const ScrollBarLook &look, const QStyleOptionSlider &option,
                              QPainter *painter, const QWidget *widget) const
{
    const QRect r = option.rect;
    // The track is painted first, then a one-pixel edge down its left side, then the arrows on
    // top. Colours the skin omits come from the palette.
    painter->fillRect(r, look.track.value_or(option.palette.window().color()));
    painter->fillRect(QRect(r.left(), r.top(), 1, r.height()),
                      look.trackEdge.value_or(option.palette.mid().color()));

    // The arrows use this style's own subControlRect, which returns the skinned geometry because
    // the same look applies.
    const QRect up = subControlRect(CC_ScrollBar, &option, SC_ScrollBarSubLine, widget);
    const QRect down = subControlRect(CC_ScrollBar, &option, SC_ScrollBarAddLine, widget);
    drawPiece(painter, look.up.at(scrollPartState(option, SC_ScrollBarSubLine)), up);
    drawPiece(painter, look.down.at(scrollPartState(option, SC_ScrollBarAddLine)), down);

    // A bar with nothing to scroll shows no thumb: there is nowhere to move it.
    if (!(option.state & State_Enabled) || option.maximum <= option.minimum)
        return;
    const QRect thumb = subControlRect(CC_ScrollBar, &option, SC_ScrollBarSlider, widget);
    drawPiece(painter, look.thumb.at(scrollPartState(option, SC_ScrollBarSlider)), thumb);
    // The grip is centred one pixel right of the thumb's centre, and only when the thumb is at
    // least three grips tall: a 6-pixel grip needs an 18-pixel thumb.
    if (!look.grip.isNull() && thumb.height() >= look.grip.size().height() * 3) {
        QRect at(QPoint(0, 0), look.grip.size());
        at.moveCenter(thumb.center() + QPoint(1, 0));
        drawPiece(painter, look.grip, at);
    }
}

QRect SkinStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                SubControl subControl, const QWidget *widget) const
{
    const ScrollBarLook *look =
        control == CC_ScrollBar ? skinnedVerticalBar(widget, option) : nullptr;
    if (!look)
        return QProxyStyle::subControlRect(control, option, subControl, widget);

    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    const QRect r = bar->rect;
    // Arrows are as long as the skin says, or square with the bar's width, but never over half its
    // height. A 17-wide, 30-tall bar gets 15-pixel arrows and a zero-length groove.
    const int button = qMin(look->buttonLength.value_or(r.width()), r.height() / 2);
    const int groove = r.height() - 2 * button;
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    // With nothing to scroll, the thumb fills the groove.
    int thumb = groove;
    if (range > 0) {
        // The thumb takes the visible page's share of the groove: range 100, page 50 and groove
        // 300 give 50*300/150 = 100 pixels. qint64 keeps the product from overflowing int.
        thumb = int(qint64(bar->pageStep) * groove / (range + bar->pageStep));
        // The minimum length is itself capped by the groove, so qBound's lower bound never exceeds
        // its upper bound on a short bar.
        thumb = qBound(qMin(look->sliderMinLength.value_or(DrawnSliderMinLength), groove), thumb,
                       groove);
    }
    // This is the thumb's offset in the groove: 0 at minimum and groove - thumb at maximum,
    // reversed for upsideDown bars.
    const int thumbAt = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                groove - thumb, bar->upsideDown);
    switch (subControl) {
    case SC_ScrollBarSubLine:
        return QRect(r.left(), r.top(), r.width(), button);
    case SC_ScrollBarAddLine:
        return QRect(r.left(), r.bottom() - button + 1, r.width(), button);
    // The page areas are the parts of the groove above and below the thumb, so clicks there page
    // up and down.
    case SC_ScrollBarSubPage:
        return QRect(r.left(), r.top() + button, r.width(), thumbAt);
    case SC_ScrollBarAddPage:
        return QRect(r.left(), r.top() + button + thumbAt + thumb, r.width(),
                     groove - thumbAt - thumb);
    case SC_ScrollBarGroove:
        return QRect(r.left(), r.top() + button, r.width(), groove);
    case SC_ScrollBarSlider:
        return QRect(r.left(), r.top() + button + thumbAt, r.width(), thumb);
    default:
        // Sub-controls the skinned bar lacks get an empty rect.
        return QRect();
    }
}

int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                           const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        // The skin's width is used only when it gives one, so layouts reserve the skinned width
        // before anything is painted.
        if (const ScrollBarLook *bar = lookOf<ScrollBarLook>(widget); bar && bar->width)
            return *bar->width;
        break;
    case PM_ScrollBarSliderMin:
        if (const ScrollBarLook *bar = lookOf<ScrollBarLook>(widget); bar && bar->sliderMinLength)
            return *bar->sliderMinLength;
        break;
    case PM_DefaultFrameWidth:
        if (const MemoLook *memo = lookOf<MemoLook>(widget); memo && memo->frameWidth)
            return *memo->frameWidth;
        break;
    case PM_MenuPanelWidth:
        // This matches the frame painted under PE_FrameMenu.
        if (const MenuLook *menu = skinnedMenu(widget))
            return menu->borderWidth;
        break;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        // The same padding applies horizontally and vertically around the items.
        if (const MenuLook *menu = skinnedMenu(widget))
            return menu->padding;
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize SkinStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                  const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    const MenuLook *menu = type == CT_MenuItem && item ? skinnedMenu(widget) : nullptr;
    if (menu) {
        // A separator keeps the given width and takes the skin's own height.
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return QSize(size.width(), menu->separatorHeight);
        const QFontMetrics metrics(item->font);
        QString text = item->text;
        int width = 0;
        if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
            // A shortcut adds its own width plus three line heights of gap. The label is then
            // measured without ampersands, since mnemonic markers are not drawn.
            width += metrics.horizontalAdvance(text.mid(tab + 1)) + 3 * metrics.height();
            text.truncate(tab);
        }
        width += metrics.horizontalAdvance(QString(text).remove(QLatin1Char('&')));
        width += menu->textLeft + menu->textRight;
        // Items are at least itemHeight tall and never shorter than the font height plus 4. For
        // example, itemHeight 20 gives 20 with a 16-pixel font and 22 with an 18-pixel font.
        return QSize(width, qMax(menu->itemHeight, metrics.height() + 4));
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int SkinStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                         QStyleHintReturn *returnData) const
{
    // Only controls that found their skin object drop these hints. Controls without one keep
    // Fusion's embossed disabled text and the scroll bar's menu.
    if (const SkinnedControl *control = SkinnedControl::of(widget);
        control && control->isSkinned()) {
        switch (hint) {
        case SH_EtchDisabledText:
        case SH_DitherDisabledText:
        // The skin gives disabled text its own colour; no emboss on top of it. The skinned
        // scroll bar has no menu of its own.
        case SH_ScrollBar_ContextMenu:
            return 0;
        default:
            break;
        }
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
