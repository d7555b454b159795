#include "ui/framelook.h"
#include "ui/framepainter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<FrameButton>)

namespace {

// The classic system colours of the plain look.
const QColor ButtonFace(212, 208, 200);
const QColor ButtonShadow(128, 128, 128);
const QColor ButtonHighlight(255, 255, 255);
const QColor DarkShadow(64, 64, 64);
// What the client area holds before the frame is painted.
const QColor Client(10, 200, 30);

// A window of 308 x 230 with the plain frame, painted from the plain look.
QImage paintFrame(const FrameScene &scene)
{
    QImage image(308, 230, QImage::Format_ARGB32);
    image.fill(Client);
    FramePainter framePainter(FrameLook::plain());
    QPainter painter(&image);
    framePainter.paint(painter, FrameLayout(FrameMetrics(), image.size()), image.rect(), scene);
    return image;
}

} // namespace

class TestFramePainter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The border band and the outer line are painted; the client area is left as it was.
    void paintsTheFrameAroundTheClientArea()
    {
        FrameScene scene;
        scene.active = true;
        const QImage image = paintFrame(scene);
        QCOMPARE(image.pixelColor(0, 0), DarkShadow);
        QCOMPARE(image.pixelColor(307, 229), DarkShadow);
        QCOMPARE(image.pixelColor(2, 100), ButtonFace);
        QCOMPARE(image.pixelColor(150, 227), ButtonFace);
        QCOMPARE(image.pixelColor(4, 26), Client);
        QCOMPARE(image.pixelColor(303, 225), Client);
    }

    // A plain button's face shows the pointer: lit under it, sunk while pressed under it, at
    // rest once the pointer leaves the pressed button, and no other button lights meanwhile.
    void buttonFacesFollowThePointer_data()
    {
        QTest::addColumn<std::optional<FrameButton>>("pressed");
        QTest::addColumn<std::optional<FrameButton>>("hover");
        QTest::addColumn<QColor>("closeFace");
        const std::optional<FrameButton> none;
        const std::optional<FrameButton> close = FrameButton::Close;
        const std::optional<FrameButton> minimize = FrameButton::Minimize;
        QTest::newRow("at rest") << none << none << ButtonFace;
        QTest::newRow("under the pointer") << none << close << ButtonHighlight;
        QTest::newRow("pressed under the pointer") << close << close << ButtonShadow;
        QTest::newRow("pressed, the pointer gone") << close << none << ButtonFace;
        QTest::newRow("another button pressed") << minimize << close << ButtonFace;
    }
    void buttonFacesFollowThePointer()
    {
        QFETCH(std::optional<FrameButton>, pressed);
        QFETCH(std::optional<FrameButton>, hover);
        QFETCH(QColor, closeFace);
        FrameScene scene;
        scene.active = true;
        scene.pressedButton = pressed;
        scene.hoverButton = hover;
        // The close button lies at 280..300 by 6..23; its glyph keeps clear of 282, 8.
        QCOMPARE(paintFrame(scene).pixelColor(282, 8), closeFace);
    }
};

QTEST_MAIN(TestFramePainter)
#include "tst_framepainter.moc"
