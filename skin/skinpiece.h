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
 */
class SkinPiece
{
public:
    SkinPiece() = default;
    /** A piece of picture; the source rectangle must lie inside it (see isNull()). */
    SkinPiece(const QString &pictureName, const QImage &picture, const QRect &source,
              const QMargins &slice = QMargins());

    /** True for the empty piece and for a source rectangle that leaves its picture. */
    bool isNull() const;

    const QString &pictureName() const { return m_pictureName; }
    const QRect &source() const { return m_source; }
    const QMargins &slice() const { return m_slice; }
    QSize size() const { return m_source.size(); }

    /** The source rectangle's pixels as they are. */
    QImage image() const;

    /** The piece drawn to the size (premultiplied ARGB); a null image for a null piece or size. */
    QImage render(const QSize &size) const;

    /** Draws the piece into target, sliced as render() does. */
    void draw(QPainter &painter, const QRect &target) const;

private:
    QString m_pictureName;
    QImage m_picture;
    QRect m_source;
    QMargins m_slice;
};
