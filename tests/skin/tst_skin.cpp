/*
 * Checks the skin format and the model built from it. Raw data written field by field by rawSkin
 * feeds SkinCodec::decode, while pack and unpack carry a built Skin out and back, and damaged or
 * foreign data must come back as the null skin. SkinObject and SkinPiece are checked for their
 * fallbacks and for nine-slice rendering at several sizes and device pixel ratios, with and
 * without a picture at 2x. The last tests load the skin the program carries through
 * TbsCompressedStoredSkin and follow how TbsSkinData reacts as that stored data changes. The test
 * picture tiles() has a distinct colour in each of its nine 2 x 2 regions, so any rendered pixel
 * tells which region it came from.
 */
#include "skin/skincodec.h"
#include "skin/skinnames.h"
#include "skin/tbscompressedstoredskin.h"
#include "skin/tbsskindata.h"

#include <QBuffer>
#include <QDataStream>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// A 6 x 6 picture whose four 2 x 2 corners, four edges and centre each have their own colour.
QImage tiles()
{
    QImage image(6, 6, QImage::Format_ARGB32_Premultiplied);
    // Rows run top to bottom and columns left to right. Pixel (5, 0), for example, takes
    // colours[0][2], the top-right entry.
    const QRgb colours[3][3] = {{0xffff0000, 0xff00ff00, 0xff0000ff},
                                {0xffffff00, 0xff00ffff, 0xffff00ff},
                                {0xff800000, 0xff008000, 0xff000080}};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, y, colours[y / 2][x / 2]);
    return image;
}

// tiles() at twice the resolution: each pixel a 2 x 2 block. With hairline set, the top row of
// device pixels is white: a line half a logical pixel high, which only this picture has.
QImage tiles2x(bool hairline = false)
{
    // scaled with only a size uses nearest-neighbour sampling, so each source pixel becomes an
    // exact 2 x 2 block and no colours blend.
    QImage image = tiles().scaled(12, 12);
    if (hairline)
        for (int x = 0; x < 12; ++x)
            image.setPixel(x, 0, 0xffffffff);
    return image;
}

// PNG bytes are what rawSkin embeds as a picture. The rejection rows below put other bytes there
// instead.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One object written field by field as the format lays it out, so the decoder is checked
// against the format and not against the encoder.
struct RawObject
{
    QString name = QStringLiteral("button");
    // Null for an object with neither pictures nor pieces, for which rawSkin writes two zero
    // counts.
    QByteArray picture;
    // The rectangle of the picture that the piece named normal uses. By default this is the whole
    // 6 x 6 tiles().
    QRect piece = QRect(0, 0, 6, 6);
    // Written from version 2 on; empty for none.
    QByteArray picture2x = QByteArray();
};

QByteArray rawSkin(quint32 magic, quint16 version, const QList<RawObject> &objects,
                   const QByteArray &trailer = QByteArray())
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // A fixed stream version keeps the byte layout of strings and integers the same whatever Qt
    // runs the test.
    out.setVersion(QDataStream::Qt_6_0);
    // Header: magic, format version, skin name and object count. With no objects, the count is the
    // last four bytes of the data.
    out << magic << version << QStringLiteral("raw") << quint32(objects.size());
    for (const RawObject &object : objects) {
        out << object.name;
        // Each object holds one colour, then a font written as a leading byte, family, pixel size
        // 13 and a bold byte, then one metric.
        out << quint32(1) << QStringLiteral("text") << quint32(0xff102030);
        out << quint8(1) << QStringLiteral("DejaVu Sans") << qint32(13) << quint8(1);
        out << quint32(1) << QStringLiteral("radius") << qint32(4);
        if (object.picture.isNull()) {
            out << quint32(0) << quint32(0);
        } else {
            out << quint32(1) << QStringLiteral("states") << object.picture;
            // From version 2 on, each picture is followed by its picture at 2x, where an empty
            // array means none.
            if (version >= 2)
                out << object.picture2x;
            // The piece record: piece name, picture key, the rectangle as x, y, width and height,
            // then four slice margins, all 2.
            out << quint32(1) << QStringLiteral("normal") << QStringLiteral("states")
                << qint32(object.piece.x()) << qint32(object.piece.y())
                << qint32(object.piece.width()) << qint32(object.piece.height()) << qint32(2)
                << qint32(2) << qint32(2) << qint32(2);
        }
    }
    data.append(trailer);
    return data;
}

} // namespace

class TestSkin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesTheFormat()
    {
        // decode takes the uncompressed bytes. unpack, used further down, is given data passed
        // through qCompress.
        const Skin skin = SkinCodec::decode(
            rawSkin(0x5148534B, 1, {RawObject{QStringLiteral("button"), png(tiles())}}));
        QVERIFY(!skin.isNull());
        QCOMPARE(skin.name(), QStringLiteral("raw"));
        const SkinObject *button = skin.object(QStringLiteral("button"));
        QVERIFY(button);
        QCOMPARE(button->color(QStringLiteral("text")), QColor(0x10, 0x20, 0x30));
        QVERIFY(button->font());
        QCOMPARE(button->font()->family, QStringLiteral("DejaVu Sans"));
        QCOMPARE(button->font()->pixelSize, 13);
        QVERIFY(button->font()->bold);
        QCOMPARE(button->metric(QStringLiteral("radius")), 4);
        const SkinPiece *normal = button->piece(QStringLiteral("normal"));
        QVERIFY(normal);
        QCOMPARE(normal->slice(), QMargins(2, 2, 2, 2));
        // Pixel (5, 0) lies in the top-right region, so its colour shows the picture kept its
        // layout.
        QCOMPARE(normal->image().pixel(5, 0), 0xff0000ffu);
        // Version 1 has no pictures at 2x: HiDPI screens scale this one up.
        QVERIFY(!normal->hasPicture2x());
    }

    void decodesPicturesAt2x()
    {
        const Skin skin = SkinCodec::decode(rawSkin(
            0x5148534B, 2,
            {RawObject{QStringLiteral("button"), png(tiles()), QRect(0, 0, 6, 6), png(tiles2x())},
             RawObject{QStringLiteral("panel"), png(tiles())}}));
        QVERIFY(!skin.isNull());
        const SkinObject *button = skin.object(QStringLiteral("button"));
        // 12 x 12 is exactly twice the 6 x 6 picture at 1x. The rejection rows show that other
        // sizes are refused.
        QCOMPARE(button->picture2x(QStringLiteral("states")).size(), QSize(12, 12));
        QVERIFY(button->piece(QStringLiteral("normal"))->hasPicture2x());
        // An empty picture at 2x is none: the skin is whole, that picture scales up.
        QVERIFY(
            !skin.object(QStringLiteral("panel"))->piece(QStringLiteral("normal"))->hasPicture2x());
    }

    void encodedSkinReadsBack()
    {
        SkinObject object(QStringLiteral("memo"));
        // The alpha is below opaque and is compared through rgba(), so all four channels must
        // survive the round trip.
        object.setColor(QStringLiteral("base"), QColor(0x80, 0xfb, 0xf8, 0xf1));
        object.setFont(SkinFont{QStringLiteral("WenQuanYi Micro Hei"), 15, false});
        // A negative value checks that metrics keep their sign.
        object.setMetric(QStringLiteral("textMargin"), -3);
        object.setPicture(QStringLiteral("tiles"), tiles());
        // setPicture2x needs a picture at 1x under the same key and reports whether it took the
        // new one.
        QVERIFY(object.setPicture2x(QStringLiteral("tiles"), tiles2x(true)));
        object.setPicture(QStringLiteral("plain"), tiles());
        QVERIFY(
            object.setPiece(QStringLiteral("corner"), QStringLiteral("tiles"), QRect(4, 4, 2, 2)));
        Skin skin(QStringLiteral("round trip"));
        skin.addObject(object);
        skin.addObject(SkinObject(QStringLiteral("empty")));

        const Skin back = SkinCodec::unpack(SkinCodec::pack(skin));
        QCOMPARE(back.name(), QStringLiteral("round trip"));
        // Names come back as empty then memo, the reverse of the order they were added, so callers
        // must not rely on insertion order.
        QCOMPARE(back.objectNames(),
                 (QStringList{QStringLiteral("empty"), QStringLiteral("memo")}));
        const SkinObject *memo = back.object(QStringLiteral("memo"));
        QVERIFY(memo);
        QCOMPARE(memo->color(QStringLiteral("base")).rgba(), QColor(0x80, 0xfb, 0xf8, 0xf1).rgba());
        QCOMPARE(*memo->font(), (SkinFont{QStringLiteral("WenQuanYi Micro Hei"), 15, false}));
        QCOMPARE(memo->metric(QStringLiteral("textMargin")), -3);
        QCOMPARE(memo->piece(QStringLiteral("corner"))->image().pixel(0, 0), 0xff000080u);
        // The picture at 2x returns pixel for pixel, the one-pixel white row included.
        QCOMPARE(memo->picture2x(QStringLiteral("tiles")), tiles2x(true));
        QVERIFY(memo->picture2x(QStringLiteral("plain")).isNull());
        // An object with nothing set comes back without a font rather than with a default one.
        QVERIFY(!back.object(QStringLiteral("empty"))->font());
    }

    void unusableDataGivesTheNullSkin_data()
    {
        QTest::addColumn<QByteArray>("compressed");
        const QByteArray good =
            rawSkin(0x5148534B, 1, {RawObject{QStringLiteral("button"), png(tiles())}});
        // The unbroken data must decode, so each row below fails only for its own damage.
        QVERIFY(!SkinCodec::decode(good).isNull());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not compressed") << QByteArray("this is not a skin at all");
        QTest::newRow("compressed text") << qCompress(QByteArray("QHSK but not a skin"));
        // Dropping the last 7 bytes cuts into the final piece's margins, so the stream runs out
        // inside an object.
        QTest::newRow("cut short") << qCompress(good.left(good.size() - 7));
        // Half of the compressed bytes, so the damage lies in the compression rather than in the
        // skin data.
        QTest::newRow("compressed stream cut short")
            << qCompress(good).left(qCompress(good).size() / 2);
        // One zero byte after a complete skin is enough to refuse it: the data must end right
        // after the last object.
        QTest::newRow("trailing byte") << qCompress(good + QByteArray(1, '\0'));
        QTest::newRow("other magic") << qCompress(
            rawSkin(0x534B4951, 1, {RawObject{QStringLiteral("button"), png(tiles())}}));
        // With magic and layout otherwise right, versions 3 and 0 lie outside the 1 and 2 that
        // decode.
        QTest::newRow("other version") << qCompress(
            rawSkin(0x5148534B, 3, {RawObject{QStringLiteral("button"), png(tiles())}}));
        QTest::newRow("version 0") << qCompress(
            rawSkin(0x5148534B, 0, {RawObject{QStringLiteral("button"), png(tiles())}}));
        QTest::newRow("picture at 2x not a PNG") << qCompress(rawSkin(
            0x5148534B, 2,
            {RawObject{QStringLiteral("button"), png(tiles()), QRect(0, 0, 6, 6), "GIF89a"}}));
        // A picture at 2x must be exactly twice the size. Equal size, or one row short (12 x 11),
        // makes the whole skin unusable, unlike an empty picture, which means none.
        QTest::newRow("picture at 2x of the same size") << qCompress(rawSkin(
            0x5148534B, 2,
            {RawObject{QStringLiteral("button"), png(tiles()), QRect(0, 0, 6, 6), png(tiles())}}));
        QTest::newRow("picture at 2x one pixel short") << qCompress(
            rawSkin(0x5148534B, 2,
                    {RawObject{QStringLiteral("button"), png(tiles()), QRect(0, 0, 6, 6),
                               png(tiles2x().copy(0, 0, 12, 11))}}));
        QTest::newRow("picture not a PNG")
            << qCompress(rawSkin(0x5148534B, 1, {RawObject{QStringLiteral("button"), "GIF89a"}}));
        // A 6-pixel-wide rectangle starting at x 2 reaches column 7 of a picture only 6 pixels
        // wide.
        QTest::newRow("piece outside its picture") << qCompress(rawSkin(
            0x5148534B, 1, {RawObject{QStringLiteral("button"), png(tiles()), QRect(2, 2, 6, 6)}}));
        // A skin without objects ends with its object count; claim 65536 objects instead.
        QByteArray countBeyond = rawSkin(0x5148534B, 1, {});
        // QDataStream writes big-endian, so these four bytes give 65536. No object data follows,
        // so the count promises far more than the data holds.
        countBeyond.replace(countBeyond.size() - 4, 4, QByteArray("\x00\x01\x00\x00", 4));
        QTest::newRow("object count beyond the data") << qCompress(countBeyond);
    }
    void unusableDataGivesTheNullSkin()
    {
        QFETCH(QByteArray, compressed);
        const Skin skin = SkinCodec::unpack(compressed);
        QVERIFY(skin.isNull());
        // The null skin still answers lookups, with no object.
        QVERIFY(!skin.object(SkinNames::Button));
    }

    void missingPartsGiveFallbacks()
    {
        SkinObject object(QStringLiteral("button"));
        // A missing colour gives an invalid QColor, or the fallback when one is passed.
        QCOMPARE(object.color(QStringLiteral("text")), QColor());
        QCOMPARE(object.color(QStringLiteral("text"), Qt::red), QColor(Qt::red));
        QCOMPARE(object.metric(QStringLiteral("radius"), 7), 7);
        QVERIFY(!object.font());
        QVERIFY(!object.piece(QStringLiteral("normal")));
        // A piece cannot use a picture key that was never set.
        QVERIFY(
            !object.setPiece(QStringLiteral("normal"), QStringLiteral("none"), QRect(0, 0, 1, 1)));
        object.setPicture(QStringLiteral("tiles"), tiles());
        // Width 7 is wider than the 6-pixel picture.
        QVERIFY(
            !object.setPiece(QStringLiteral("wide"), QStringLiteral("tiles"), QRect(0, 0, 7, 6)));
        // Left and right margins of 4 add up to 8, more than the 6-pixel width, so the slices
        // would overlap.
        QVERIFY(!object.setPiece(QStringLiteral("slices"), QStringLiteral("tiles"),
                                 QRect(0, 0, 6, 6), QMargins(4, 0, 4, 0)));
        // None of the refused pieces was kept.
        QVERIFY(object.pieces().isEmpty());
        QVERIFY(!object.setPicture2x(QStringLiteral("none"), tiles2x()));
        // A picture at 2x of the same size as the 1x one is refused, like an unknown key.
        QVERIFY(!object.setPicture2x(QStringLiteral("tiles"), tiles()));
        QVERIFY(object.pictures2x().isEmpty());
        // A new picture under the key leaves no stale picture at 2x behind.
        QVERIFY(object.setPicture2x(QStringLiteral("tiles"), tiles2x()));
        // The picture at 2x set just above is dropped with this call, even though nothing new is
        // set at 2x.
        object.setPicture(QStringLiteral("tiles"), tiles().copy(0, 0, 4, 4));
        QVERIFY(object.picture2x(QStringLiteral("tiles")).isNull());
        // A default-constructed Skin has no objects.
        QVERIFY(!Skin().object(SkinNames::Button));
    }

    void nineSliceKeepsCornersAndStretchesTheRest_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("same size") << QSize(6, 6);
        QTest::newRow("wider") << QSize(20, 6);
        QTest::newRow("taller") << QSize(6, 15);
        QTest::newRow("both") << QSize(31, 17);
    }
    void nineSliceKeepsCornersAndStretchesTheRest()
    {
        QFETCH(QSize, size);
        const SkinPiece piece(QStringLiteral("tiles"), tiles(), QRect(0, 0, 6, 6),
                              QMargins(2, 2, 2, 2));
        // At 6 x 6 every region keeps its size. Larger sizes keep the 2-pixel corners and stretch
        // the edges and the centre.
        const QImage image = piece.render(size);
        QCOMPARE(image.size(), size);
        // For 20 x 6, right is 19, so the corners cover x 0 to 1 and 18 to 19, and the top edge
        // covers x 2 to 17.
        const int right = size.width() - 1;
        const int bottom = size.height() - 1;
        // Each corner keeps its 2 x 2 pixels at its corner.
        for (const int d : {0, 1}) {
            QCOMPARE(image.pixel(d, d), 0xffff0000u);
            QCOMPARE(image.pixel(right - d, d), 0xff0000ffu);
            QCOMPARE(image.pixel(d, bottom - d), 0xff800000u);
            QCOMPARE(image.pixel(right - d, bottom - d), 0xff000080u);
        }
        // Edges fill their whole length between the corners; the centre fills the middle.
        for (int x = 2; x <= right - 2; ++x) {
            QCOMPARE(image.pixel(x, 0), 0xff00ff00u);
            QCOMPARE(image.pixel(x, bottom), 0xff008000u);
            // size.height() / 2 falls in the centre rows for every size in the table. For example,
            // 15 / 2 = 7, which lies between rows 2 and 12.
            QCOMPARE(image.pixel(x, size.height() / 2), 0xff00ffffu);
        }
        for (int y = 2; y <= bottom - 2; ++y) {
            QCOMPARE(image.pixel(0, y), 0xffffff00u);
            QCOMPARE(image.pixel(right, y), 0xffff00ffu);
        }
    }

    void nineSliceSmallerThanItsCorners()
    {
        const SkinPiece piece(QStringLiteral("tiles"), tiles(), QRect(0, 0, 6, 6),
                              QMargins(2, 2, 2, 2));
        // 3 x 2 is smaller than the two 2-pixel corners together. The test asks only that the
        // outermost pixels keep the corner colours.
        const QImage image = piece.render(QSize(3, 2));
        QCOMPARE(image.size(), QSize(3, 2));
        QCOMPARE(image.pixel(0, 0), 0xffff0000u);
        QCOMPARE(image.pixel(2, 1), 0xff000080u);
        // A zero width gives a null image, and so does a default piece that has no picture.
        QVERIFY(piece.render(QSize(0, 5)).isNull());
        QVERIFY(SkinPiece().render(QSize(5, 5)).isNull());
    }

    // On a HiDPI device the piece is laid out in device pixels: a corner of 2 logical pixels is
    // 2 x ratio device pixels (rounded), and each span keeps its own colour up to its edge, also
    // where a fractional ratio resamples it.
    void nineSliceAtDevicePixelRatios_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("with2x");
        QTest::addColumn<QSize>("deviceSize");
        QTest::addColumn<int>("corner");
        QTest::newRow("1 with 2x") << 1.0 << true << QSize(20, 15) << 2;
        // The device size is the logical 20 x 15 times the ratio, rounded: 15 x 1.25 = 18.75 gives
        // 19. The corner is 2 x 1.25 = 2.5, rounded to 3.
        QTest::newRow("1.25 with 2x") << 1.25 << true << QSize(25, 19) << 3;
        QTest::newRow("1.5 with 2x") << 1.5 << true << QSize(30, 23) << 3;
        QTest::newRow("2 with 2x") << 2.0 << true << QSize(40, 30) << 4;
        // The rows from 1x resample the 1x picture, yet expect the same pixels: each span must
        // still end sharply at its edge.
        QTest::newRow("1.25 from 1x") << 1.25 << false << QSize(25, 19) << 3;
        QTest::newRow("1.5 from 1x") << 1.5 << false << QSize(30, 23) << 3;
        QTest::newRow("2 from 1x") << 2.0 << false << QSize(40, 30) << 4;
    }
    void nineSliceAtDevicePixelRatios()
    {
        QFETCH(qreal, ratio);
        QFETCH(bool, with2x);
        QFETCH(QSize, deviceSize);
        QFETCH(int, corner);
        const SkinPiece piece(QStringLiteral("tiles"), tiles(), QRect(0, 0, 6, 6),
                              QMargins(2, 2, 2, 2), with2x ? tiles2x() : QImage());
        QCOMPARE(piece.hasPicture2x(), with2x);
        // The size is given in logical pixels. The image comes back in device pixels with the
        // ratio set on it.
        const QImage image = piece.render(QSize(20, 15), ratio);
        QCOMPARE(image.devicePixelRatio(), ratio);
        QCOMPARE(image.size(), deviceSize);
        const QRgb colours[3][3] = {{0xffff0000, 0xff00ff00, 0xff0000ff},
                                    {0xffffff00, 0xff00ffff, 0xffff00ff},
                                    {0xff800000, 0xff008000, 0xff000080}};
        // Picks the row or column of the colour table: 0 inside the first corner, 2 inside the
        // last, 1 between. With length 25 and corner 3, x 22 is the first pixel of span 2.
        const auto span = [corner](int at, int length) {
            return at < corner ? 0 : at >= length - corner ? 2 : 1;
        };
        for (int y = 0; y < deviceSize.height(); ++y) {
            for (int x = 0; x < deviceSize.width(); ++x) {
                const QRgb expected =
                    colours[span(y, deviceSize.height())][span(x, deviceSize.width())];
                // Every device pixel is checked, so a single blended pixel at a span edge fails
                // the row, with its position and both colours.
                if (image.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(image.pixel(x, y), 8, 16)
                                         .arg(expected, 8, 16)));
            }
        }
    }

    // The picture at 2x has a line along its top only one device pixel high, finer than any
    // logical pixel: drawn on a device of ratio 2 it shows as it is, whichever way the ratio
    // comes about. Without the picture at 2x, and at ratio 1, the line is not there.
    void pictureAt2xGivesDetailOfOneDevicePixel_data()
    {
        QTest::addColumn<qreal>("deviceRatio");
        QTest::addColumn<qreal>("painterScale");
        QTest::addColumn<bool>("with2x");
        QTest::addColumn<bool>("hairline");
        QTest::newRow("device at 2x") << 2.0 << 1.0 << true << true;
        QTest::newRow("painter scaled 2x") << 1.0 << 2.0 << true << true;
        QTest::newRow("device at 2x, picture at 1x only") << 2.0 << 1.0 << false << false;
        QTest::newRow("device at 1x") << 1.0 << 1.0 << true << false;
    }
    void pictureAt2xGivesDetailOfOneDevicePixel()
    {
        QFETCH(qreal, deviceRatio);
        QFETCH(qreal, painterScale);
        QFETCH(bool, with2x);
        QFETCH(bool, hairline);
        const SkinPiece piece(QStringLiteral("tiles"), tiles(), QRect(0, 0, 6, 6),
                              QMargins(2, 2, 2, 2), with2x ? tiles2x(true) : QImage());
        // The device ratio times the painter's scale, which is 2 in both hairline rows.
        const int ratio = int(deviceRatio * painterScale);
        // The image holds device pixels: 40 x 30 at a combined ratio of 2.
        QImage device(QSize(20, 15) * ratio, QImage::Format_ARGB32_Premultiplied);
        device.fill(Qt::transparent);
        device.setDevicePixelRatio(deviceRatio);
        {
            QPainter painter(&device);
            painter.scale(painterScale, painterScale);
            // devicePixelRatioOf must combine the device's ratio with the painter's scale, so both
            // ways of reaching 2 draw the same.
            QCOMPARE(devicePixelRatioOf(painter), qreal(ratio));
            piece.draw(painter, QRect(0, 0, 20, 15));
        }
        // Device column of logical x 10, inside the top edge between the corners.
        const int middle = 10 * ratio;
        const int right = 20 * ratio - 1;
        const QRgb white = 0xffffffff;
        // Row 0 is white only when the picture at 2x maps one-to-one onto device pixels. Scaling
        // the 1x picture up, or drawing at ratio 1, leaves the region's colour there instead.
        QCOMPARE(device.pixel(0, 0), hairline ? white : 0xffff0000u);
        QCOMPARE(device.pixel(middle, 0), hairline ? white : 0xff00ff00u);
        QCOMPARE(device.pixel(right, 0), hairline ? white : 0xff0000ffu);
        // The next row of device pixels has the tiles' own colours.
        QCOMPARE(device.pixel(0, 1), 0xffff0000u);
        QCOMPARE(device.pixel(middle, 1), 0xff00ff00u);
        QCOMPARE(device.pixel(right, 1), 0xff0000ffu);
    }

    void captionButtonPieceNames_data()
    {
        using SkinNames::ButtonState;
        using SkinNames::CaptionButton;
        QTest::addColumn<CaptionButton>("button");
        QTest::addColumn<ButtonState>("state");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("key");
        // Keys join the button, state and activity words in camel case, and SystemMenu is written
        // sysmenu.
        QTest::newRow("close hover active")
            << CaptionButton::Close << ButtonState::Hover << true << "closeHoverActive";
        QTest::newRow("system menu normal inactive")
            << CaptionButton::SystemMenu << ButtonState::Normal << false << "sysmenuNormalInactive";
        QTest::newRow("restore pressed active")
            << CaptionButton::Restore << ButtonState::Pressed << true << "restorePressedActive";
    }
    void captionButtonPieceNames()
    {
        QFETCH(SkinNames::CaptionButton, button);
        QFETCH(SkinNames::ButtonState, state);
        QFETCH(bool, active);
        QFETCH(QString, key);
        QCOMPARE(SkinNames::captionButtonPiece(button, state, active), key);
    }

    // The program carries its skin: every object the controls and the frame name, with the
    // pieces their readers draw.
    void storedSkinHasWhatTheControlsDrawFrom()
    {
        TbsCompressedStoredSkin stored;
        // Loads the compressed skin the program carries.
        stored.loadFrom(TbsCompressedStoredSkin::StoredSkinResource);
        QCOMPARE(stored.CompressedFileName(), QStringLiteral("paper.qhskin"));
        TbsSkinData data;
        // stored is declared first, so it is destroyed after data, which reads through it.
        data.setCompressedStoredSkin(&stored);
        for (const QString &name : SkinNames::All)
            QVERIFY2(data.object(name), qPrintable(name));
        for (const QString &name : {SkinNames::Button, SkinNames::Memo, SkinNames::StdLabel,
                                    SkinNames::Caption, SkinNames::Menu})
            QVERIFY2(data.object(name)->font(), qPrintable(name));
        for (const char *key : {"normal", "hover", "pressed", "disabled"})
            QVERIFY2(data.object(SkinNames::Button)->piece(QLatin1String(key)), key);
        for (const char *key :
             {"thumbNormal", "thumbHover", "thumbPressed", "upNormal", "upDisabled", "downPressed"})
            QVERIFY2(data.object(SkinNames::VScrollBar)->piece(QLatin1String(key)), key);
        QVERIFY(data.object(SkinNames::Panel)->piece(QStringLiteral("raised")));
        // Every picture is there at 2x too, so HiDPI screens draw the skin sharp.
        for (const SkinObject &object : data.skin().objects())
            for (auto piece = object.pieces().cbegin(); piece != object.pieces().cend(); ++piece)
                QVERIFY2(piece->hasPicture2x(), qPrintable(object.name() + '/' + piece.key()));
        using SkinNames::ButtonState;
        using SkinNames::CaptionButton;
        const SkinObject *buttons = data.object(SkinNames::CaptionButtons);
        // Each caption button piece must match these width and height metrics exactly: 5 buttons x
        // 3 states x 2 activity flags, 30 keys.
        const QSize size(buttons->metric(QStringLiteral("width")),
                         buttons->metric(QStringLiteral("height")));
        for (const CaptionButton button :
             {CaptionButton::SystemMenu, CaptionButton::Minimize, CaptionButton::Maximize,
              CaptionButton::Restore, CaptionButton::Close})
            for (const ButtonState state :
                 {ButtonState::Normal, ButtonState::Hover, ButtonState::Pressed})
                for (const bool active : {true, false}) {
                    const QString key = SkinNames::captionButtonPiece(button, state, active);
                    const SkinPiece *piece = buttons->piece(key);
                    QVERIFY2(piece && piece->size() == size, qPrintable(key));
                }
        const SkinObject *caption = data.object(SkinNames::Caption);
        QCOMPARE(caption->piece(QStringLiteral("active"))->size().height(),
                 caption->metric(QStringLiteral("height")));
    }

    void skinDataFollowsItsStoredSkin()
    {
        TbsCompressedStoredSkin stored;
        stored.loadFrom(TbsCompressedStoredSkin::StoredSkinResource);
        TbsSkinData data;
        QSignalSpy changed(&data, &TbsSkinData::skinChanged);
        data.setCompressedStoredSkin(&stored);
        // Attaching a stored skin emits skinChanged once, at once.
        QCOMPARE(changed.size(), 1);
        QVERIFY(!data.skin().isNull());
        const quint64 first = data.generation();

        // Undecodable data set on the stored skin reaches the data right away: one more signal,
        // the null skin and a higher generation.
        stored.setCompressedData(QByteArray("\x00\x00\x10\x00garbage", 11));
        QCOMPARE(changed.size(), 2);
        QVERIFY(data.skin().isNull());
        QVERIFY(!data.object(SkinNames::Button));
        QVERIFY(data.generation() > first);

        // Loading a missing resource empties the stored data and counts as a change. The total
        // reaches 4 only with this step and the detach below.
        stored.loadFrom(QStringLiteral(":/no/such/skin"));
        QVERIFY(stored.CompressedData().isEmpty());
        QVERIFY(data.skin().isNull());

        // Detaching with nullptr is accepted, emits once more and leaves the null skin.
        data.setCompressedStoredSkin(nullptr);
        QCOMPARE(changed.size(), 4);
        QVERIFY(data.skin().isNull());
    }
};

QTEST_GUILESS_MAIN(TestSkin)
#include "tst_skin.moc"
