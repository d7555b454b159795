#include "ui/tbsskinpanel.h"

#include "skin/skinfont.h"
#include "skin/skinnames.h"
#include "skin/skinobject.h"
#include "ui/skinaccessibility.h"
#include "ui/skinstyle.h"

#include <QPainter>
#include <qdrawutil.h>

namespace {
// Free space the emblem keeps around itself at the foot of a flat panel.
constexpr int EmblemMargin = 20;
} // namespace

TbsSkinPanel::TbsSkinPanel(QWidget *parent)
    : QFrame(parent),
      SkinnedControl(*this, SkinNames::Panel, fontWithWindowsHeight(QStringLiteral("Arial"), 14))
{
    setFocusPolicy(Qt::NoFocus);
    // Read out as a grouping of the controls it holds (see skinaccessibility.h).
    installSkinAccessibility();
    // The base's constructor ran before this control's own looks existed: apply them now.
    TbsSkinPanel::applySkin();
}

void TbsSkinPanel::setBorderStyle(BevelStyle style)
{
    m_borderStyle = style;
    applySkin();
}

void TbsSkinPanel::applySkin()
{
    const bool skinned = skinObject() != nullptr;
    // The skinned looks paint themselves (the raised card has a soft shadow that lets what
    // lies below show through); the plain look is Qt's filled frame.
    setAutoFillBackground(!skinned);
    if (skinned || m_borderStyle == bvNone) {
        setFrameStyle(QFrame::NoFrame);
    } else {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Raised);
    }
    SkinnedControl::applySkin();
}

void TbsSkinPanel::paintEvent(QPaintEvent *event)
{
    const SkinObject *object = skinObject();
    if (!object) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const auto *skinStyle = qobject_cast<const SkinStyle *>(style());
    const qreal ratio = devicePixelRatioOf(painter);
    const auto piece = [&](const QString &name, const QSize &size) {
        if (skinStyle)
            return skinStyle->piecePixmap(*object, name, size, ratio);
        const SkinPiece *p = object->piece(name);
        return p ? QPixmap::fromImage(p->render(size, ratio)) : QPixmap();
    };

    if (m_borderStyle == bvRaised) {
        const QPixmap card = piece(QStringLiteral("raised"), size());
        if (!card.isNull()) {
            painter.drawPixmap(rect(), card);
            return;
        }
        painter.fillRect(rect(),
                         object->color(QStringLiteral("raisedFace"), palette().window().color()));
        qDrawShadePanel(&painter, rect(), palette(), false,
                        object->metric(QStringLiteral("bevelWidth"), 1));
        return;
    }

    painter.fillRect(rect(), object->color(QStringLiteral("face"), palette().window().color()));
    if (const SkinPiece *emblem = object->piece(QStringLiteral("emblem"))) {
        const QSize size = emblem->size();
        const int top = height() - EmblemMargin - size.height();
        const int childrenBottom = childrenRect().isNull() ? 0 : childrenRect().bottom();
        if (top - EmblemMargin >= childrenBottom && size.width() + 2 * EmblemMargin <= width())
            painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, top), size),
                               piece(QStringLiteral("emblem"), size));
    }
}
