// Draws the program's icon at every size it is installed in: a sheet of writing paper with a
// folded corner and a rice stalk (禾) in front of it, on a transparent background; and the same
// drawing once more as a scalable SVG picture, for the sizes and scales between.
// Usage: qinghe_icongen <output folder> <size>...   (writes <size>.png for each size given, and
// scalable.svg); the build passes the sizes from its one list of them.

#include "skin/generator/ricestalk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>

namespace {

const QColor PaperTop(0xfd, 0xfb, 0xf6);
const QColor PaperBottom(0xef, 0xe8, 0xd8);
const QColor PaperEdge(0x9c, 0x8f, 0x77);
const QColor Fold(0xde, 0xd4, 0xc0);
const QColor Rule(0xd9, 0xcf, 0xbb);
const QColor Stalk(0x4f, 0x74, 0x34);
const QColor Grain(0xc4, 0x93, 0x2f);
const QColor Shadow(0x3a, 0x30, 0x20);

const int ScalableSize = 256;

// Where the icon's pieces lie at a size of s pixels; small sizes get a larger fold and a
// larger stalk, large ones ruled lines and a shadow.
struct IconGeometry
{
    explicit IconGeometry(int size)
        : s(size), small(size <= 16), detailed(size >= 48), shadowed(size >= 32),
          sheet(s * 0.14 + 0.5, s * 0.06 + 0.5, s * 0.66, s * 0.86), fold(s * (small ? 0.24 : 0.2)),
          stalk(small ? QRectF(s * 0.1, s * 0.12, s * 0.86, s * 0.86)
                      : QRectF(s * 0.2, s * 0.16, s * 0.74, s * 0.8)),
          edgeWidth(qMax(1.0, s / 96)), ruleWidth(qMax(1.0, s / 128)), boldStalk(size <= 32)
    {
        // The sheet, with its top-right corner folded down.
        outline.moveTo(sheet.topLeft());
        outline.lineTo(sheet.right() - fold, sheet.top());
        outline.lineTo(sheet.right(), sheet.top() + fold);
        outline.lineTo(sheet.bottomRight());
        outline.lineTo(sheet.bottomLeft());
        outline.closeSubpath();
        corner.moveTo(sheet.right() - fold, sheet.top());
        corner.lineTo(sheet.right() - fold, sheet.top() + fold);
        corner.lineTo(sheet.right(), sheet.top() + fold);
        corner.closeSubpath();
        for (double y = sheet.top() + s * 0.3; y < sheet.bottom() - s * 0.06; y += s * 0.1)
            rules.push_back(y);
    }

    // A soft shadow below and to the right lifts the sheet off the desktop: step i of 1..3.
    QPointF shadowOffset(int i) const { return QPointF(s * 0.012 * i, s * 0.016 * i); }
    static int shadowAlpha(int i) { return 14 * (4 - i); }

    double s;
    bool small;
    bool detailed;
    bool shadowed;
    QRectF sheet;
    double fold;
    QRectF stalk;
    double edgeWidth;
    double ruleWidth;
    bool boldStalk;
    QPainterPath outline;
    QPainterPath corner;
    std::vector<double> rules;
};

QImage drawIcon(int size)
{
    const IconGeometry icon(size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    if (icon.shadowed) {
        for (int i = 3; i >= 1; --i) {
            QColor shade = Shadow;
            shade.setAlpha(IconGeometry::shadowAlpha(i));
            painter.fillPath(icon.outline.translated(icon.shadowOffset(i)), shade);
        }
    }
    QLinearGradient paper(icon.sheet.topLeft(), icon.sheet.bottomLeft());
    paper.setColorAt(0, PaperTop);
    paper.setColorAt(1, PaperBottom);
    painter.setPen(QPen(PaperEdge, icon.edgeWidth));
    painter.setBrush(paper);
    painter.drawPath(icon.outline);

    if (icon.detailed) {
        painter.setPen(QPen(Rule, icon.ruleWidth));
        for (const double y : icon.rules)
            painter.drawLine(QPointF(icon.sheet.left() + icon.s * 0.08, y),
                             QPointF(icon.sheet.right() - icon.s * 0.08, y));
    }

    painter.setPen(QPen(PaperEdge, icon.edgeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Fold);
    painter.drawPath(icon.corner);

    // The stalk stands in front of the sheet, rising past its lower-left edge.
    drawRiceStalk(painter, icon.stalk, Stalk, icon.boldStalk, Grain);
    painter.end();
    return image;
}

QString number(double value)
{
    return QString::number(value, 'f', 3);
}

// A path as SVG path data; Qt keeps quadratic curves as cubic ones.
QString pathData(const QPainterPath &path)
{
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            parts << QStringLiteral("M%1 %2").arg(number(element.x), number(element.y));
            break;
        case QPainterPath::LineToElement:
            parts << QStringLiteral("L%1 %2").arg(number(element.x), number(element.y));
            break;
        case QPainterPath::CurveToElement:
            parts << QStringLiteral("C%1 %2").arg(number(element.x), number(element.y));
            break;
        case QPainterPath::CurveToDataElement:
            parts << QStringLiteral("%1 %2").arg(number(element.x), number(element.y));
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

QString colour(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

// The detailed drawing as an SVG picture of ScalableSize pixels, the same pieces in the same
// order as drawIcon() paints them.
QString scalableIcon()
{
    const IconGeometry icon(ScalableSize);
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << ScalableSize << "\" height=\""
        << ScalableSize << "\" viewBox=\"0 0 " << ScalableSize << ' ' << ScalableSize << "\">\n"
        << "  <defs>\n    <linearGradient id=\"paper\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" "
           "y1=\""
        << number(icon.sheet.top()) << "\" x2=\"0\" y2=\"" << number(icon.sheet.bottom()) << "\">\n"
        << "      <stop offset=\"0\" stop-color=\"" << colour(PaperTop) << "\"/>\n"
        << "      <stop offset=\"1\" stop-color=\"" << colour(PaperBottom) << "\"/>\n"
        << "    </linearGradient>\n  </defs>\n";
    for (int i = 3; i >= 1; --i)
        out << "  <path d=\"" << pathData(icon.outline.translated(icon.shadowOffset(i)))
            << "\" fill=\"" << colour(Shadow) << "\" fill-opacity=\""
            << number(IconGeometry::shadowAlpha(i) / 255.0) << "\"/>\n";
    out << "  <path d=\"" << pathData(icon.outline) << "\" fill=\"url(#paper)\" stroke=\""
        << colour(PaperEdge) << "\" stroke-width=\"" << number(icon.edgeWidth)
        << "\" stroke-linecap=\"square\" stroke-linejoin=\"bevel\"/>\n";
    for (const double y : icon.rules)
        out << "  <line x1=\"" << number(icon.sheet.left() + icon.s * 0.08) << "\" y1=\""
            << number(y) << "\" x2=\"" << number(icon.sheet.right() - icon.s * 0.08) << "\" y2=\""
            << number(y) << "\" stroke=\"" << colour(Rule) << "\" stroke-width=\""
            << number(icon.ruleWidth) << "\" stroke-linecap=\"square\"/>\n";
    out << "  <path d=\"" << pathData(icon.corner) << "\" fill=\"" << colour(Fold) << "\" stroke=\""
        << colour(PaperEdge) << "\" stroke-width=\"" << number(icon.edgeWidth)
        << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";

    const RiceStalkShape stalk = riceStalkShape(icon.boldStalk);
    out << "  <g transform=\"translate(" << number(icon.stalk.left()) << ' '
        << number(icon.stalk.top()) << ") scale(" << number(icon.stalk.width()) << ' '
        << number(icon.stalk.height()) << ")\">\n";
    out << "    <path d=\"" << pathData(stalk.stem) << ' ' << pathData(stalk.ear)
        << "\" fill=\"none\" stroke=\"" << colour(Stalk) << "\" stroke-width=\""
        << number(stalk.stroke) << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
    for (const RiceGrain &grain : stalk.grains)
        out << "    <ellipse transform=\"translate(" << number(grain.at.x()) << ' '
            << number(grain.at.y()) << ") rotate(" << number(grain.angle) << ")\" cx=\""
            << number(grain.length / 2) << "\" cy=\"0\" rx=\"" << number(grain.length / 2)
            << "\" ry=\"" << number(grain.thickness / 2) << "\" fill=\"" << colour(Grain)
            << "\"/>\n";
    for (const QPainterPath &blade : stalk.leaves)
        out << "    <path d=\"" << pathData(blade) << "\" fill=\"" << colour(Stalk) << "\"/>\n";
    out << "  </g>\n</svg>\n";
    return svg;
}

// The sizes the command line names after the output folder, none if any is not a size.
QList<int> sizesOf(int argc, char *argv[])
{
    QList<int> sizes;
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QByteArray(argv[i]).toInt(&ok);
        if (!ok || size <= 0)
            return {};
        sizes << size;
    }
    return sizes;
}

} // namespace

int main(int argc, char *argv[])
{
    const QList<int> sizes = sizesOf(argc, argv);
    if (sizes.isEmpty()) {
        std::fprintf(stderr, "usage: %s <output folder> <size>...\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "qinghe_icongen: cannot create %s\n", argv[1]);
        return 1;
    }
    for (const int size : sizes) {
        const QString path = folder.filePath(QStringLiteral("%1.png").arg(size));
        if (!drawIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "qinghe_icongen: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    QFile svg(folder.filePath(QStringLiteral("scalable.svg")));
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        svg.write(scalableIcon().toUtf8()) < 0 || !svg.flush()) {
        std::fprintf(stderr, "qinghe_icongen: cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    return 0;
}
