#include "skin/generator/ricestalk.h"

#include <QPainter>
#include <QPainterPath>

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

void drawRiceStalk(QPainter &painter, const QRectF &box, const QColor &color, bool bold,
                   const QColor &grainColor)
{
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width(), box.height());
    painter.setRenderHint(QPainter::Antialiasing);

    const double stroke = bold ? 0.085 : 0.05;
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // The stem rises from the foot and bends over into the ear.
    QPainterPath stem(QPointF(0.50, 0.97));
    stem.cubicTo(QPointF(0.52, 0.70), QPointF(0.50, 0.42), QPointF(0.53, 0.22));
    stem.cubicTo(QPointF(0.56, 0.08), QPointF(0.70, 0.06), QPointF(0.76, 0.16));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stem);

    // The ear: grains hanging along a curve from the stem's top.
    QPainterPath ear(QPointF(0.76, 0.16));
    ear.cubicTo(QPointF(0.82, 0.26), QPointF(0.82, 0.38), QPointF(0.78, 0.50));
    painter.drawPath(ear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grainColor.isValid() ? grainColor : color);
    const int grains = bold ? 3 : 5;
    for (int i = 0; i < grains; ++i) {
        const double t = (i + 0.5) / grains;
        const QPointF at = ear.pointAtPercent(t);
        const double angle = ear.angleAtPercent(t);
        for (const double side : {-1.0, 1.0}) {
            painter.save();
            painter.translate(at);
            painter.rotate(-angle + side * 35.0);
            const double length = bold ? 0.12 : 0.085;
            const double thickness = bold ? 0.075 : 0.05;
            painter.drawEllipse(QRectF(0.0, -thickness / 2, length, thickness));
            painter.restore();
        }
    }

    // Two leaves fall away from the stem to each side, like the lower strokes of 禾.
    painter.setBrush(color);
    const double blade = bold ? 0.09 : 0.075;
    painter.drawPath(leaf(QPointF(0.50, 0.50), QPointF(0.10, 0.84), 0.07, blade));
    painter.drawPath(leaf(QPointF(0.51, 0.50), QPointF(0.90, 0.82), -0.07, blade));
    painter.restore();
}
