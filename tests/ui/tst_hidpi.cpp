#include "skin/skinlooks.h"
#include "skin/skinnames.h"
#include "skin/tbscompressedstoredskin.h"
#include "skin/tbsskindata.h"
#include "ui/createchild.h"
#include "ui/skinstyle.h"
#include "ui/tbsbusinessskinform.h"
#include "ui/tbsskinbutton.h"

#include <QApplication>
#include <QTest>

#include <cmath>
#include <memory>

// The window on a HiDPI screen: this program runs with QT_SCALE_FACTOR=2, as on a screen of
// twice the usual density, and renders into images of other ratios where a test needs them.

namespace {

const QRgb Bar = 0xff406080;
const QRgb Stripe = 0xffe0c040;
const QRgb Rule = 0xff202020;
const QRgb Red = 0xffff0000;
const QRgb Blue = 0xff0000ff;

// The fixtures below are built by hand; a piece that does not fit is a mistake in the test.
void require(bool fits, const char *what)
{
    if (!fits)
        qFatal("test skin: %s does not fit", what);
}

// A frame skin whose pictures at 2x have detail one device pixel fine, which no scaling of the
// 1x pictures can give: in the caption bar's, every other row of device pixels is a stripe;
// the close button's is a checkerboard of device pixels. The 1x pictures are flat.
Skin sharpSkin(bool with2x)
{
    SkinObject caption(SkinNames::Caption);
    caption.setMetric(QStringLiteral("height"), 30);
    QImage bars(8, 30, QImage::Format_ARGB32_Premultiplied);
    bars.fill(Bar);
    for (int x = 0; x < 8; ++x)
        bars.setPixel(x, 29, Rule);
    caption.setPicture(QStringLiteral("bars"), bars);
    if (with2x) {
        QImage bars2x(16, 60, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 16; ++x)
                bars2x.setPixel(x, y, y >= 58 ? Rule : y % 2 ? Stripe : Bar);
        require(caption.setPicture2x(QStringLiteral("bars"), bars2x), "bars at 2x");
    }
    for (const char *look : {"active", "inactive"})
        require(caption.setPiece(QLatin1String(look), QStringLiteral("bars"), QRect(0, 0, 8, 30),
                                 QMargins(2, 0, 2, 1)),
                look);

    SkinObject buttons(SkinNames::CaptionButtons);
    buttons.setMetric(QStringLiteral("width"), 30);
    buttons.setMetric(QStringLiteral("height"), 22);
    buttons.setMetric(QStringLiteral("marginTop"), 4);
    QImage close(30, 22, QImage::Format_ARGB32_Premultiplied);
    close.fill(Red);
    buttons.setPicture(QStringLiteral("close"), close);
    if (with2x) {
        QImage close2x(60, 44, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 44; ++y)
            for (int x = 0; x < 60; ++x)
                close2x.setPixel(x, y, (x + y) % 2 ? Blue : Red);
        require(buttons.setPicture2x(QStringLiteral("close"), close2x), "close at 2x");
    }
    using SkinNames::ButtonState;
    using SkinNames::CaptionButton;
    for (const bool active : {true, false})
        require(buttons.setPiece(SkinNames::captionButtonPiece(CaptionButton::Close,
                                                               ButtonState::Normal, active),
                                 QStringLiteral("close"), QRect(0, 0, 30, 22)),
                "close");

    Skin skin(QStringLiteral("sharp"));
    skin.addObject(caption);
    skin.addObject(buttons);
    return skin;
}

} // namespace

class TestHiDpi : public QObject
{
    Q_OBJECT

private:
    // A window of 300 x 200 client pixels with its frame, drawn from the skin.
    std::unique_ptr<QWidget> m_window;
    TbsSkinData m_data;
    TbsBusinessSkinForm *m_frame = nullptr;

    void openWindow(const Skin &skin)
    {
        m_data.setSkin(skin);
        m_window = std::make_unique<QWidget>();
        // A short title leaves the middle of the caption bar free of text.
        m_window->setWindowTitle(QStringLiteral("x"));
        m_window->setGeometry(100, 100, 300, 200);
        m_frame = createChild<TbsBusinessSkinForm>(m_window.get(), &m_data);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The frame as drawn for a device of that ratio: grabbed as the screen shows it when the
    // ratio is the screen's, rendered into an image of that ratio otherwise.
    QImage frameAt(qreal ratio) const
    {
        if (qFuzzyCompare(ratio, m_frame->devicePixelRatioF()))
            return m_frame->grab().toImage();
        const QSize size = m_frame->size();
        QImage image(qRound(size.width() * ratio), qRound(size.height() * ratio),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        m_frame->render(&image);
        return image;
    }

    // Device pixel (x, y) of a point given in logical pixels, plus device pixels dx, dy.
    static QRgb devicePixel(const QImage &image, QPoint logical, int dx = 0, int dy = 0)
    {
        const qreal ratio = image.devicePixelRatio();
        return image.pixel(qFloor(logical.x() * ratio) + dx, qFloor(logical.y() * ratio) + dy);
    }

private Q_SLOTS:
    void cleanup() { m_window.reset(); }

    void screenHasTwiceTheDensity()
    {
        openWindow(Skin());
        QCOMPARE(m_window->devicePixelRatioF(), 2.0);
        const QPixmap shot = m_frame->grab();
        QCOMPARE(shot.devicePixelRatio(), 2.0);
        QCOMPARE(shot.size(), m_frame->size() * 2);
    }

    // Scaled up from 1x, a logical pixel is a 2 x 2 block of one colour (or a blur of it); the
    // skin's pictures at 2x show detail one device pixel fine instead. A skin without them
    // still draws, from its 1x pictures.
    void frameDrawsAtTheDeviceResolution_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("with2x");
        QTest::newRow("screen at 2, pictures at 2x") << 2.0 << true;
        QTest::newRow("screen at 2, pictures at 1x only") << 2.0 << false;
        QTest::newRow("1.5, pictures at 2x") << 1.5 << true;
        QTest::newRow("1.5, pictures at 1x only") << 1.5 << false;
        QTest::newRow("1.25, pictures at 2x") << 1.25 << true;
        QTest::newRow("1.25, pictures at 1x only") << 1.25 << false;
        QTest::newRow("1, pictures at 2x") << 1.0 << true;
    }
    void frameDrawsAtTheDeviceResolution()
    {
        QFETCH(qreal, ratio);
        QFETCH(bool, with2x);
        openWindow(sharpSkin(with2x));
        const QImage image = frameAt(ratio);
        QCOMPARE(image.devicePixelRatio(), ratio);
        QCOMPARE(image.width(), qRound(m_frame->width() * ratio));

        const FrameLayout layout = m_frame->frameLayout();
        // The middle of the bar, right of the title and left of the buttons.
        const QPoint inBar(120, layout.captionBarRect().top() + 10);
        const QPoint inClose = layout.buttonRect(FrameButton::Close).center();
        if (qFuzzyCompare(ratio, 2.0)) {
            // The two device rows of one logical row, the two device columns of one column.
            QCOMPARE(devicePixel(image, inBar), Bar);
            QCOMPARE(devicePixel(image, inBar, 0, 1), with2x ? Stripe : Bar);
            QCOMPARE(devicePixel(image, inClose), Red);
            QCOMPARE(devicePixel(image, inClose, 1, 0), with2x ? Blue : Red);
            QCOMPARE(devicePixel(image, inClose, 0, 1), with2x ? Blue : Red);
        } else if (ratio > 1) {
            // Between whole ratios the picture at 2x is resampled: its stripes show as shades
            // between bar and stripe colour. The flat 1x picture stays flat.
            bool shaded = false;
            for (int dy = 0; dy < 6; ++dy)
                shaded = shaded || devicePixel(image, inBar, 0, dy) != Bar;
            QCOMPARE(shaded, with2x);
        } else {
            // At ratio 1 the 1x pictures are drawn as they are.
            for (int dy = 0; dy < 4; ++dy)
                QCOMPARE(devicePixel(image, inBar, 0, dy), Bar);
            QCOMPARE(devicePixel(image, inClose, 1, 0), Red);
        }
        // The rule along the bar's foot is one logical pixel high, whole device pixels at a
        // whole ratio.
        if (qFuzzyCompare(ratio, std::round(ratio))) {
            const QPoint onRule(120, layout.captionBarRect().bottom());
            for (int dy = 0; dy < int(ratio); ++dy)
                QCOMPARE(devicePixel(image, onRule, 0, dy), Rule);
            QVERIFY(devicePixel(image, onRule, 0, -1) != Rule);
        }
    }

    // The frame keeps one caption bar per look and the style one pixmap per piece, size and
    // ratio: drawing at another ratio in between must not leave the other resolution's.
    void cachesKeepResolutionsApart()
    {
        openWindow(sharpSkin(true));
        const QPoint inBar(120, m_frame->frameLayout().captionBarRect().top() + 10);
        QCOMPARE(devicePixel(frameAt(2.0), inBar, 0, 1), Stripe);
        QCOMPARE(devicePixel(frameAt(1.0), inBar, 0, 1), Bar);
        QCOMPARE(devicePixel(frameAt(2.0), inBar, 0, 1), Stripe);

        TbsCompressedStoredSkin stored;
        stored.loadFrom(TbsCompressedStoredSkin::StoredSkinResource);
        TbsSkinData data;
        data.setCompressedStoredSkin(&stored);
        const SkinStyle style(data);
        const SkinPiece &button = *data.object(SkinNames::Button)->piece(QStringLiteral("normal"));
        const QPixmap sharp = style.piecePixmap(button, {75, 25}, 2.0);
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QCOMPARE(sharp.size(), QSize(150, 50));
        const QPixmap plain = style.piecePixmap(button, {75, 25}, 1.0);
        QCOMPARE(plain.devicePixelRatio(), 1.0);
        QCOMPARE(plain.size(), QSize(75, 25));
        const QPixmap between = style.piecePixmap(button, {75, 25}, 1.5);
        QCOMPARE(between.size(), QSize(113, 38));
        // Asked again, each comes from the cache.
        QCOMPARE(style.piecePixmap(button, {75, 25}, 2.0).cacheKey(), sharp.cacheKey());
        QCOMPARE(style.piecePixmap(button, {75, 25}, 1.0).cacheKey(), plain.cacheKey());
        // A control's look holds a copy of the piece, drawn from the same entry.
        const ButtonLook look = ButtonLook::fromObject(*data.object(SkinNames::Button));
        QCOMPARE(style.piecePixmap(look.faces.normal, {75, 25}, 2.0).cacheKey(), sharp.cacheKey());
    }

    // The program's own skin on the screen at 2: wherever the skin's picture at 2x is opaque,
    // the screen shows exactly its pixel. Scaled up from the 1x picture, the glyphs' edges and
    // the button's rounded corners would come out as blocks or blurs instead.
    void programSkinIsDrawnFromItsPicturesAt2x()
    {
        TbsCompressedStoredSkin stored;
        stored.loadFrom(TbsCompressedStoredSkin::StoredSkinResource);
        TbsSkinData data;
        data.setCompressedStoredSkin(&stored);
        openWindow(data.skin());
        SkinStyle style(data);
        auto *button = createChild<TbsSkinButton>(QStringLiteral("第一章"), m_window.get());
        // No focus ring over the face: the comparison is with the bare picture.
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyle(&style);
        button->setSkinData(&data);
        button->setGeometry(m_window->contentsRect().left() + 24,
                            m_window->contentsRect().top() + 48, 75, 25);
        button->show();

        using SkinNames::ButtonState;
        using SkinNames::CaptionButton;
        const SkinObject &captionButtons = *data.object(SkinNames::CaptionButtons);
        const SkinObject &buttonObject = *data.object(SkinNames::Button);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        const QImage frame = m_frame->grab().toImage();
        const QImage pushButton = button->grab().toImage();
        struct Check
        {
            const char *what;
            const QImage &shot;
            QPoint at; // logical, in the grabbed widget
            const SkinObject &object;
            QString piece;
        };
        const FrameLayout layout = m_frame->frameLayout();
        const QList<Check> checks = {
            {"close button", frame, layout.buttonRect(FrameButton::Close).topLeft(), captionButtons,
             SkinNames::captionButtonPiece(CaptionButton::Close, ButtonState::Normal, true)},
            {"system-menu button", frame, layout.buttonRect(FrameButton::SystemMenu).topLeft(),
             captionButtons,
             SkinNames::captionButtonPiece(CaptionButton::SystemMenu, ButtonState::Normal, true)},
            // The button's top-left corner, which keeps its size whatever the button's.
            {"push button's corner", pushButton, QPoint(0, 0), buttonObject,
             QStringLiteral("normal")},
        };
        for (const Check &check : checks) {
            const SkinPiece *piece = check.object.piece(check.piece);
            QVERIFY2(piece, check.what);
            const QImage picture = check.object.picture2x(piece->pictureName());
            QVERIFY2(!picture.isNull(), check.what);
            const QRect source(piece->source().topLeft() * 2,
                               (piece->slice().isNull()
                                    ? piece->size()
                                    : QSize(piece->slice().left(), piece->slice().top())) *
                                   2);
            int opaque = 0;
            for (int y = 0; y < source.height(); ++y) {
                for (int x = 0; x < source.width(); ++x) {
                    const QRgb expected = picture.pixel(source.x() + x, source.y() + y);
                    if (qAlpha(expected) != 255)
                        continue;
                    ++opaque;
                    const QRgb shown = check.shot.pixel(check.at.x() * 2 + x, check.at.y() * 2 + y);
                    if (shown != expected)
                        QFAIL(qPrintable(QStringLiteral("%1: device pixel %2,%3 is %4, not %5")
                                             .arg(QLatin1String(check.what))
                                             .arg(x)
                                             .arg(y)
                                             .arg(shown, 8, 16)
                                             .arg(expected, 8, 16)));
                }
            }
            // Enough of the picture to tell: the glyph's strokes, the corner's face.
            QVERIFY2(opaque >= 20, check.what);
        }
    }
};

int main(int argc, char *argv[])
{
    // Before the application exists: Qt reads the scale factor once, when it starts.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    TestHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
