#include "skin/generator/ricestalk.h"

#include <QPainter>

#include <cmath>

namespace {

// A leaf as a pointed blade between two curves from base to tip, bowed to one side.
QPainterPath leaf(QPointF base, QPointF tip, double bow, double width)
{
    const QPointF along = tip - base;
    const double length = std::hypot(along.x(), along.y());
    const QPointF normal(-along.y() / length, along.x() / length);
    const QPointF mid = base + along * 0.5 + normal * bow;
    QPainterPath path(base);
    path.quadTo(mid + normal * width, tip);
    path.quadTo(mid - normal * width, base);
    return path;
}

} // namespace

RiceStalkShape riceStalkShape(bool bold)
{
    RiceStalkShape shape;
    shape.stroke = bold ? 0.085 : 0.05;

    // The stem rises from the foot and bends over into the ear.
    shape.stem = QPainterPath(QPointF(0.50, 0.97));
    shape.stem.cubicTo(QPointF(0.52, 0.70), QPointF(0.50, 0.42), QPointF(0.53, 0.22));
    shape.stem.cubicTo(QPointF(0.56, 0.08), QPointF(0.70, 0.06), QPointF(0.76, 0.16));

    // The ear: grains hanging along a curve from the stem's top.
    shape.ear = QPainterPath(QPointF(0.76, 0.16));
    shape.ear.cubicTo(QPointF(0.82, 0.26), QPointF(0.82, 0.38), QPointF(0.78, 0.50));
    const int grains = bold ? 3 : 5;
    for (int i = 0; i < grains; ++i) {
        const double t = (i + 0.5) / grains;
        const QPointF at = shape.ear.pointAtPercent(t);
        const double angle = shape.ear.angleAtPercent(t);
        for (const double side : {-1.0, 1.0})
            shape.grains.push_back(
                {at, -angle + side * 35.0, bold ? 0.12 : 0.085, bold ? 0.075 : 0.05});
    }

    // Two leaves fall away from the stem to each side, like the lower strokes of 禾.
    const double blade = bold ? 0.09 : 0.075;
    shape.leaves = {leaf(QPointF(0.50, 0.50), QPointF(0.10, 0.84), 0.07, blade),
                    leaf(QPointF(0.51, 0.50), QPointF(0.90, 0.82), -0.07, blade)};
    return shape;
}

void drawRiceStalk(QPainter &painter, const QRectF &box, const QColor &color, bool bold,
                   const QColor &grainColor)
{
    const RiceStalkShape shape = riceStalkShape(bold);
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width(), box.height());
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(QPen(color, shape.stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape.stem);
    painter.drawPath(shape.ear);

    painter.setPen(Qt::NoPen);
    painter.setBrush(grainColor.isValid() ? grainColor : color);
    for (const RiceGrain &grain : shape.grains) {
        painter.save();
        painter.translate(grain.at);
        painter.rotate(grain.angle);
        painter.drawEllipse(QRectF(0.0, -grain.thickness / 2, grain.length, grain.thickness));
        painter.restore();
    }

    painter.setBrush(color);
    for (const QPainterPath &blade : shape.leaves)
        painter.drawPath(blade);
    painter.restore();
}
