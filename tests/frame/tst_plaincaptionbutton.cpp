#include "frame/plaincaptionbutton.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

const QColor Face(230, 230, 230);
const QColor Edge(0, 0, 160);
const QColor Glyph(200, 0, 0);

// Whether two colours agree, allowing for the antialiased edge of the close button's cross.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 &&
           qAbs(a.blue() - b.blue()) <= 8;
}

} // namespace

class TestPlainCaptionButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A button of the plain frame's size, 21 x 18: its glyph lies in 5..14 by 4..12.
    void glyphs_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QList<QPoint>>("glyphAt");
        QTest::addColumn<QList<QPoint>>("faceAt");
        const auto row = [](const char *tag, FrameButton button, bool restore) -> QTestData & {
            return QTest::newRow(tag) << int(button) << restore;
        };
        // A small window: its caption bar three rows high, then an outline round the face.
        row("system menu", FrameButton::SystemMenu, false)
            << QList<QPoint>{{5, 4}, {14, 6}, {5, 10}, {15, 13}}
            << QList<QPoint>{{9, 9}, {14, 10}, {2, 2}};
        // A bar two rows high at the glyph's foot.
        row("minimize", FrameButton::Minimize, false)
            << QList<QPoint>{{6, 11}, {13, 12}} << QList<QPoint>{{9, 6}, {9, 10}, {5, 12}};
        // A window whose caption bar is two rows high.
        row("maximize", FrameButton::Maximize, false)
            << QList<QPoint>{{6, 5}, {15, 4}, {5, 10}, {15, 10}, {10, 13}}
            << QList<QPoint>{{10, 8}, {10, 12}};
        // Two windows, the front one at the lower left hiding the back one where they overlap.
        row("restore", FrameButton::Maximize, true)
            << QList<QPoint>{{10, 4}, {15, 8}, {6, 7}, {5, 11}, {12, 13}}
            << QList<QPoint>{{6, 5}, {8, 10}, {10, 11}};
        // A cross from corner to corner.
        row("close", FrameButton::Close, false) << QList<QPoint>{{7, 6}, {13, 11}, {12, 6}, {7, 10}}
                                                << QList<QPoint>{{10, 5}, {10, 12}, {6, 8}};
    }
    void glyphs()
    {
        QFETCH(int, button);
        QFETCH(bool, restore);
        QFETCH(QList<QPoint>, glyphAt);
        QFETCH(QList<QPoint>, faceAt);
        QImage image(21, 18, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QPen pen(Qt::green, 3);
        painter.setPen(pen);
        drawPlainCaptionButton(painter, image.rect(), FrameButton(button), restore,
                               CaptionButtonColors{Face, Edge, Glyph});
        // The painter is left as it was found.
        QCOMPARE(painter.pen(), pen);
        QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));
        painter.end();

        for (const QPoint corner : {QPoint(0, 0), QPoint(20, 0), QPoint(0, 17), QPoint(20, 17)})
            QCOMPARE(image.pixelColor(corner), Edge);
        for (const QPoint &point : glyphAt)
            QVERIFY2(
                near(image.pixelColor(point), Glyph),
                qPrintable(QStringLiteral("no glyph at %1, %2").arg(point.x()).arg(point.y())));
        for (const QPoint &point : faceAt)
            QVERIFY2(image.pixelColor(point) == Face,
                     qPrintable(QStringLiteral("no face at %1, %2").arg(point.x()).arg(point.y())));
    }
};

QTEST_MAIN(TestPlainCaptionButton)
#include "tst_plaincaptionbutton.moc"
