#pragma once

#include <QImage>
#include <QMargins>
#include <QRect>
#include <QString>

class QPainter;

/**
 * A rectangle cut from one of a skin object's pictures, drawn as a nine-slice: the corners
 * (given by the slice margins) keep their size, the edges stretch along their length and the
 * centre stretches both ways. A piece without slice margins simply scales.
 *
 * Sizes, source rectangle and slices are in logical pixels. On a device with more than one
 * device pixel per logical pixel the piece draws from its picture at twice the resolution
 * when the skin has one, and from the picture itself otherwise.
 */
class SkinPiece
{
public:
    SkinPiece() = default;
    /**
     * A piece of picture; the source rectangle must lie inside it (see isNull()). picture2x is
     * the same picture at twice the resolution; one of another size is left out.
     */
    SkinPiece(const QString &pictureName, const QImage &picture, const QRect &source,
              const QMargins &slice = QMargins(), const QImage &picture2x = QImage());

    /** True for the empty piece and for a source rectangle that leaves its picture. */
    bool isNull() const;

    const QString &pictureName() const { return m_pictureName; }
    const QRect &source() const { return m_source; }
    const QMargins &slice() const { return m_slice; }
    QSize size() const { return m_source.size(); }
    /** Whether the piece has its picture at twice the resolution as well. */
    bool hasPicture2x() const { return !m_picture2x.isNull(); }

    /**
     * The same for copies of one piece, and different for a piece cut from other pictures or
     * with another source rectangle or slices: caches of drawn pieces key on it.
     */
    QString cacheKey() const;

    /** The source rectangle's pixels as they are. */
    QImage image() const;

    /**
     * The piece drawn to the size in logical pixels at a device pixel ratio: an image of the
     * size times the ratio in device pixels (rounded), premultiplied ARGB, carrying the ratio.
     * The corners keep their logical size, so a one-pixel line of a corner is as many device
     * pixels wide as the ratio says. A null image for a null piece or size, or a ratio of 0.
     */
    QImage render(const QSize &size, qreal devicePixelRatio = 1.0) const;

    /** Draws the piece into target, sliced as render() does, at the painter's device ratio. */
    void draw(QPainter &painter, const QRect &target) const;

private:
    void paintDevicePixels(QPainter &painter, const QRect &target, qreal devicePixelRatio) const;

    QString m_pictureName;
    QImage m_picture;
    QImage m_picture2x;
    QRect m_source;
    QMargins m_slice;
};

/**
 * Device pixels per logical pixel where the active painter draws: the device's pixel ratio
 * times the painter's own scale, whatever device the painting is redirected to (a widget
 * grabbed into a pixmap or rendered into an image). Under a rotation or shear, the ratio of
 * areas' square root.
 */
qreal devicePixelRatioOf(const QPainter &painter);
