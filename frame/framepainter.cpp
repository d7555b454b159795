#include "frame/framepainter.h"

#include "frame/captionbuttons.h"
#include "frame/captionelision.h"
#include "frame/plaincaptionbutton.h"
#include "skin/skinnames.h"

#include <QLinearGradient>
#include <QPainter>

FramePainter::FramePainter(FrameLook look) : m_look(std::move(look)) {}

void FramePainter::setLook(FrameLook look)
{
    m_look = std::move(look);
    m_captionBars[0] = m_captionBars[1] = QPixmap();
}

void FramePainter::paint(QPainter &painter, const FrameLayout &layout, const QRect &whole,
                         const FrameScene &scene)
{
    const FrameFace &face = m_look.face(scene.active);

    // The border: the band round the caption bar and the client area, and its outer line.
    painter.setClipRegion(QRegion(whole).subtracted(QRegion(layout.clientRect())));
    painter.fillRect(whole, face.borderColor);
    painter.setPen(face.outlineColor);
    painter.drawRect(whole.adjusted(0, 0, -1, -1));
    painter.setClipping(false);

    const QRect bar = layout.captionBarRect();
    if (!bar.isEmpty())
        painter.drawPixmap(bar, captionBar(bar, scene.active, devicePixelRatioOf(painter)));

    const QRect textRect = layout.captionTextRect();
    painter.setFont(face.captionFont);
    painter.setPen(face.captionTextColor);
    painter.setClipRect(textRect);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     elideCaption(scene.caption, textRect.width(), painter.fontMetrics()));
    painter.setClipping(false);

    for (const CaptionButtonInfo &info : CaptionButtons)
        paintButton(painter, layout, info.button, scene);
}

// The bar's background changes only with its width, the look and the screen's resolution, not
// with every repaint. It is drawn in the device's own pixels: on a HiDPI screen from the skin's
// picture at 2x, or the plain gradient in as many steps as the screen has pixels.
QPixmap FramePainter::captionBar(const QRect &bar, bool active, qreal devicePixelRatio)
{
    QPixmap &cached = m_captionBars[active ? 1 : 0];
    const QSize device(qMax(1, qRound(bar.width() * devicePixelRatio)),
                       qMax(1, qRound(bar.height() * devicePixelRatio)));
    if (cached.size() == device && qFuzzyCompare(cached.devicePixelRatio(), devicePixelRatio))
        return cached;
    const FrameFace &face = m_look.face(active);
    if (!face.captionPiece.isNull()) {
        cached = QPixmap::fromImage(face.captionPiece.render(bar.size(), devicePixelRatio));
        return cached;
    }
    cached = QPixmap(device);
    cached.fill(Qt::transparent);
    {
        QPainter painter(&cached);
        const QRect area = cached.rect();
        QLinearGradient shade(area.topLeft(), area.bottomLeft());
        shade.setColorAt(0, face.captionTopColor);
        shade.setColorAt(1, face.captionBottomColor);
        painter.fillRect(area, shade);
        // The rule is one logical pixel high.
        const QColor line = face.captionLineColor;
        const int lineHeight = qMax(1, qRound(devicePixelRatio));
        if (line.isValid())
            painter.fillRect(QRect(0, area.height() - lineHeight, area.width(), lineHeight), line);
    }
    // Set only now: the painter above works in the pixmap's own pixels.
    cached.setDevicePixelRatio(devicePixelRatio);
    return cached;
}

void FramePainter::paintButton(QPainter &painter, const FrameLayout &layout, FrameButton button,
                               const FrameScene &scene) const
{
    const QRect rect = layout.buttonRect(button);
    using SkinNames::ButtonState;
    ButtonState state = ButtonState::Normal;
    if (scene.pressedButton == button && scene.hoverButton == button)
        state = ButtonState::Pressed;
    else if (scene.hoverButton == button && !scene.pressedButton)
        state = ButtonState::Hover;

    const SkinNames::CaptionButton picture = captionButton(button).face(scene.maximized).picture;
    const SkinPiece &piece = m_look.face(scene.active).buttonPiece(picture, state);
    if (!piece.isNull()) {
        piece.draw(painter, rect);
        return;
    }

    CaptionButtonColors colors;
    colors.face = m_look.buttonColor;
    if (state == ButtonState::Pressed)
        colors.face = m_look.buttonDownColor;
    else if (state == ButtonState::Hover)
        colors.face = m_look.buttonHoverColor;
    colors.edge = m_look.buttonEdgeColor;
    colors.glyph = m_look.face(scene.active).buttonGlyphColor;
    drawPlainCaptionButton(painter, rect, button, scene.maximized, colors);
}
