#include "ui/tbsskinpanel.h"

#include "skin/skinfont.h"
#include "skin/skinnames.h"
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
      SkinnedControlOf(*this, SkinNames::Panel, fontWithWindowsHeight(QStringLiteral("Arial"), 14))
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
    const bool skinned = look() != nullptr;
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
    const PanelLook *panel = look();
    if (!panel) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const auto *skinStyle = qobject_cast<const SkinStyle *>(style());
    const qreal ratio = devicePixelRatioOf(painter);
    const auto pixmap = [&](const SkinPiece &piece, const QSize &size) {
        if (skinStyle)
            return skinStyle->piecePixmap(piece, size, ratio);
        return QPixmap::fromImage(piece.render(size, ratio));
    };

    if (m_borderStyle == bvRaised) {
        if (!panel->raised.isNull()) {
            painter.drawPixmap(rect(), pixmap(panel->raised, size()));
            return;
        }
        painter.fillRect(rect(), panel->raisedFace.value_or(palette().window().color()));
        qDrawShadePanel(&painter, rect(), palette(), false, panel->bevelWidth);
        return;
    }

    painter.fillRect(rect(), panel->face.value_or(palette().window().color()));
    if (!panel->emblem.isNull()) {
        const QSize size = panel->emblem.size();
        const int top = height() - EmblemMargin - size.height();
        const int childrenBottom = childrenRect().isNull() ? 0 : childrenRect().bottom();
        if (top - EmblemMargin >= childrenBottom && size.width() + 2 * EmblemMargin <= width())
            painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, top), size),
                               pixmap(panel->emblem, size));
    }
}
