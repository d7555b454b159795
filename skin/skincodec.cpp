/*
 * Turns a Skin into bytes and back, and wraps that in qCompress for skin files. Encoding writes
 * the header, then each object's colours, font, metrics, PNG pictures and pieces in a fixed order,
 * and decoding reads them back in exactly that order, so both sides must change together. Every
 * read is checked against the stream status and a count limit, and any failure discards the whole
 * skin rather than returning part of it.
 */
#include "skin/skincodec.h"

#include <QBuffer>
#include <QDataStream>

namespace {

// Both sides fix the stream version, so the layout of strings, byte arrays and integers stays the
// same whichever Qt runs the program.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_0;
// Far above what any skin holds; a count beyond it is garbage, not a skin.
constexpr quint32 MaxCount = 1u << 16;

// A picture that fails to save leaves the bytes empty, and decoding then rejects the skin because
// an empty array does not decode as a PNG.
QByteArray pngBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

void writeObject(QDataStream &out, const SkinObject &object)
{
    out << object.name();
    out << quint32(object.colors().size());
    for (auto it = object.colors().cbegin(); it != object.colors().cend(); ++it)
        out << it.key() << quint32(it.value().rgba());
    // A flag byte of 1 or 0 says whether the font fields follow, and readObject refuses any other
    // value.
    if (const SkinFont *font = object.font())
        out << quint8(1) << font->family << qint32(font->pixelSize) << quint8(font->bold);
    else
        out << quint8(0);
    out << quint32(object.metrics().size());
    for (auto it = object.metrics().cbegin(); it != object.metrics().cend(); ++it)
        out << it.key() << qint32(it.value());
    out << quint32(object.pictures().size());
    for (auto it = object.pictures().cbegin(); it != object.pictures().cend(); ++it) {
        // An empty array stands for a missing 2x picture, which is the form readObject treats as
        // absent.
        const QImage picture2x = object.picture2x(it.key());
        out << it.key() << pngBytes(it.value())
            << (picture2x.isNull() ? QByteArray() : pngBytes(picture2x));
    }
    out << quint32(object.pieces().size());
    for (auto it = object.pieces().cbegin(); it != object.pieces().cend(); ++it) {
        const SkinPiece &piece = it.value();
        out << it.key() << piece.pictureName();
        out << qint32(piece.source().x()) << qint32(piece.source().y())
            << qint32(piece.source().width()) << qint32(piece.source().height());
        out << qint32(piece.slice().left()) << qint32(piece.slice().top())
            << qint32(piece.slice().right()) << qint32(piece.slice().bottom());
    }
}

// Reads a count and says whether the stream is still sound and the count believable.
bool readCount(QDataStream &in, quint32 &count)
{
    in >> count;
    // With the limit at 65536, a corrupt count such as four billion fails here instead of driving
    // billions of reads.
    return in.status() == QDataStream::Ok && count <= MaxCount;
}

// Decodes a PNG picture into the form the pieces draw from; a null image when it is not one.
QImage decodePicture(const QByteArray &png)
{
    const QImage picture = QImage::fromData(png, "PNG");
    // Every decoded picture is converted to premultiplied ARGB, so pieces see one pixel format
    // whatever form the PNG held.
    return picture.isNull() ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool readObject(QDataStream &in, Skin &skin, quint16 version)
{
    QString name;
    in >> name;
    SkinObject object(name);
    quint32 count = 0;

    if (!readCount(in, count))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        quint32 argb = 0;
        in >> key >> argb;
        if (in.status() != QDataStream::Ok)
            return false;
        object.setColor(key, QColor::fromRgba(argb));
    }

    quint8 hasFont = 0;
    in >> hasFont;
    if (hasFont > 1)
        return false;
    if (hasFont == 1) {
        SkinFont font;
        qint32 pixelSize = 0;
        quint8 bold = 0;
        in >> font.family >> pixelSize >> bold;
        // A non-positive size or a bold byte other than 0 or 1 rejects the whole skin.
        if (in.status() != QDataStream::Ok || pixelSize <= 0 || bold > 1)
            return false;
        font.pixelSize = pixelSize;
        font.bold = bold == 1;
        object.setFont(font);
    }

    if (!readCount(in, count))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        qint32 value = 0;
        in >> key >> value;
        if (in.status() != QDataStream::Ok)
            return false;
        object.setMetric(key, value);
    }

    if (!readCount(in, count))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QByteArray png, png2x;
        in >> key >> png;
        // Version 1 streams have no 2x field, and reading one there would consume the next
        // picture's key.
        if (version >= 2)
            in >> png2x;
        if (in.status() != QDataStream::Ok)
            return false;
        const QImage picture = decodePicture(png);
        if (picture.isNull())
            return false;
        object.setPicture(key, picture);
        // An empty 2x array means there is none; a non-empty one must decode and be accepted by
        // setPicture2x, or the skin fails.
        if (!png2x.isEmpty() && !object.setPicture2x(key, decodePicture(png2x)))
            return false;
    }

    if (!readCount(in, count))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString key, picture;
        qint32 x = 0, y = 0, width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0;
        in >> key >> picture >> x >> y >> width >> height >> left >> top >> right >> bottom;
        // A piece that setPiece refuses fails the decode just as a short stream does.
        if (in.status() != QDataStream::Ok ||
            !object.setPiece(key, picture, QRect(x, y, width, height),
                             QMargins(left, top, right, bottom)))
            return false;
    }

    // The object is added only after all its fields have been read, so a failure partway through
    // never stores a half-read object.
    skin.addObject(object);
    return in.status() == QDataStream::Ok;
}

} // namespace

namespace SkinCodec {

QByteArray encode(const Skin &skin)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out << Magic << FormatVersion << skin.name();
    out << quint32(skin.objects().size());
    for (const SkinObject &object : skin.objects())
        writeObject(out, object);
    return data;
}

Skin decode(const QByteArray &data)
{
    QDataStream in(data);
    in.setVersion(StreamVersion);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    // Only versions 1 and 2 pass, and the version is handed to each readObject call so that
    // version 1 skips the 2x fields.
    if (in.status() != QDataStream::Ok || magic != Magic || version < OldestFormatVersion ||
        version > FormatVersion)
        return Skin();
    QString name;
    in >> name;
    Skin skin(name);
    quint32 count = 0;
    if (!readCount(in, count))
        return Skin();
    for (quint32 i = 0; i < count; ++i) {
        if (!readObject(in, skin, version))
            return Skin();
    }
    // Trailing bytes after the last object mean the data is not exactly one skin, so it is
    // rejected.
    if (!in.atEnd())
        return Skin();
    return skin;
}

QByteArray pack(const Skin &skin)
{
    return qCompress(encode(skin), 9);
}

Skin unpack(const QByteArray &compressed)
{
    // qUncompress needs at least its length header; below that it only complains.
    if (compressed.size() < 5)
        return Skin();
    return decode(qUncompress(compressed));
}

} // namespace SkinCodec
