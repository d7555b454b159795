#include "frame/framepolicy.h"

#include <QTest>

class TestFramePolicy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only a Wayland compositor places the window itself; under X11, window manager or not,
    // and offscreen the frame does.
    void placedByTheWindowSystem_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("placed");
        QTest::newRow("wayland") << "wayland" << true;
        QTest::newRow("wayland with EGL") << "wayland-egl" << true;
        QTest::newRow("xcb") << "xcb" << false;
        QTest::newRow("offscreen") << "offscreen" << false;
        QTest::newRow("no platform") << "" << false;
    }
    void placedByTheWindowSystem()
    {
        QFETCH(QString, platform);
        QFETCH(bool, placed);
        QCOMPARE(::windowSystemPlacesWindows(platform), placed);
    }
};

QTEST_APPLESS_MAIN(TestFramePolicy)
#include "tst_framepolicy.moc"
