#include "skin/skinpiece.h"

#include <QList>
#include <QPainter>

#include <algorithm>
#include <cmath>

SkinPiece::SkinPiece(const QString &pictureName, const QImage &picture, const QRect &source,
                     const QMargins &slice, const QImage &picture2x)
    : m_pictureName(pictureName), m_picture(picture),
      m_picture2x(!picture2x.isNull() && picture2x.size() == picture.size() * 2 ? picture2x
                                                                                : QImage()),
      m_source(source), m_slice(slice)
{
}

bool SkinPiece::isNull() const
{
    return m_picture.isNull() || m_source.isEmpty() || !m_picture.rect().contains(m_source) ||
           m_slice.left() < 0 || m_slice.top() < 0 || m_slice.right() < 0 || m_slice.bottom() < 0 ||
           m_slice.left() + m_slice.right() > m_source.width() ||
           m_slice.top() + m_slice.bottom() > m_source.height();
}

QString SkinPiece::cacheKey() const
{
    // Copies of a picture share its data and so its cache key.
    const QList<qint64> parts = {m_picture.cacheKey(), m_picture2x.cacheKey(), m_source.x(),
                                 m_source.y(),         m_source.width(),       m_source.height(),
                                 m_slice.left(),       m_slice.top(),          m_slice.right(),
                                 m_slice.bottom()};
    QString key;
    for (const qint64 part : parts)
        key += QString::number(part) + QLatin1Char('/');
    return key;
}

QImage SkinPiece::image() const
{
    return isNull() ? QImage() : m_picture.copy(m_source);
}

QImage SkinPiece::render(const QSize &size, qreal devicePixelRatio) const
{
    if (isNull() || size.isEmpty() || !(devicePixelRatio > 0))
        return QImage();
    const QSize device(std::max(1, qRound(size.width() * devicePixelRatio)),
                       std::max(1, qRound(size.height() * devicePixelRatio)));
    QImage result(device, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        paintDevicePixels(painter, result.rect(), devicePixelRatio);
    }
    // Set only now: the painter above works in the image's own pixels.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

void SkinPiece::draw(QPainter &painter, const QRect &target) const
{
    if (isNull() || target.isEmpty())
        return;
    const qreal ratio = devicePixelRatioOf(painter);
    if (qFuzzyCompare(ratio, 1.0)) {
        // Logical pixels are device pixels here: draw straight onto the device.
        paintDevicePixels(painter, target, 1.0);
        return;
    }
    // Elsewhere the slices are laid out on the device's own pixel grid, so an edge that is one
    // logical pixel wide covers whole device pixels instead of being scaled with the rest.
    painter.drawImage(QRectF(target), render(target.size(), ratio));
}

namespace {

// Splits one axis into the three spans of a nine-slice. When the target is smaller than the
// two fixed ends, the ends shrink in proportion so nothing is drawn twice.
struct Spans
{
    int near, middle, far;
};

Spans targetSpans(int length, int nearEnd, int farEnd)
{
    if (nearEnd + farEnd <= length)
        return {nearEnd, length - nearEnd - farEnd, farEnd};
    const int ends = nearEnd + farEnd;
    const int nearShare = ends == 0 ? 0 : nearEnd * length / ends;
    return {nearShare, 0, length - nearShare};
}

// Whether a picture drawn at this zoom (device pixels per picture pixel) is only repeated
// pixels, as at 1 or 2, rather than resampled.
bool wholeZoom(qreal zoom)
{
    const qreal whole = std::round(zoom);
    return whole >= 1 && qFuzzyCompare(zoom, whole);
}

} // namespace

// Draws into target, given in the painter's device pixels; the slices keep their logical
// size, which is devicePixelRatio device pixels per logical pixel.
void SkinPiece::paintDevicePixels(QPainter &painter, const QRect &target,
                                  qreal devicePixelRatio) const
{
    const bool sharp = devicePixelRatio > 1.0 && !m_picture2x.isNull();
    const QImage &picture = sharp ? m_picture2x : m_picture;
    const int scale = sharp ? 2 : 1;
    const QRect s(m_source.topLeft() * scale, m_source.size() * scale);
    const QMargins slice = m_slice * scale;
    const Spans sx{slice.left(), s.width() - slice.left() - slice.right(), slice.right()};
    const Spans sy{slice.top(), s.height() - slice.top() - slice.bottom(), slice.bottom()};
    const auto ends = [devicePixelRatio](int logical) {
        return qRound(logical * devicePixelRatio);
    };
    const Spans tx = targetSpans(target.width(), ends(m_slice.left()), ends(m_slice.right()));
    const Spans ty = targetSpans(target.height(), ends(m_slice.top()), ends(m_slice.bottom()));

    const int sourceX[3] = {s.left(), s.left() + sx.near, s.left() + sx.near + sx.middle};
    const int sourceW[3] = {sx.near, sx.middle, sx.far};
    const int sourceY[3] = {s.top(), s.top() + sy.near, s.top() + sy.near + sy.middle};
    const int sourceH[3] = {sy.near, sy.middle, sy.far};
    const int targetX[3] = {target.left(), target.left() + tx.near,
                            target.left() + tx.near + tx.middle};
    const int targetW[3] = {tx.near, tx.middle, tx.far};
    const int targetY[3] = {target.top(), target.top() + ty.near,
                            target.top() + ty.near + ty.middle};
    const int targetH[3] = {ty.near, ty.middle, ty.far};

    // A sliced piece stretches spans of flat colour or of a gradient along the stretch, which
    // need no filtering. A piece without slices is a picture scaled whole and needs it, and so
    // does any picture drawn at a fractional zoom (a ratio of 1.25 or 1.5): nearest pixels
    // would drop or double its lines unevenly. The filter reads only inside the span's own
    // source rectangle, so no span takes colour from its neighbour.
    const bool smooth = m_slice.isNull() || !wholeZoom(devicePixelRatio / scale);
    const bool wasSmooth = painter.renderHints().testFlag(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (sourceW[column] <= 0 || sourceH[row] <= 0 || targetW[column] <= 0 ||
                targetH[row] <= 0)
                continue;
            painter.drawImage(QRect(targetX[column], targetY[row], targetW[column], targetH[row]),
                              picture,
                              QRect(sourceX[column], sourceY[row], sourceW[column], sourceH[row]));
        }
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, wasSmooth);
}

qreal devicePixelRatioOf(const QPainter &painter)
{
    const QTransform transform = painter.deviceTransform();
    if (transform.type() <= QTransform::TxScale)
        return std::max(std::abs(transform.m11()), std::abs(transform.m22()));
    return std::sqrt(std::abs(transform.determinant()));
}
