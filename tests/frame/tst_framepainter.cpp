#include "frame/framelook.h"
#include "frame/framepainter.h"
#include "tests/support/skinobjects.h"

#include <QImage>
#include <QPainter>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<FrameButton>)

namespace {

// The look's colours, each of its own so a pixel tells which one was painted: a button at
// rest, lit under the pointer, sunk while pressed, the border's band and its outer line, and
// what the client area holds before the frame is painted.
const QColor &Rest = SkinRows::Rust;
const QColor &Lit = SkinRows::Moss;
const QColor &Sunk = SkinRows::Sky;
const QColor &Band = SkinRows::Gold;
const QColor &Outline = SkinRows::Plum;
const QColor &Client = SkinRows::Ink;

// A window of 308 x 230 with the plain frame's sizes, painted in the colours above.
QImage paintFrame(const FrameScene &scene)
{
    FrameLook look = FrameLook::plain();
    look.buttonColor = Rest;
    look.buttonHoverColor = Lit;
    look.buttonDownColor = Sunk;
    look.active.borderColor = Band;
    look.active.outlineColor = Outline;
    QImage image(308, 230, QImage::Format_ARGB32);
    image.fill(Client);
    FramePainter framePainter(look);
    QPainter painter(&image);
    framePainter.paint(painter, FrameLayout(look.metrics, image.size()), image.rect(), scene);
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
        QCOMPARE(image.pixelColor(0, 0), Outline);
        QCOMPARE(image.pixelColor(307, 229), Outline);
        QCOMPARE(image.pixelColor(2, 100), Band);
        QCOMPARE(image.pixelColor(150, 227), Band);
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
        QTest::newRow("at rest") << none << none << Rest;
        QTest::newRow("under the pointer") << none << close << Lit;
        QTest::newRow("pressed under the pointer") << close << close << Sunk;
        QTest::newRow("pressed, the pointer gone") << close << none << Rest;
        QTest::newRow("another button pressed") << minimize << close << Rest;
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
