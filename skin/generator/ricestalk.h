#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

/**
 * The program's emblem, a rice stalk (禾): a stem with a drooping ear of grain and two leaves,
 * drawn into box, the grains in grainColor (invalid: the stalk's colour). With bold set the
 * strokes are thickened and the grains fewer, for small sizes.
 */
void drawRiceStalk(QPainter &painter, const QRectF &box, const QColor &color, bool bold = false,
                   const QColor &grainColor = QColor());
