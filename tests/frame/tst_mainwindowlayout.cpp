/*
 * Checks the pure geometry rules of MainWindowLayout against worked pixel values, so no
 * application object is needed. The rounding rows pin roundHalfAwayFromZero, which the other rules
 * depend on. The about-panel rows check that aboutPanelTopLeft and place agree: the panel's centre
 * scales with the client size and its 297 x 217 size does not. The control rows check that place
 * gives fixed-width side columns, an editor filling the rest, and offsets everything by the
 * client's own top-left.
 */
#include "frame/mainwindowlayout.h"

#include <QTest>

class TestMainWindowLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rounding_data()
    {
        QTest::addColumn<qint64>("numerator");
        QTest::addColumn<qint64>("denominator");
        QTest::addColumn<qint64>("rounded");
        QTest::newRow("exact") << qint64(872) << qint64(2) << qint64(436);
        // 5 / 2 is 2.5, which rounds to 3; the negative row mirrors it to -3.
        QTest::newRow("half up") << qint64(5) << qint64(2) << qint64(3);
        QTest::newRow("negative half away from zero") << qint64(-5) << qint64(2) << qint64(-3);
        QTest::newRow("below half") << qint64(1) << qint64(4) << qint64(0);
        QTest::newRow("above half") << qint64(3) << qint64(4) << qint64(1);
        QTest::newRow("negative below half") << qint64(-1) << qint64(4) << qint64(0);
        QTest::newRow("negative above half") << qint64(-3) << qint64(4) << qint64(-1);
        // A negative denominator flips the sign like a negative numerator: 7 / -2 is -3.5, which
        // goes to -4.
        QTest::newRow("negative denominator") << qint64(7) << qint64(-2) << qint64(-4);
        QTest::newRow("zero") << qint64(0) << qint64(9) << qint64(0);
    }
    void rounding()
    {
        QFETCH(qint64, numerator);
        QFETCH(qint64, denominator);
        QFETCH(qint64, rounded);
        // Each row rounds numerator / denominator once, so the sign rule and the half rule are
        // both checked on the same call.
        QCOMPARE(MainWindowLayout::roundHalfAwayFromZero(numerator, denominator), rounded);
    }

    // The panel's centre (436, 212 as designed) scales with the client size; its size stays.
    void aboutPanelKeepsItsProportionalCentre_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QPoint>("topLeft");
        // Half the panel size, 148 and 108, is taken off the centre, as 436 - 148 = 288 and 212 -
        // 108 = 104 show. The zero-size row shows the same offset alone.
        QTest::newRow("design size") << QSize(862, 449) << QPoint(288, 104);
        QTest::newRow("doubled") << QSize(1724, 898) << QPoint(724, 316);
        // 436 x 1000 / 862 = 505.8 rounds to 506, less 148 is 358; 212 x 600 / 449 = 283.3 rounds
        // to 283, less 108 is 175.
        QTest::newRow("1000 x 600") << QSize(1000, 600) << QPoint(358, 175);
        // 436 x 1200 / 862 = 606.96, 212 x 300 / 449 = 141.65
        QTest::newRow("wide and low") << QSize(1200, 300) << QPoint(459, 34);
        // 436 x 431 / 862 = 218, 212 x 224 / 449 = 105.77: the panel leaves the client area
        QTest::newRow("halved") << QSize(431, 224) << QPoint(70, -2);
        QTest::newRow("no client area") << QSize(0, 0) << QPoint(-148, -108);
    }
    void aboutPanelKeepsItsProportionalCentre()
    {
        QFETCH(QSize, client);
        QFETCH(QPoint, topLeft);
        // The standalone top-left rule and the one place uses must give the same point.
        QCOMPARE(MainWindowLayout::aboutPanelTopLeft(client), topLeft);
        const MainWindowLayout::Geometry geometry =
            MainWindowLayout::place(QRect(QPoint(), client));
        QCOMPARE(geometry.aboutPanel, QRect(topLeft, QSize(297, 217)));
    }

    void alignedControls_data()
    {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<QRect>("editor");
        QTest::addColumn<QRect>("scrollBar");
        // Every row has a command panel 121 wide on the left and a scroll bar 19 wide on the
        // right; the editor takes the width between them, 862 - 121 - 19 = 722 here.
        QTest::newRow("design size") << QRect(0, 0, 862, 449) << QRect(0, 0, 121, 449)
                                     << QRect(121, 0, 722, 449) << QRect(843, 0, 19, 449);
        QTest::newRow("larger") << QRect(0, 0, 1280, 700) << QRect(0, 0, 121, 700)
                                << QRect(121, 0, 1140, 700) << QRect(1261, 0, 19, 700);
        QTest::newRow("inside frame margins")
            << QRect(4, 34, 862, 449) << QRect(4, 34, 121, 449) << QRect(125, 34, 722, 449)
            << QRect(847, 34, 19, 449);
        QTest::newRow("exactly the two edges") << QRect(0, 0, 140, 100) << QRect(0, 0, 121, 100)
                                               << QRect(121, 0, 0, 100) << QRect(121, 0, 19, 100);
        // In a 100-wide client the editor's width stays at 0 rather than going negative. The
        // scroll bar still sits at the right edge, 100 - 19 = 81, and so overlaps the panel.
        QTest::newRow("narrower than the two edges")
            << QRect(0, 0, 100, 100) << QRect(0, 0, 121, 100) << QRect(121, 0, 0, 100)
            << QRect(81, 0, 19, 100);
    }
    void alignedControls()
    {
        QFETCH(QRect, client);
        QFETCH(QRect, panel);
        QFETCH(QRect, editor);
        QFETCH(QRect, scrollBar);
        const MainWindowLayout::Geometry geometry = MainWindowLayout::place(client);
        QCOMPARE(geometry.commandPanel, panel);
        QCOMPARE(geometry.editor, editor);
        QCOMPARE(geometry.scrollBar, scrollBar);
    }

    // Inside frame margins the rule scales the client size and places relative to the client.
    void aboutPanelInsideFrameMargins()
    {
        const MainWindowLayout::Geometry geometry =
            MainWindowLayout::place(QRect(4, 34, 1000, 600));
        // These are the 1000 x 600 offsets from the data rows, shifted by the client's top-left.
        QCOMPARE(geometry.aboutPanel, QRect(4 + 358, 34 + 175, 297, 217));
    }
};

QTEST_APPLESS_MAIN(TestMainWindowLayout)
#include "tst_mainwindowlayout.moc"
