#include "ui/skinstyle.h"

#include "skin/skinobject.h"
#include "skin/tbsskindata.h"
#include "ui/skinnedcontrol.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

QString buttonPiece(const QStyleOption &option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QStringLiteral("disabled");
    if (option.state & (QStyle::State_Sunken | QStyle::State_On))
        return QStringLiteral("pressed");
    if (option.state & QStyle::State_MouseOver)
        return QStringLiteral("hover");
    return QStringLiteral("normal");
}

QColor buttonTextColor(const SkinObject &object, const QStyleOption &option)
{
    const QColor text = object.color(QStringLiteral("text"), option.palette.buttonText().color());
    if (!(option.state & QStyle::State_Enabled))
        return object.color(QStringLiteral("textDisabled"), text);
    if (option.state & (QStyle::State_Sunken | QStyle::State_On))
        return object.color(QStringLiteral("textPressed"), text);
    if (option.state & QStyle::State_MouseOver)
        return object.color(QStringLiteral("textHover"), text);
    return text;
}

// The look of one part of the scroll bar: its arrows and thumb have a piece per state.
QString scrollPartState(const QStyleOptionSlider &option, QStyle::SubControl part)
{
    if (!(option.state & QStyle::State_Enabled))
        return QStringLiteral("Disabled");
    if (option.activeSubControls & part) {
        if (option.state & QStyle::State_Sunken)
            return QStringLiteral("Pressed");
        if (option.state & QStyle::State_MouseOver)
            return QStringLiteral("Hover");
    }
    return QStringLiteral("Normal");
}

bool isSkinnedVerticalBar(const SkinObject *object, const QStyleOptionComplex *option)
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    return object && bar && bar->orientation == Qt::Vertical &&
           object->piece(QStringLiteral("upNormal")) &&
           object->piece(QStringLiteral("downNormal")) &&
           object->piece(QStringLiteral("thumbNormal"));
}

bool isSkinnedMenu(const SkinObject *object, const QWidget *widget)
{
    return object && qobject_cast<const QMenu *>(widget) &&
           object->hasColor(QStringLiteral("background"));
}

} // namespace

SkinStyle::SkinStyle(TbsSkinData &data)
    // Fusion draws the same on every desktop, so the plain look does not depend on the
    // desktop's theme.
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_data(data)
{
}

const SkinObject *SkinStyle::objectOf(const QWidget *widget)
{
    const SkinnedControl *control = SkinnedControl::of(widget);
    return control ? control->skinObject() : nullptr;
}

QPixmap SkinStyle::piecePixmap(const SkinObject &object, const QString &piece, const QSize &size,
                               qreal devicePixelRatio) const
{
    const SkinPiece *source = object.piece(piece);
    if (!source || size.isEmpty())
        return QPixmap();
    if (m_cacheGeneration != m_data.generation()) {
        m_cache.clear();
        m_cacheGeneration = m_data.generation();
    }
    const QString key = QStringLiteral("%1|%2|%3|%4x%5@%6")
                            .arg(quintptr(&object))
                            .arg(object.name(), piece)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio);
    auto found = m_cache.constFind(key);
    if (found != m_cache.cend())
        return *found;
    QPixmap pixmap = QPixmap::fromImage(source->render(size, devicePixelRatio));
    m_cache.insert(key, pixmap);
    return pixmap;
}

void SkinStyle::drawPiece(QPainter *painter, const SkinObject &object, const QString &piece,
                          const QRect &rect) const
{
    const QPixmap pixmap = piecePixmap(object, piece, rect.size(), devicePixelRatioOf(*painter));
    // Into the rectangle: at a fractional ratio the pixmap's device size is rounded.
    if (!pixmap.isNull())
        painter->drawPixmap(rect, pixmap);
}

void SkinStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QScrollBar *>(widget))
        widget->setAttribute(Qt::WA_Hover, true);
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                              QPainter *painter, const QWidget *widget) const
{
    const SkinObject *object = objectOf(widget);
    switch (element) {
    case PE_FrameFocusRect:
        // A skinned button draws its own focus ring with its face.
        if (object && qobject_cast<const QAbstractButton *>(widget) &&
            object->piece(QStringLiteral("normal")))
            return;
        break;
    case PE_PanelMenu:
        if (isSkinnedMenu(object, widget)) {
            painter->fillRect(option->rect, object->color(QStringLiteral("background")));
            return;
        }
        break;
    case PE_FrameMenu:
        if (isSkinnedMenu(object, widget)) {
            const int width = object->metric(QStringLiteral("borderWidth"), 1);
            const QColor border = object->color(QStringLiteral("border"), Qt::gray);
            const QRect r = option->rect;
            painter->fillRect(QRect(r.left(), r.top(), r.width(), width), border);
            painter->fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), border);
            painter->fillRect(QRect(r.left(), r.top(), width, r.height()), border);
            painter->fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), border);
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
    const SkinObject *object = objectOf(widget);
    switch (element) {
    case CE_PushButtonBevel: {
        const QString piece = buttonPiece(*option);
        if (!object || !object->piece(piece))
            break;
        drawPiece(painter, *object, piece, option->rect);
        if (option->state & State_HasFocus) {
            const int inset = object->metric(QStringLiteral("focusInset"), 3);
            const int radius = qMax(0, object->metric(QStringLiteral("radius"), 3) - 1);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(object->color(QStringLiteral("focus"), Qt::darkGray), 1.0));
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
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (!object || !button || !object->piece(QStringLiteral("normal")))
            break;
        QStyleOptionButton label(*button);
        label.palette.setColor(QPalette::ButtonText, buttonTextColor(*object, *option));
        if (option->state & (State_Sunken | State_On)) {
            const int shift = object->metric(QStringLiteral("pressedShift"), 1);
            label.rect.translate(shift, shift);
        }
        // Fusion draws the label without its pressed shift; the shift is applied above.
        QProxyStyle::drawControl(element, &label, painter, widget);
        return;
    }
    case CE_ShapedFrame:
        if (object && object->hasColor(QStringLiteral("frame")) &&
            qobject_cast<const QAbstractScrollArea *>(widget)) {
            const int width = object->metric(QStringLiteral("frameWidth"), 1);
            const QColor color = (option->state & State_HasFocus)
                                     ? object->color(QStringLiteral("frameFocus"),
                                                     object->color(QStringLiteral("frame")))
                                     : object->color(QStringLiteral("frame"));
            const QRect r = option->rect;
            painter->fillRect(QRect(r.left(), r.top(), r.width(), width), color);
            painter->fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), color);
            painter->fillRect(QRect(r.left(), r.top(), width, r.height()), color);
            painter->fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), color);
            return;
        }
        break;
    case CE_MenuItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            item && isSkinnedMenu(object, widget)) {
            drawMenuItem(*object, *item, painter);
            return;
        }
        break;
    case CE_MenuEmptyArea:
        if (isSkinnedMenu(object, widget)) {
            painter->fillRect(option->rect, object->color(QStringLiteral("background")));
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SkinStyle::drawMenuItem(const SkinObject &object, const QStyleOptionMenuItem &option,
                             QPainter *painter) const
{
    const QRect r = option.rect;
    const int textLeft = object.metric(QStringLiteral("textLeft"), 20);
    const int textRight = object.metric(QStringLiteral("textRight"), 20);
    if (option.menuItemType == QStyleOptionMenuItem::Separator) {
        painter->fillRect(QRect(r.left() + textLeft / 2, r.top() + r.height() / 2,
                                r.width() - textLeft / 2 - textRight / 2, 1),
                          object.color(QStringLiteral("separator"), Qt::lightGray));
        return;
    }
    const bool enabled = option.state & State_Enabled;
    const bool selected = enabled && (option.state & State_Selected);
    if (selected) {
        const int radius = object.metric(QStringLiteral("highlightRadius"), 0);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(
            object.color(QStringLiteral("highlight"), option.palette.highlight().color()));
        painter->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter->restore();
    }
    QColor color = object.color(QStringLiteral("text"), option.palette.text().color());
    if (!enabled)
        color = object.color(QStringLiteral("disabledText"), color);
    else if (selected)
        color = object.color(QStringLiteral("highlightText"), color);
    painter->save();
    painter->setPen(color);
    painter->setFont(option.font);
    const QRect textRect = r.adjusted(textLeft, 0, -textRight, 0);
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
    const SkinObject *object = objectOf(widget);
    if (control == CC_ScrollBar && isSkinnedVerticalBar(object, option)) {
        drawScrollBar(*object, *qstyleoption_cast<const QStyleOptionSlider *>(option), painter,
                      widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void SkinStyle::drawScrollBar(const SkinObject &object, const QStyleOptionSlider &option,
                              QPainter *painter, const QWidget *widget) const
{
    const QRect r = option.rect;
    painter->fillRect(r, object.color(QStringLiteral("track"), option.palette.window().color()));
    painter->fillRect(QRect(r.left(), r.top(), 1, r.height()),
                      object.color(QStringLiteral("trackEdge"), option.palette.mid().color()));

    const QRect up = subControlRect(CC_ScrollBar, &option, SC_ScrollBarSubLine, widget);
    const QRect down = subControlRect(CC_ScrollBar, &option, SC_ScrollBarAddLine, widget);
    drawPiece(painter, object, QStringLiteral("up") + scrollPartState(option, SC_ScrollBarSubLine),
              up);
    drawPiece(painter, object,
              QStringLiteral("down") + scrollPartState(option, SC_ScrollBarAddLine), down);

    // A bar with nothing to scroll shows no thumb: there is nowhere to move it.
    if (!(option.state & State_Enabled) || option.maximum <= option.minimum)
        return;
    const QRect thumb = subControlRect(CC_ScrollBar, &option, SC_ScrollBarSlider, widget);
    drawPiece(painter, object,
              QStringLiteral("thumb") + scrollPartState(option, SC_ScrollBarSlider), thumb);
    if (const SkinPiece *grip = object.piece(QStringLiteral("grip"));
        grip && thumb.height() >= grip->size().height() * 3) {
        QRect at(QPoint(0, 0), grip->size());
        at.moveCenter(thumb.center() + QPoint(1, 0));
        drawPiece(painter, object, QStringLiteral("grip"), at);
    }
}

QRect SkinStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                SubControl subControl, const QWidget *widget) const
{
    const SkinObject *object = objectOf(widget);
    if (control != CC_ScrollBar || !isSkinnedVerticalBar(object, option))
        return QProxyStyle::subControlRect(control, option, subControl, widget);

    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    const QRect r = bar->rect;
    const int button =
        qMin(object->metric(QStringLiteral("buttonLength"), r.width()), r.height() / 2);
    const int groove = r.height() - 2 * button;
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int thumb = groove;
    if (range > 0) {
        thumb = int(qint64(bar->pageStep) * groove / (range + bar->pageStep));
        thumb = qBound(qMin(object->metric(QStringLiteral("sliderMinLength"), 20), groove), thumb,
                       groove);
    }
    const int thumbAt = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                groove - thumb, bar->upsideDown);
    switch (subControl) {
    case SC_ScrollBarSubLine:
        return QRect(r.left(), r.top(), r.width(), button);
    case SC_ScrollBarAddLine:
        return QRect(r.left(), r.bottom() - button + 1, r.width(), button);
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
        return QRect();
    }
}

int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                           const QWidget *widget) const
{
    const SkinObject *object = objectOf(widget);
    if (object) {
        switch (metric) {
        case PM_ScrollBarExtent:
            if (object->hasMetric(QStringLiteral("width")) &&
                qobject_cast<const QScrollBar *>(widget))
                return object->metric(QStringLiteral("width"));
            break;
        case PM_ScrollBarSliderMin:
            if (object->hasMetric(QStringLiteral("sliderMinLength")))
                return object->metric(QStringLiteral("sliderMinLength"));
            break;
        case PM_DefaultFrameWidth:
            if (object->hasMetric(QStringLiteral("frameWidth")))
                return object->metric(QStringLiteral("frameWidth"));
            break;
        case PM_MenuPanelWidth:
            if (isSkinnedMenu(object, widget))
                return object->metric(QStringLiteral("borderWidth"), 1);
            break;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
            if (isSkinnedMenu(object, widget))
                return object->metric(QStringLiteral("padding"), 2);
            break;
        default:
            break;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize SkinStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                  const QWidget *widget) const
{
    const SkinObject *object = objectOf(widget);
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (type == CT_MenuItem && item && isSkinnedMenu(object, widget)) {
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return QSize(size.width(), object->metric(QStringLiteral("separatorHeight"), 7));
        const QFontMetrics metrics(item->font);
        QString text = item->text;
        int width = 0;
        if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
            width += metrics.horizontalAdvance(text.mid(tab + 1)) + 3 * metrics.height();
            text.truncate(tab);
        }
        width += metrics.horizontalAdvance(QString(text).remove(QLatin1Char('&')));
        width += object->metric(QStringLiteral("textLeft"), 20) +
                 object->metric(QStringLiteral("textRight"), 20);
        return QSize(width,
                     qMax(object->metric(QStringLiteral("itemHeight"), 22), metrics.height() + 4));
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int SkinStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                         QStyleHintReturn *returnData) const
{
    if (objectOf(widget)) {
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
