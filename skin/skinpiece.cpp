#include "skin/skinpiece.h"

#include <QPainter>

#include <algorithm>

SkinPiece::SkinPiece(const QString &pictureName, const QImage &picture, const QRect &source,
                     const QMargins &slice)
    : m_pictureName(pictureName), m_picture(picture), m_source(source), m_slice(slice)
{
}

bool SkinPiece::isNull() const
{
    return m_picture.isNull() || m_source.isEmpty() || !m_picture.rect().contains(m_source) ||
           m_slice.left() < 0 || m_slice.top() < 0 || m_slice.right() < 0 || m_slice.bottom() < 0 ||
           m_slice.left() + m_slice.right() > m_source.width() ||
           m_slice.top() + m_slice.bottom() > m_source.height();
}

QImage SkinPiece::image() const
{
    return isNull() ? QImage() : m_picture.copy(m_source);
}

QImage SkinPiece::render(const QSize &size) const
{
    if (isNull() || size.isEmpty())
        return QImage();
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    draw(painter, QRect(QPoint(0, 0), size));
    return result;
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

} // namespace

void SkinPiece::draw(QPainter &painter, const QRect &target) const
{
    if (isNull() || target.isEmpty())
        return;
    const QRect &s = m_source;
    const Spans sx{m_slice.left(), s.width() - m_slice.left() - m_slice.right(), m_slice.right()};
    const Spans sy{m_slice.top(), s.height() - m_slice.top() - m_slice.bottom(), m_slice.bottom()};
    const Spans tx = targetSpans(target.width(), m_slice.left(), m_slice.right());
    const Spans ty = targetSpans(target.height(), m_slice.top(), m_slice.bottom());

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
    // need no filtering, and smoothing would bleed the neighbouring span into the edges. A
    // piece without slices is a picture scaled whole and needs the filtering.
    const bool smooth = painter.renderHints().testFlag(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_slice.isNull());
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (sourceW[column] <= 0 || sourceH[row] <= 0 || targetW[column] <= 0 ||
                targetH[row] <= 0)
                continue;
            painter.drawImage(QRect(targetX[column], targetY[row], targetW[column], targetH[row]),
                              m_picture,
                              QRect(sourceX[column], sourceY[row], sourceW[column], sourceH[row]));
        }
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}
