#include "frame/plaincaptionbutton.h"

#include <QPainter>

void drawPlainCaptionButton(QPainter &painter, const QRect &rect, FrameButton button, bool restore,
                            const CaptionButtonColors &colors)
{
    painter.save();
    painter.fillRect(rect, colors.face);
    painter.setPen(colors.edge);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));

    const QColor &glyph = colors.glyph;
    const QRect g = rect.adjusted(5, 4, -6, -5);
    painter.setRenderHint(QPainter::Antialiasing, button == FrameButton::Close);
    switch (button) {
    case FrameButton::SystemMenu:
        // A small window: outline with its own caption bar.
        painter.setPen(glyph);
        painter.drawRect(g);
        painter.fillRect(QRect(g.x(), g.y(), g.width(), 3), glyph);
        break;
    case FrameButton::Minimize:
        painter.fillRect(QRect(g.x() + 1, g.y() + g.height() - 2, g.width() - 2, 2), glyph);
        break;
    case FrameButton::Maximize:
        painter.setPen(glyph);
        if (restore) {
            const QRect back = g.adjusted(3, 0, 0, -3);
            const QRect front = g.adjusted(0, 3, -3, 0);
            painter.drawRect(back);
            painter.fillRect(QRect(back.x(), back.y(), back.width() + 1, 2), glyph);
            // The front window hides the back one where they overlap.
            painter.fillRect(front.adjusted(0, 0, 1, 1), colors.face);
            painter.drawRect(front);
            painter.fillRect(QRect(front.x(), front.y(), front.width() + 1, 2), glyph);
        } else {
            painter.drawRect(g);
            painter.fillRect(QRect(g.x(), g.y(), g.width() + 1, 2), glyph);
        }
        break;
    case FrameButton::Close:
        painter.setPen(QPen(glyph, 2));
        painter.drawLine(g.topLeft() + QPoint(1, 1), g.bottomRight());
        painter.drawLine(g.topRight() + QPoint(0, 1), g.bottomLeft() + QPoint(1, 0));
        break;
    }
    painter.restore();
}
