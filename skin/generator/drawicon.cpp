// Draws the program's icon at every size it is installed in: a sheet of writing paper with a
// folded corner and a rice stalk (禾) in front of it, on a transparent background.
// Usage: qinghe_icongen <output folder>   (writes 16.png, 32.png, ... 256.png)

#include "skin/generator/ricestalk.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor PaperTop(0xfd, 0xfb, 0xf6);
const QColor PaperBottom(0xef, 0xe8, 0xd8);
const QColor PaperEdge(0x9c, 0x8f, 0x77);
const QColor Fold(0xde, 0xd4, 0xc0);
const QColor Rule(0xd9, 0xcf, 0xbb);
const QColor Stalk(0x4f, 0x74, 0x34);
const QColor Grain(0xc4, 0x93, 0x2f);

QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const bool small = size <= 16;
    const bool detailed = size >= 48;

    // The sheet, with its top-right corner folded down.
    const QRectF sheet(s * 0.14 + 0.5, s * 0.06 + 0.5, s * 0.66, s * 0.86);
    const double fold = s * (small ? 0.24 : 0.2);
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    if (size >= 32) {
        // A soft shadow below and to the right lifts the sheet off the desktop.
        for (int i = 3; i >= 1; --i)
            painter.fillPath(outline.translated(s * 0.012 * i, s * 0.016 * i),
                             QColor(0x3a, 0x30, 0x20, 14 * (4 - i)));
    }
    QLinearGradient paper(sheet.topLeft(), sheet.bottomLeft());
    paper.setColorAt(0, PaperTop);
    paper.setColorAt(1, PaperBottom);
    painter.setPen(QPen(PaperEdge, qMax(1.0, s / 96)));
    painter.setBrush(paper);
    painter.drawPath(outline);

    if (detailed) {
        painter.setPen(QPen(Rule, qMax(1.0, s / 128)));
        for (double y = sheet.top() + s * 0.3; y < sheet.bottom() - s * 0.06; y += s * 0.1)
            painter.drawLine(QPointF(sheet.left() + s * 0.08, y),
                             QPointF(sheet.right() - s * 0.08, y));
    }

    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    corner.closeSubpath();
    painter.setPen(QPen(PaperEdge, qMax(1.0, s / 96), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Fold);
    painter.drawPath(corner);

    // The stalk stands in front of the sheet, rising past its lower-left edge.
    const QRectF stalk = small ? QRectF(s * 0.1, s * 0.12, s * 0.86, s * 0.86)
                               : QRectF(s * 0.2, s * 0.16, s * 0.74, s * 0.8);
    drawRiceStalk(painter, stalk, Stalk, size <= 32, Grain);
    painter.end();
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "qinghe_icongen: cannot create %s\n", argv[1]);
        return 1;
    }
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString path = folder.filePath(QStringLiteral("%1.png").arg(size));
        if (!drawIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "qinghe_icongen: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
