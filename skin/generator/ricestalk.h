#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <vector>

class QPainter;

/** One grain of the ear: an ellipse from its stalk point along the angle (degrees, y down). */
struct RiceGrain
{
    QPointF at;
    double angle = 0;
    double length = 0;
    double thickness = 0;
};

/**
 * The emblem's shapes in a unit square (y down): the stem and the ear are stroked with the
 * stroke width and round ends, the grains and the leaves filled.
 */
struct RiceStalkShape
{
    double stroke = 0;
    QPainterPath stem;
    QPainterPath ear;
    std::vector<RiceGrain> grains;
    std::vector<QPainterPath> leaves;
};

/** The emblem's shapes; bold thickens the strokes and has fewer grains, for small sizes. */
RiceStalkShape riceStalkShape(bool bold);

/**
 * The program's emblem, a rice stalk (禾): a stem with a drooping ear of grain and two leaves,
 * drawn into box, the grains in grainColor (invalid: the stalk's colour). With bold set the
 * strokes are thickened and the grains fewer, for small sizes.
 */
void drawRiceStalk(QPainter &painter, const QRectF &box, const QColor &color, bool bold = false,
                   const QColor &grainColor = QColor());
