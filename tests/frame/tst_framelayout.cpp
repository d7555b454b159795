/*
 * Checks FrameLayout, which divides a window of a given size into border, caption bar, caption
 * buttons, caption text and client area from a FrameMetrics, together with the functions built on
 * it. hitTest names the zone under a point, with resizing allowed or not, and opensSystemMenu and
 * resizeEdges read a zone. elideCaption shortens a caption to a width, measured either by a plain
 * function or by real font metrics. The plain frame's numbers and a skin with unequal sides are
 * traced piece by piece.
 */
#include "frame/captionelision.h"
#include "frame/framelayout.h"

#include <QFont>
#include <QFontMetrics>
#include <QTest>

namespace {

// A window of 870 x 479 with the plain frame: 4-pixel borders, a 22-pixel caption bar,
// 21 x 18 buttons 2 apart, 3 pixels from the bar's ends, corner zones 12 pixels long.
FrameLayout plainLayout()
{
    return FrameLayout(FrameMetrics(), QSize(870, 479));
}

// Seven pixels for a character of ASCII, fourteen for any other, a surrogate pair being one
// character; a lone surrogate takes no room (as a font that cannot show it).
int measure(const QString &text)
{
    int width = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate at the end, or one without a low surrogate after it, counts as a lone
        // surrogate and adds nothing, the same as a lone low one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            width += 14;
            ++i;
        } else if (!c.isSurrogate()) {
            width += c.unicode() < 0x80 ? 7 : 14;
        }
    }
    return width;
}

} // namespace

class TestFrameLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pieces()
    {
        const FrameLayout layout = plainLayout();
        // The top margin is the 4-pixel border plus the 22-pixel caption bar. The client is 870 -
        // 8 wide and 479 - 26 - 4 high.
        QCOMPARE(layout.margins(), QMargins(4, 26, 4, 4));
        QCOMPARE(layout.clientRect(), QRect(4, 26, 862, 449));
        QCOMPARE(layout.captionBarRect(), QRect(4, 4, 862, 22));
        QCOMPARE(layout.buttonRect(FrameButton::SystemMenu), QRect(7, 6, 21, 18));
        QCOMPARE(layout.buttonRect(FrameButton::Minimize), QRect(796, 6, 21, 18));
        QCOMPARE(layout.buttonRect(FrameButton::Maximize), QRect(819, 6, 21, 18));
        // Buttons are placed from the bar's right end at 866. Close ends 3 short, at 863, so it
        // starts at 842. Maximize starts at 842 - 2 - 21 = 819 and minimize at 796.
        QCOMPARE(layout.buttonRect(FrameButton::Close), QRect(842, 6, 21, 18));
        // The caption text runs from 34, six past the end of the system-menu button, to 790, six
        // before the minimize button.
        QCOMPARE(layout.captionTextRect(), QRect(34, 4, 756, 22));
        // Rolled up, the window keeps only the top border, the caption bar and the bottom border:
        // 4 + 22 + 4 = 30.
        QCOMPARE(FrameLayout::rolledUpHeight(FrameMetrics()), 30);
        QCOMPARE(FrameLayout::minimumSize(FrameMetrics()), QSize(114, 30));
        // At the smallest size the buttons still fit and no room is left for the caption.
        const FrameLayout smallest(FrameMetrics(), QSize(114, 30));
        QCOMPARE(smallest.captionTextRect().width(), 0);
        // At 114 x 30 the client is 114 - 8 wide and 30 - 26 - 4 = 0 high.
        QCOMPARE(smallest.clientRect().size(), QSize(106, 0));
    }

    // A frame whose sides differ, as a skin may describe it.
    void skinnedPieces()
    {
        FrameMetrics metrics;
        metrics.borderLeft = 2;
        metrics.borderTop = 3;
        metrics.borderRight = 5;
        metrics.borderBottom = 6;
        metrics.captionHeight = 30;
        metrics.buttonWidth = 30;
        metrics.buttonHeight = 22;
        metrics.buttonSpacing = 1;
        metrics.buttonTop = 4;
        metrics.buttonsRight = 7;
        metrics.systemButtonLeft = 9;
        metrics.textLeft = 45;
        metrics.textTop = 2;
        metrics.textRight = 8;
        metrics.textBottom = 1;
        const FrameLayout layout(metrics, QSize(600, 400));
        // The top margin is borderTop 3 plus captionHeight 30. The client fills the rest: 600 - 2
        // - 5 wide and 400 - 33 - 6 high.
        QCOMPARE(layout.margins(), QMargins(2, 33, 5, 6));
        QCOMPARE(layout.clientRect(), QRect(2, 33, 593, 361));
        QCOMPARE(layout.captionBarRect(), QRect(2, 3, 593, 30));
        // The system-menu button sits systemButtonLeft 9 past the left border and buttonTop 4
        // below the top border.
        QCOMPARE(layout.buttonRect(FrameButton::SystemMenu), QRect(11, 7, 30, 22));
        // The bar ends at 595: close 558..587, maximize 527..556, minimize 496..525.
        QCOMPARE(layout.buttonRect(FrameButton::Close), QRect(558, 7, 30, 22));
        QCOMPARE(layout.buttonRect(FrameButton::Maximize), QRect(527, 7, 30, 22));
        QCOMPARE(layout.buttonRect(FrameButton::Minimize), QRect(496, 7, 30, 22));
        // The text starts at borderLeft 2 + textLeft 45 = 47 and ends at 488, textRight 8 short of
        // the minimize button. Vertically it keeps textTop 2 from the bar's top and textBottom 1
        // from its bottom, covering rows 5 to 31.
        QCOMPARE(layout.captionTextRect(), QRect(47, 5, 441, 27));
        // Rows 0 to 2 are the top border, rows 3 to 32 the caption and row 33 on the client.
        // Column 595 begins the 5-pixel right border, and row 394 begins the 6-pixel bottom
        // border.
        QCOMPARE(layout.hitTest(QPoint(300, 2), true), FrameZone::Top);
        QCOMPARE(layout.hitTest(QPoint(300, 3), true), FrameZone::Caption);
        QCOMPARE(layout.hitTest(QPoint(300, 32), true), FrameZone::Caption);
        QCOMPARE(layout.hitTest(QPoint(300, 33), true), FrameZone::Client);
        QCOMPARE(layout.hitTest(QPoint(594, 200), true), FrameZone::Client);
        QCOMPARE(layout.hitTest(QPoint(595, 200), true), FrameZone::Right);
        QCOMPARE(layout.hitTest(QPoint(300, 394), true), FrameZone::Bottom);
        // borderTop 3 + captionHeight 30 + borderBottom 6 = 39.
        QCOMPARE(FrameLayout::rolledUpHeight(metrics), 39);
        // 2 + 45 + 8 + 3 * 30 + 2 * 1 + 7 + 5
        QCOMPARE(FrameLayout::minimumSize(metrics), QSize(159, 39));
    }

    void hitTest_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("resizable");
        QTest::addColumn<int>("zone");
        const auto row = [](const char *tag, QPoint point, bool resizable, FrameZone zone) {
            QTest::newRow(tag) << point << resizable << int(zone);
        };
        row("caption", QPoint(400, 15), true, FrameZone::Caption);
        row("caption's last row", QPoint(400, 25), true, FrameZone::Caption);
        row("client's first row", QPoint(400, 26), true, FrameZone::Client);
        row("client", QPoint(400, 200), true, FrameZone::Client);
        // The system-menu button covers 7 to 27 across and 6 to 23 down, both ends included. The
        // point just past it, at 28, is caption.
        row("system-menu button", QPoint(7, 6), true, FrameZone::SystemMenuButton);
        row("system-menu button's far corner", QPoint(27, 23), true, FrameZone::SystemMenuButton);
        row("beside the system-menu button", QPoint(28, 10), true, FrameZone::Caption);
        row("minimize button", QPoint(800, 10), true, FrameZone::MinimizeButton);
        // x 817 lies in the 2-pixel gap after the minimize button, which ends at 816.
        row("between minimize and maximize", QPoint(817, 10), true, FrameZone::Caption);
        row("maximize button", QPoint(830, 10), true, FrameZone::MaximizeButton);
        row("close button", QPoint(862, 23), true, FrameZone::CloseButton);
        row("left edge", QPoint(3, 200), true, FrameZone::Left);
        row("right edge", QPoint(866, 200), true, FrameZone::Right);
        row("top edge", QPoint(400, 3), true, FrameZone::Top);
        row("top edge above the close button", QPoint(850, 1), true, FrameZone::Top);
        row("bottom edge", QPoint(400, 475), true, FrameZone::Bottom);
        row("top-left corner", QPoint(0, 0), true, FrameZone::TopLeft);
        // Corner zones reach 12 pixels along each edge. A point 11 from a corner is still the
        // corner and one 12 away is the plain edge, as 869 - 857 = 12 at the bottom right.
        row("top edge near the left", QPoint(11, 2), true, FrameZone::TopLeft);
        row("left edge near the top", QPoint(2, 11), true, FrameZone::TopLeft);
        row("left edge below the corner", QPoint(2, 12), true, FrameZone::Left);
        row("top-right corner", QPoint(869, 0), true, FrameZone::TopRight);
        row("bottom-left corner", QPoint(0, 478), true, FrameZone::BottomLeft);
        row("bottom-right corner", QPoint(869, 478), true, FrameZone::BottomRight);
        row("bottom edge near the right", QPoint(858, 477), true, FrameZone::BottomRight);
        row("bottom edge short of the corner", QPoint(857, 477), true, FrameZone::Bottom);
        // A point past the window's right side is reported as client.
        row("outside", QPoint(870, 200), true, FrameZone::Client);
        // Without resizing, the top edge drags the window like the caption, the other edges are
        // plain border, and the buttons keep their zones.
        row("fixed: top edge moves", QPoint(400, 1), false, FrameZone::Caption);
        row("fixed: top-left corner moves", QPoint(0, 0), false, FrameZone::Caption);
        row("fixed: left edge", QPoint(2, 200), false, FrameZone::Border);
        row("fixed: bottom edge", QPoint(400, 477), false, FrameZone::Border);
        row("fixed: bottom-right corner", QPoint(869, 478), false, FrameZone::Border);
        row("fixed: buttons still work", QPoint(850, 10), false, FrameZone::CloseButton);
    }
    void hitTest()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, resizable);
        QFETCH(int, zone);
        QCOMPARE(int(plainLayout().hitTest(point, resizable)), zone);
    }

    // A right click opens the system menu over the caption bar's whole height, its bottom
    // rows included (they lie below the bar's own height, offset by the top border).
    void systemMenuZones_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("resizable");
        QTest::addColumn<bool>("opens");
        QTest::newRow("caption") << QPoint(400, 15) << true << true;
        QTest::newRow("caption's first row") << QPoint(400, 4) << true << true;
        QTest::newRow("caption's row at the bar's height") << QPoint(400, 22) << true << true;
        QTest::newRow("caption's last row") << QPoint(400, 25) << true << true;
        QTest::newRow("client's first row") << QPoint(400, 26) << true << false;
        QTest::newRow("system-menu button") << QPoint(10, 10) << true << true;
        QTest::newRow("close button's last row") << QPoint(850, 23) << true << true;
        QTest::newRow("top edge resizes") << QPoint(400, 1) << true << false;
        QTest::newRow("left edge beside the bar resizes") << QPoint(2, 15) << true << false;
        QTest::newRow("bottom edge") << QPoint(400, 477) << true << false;
        QTest::newRow("fixed: top edge belongs to the bar") << QPoint(400, 1) << false << true;
        // With resizing off, the left border beside the bar (y 24) opens the menu, but beside the
        // client (y 200) it does not.
        QTest::newRow("fixed: border beside the bar") << QPoint(2, 24) << false << true;
        QTest::newRow("fixed: border beside the client") << QPoint(2, 200) << false << false;
        QTest::newRow("client") << QPoint(400, 200) << false << false;
    }
    void systemMenuZones()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, resizable);
        QFETCH(bool, opens);
        QCOMPARE(opensSystemMenu(plainLayout().hitTest(point, resizable)), opens);
    }

    // The edges a resize handed to the window system drags, for each zone.
    void resizeEdges_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("edges");
        const auto row = [](const char *tag, FrameZone zone, Qt::Edges edges) {
            QTest::newRow(tag) << int(zone) << int(edges);
        };
        row("left", FrameZone::Left, Qt::LeftEdge);
        row("right", FrameZone::Right, Qt::RightEdge);
        row("top", FrameZone::Top, Qt::TopEdge);
        row("bottom", FrameZone::Bottom, Qt::BottomEdge);
        // Corner zones combine their two edges. Each zone that does not resize gives no edges.
        row("top-left", FrameZone::TopLeft, Qt::TopEdge | Qt::LeftEdge);
        row("top-right", FrameZone::TopRight, Qt::TopEdge | Qt::RightEdge);
        row("bottom-left", FrameZone::BottomLeft, Qt::BottomEdge | Qt::LeftEdge);
        row("bottom-right", FrameZone::BottomRight, Qt::BottomEdge | Qt::RightEdge);
        row("caption", FrameZone::Caption, {});
        row("plain border", FrameZone::Border, {});
        row("button", FrameZone::CloseButton, {});
        row("client", FrameZone::Client, {});
    }
    void resizeEdges()
    {
        QFETCH(int, zone);
        QFETCH(int, edges);
        QCOMPARE(int(::resizeEdges(FrameZone(zone))), edges);
    }

    void rolledUpHitTest()
    {
        // Rolled up: only the caption bar and the bottom border are left.
        const FrameLayout layout(FrameMetrics(), QSize(870, 30));
        QCOMPARE(layout.hitTest(QPoint(400, 15), false), FrameZone::Caption);
        // In a window 30 high, rows 26 to 29 are the bottom border, reported as Border because
        // resizing is off here.
        QCOMPARE(layout.hitTest(QPoint(400, 27), false), FrameZone::Border);
        QCOMPARE(layout.hitTest(QPoint(850, 10), false), FrameZone::CloseButton);
    }

    void elision_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown");
        // measure gives 7 pixels to each ASCII character, so "abc" is 21 wide and fits a width of
        // exactly 21.
        QTest::newRow("fits with room") << "abc" << 100 << "abc";
        QTest::newRow("fits exactly") << "abc" << 21 << "abc";
        // "abcdef" is 42 wide; "abc..." 42 is too wide for 41, "ab..." 35 fits.
        QTest::newRow("one pixel short") << "abcdef" << 41 << "ab...";
        QTest::newRow("cut lands exactly") << "abcdef" << 35 << "ab...";
        // The six Chinese characters are 84 wide. "青禾..." is 28 + 21 = 49 and fits 55, while one
        // more character would make it 63.
        QTest::newRow("chinese") << "青禾社区小说" << 55 << "青禾...";
        // "青禾V1.0" is 56 wide, past 49, while "青禾..." is exactly 49.
        QTest::newRow("mixed") << "青禾V1.0" << 49 << "青禾...";
        QTest::newRow("one character kept") << "abcdef" << 28 << "a...";
        // Below 28 not even one character fits, yet the ellipsis is kept, even at width 0 where it
        // is wider than the room.
        QTest::newRow("nothing left") << "abcdef" << 27 << "...";
        QTest::newRow("no room at all") << "abc" << 0 << "...";
        // An empty caption stays empty; it does not turn into an ellipsis.
        QTest::newRow("empty caption") << "" << 0 << "";
        // A split pair would leave a lone surrogate that takes no room and seems to fit.
        QTest::newRow("surrogate pair stays whole") << QString::fromUtf8("ab\xF0\x9F\x98\x80"
                                                                         "cd")
                                                    << 35 << "ab...";
        // Kept whole, the pair is 14 wide: "ab" plus the pair plus "..." comes to 49 and fits 49,
        // while adding "c" would make 56.
        QTest::newRow("surrogate pair kept") << QString::fromUtf8("ab\xF0\x9F\x98\x80"
                                                                  "cdef")
                                             << 49 << QString::fromUtf8("ab\xF0\x9F\x98\x80...");
    }
    void elision()
    {
        QFETCH(QString, caption);
        QFETCH(int, width);
        QFETCH(QString, shown);
        QCOMPARE(elideCaption(caption, width, measure), shown);
    }

    void elisionWithAFont()
    {
        // elideCaption also takes QFontMetrics. At the full width the caption comes back whole. At
        // half that width it becomes a prefix plus "..." that fits, where a prefix one character
        // longer would not.
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(14);
        font.setBold(true);
        const QFontMetrics metrics(font);
        const QString caption = QStringLiteral("青禾社区小说写作工具V1.0 Alpha by青禾");
        const int full = metrics.horizontalAdvance(caption);
        QCOMPARE(elideCaption(caption, full, metrics), caption);
        const QString cut = elideCaption(caption, full / 2, metrics);
        QVERIFY(cut.endsWith(QLatin1String("...")));
        QVERIFY(caption.startsWith(cut.chopped(3)));
        QVERIFY(metrics.horizontalAdvance(cut) <= full / 2);
        // One more character would not have fitted.
        const QString longer = caption.left(cut.size() - 3 + 1) + QStringLiteral("...");
        QVERIFY(metrics.horizontalAdvance(longer) > full / 2);
    }
};

// QTEST_MAIN sets up an application object, which the font metrics in elisionWithAFont need.
QTEST_MAIN(TestFrameLayout)
#include "tst_framelayout.moc"
