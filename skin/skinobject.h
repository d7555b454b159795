#pragma once

#include "skin/skinfont.h"
#include "skin/skinpiece.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>

#include <optional>

/**
 * One named object of a skin ("button", "memo", "caption", ...): the colours, font, metrics
 * and pictures that one kind of control is drawn from. Every part is optional; a reader asks
 * for what it needs by key and falls back to its own plain look for what is missing. The keys
 * that the program's skin provides for each object are listed in skinnames.h.
 */
class SkinObject
{
public:
    explicit SkinObject(const QString &name = QString());

    const QString &name() const { return m_name; }

    bool hasColor(const QString &key) const { return m_colors.contains(key); }
    /** The colour stored under key, or fallback (an invalid colour by default) when none is. */
    QColor color(const QString &key, const QColor &fallback = QColor()) const;
    void setColor(const QString &key, const QColor &color);
    const QMap<QString, QColor> &colors() const { return m_colors; }

    /** The object's font, or nullptr when it has none. */
    const SkinFont *font() const { return m_font ? &*m_font : nullptr; }
    void setFont(const SkinFont &font) { m_font = font; }

    bool hasMetric(const QString &key) const { return m_metrics.contains(key); }
    /** The metric (a size in pixels or a count) stored under key, or fallback when none is. */
    int metric(const QString &key, int fallback = 0) const;
    void setMetric(const QString &key, int value);
    const QMap<QString, int> &metrics() const { return m_metrics; }

    /**
     * Stores a decoded picture, without a picture at 2x; the pieces cut from it name it by
     * key.
     */
    void setPicture(const QString &key, const QImage &picture);
    /** The picture stored under key, or a null image. */
    QImage picture(const QString &key) const { return m_pictures.value(key); }
    const QMap<QString, QImage> &pictures() const { return m_pictures; }

    /**
     * Stores the picture under key drawn again at twice its resolution, for screens with more
     * than one device pixel per logical pixel; the pieces cut from key after this draw from it
     * there. Returns false and stores nothing when there is no picture under key or this one
     * is not exactly twice its width and height.
     */
    bool setPicture2x(const QString &key, const QImage &picture);
    /** The picture under key at twice its resolution, or a null image when there is none. */
    QImage picture2x(const QString &key) const { return m_pictures2x.value(key); }
    const QMap<QString, QImage> &pictures2x() const { return m_pictures2x; }

    /**
     * Cuts a piece from the picture named picture: source in the picture's pixels, slice the
     * nine-slice margins inside source. Returns false and stores nothing when the picture is
     * missing or the rectangle or margins do not fit it.
     */
    bool setPiece(const QString &key, const QString &picture, const QRect &source,
                  const QMargins &slice = QMargins());
    /** The piece stored under key, or nullptr when there is none. */
    const SkinPiece *piece(const QString &key) const;
    const QMap<QString, SkinPiece> &pieces() const { return m_pieces; }

private:
    QString m_name;
    QMap<QString, QColor> m_colors;
    std::optional<SkinFont> m_font;
    QMap<QString, int> m_metrics;
    QMap<QString, QImage> m_pictures;
    QMap<QString, QImage> m_pictures2x;
    QMap<QString, SkinPiece> m_pieces;
};
