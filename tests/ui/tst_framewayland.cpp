// The frame on a real Wayland compositor, where the window system places and sizes the
// window. tests/e2e/e2e_wayland.sh runs this under a headless weston; elsewhere it fails at
// once rather than pass without a compositor. A size set while the compositor holds the
// window maximized (or before it has answered a change of state) is a protocol error that
// ends the program, so each step below would also end this test.
#include "ui/createchild.h"
#include "ui/tbsbusinessskinform.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <memory>

class TestFrameWayland : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    TbsBusinessSkinForm *m_frame = nullptr;
    // The plain frame round 300 x 200 client pixels.
    const QSize m_normal{308, 230};

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland")); }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle(QStringLiteral("frame on wayland"));
        m_window->resize(300, 200);
        m_frame = createChild<TbsBusinessSkinForm>(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(m_window->size(), m_normal);
    }
    void cleanup() { m_window.reset(); }

    void maximizeAndRestoreThroughTheCompositor()
    {
        QVERIFY(m_frame->isPlacedThroughWindowSystem());
        m_frame->maximizeWindow();
        QVERIFY(m_frame->state().isMaximized());
        // The compositor gives the size: its output less its panel, larger either way.
        QTRY_VERIFY(m_window->width() > m_normal.width() && m_window->height() > m_normal.height());
        QVERIFY(m_window->isMaximized());
        const QSize maximized = m_window->size();
        // Held at that size: a roll-up is not made.
        m_frame->rollUpWindow();
        QVERIFY(!m_frame->state().isRolledUp());
        QTest::qWait(200);
        QCOMPARE(m_window->size(), maximized);

        m_frame->restoreWindow();
        QVERIFY(!m_frame->state().isMaximized());
        QTRY_COMPARE(m_window->size(), m_normal);
        QVERIFY(!m_window->isMaximized());
    }

    void rollUpInTheNormalState()
    {
        m_frame->rollUpWindow();
        QTRY_COMPARE(m_window->size(), QSize(308, 30));
        m_frame->unrollWindow();
        QTRY_COMPARE(m_window->size(), m_normal);
        // Rolled up, then maximized and restored: the compositor gives back the bar.
        m_frame->rollUpWindow();
        QTRY_COMPARE(m_window->size(), QSize(308, 30));
        m_frame->maximizeWindow();
        QTRY_VERIFY(m_window->height() > m_normal.height());
        m_frame->restoreWindow();
        QTRY_COMPARE(m_window->size(), QSize(308, 30));
        QVERIFY(m_frame->state().isRolledUp());
        m_frame->unrollWindow();
        QTRY_COMPARE(m_window->size(), m_normal);
    }

    // A maximize the compositor makes on its own comes to the frame as a change of state.
    void followsTheCompositor()
    {
        m_window->windowHandle()->setWindowStates(Qt::WindowMaximized);
        QTRY_VERIFY(m_window->height() > m_normal.height());
        QVERIFY(m_frame->state().isMaximized());
        m_frame->restoreWindow();
        QTRY_COMPARE(m_window->size(), m_normal);
        QVERIFY(!m_frame->state().isMaximized());
    }
};

QTEST_MAIN(TestFrameWayland)
#include "tst_framewayland.moc"
