/*
 * Checks where a window lands when it is moved, given the frame's state and the work area.
 * snapToWorkArea is tested alone first: an edge within 4 pixels of the work area's matching edge,
 * inside or outside, is pulled onto it, and one 5 pixels away is left where it is.
 * FrameState::dragTo then shows a maximized window held at the work area and a rolled-up one moved
 * and snapped. FrameDrag, begun with a zone, the pointer and the starting bounds, turns each later
 * pointer position into new bounds for a caption move or an edge resize, clamped to the minimum
 * size and the work area.
 */
#include "frame/edgesnapping.h"
#include "frame/framedrag.h"
#include "frame/framestate.h"

#include <QTest>

class TestEdgeSnapping : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snapping_data()
    {
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("proposed");
        QTest::addColumn<QPoint>("placed");

        // The work area starts at the origin, and the window is small enough that no two opposite
        // edges can be in range at once.
        const QRect screen(0, 0, 1280, 1000);
        const QSize window(400, 300);
        QTest::newRow("left 4 px inside snaps")
            << screen << window << QPoint(4, 200) << QPoint(0, 200);
        QTest::newRow("left 5 px inside stays")
            << screen << window << QPoint(5, 200) << QPoint(5, 200);
        QTest::newRow("left 4 px outside snaps")
            << screen << window << QPoint(-4, 200) << QPoint(0, 200);
        QTest::newRow("left 5 px outside stays")
            << screen << window << QPoint(-5, 200) << QPoint(-5, 200);
        QTest::newRow("top 4 px inside snaps")
            << screen << window << QPoint(300, 4) << QPoint(300, 0);
        QTest::newRow("top 5 px inside stays")
            << screen << window << QPoint(300, 5) << QPoint(300, 5);
        QTest::newRow("top 4 px outside snaps")
            << screen << window << QPoint(300, -4) << QPoint(300, 0);
        QTest::newRow("top 5 px outside stays")
            << screen << window << QPoint(300, -5) << QPoint(300, -5);
        // The right edge is left + width = 1276 against 1280, and so on.
        QTest::newRow("right 4 px inside snaps")
            << screen << window << QPoint(876, 200) << QPoint(880, 200);
        QTest::newRow("right 5 px inside stays")
            << screen << window << QPoint(875, 200) << QPoint(875, 200);
        QTest::newRow("right 4 px outside snaps")
            << screen << window << QPoint(884, 200) << QPoint(880, 200);
        QTest::newRow("right 5 px outside stays")
            << screen << window << QPoint(885, 200) << QPoint(885, 200);
        // The bottom edge is 696 + 300 = 996, which is 4 short of 1000, so the top moves to 1000 -
        // 300 = 700.
        QTest::newRow("bottom 4 px inside snaps")
            << screen << window << QPoint(300, 696) << QPoint(300, 700);
        QTest::newRow("bottom 5 px inside stays")
            << screen << window << QPoint(300, 695) << QPoint(300, 695);
        QTest::newRow("bottom 4 px outside snaps")
            << screen << window << QPoint(300, 704) << QPoint(300, 700);
        QTest::newRow("bottom 5 px outside stays")
            << screen << window << QPoint(300, 705) << QPoint(300, 705);
        // The left is 3 from 0 and the top is 2 above 0, both within range, so both snap.
        QTest::newRow("corner snaps both ways")
            << screen << window << QPoint(3, -2) << QPoint(0, 0);
        QTest::newRow("far from every edge")
            << screen << window << QPoint(500, 400) << QPoint(500, 400);
        // Left snaps to 0 first; then the right edge, at 1278, is in range and wins.
        QTest::newRow("both horizontal edges: right wins")
            << screen << QSize(1278, 300) << QPoint(1, 200) << QPoint(2, 200);
        // The top at 2 snaps to 0. That leaves the bottom at 997, 3 short of 1000, so the top
        // moves again, to 3.
        QTest::newRow("both vertical edges: bottom wins")
            << screen << QSize(400, 997) << QPoint(300, 2) << QPoint(300, 3);
        // A work area that does not start at the origin (a panel at the top and the left).
        const QRect offset(100, 50, 800, 600);
        const QSize small(200, 100);
        // The offset rows measure from the area's own edges. Left 104 is 4 past 100 and top 46 is
        // 4 above 50. Right 696 + 200 = 896 is 4 short of 900, and bottom 546 + 100 = 646 is 4
        // short of 650.
        QTest::newRow("offset area left")
            << offset << small << QPoint(104, 300) << QPoint(100, 300);
        QTest::newRow("offset area top") << offset << small << QPoint(300, 46) << QPoint(300, 50);
        QTest::newRow("offset area right")
            << offset << small << QPoint(696, 300) << QPoint(700, 300);
        QTest::newRow("offset area bottom")
            << offset << small << QPoint(300, 546) << QPoint(300, 550);
        // The point (2, 2) is 98 and 48 pixels from the area's left and top, so the screen's
        // origin does not pull it.
        QTest::newRow("offset area origin is no edge")
            << offset << small << QPoint(2, 2) << QPoint(2, 2);
    }
    void snapping()
    {
        QFETCH(QRect, workArea);
        QFETCH(QSize, size);
        QFETCH(QPoint, proposed);
        QFETCH(QPoint, placed);
        QCOMPARE(snapToWorkArea(proposed, size, workArea), placed);
    }

    // Dragging a maximized window returns the work area's top left, (0, 0), in place of the
    // proposed (300, 200).
    void maximizedDragStaysPut()
    {
        const QRect workArea(0, 0, 1280, 1000);
        FrameState state;
        state.maximize(QRect(206, 137, 870, 479), workArea);
        QCOMPARE(state.dragTo(workArea, QPoint(300, 200), workArea), QPoint(0, 0));
    }

    void rolledUpDragMoves()
    {
        const QRect workArea(0, 0, 1280, 1000);
        FrameState state;
        // The rolled-up window is 30 high. It moves to the proposed point and still snaps: 3 from
        // the left goes to 0.
        const QRect rolled = *state.rollUp(QRect(206, 137, 870, 479), 30);
        QCOMPARE(state.dragTo(rolled, QPoint(300, 200), workArea), QPoint(300, 200));
        QCOMPARE(state.dragTo(rolled, QPoint(3, 200), workArea), QPoint(0, 200));
    }

    // The drag works from where it started, so the window follows the pointer by its offset.
    void captionDrag_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("bounds");
        // Each row starts from the pointer at (500, 150) over bounds at (206, 137). A pointer at
        // (400, 250) moves the window by (-100, +100) to (106, 237). At (298, 150) its left would
        // be 4, so it snaps to 0.
        QTest::newRow("moves with the pointer") << QPoint(400, 250) << QRect(106, 237, 870, 479);
        QTest::newRow("4 px from the left snaps") << QPoint(298, 150) << QRect(0, 137, 870, 479);
        QTest::newRow("5 px from the left stays") << QPoint(299, 150) << QRect(5, 137, 870, 479);
        // Each position is worked out afresh from the drag's start, so with the pointer at 310 the
        // left is 16 and follows the pointer again.
        QTest::newRow("back out of range follows again")
            << QPoint(310, 150) << QRect(16, 137, 870, 479);
    }
    void captionDrag()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QRect, bounds);
        FrameState state;
        FrameDrag drag;
        drag.begin(FrameZone::Caption, QPoint(500, 150), QRect(206, 137, 870, 479));
        QCOMPARE(drag.boundsFor(pointer, state, QRect(0, 0, 1280, 1000), QSize(114, 30)), bounds);
    }

    void maximizedCaptionDragLeavesWindow()
    {
        const QRect workArea(0, 0, 1280, 1000);
        FrameState state;
        state.maximize(QRect(206, 137, 870, 479), workArea);
        FrameDrag drag;
        drag.begin(FrameZone::Caption, QPoint(500, 10), workArea);
        // With the window maximized, a caption drag returns the work area unchanged, so the window
        // stays where it is.
        QCOMPARE(drag.boundsFor(QPoint(700, 300), state, workArea, QSize(114, 30)), workArea);
    }

    void edgeDrag_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("bounds");
        const auto zone = [](FrameZone z) { return int(z); };
        // Start: 206, 137, 870 x 479; minimum 114 x 30; work area 1280 x 1000.
        QTest::newRow("right grows")
            << zone(FrameZone::Right) << QPoint(50, 9) << QRect(206, 137, 920, 479);
        // Left moves the left edge and keeps the right edge at 206 + 870 = 1076, so x 176 gives
        // width 900.
        QTest::newRow("left grows leftwards")
            << zone(FrameZone::Left) << QPoint(-30, 9) << QRect(176, 137, 900, 479);
        QTest::newRow("top shrinks downwards")
            << zone(FrameZone::Top) << QPoint(9, 40) << QRect(206, 177, 870, 439);
        QTest::newRow("bottom grows")
            << zone(FrameZone::Bottom) << QPoint(9, 21) << QRect(206, 137, 870, 500);
        QTest::newRow("bottom-right both")
            << zone(FrameZone::BottomRight) << QPoint(10, 20) << QRect(206, 137, 880, 499);
        QTest::newRow("top-left both")
            << zone(FrameZone::TopLeft) << QPoint(-6, -7) << QRect(200, 130, 876, 486);
        QTest::newRow("top-right both")
            << zone(FrameZone::TopRight) << QPoint(6, -7) << QRect(206, 130, 876, 486);
        QTest::newRow("bottom-left both")
            << zone(FrameZone::BottomLeft) << QPoint(-6, 7) << QRect(200, 137, 876, 486);
        // Dragging left by 900 would leave a width of -30. The width is held at the minimum 114
        // with the right edge kept, so x = 1076 - 114 = 962.
        QTest::newRow("left stops at the minimum width")
            << zone(FrameZone::Left) << QPoint(900, 0) << QRect(962, 137, 114, 479);
        // The top works the same way: the bottom stays at 137 + 479 = 616, the height stops at 30
        // and y = 586.
        QTest::newRow("top stops at the minimum height")
            << zone(FrameZone::Top) << QPoint(0, 600) << QRect(206, 586, 870, 30);
        // The width 870 + 900 is capped at the work area's width 1280, while x stays 206.
        QTest::newRow("right stops at the work area's width")
            << zone(FrameZone::Right) << QPoint(900, 0) << QRect(206, 137, 1280, 479);
        QTest::newRow("bottom stops at the work area's height")
            << zone(FrameZone::Bottom) << QPoint(0, 900) << QRect(206, 137, 870, 1000);
    }
    void edgeDrag()
    {
        QFETCH(int, zone);
        QFETCH(QPoint, delta);
        QFETCH(QRect, bounds);
        FrameState state;
        FrameDrag drag;
        const QPoint start(300, 300);
        drag.begin(FrameZone(zone), start, QRect(206, 137, 870, 479));
        QCOMPARE(drag.boundsFor(start + delta, state, QRect(0, 0, 1280, 1000), QSize(114, 30)),
                 bounds);
    }

    void edgeDragNeedsTheNormalState_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("rolled up") << false;
        QTest::newRow("maximized") << true;
    }
    void edgeDragNeedsTheNormalState()
    {
        QFETCH(bool, maximized);
        const QRect workArea(0, 0, 1280, 1000);
        FrameState state;
        // Both calls return the changed bounds as an optional. A bottom-right drag from either
        // state leaves those bounds as they are.
        const QRect bounds = maximized ? *state.maximize(QRect(206, 137, 870, 479), workArea)
                                       : *state.rollUp(QRect(206, 137, 870, 479), 30);
        FrameDrag drag;
        drag.begin(FrameZone::BottomRight, QPoint(300, 300), bounds);
        QCOMPARE(drag.boundsFor(QPoint(250, 340), state, workArea, QSize(114, 30)), bounds);
    }
};

// Runs with no application object.
QTEST_APPLESS_MAIN(TestEdgeSnapping)
#include "tst_edgesnapping.moc"
