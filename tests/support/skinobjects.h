#pragma once

#include "skin/skinobject.h"

#include <QVariant>
#include <QVariantMap>

/** The picture every piece of skinObjectWith() is cut from: 6 x 6 white pixels. */
inline const QString SkinObjectPicture = QStringLiteral("tiles");

/**
 * A skin object as a table row writes it: each key holds a colour, a metric, or a piece of
 * SkinObjectPicture given by its source rectangle; the key "font" holds a family, set 13
 * pixels bold. A key the object cannot take is a mistake in the test and stops it.
 */
inline SkinObject skinObjectWith(const QString &name, const QVariantMap &keys)
{
    SkinObject object(name);
    QImage picture(6, 6, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    object.setPicture(SkinObjectPicture, picture);
    for (auto key = keys.cbegin(); key != keys.cend(); ++key) {
        if (key.key() == QLatin1String("font")) {
            object.setFont(SkinFont{key->toString(), 13, true});
            continue;
        }
        switch (key->typeId()) {
        case QMetaType::QColor:
            object.setColor(key.key(), key->value<QColor>());
            break;
        case QMetaType::Int:
            object.setMetric(key.key(), key->toInt());
            break;
        case QMetaType::QRect:
            if (!object.setPiece(key.key(), SkinObjectPicture, key->toRect()))
                qFatal("test object: piece %s does not fit", qPrintable(key.key()));
            break;
        default:
            qFatal("test object: key %s is no colour, metric or piece", qPrintable(key.key()));
        }
    }
    return object;
}

/** What table rows about skin objects write their keys and fields with. */
namespace SkinRows {

/** Colours that differ from each other and from every plain look's. */
inline const QColor Ink(0x10, 0x20, 0x30);
inline const QColor Paper(0xf0, 0xe8, 0xd0);
inline const QColor Rust(0xa0, 0x40, 0x20);
inline const QColor Moss(0x40, 0x70, 0x30);
inline const QColor Slate(0x50, 0x58, 0x60);
inline const QColor Gold(0xd0, 0xa0, 0x30);
inline const QColor Sky(0x80, 0xb0, 0xe0);
inline const QColor Plum(0x70, 0x30, 0x60);

/** Pieces of SkinObjectPicture, each a rectangle of its own. */
inline const QRect A(0, 0, 2, 2);
inline const QRect B(2, 0, 2, 2);
inline const QRect C(4, 0, 2, 2);
inline const QRect D(0, 2, 2, 2);
inline const QRect E(2, 2, 4, 4);

/** A piece as a row writes it: its source rectangle, or the null variant for a null piece. */
inline QVariant value(const SkinPiece &piece)
{
    return piece.isNull() ? QVariant() : QVariant(piece.source());
}

} // namespace SkinRows
