/*
 * Keeps one skin object's colours, metrics, pictures and pieces in maps keyed by name; lookups
 * hand back a fallback or nullptr for a missing key. A picture must be stored before its 2x copy
 * and before the pieces cut from it, since both read the stored picture at the moment they are
 * set.
 */
#include "skin/skinobject.h"

SkinObject::SkinObject(const QString &name) : m_name(name) {}

QColor SkinObject::color(const QString &key, const QColor &fallback) const
{
    const auto found = m_colors.constFind(key);
    return found == m_colors.cend() ? fallback : *found;
}

void SkinObject::setColor(const QString &key, const QColor &color)
{
    m_colors.insert(key, color);
}

int SkinObject::metric(const QString &key, int fallback) const
{
    return m_metrics.value(key, fallback);
}

void SkinObject::setMetric(const QString &key, int value)
{
    m_metrics.insert(key, value);
}

void SkinObject::setPicture(const QString &key, const QImage &picture)
{
    m_pictures.insert(key, picture);
    // The picture at 2x belonged to the picture replaced.
    m_pictures2x.remove(key);
}

bool SkinObject::setPicture2x(const QString &key, const QImage &picture)
{
    const auto base = m_pictures.constFind(key);
    // For example, a 40x20 base picture takes only an 80x40 picture at 2x.
    if (base == m_pictures.cend() || picture.isNull() || picture.size() != base->size() * 2)
        return false;
    m_pictures2x.insert(key, picture);
    return true;
}

bool SkinObject::setPiece(const QString &key, const QString &picture, const QRect &source,
                          const QMargins &slice)
{
    // An unknown picture name yields a null image and so a null piece, which is not stored; the
    // piece keeps the 2x picture present now, so a later setPicture2x does not reach it.
    SkinPiece piece(picture, m_pictures.value(picture), source, slice, m_pictures2x.value(picture));
    if (piece.isNull())
        return false;
    m_pieces.insert(key, piece);
    return true;
}

const SkinPiece *SkinObject::piece(const QString &key) const
{
    const auto found = m_pieces.constFind(key);
    return found == m_pieces.cend() ? nullptr : &*found;
}
