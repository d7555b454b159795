#pragma once

#include "skin/skin.h"

#include <QByteArray>

/**
 * The program's own skin format. A skin file is the encoded skin compressed with qCompress
 * (a four-byte big-endian length, then a zlib stream). The encoded skin is a QDataStream
 * (Qt 6.0 format, big-endian):
 *
 *   quint32 magic "QHSK", quint16 format version (2), QString skin name, quint32 object count,
 *   then per object:
 *     QString name
 *     quint32 n, n x (QString key, quint32 ARGB colour)
 *     quint8 has-font, and if 1: QString family, qint32 pixel size, quint8 bold
 *     quint32 n, n x (QString key, qint32 metric)
 *     quint32 n, n x (QString key, QByteArray PNG picture, QByteArray PNG picture at 2x)
 *     quint32 n, n x (QString key, QString picture key, qint32 x, y, width, height,
 *                     qint32 slice left, top, right, bottom)
 *
 * The picture at 2x is the same picture drawn at twice the width and height, for HiDPI
 * screens; it is empty when the skin has none, and those screens then scale the picture up.
 * Pieces and slices are given in the picture's own (1x) pixels. Version 1 is the same without
 * the pictures at 2x; it is still read.
 *
 * Decoding is all or nothing: data that is not a whole skin of a known version (another magic
 * or version, a short or long stream, a picture that is not a PNG, a picture at 2x of another
 * size than twice its picture, a piece outside its picture) gives the null skin, never an
 * exception, so the controls fall back to their plain looks.
 */
namespace SkinCodec {

inline constexpr quint32 Magic = 0x5148534B; // "QHSK"
inline constexpr quint16 FormatVersion = 2;
/** The oldest version still read: pictures without their 2x. */
inline constexpr quint16 OldestFormatVersion = 1;

/** Encodes the skin in the present version, pictures as PNG. */
QByteArray encode(const Skin &skin);

/** Decodes an encoded skin; the null skin when the data is not a whole, valid skin. */
Skin decode(const QByteArray &data);

/** Encodes and compresses the skin: the bytes of a skin file. */
QByteArray pack(const Skin &skin);

/** Uncompresses and decodes a skin file's bytes; the null skin when they are not one. */
Skin unpack(const QByteArray &compressed);

} // namespace SkinCodec
