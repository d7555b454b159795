/*
 * Paints caption buttons without a skin picture. drawPlainCaptionButton lays down the face and its
 * edge, then calls the glyph function that captionButton gives for the button and its restore
 * state. Each glyph is built from one-pixel outlines and filled bars inside an inset area.
 */
#include "frame/plaincaptionbutton.h"

#include "frame/captionbuttons.h"

#include <QPainter>

void drawSystemMenuGlyph(QPainter &painter, const QRect &area, const CaptionButtonColors &colors)
{
    painter.setPen(colors.glyph);
    painter.drawRect(area);
    painter.fillRect(QRect(area.x(), area.y(), area.width(), 3), colors.glyph);
}

void drawMinimizeGlyph(QPainter &painter, const QRect &area, const CaptionButtonColors &colors)
{
    painter.fillRect(QRect(area.x() + 1, area.y() + area.height() - 2, area.width() - 2, 2),
                     colors.glyph);
}

void drawMaximizeGlyph(QPainter &painter, const QRect &area, const CaptionButtonColors &colors)
{
    painter.setPen(colors.glyph);
    painter.drawRect(area);
    // A one-pixel outline from drawRect reaches one column past the rectangle's width, so the bar
    // is widened by one to meet the outline's right side.
    painter.fillRect(QRect(area.x(), area.y(), area.width() + 1, 2), colors.glyph);
}

void drawRestoreGlyph(QPainter &painter, const QRect &area, const CaptionButtonColors &colors)
{
    // The back window moves 3 right and the front one 3 down, each 3 smaller, so the two overlap
    // in the middle.
    const QRect back = area.adjusted(3, 0, 0, -3);
    const QRect front = area.adjusted(0, 3, -3, 0);
    painter.setPen(colors.glyph);
    painter.drawRect(back);
    painter.fillRect(QRect(back.x(), back.y(), back.width() + 1, 2), colors.glyph);
    // The front window hides the back one where they overlap.
    painter.fillRect(front.adjusted(0, 0, 1, 1), colors.face);
    painter.drawRect(front);
    painter.fillRect(QRect(front.x(), front.y(), front.width() + 1, 2), colors.glyph);
}

void drawCloseGlyph(QPainter &painter, const QRect &area, const CaptionButtonColors &colors)
{
    // This is the only glyph that turns antialiasing on; the save and restore in
    // drawPlainCaptionButton undo it afterwards.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colors.glyph, 2));
    painter.drawLine(area.topLeft() + QPoint(1, 1), area.bottomRight());
    painter.drawLine(area.topRight() + QPoint(0, 1), area.bottomLeft() + QPoint(1, 0));
}

void drawPlainCaptionButton(QPainter &painter, const QRect &rect, FrameButton button, bool restore,
                            const CaptionButtonColors &colors)
{
    painter.save();
    painter.fillRect(rect, colors.face);
    painter.setPen(colors.edge);
    painter.setBrush(Qt::NoBrush);
    // The edge is shrunk by one so that the outline, which reaches one pixel past the right and
    // bottom, stays inside rect.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setRenderHint(QPainter::Antialiasing, false);
    // For a 21 by 18 button at (0, 0), the glyph area starts at (5, 4) and is 10 by 9.
    captionButton(button).face(restore).glyph(painter, rect.adjusted(5, 4, -6, -5), colors);
    painter.restore();
}
