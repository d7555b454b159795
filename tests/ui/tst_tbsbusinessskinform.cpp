#include "skin/skin.h"
#include "skin/skinnames.h"
#include "skin/tbscompressedstoredskin.h"
#include "skin/tbsskindata.h"
#include "ui/createchild.h"
#include "ui/skinnedcontrol.h"
#include "ui/skinstyle.h"
#include "ui/tbsbusinessskinform.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// What the replaced menu call saw: the position and the entries as the user would read them.
struct MenuCapture
{
    int shown = 0;
    QPoint position;
    QStringList texts;
    QList<int> itemHeights;
    // What drew the menu: the style, and the skin object it drew from (none: the plain look).
    const QStyle *style = nullptr;
    const SkinObject *skinObject = nullptr;
    // The entry to choose, by its text's beginning; empty chooses nothing.
    QString choose;
    // Run while "the menu is open", given the menu.
    std::function<void(QMenu &)> whileOpen;
};

// A skin with a frame whose sides all differ from the plain frame's and from each other.
Skin frameSkin()
{
    SkinObject border(SkinNames::Border);
    border.setMetric(QStringLiteral("left"), 2);
    border.setMetric(QStringLiteral("top"), 3);
    border.setMetric(QStringLiteral("right"), 5);
    border.setMetric(QStringLiteral("bottom"), 6);
    SkinObject caption(SkinNames::Caption);
    caption.setMetric(QStringLiteral("height"), 30);
    SkinObject buttons(SkinNames::CaptionButtons);
    buttons.setMetric(QStringLiteral("width"), 30);
    buttons.setMetric(QStringLiteral("height"), 22);
    buttons.setMetric(QStringLiteral("spacing"), 1);
    buttons.setMetric(QStringLiteral("marginRight"), 7);
    buttons.setMetric(QStringLiteral("marginTop"), 4);
    buttons.setMetric(QStringLiteral("sysMenuLeft"), 9);
    // Pictures for the close button at rest and for the restore button, in flat colours.
    QImage sheet(60, 22, QImage::Format_ARGB32);
    sheet.fill(QColor(255, 0, 0));
    for (int y = 0; y < 22; ++y)
        for (int x = 30; x < 60; ++x)
            sheet.setPixelColor(x, y, QColor(0, 0, 255));
    buttons.setPicture(QStringLiteral("sheet"), sheet);
    using SkinNames::ButtonState;
    using SkinNames::CaptionButton;
    buttons.setPiece(SkinNames::captionButtonPiece(CaptionButton::Close, ButtonState::Normal, true),
                     QStringLiteral("sheet"), QRect(0, 0, 30, 22));
    buttons.setPiece(
        SkinNames::captionButtonPiece(CaptionButton::Restore, ButtonState::Normal, true),
        QStringLiteral("sheet"), QRect(30, 0, 30, 22));
    // The skin style draws a menu whose object has a background.
    SkinObject menu(SkinNames::Menu);
    menu.setMetric(QStringLiteral("itemHeight"), 24);
    menu.setColor(QStringLiteral("background"), QColor(250, 250, 240));

    Skin skin(QStringLiteral("frame test"));
    skin.addObject(border);
    skin.addObject(caption);
    skin.addObject(buttons);
    skin.addObject(menu);
    return skin;
}

} // namespace

class TestTbsBusinessSkinForm : public QObject
{
    Q_OBJECT

private:
    // A window of 300 x 200 client pixels at 100, 100 of the offscreen screen (800 x 800).
    std::unique_ptr<QWidget> m_window;
    TbsBusinessSkinForm *m_frame = nullptr;
    // The style the program draws its skinned controls with, the frame's menu among them.
    std::unique_ptr<SkinStyle> m_style;
    MenuCapture m_menu;

    QPoint global(QPoint local) const { return m_frame->mapToGlobal(local); }

    // Sends a mouse event at a global position, as the window system would.
    void mouse(QEvent::Type type, QPoint globalPos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(m_frame->mapFromGlobal(globalPos)), QPointF(globalPos),
                          button, buttons, Qt::NoModifier);
        QApplication::sendEvent(m_frame, &event);
    }
    void press(QPoint local, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, global(local), button, button);
    }
    void release(QPoint local, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonRelease, global(local), button, Qt::NoButton);
    }
    void doubleClick(QPoint local)
    {
        mouse(QEvent::MouseButtonDblClick, global(local), Qt::LeftButton, Qt::LeftButton);
        release(local);
    }
    // Drags from a point of the window by a distance, in steps as a hand would.
    void drag(QPoint local, QPoint distance)
    {
        const QPoint start = global(local);
        mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            mouse(QEvent::MouseMove, start + distance * step / 4, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, start + distance, Qt::LeftButton, Qt::NoButton);
    }

    // A fresh window of 300 x 200 client pixels at 100, 100 with its frame.
    void openWindow(TbsSkinData *skinData = nullptr)
    {
        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle(QStringLiteral("青禾社区小说写作工具V1.0 Alpha by青禾"));
        m_window->setGeometry(100, 100, 300, 200);
        m_frame = createChild<TbsBusinessSkinForm>(m_window.get(), skinData);
        m_style.reset();
        if (skinData) {
            m_style = std::make_unique<SkinStyle>(*skinData);
            m_frame->setStyle(m_style.get());
        }
        m_menu = MenuCapture();
        m_frame->setMenuExec([this](QMenu &menu, const QPoint &position) -> QAction * {
            ++m_menu.shown;
            m_menu.position = position;
            m_menu.texts.clear();
            m_menu.itemHeights.clear();
            m_menu.style = menu.style();
            const SkinnedControl *skinned = SkinnedControl::of(&menu);
            m_menu.skinObject = skinned ? skinned->skinObject() : nullptr;
            QAction *chosen = nullptr;
            for (QAction *action : menu.actions()) {
                m_menu.texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (!action->isSeparator())
                    m_menu.itemHeights << menu.actionGeometry(action).height();
                if (!m_menu.choose.isEmpty() && action->text().startsWith(m_menu.choose))
                    chosen = action;
            }
            if (m_menu.whileOpen)
                m_menu.whileOpen(menu);
            return chosen;
        });
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

private Q_SLOTS:
    void init() { openWindow(); }
    void cleanup()
    {
        // The window draws through the style until it is gone.
        m_window.reset();
        m_style.reset();
    }

    void framesTheWindowAroundItsClientArea()
    {
        QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(m_window->geometry(), QRect(100, 100, 308, 230));
        QCOMPARE(m_window->contentsRect(), QRect(4, 26, 300, 200));
        QCOMPARE(m_frame->geometry(), QRect(0, 0, 308, 230));
        m_window->resize(400, 300);
        QCOMPARE(m_frame->geometry(), QRect(0, 0, 400, 300));
    }

    // Close, minimize and maximize act on a left-button release over the pressed button only.
    void buttonsActOnRelease_data()
    {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("result");
        // In the 308-pixel window: minimize at 234, maximize at 257, close at 280; all 6..23 high.
        const QPoint minimize(240, 12);
        const QPoint maximize(262, 12);
        const QPoint close(290, 12);
        const int left = Qt::LeftButton;
        QTest::newRow("close") << close << close << left << "closed";
        QTest::newRow("close released on the caption")
            << close << QPoint(150, 12) << left << "normal";
        QTest::newRow("close released on maximize") << close << maximize << left << "normal";
        QTest::newRow("close with the right button")
            << close << close << int(Qt::RightButton) << "normal";
        QTest::newRow("minimize") << minimize << minimize << left << "minimized";
        QTest::newRow("minimize released off it")
            << minimize << QPoint(240, 100) << left << "normal";
        QTest::newRow("maximize") << maximize << maximize << left << "maximized";
        QTest::newRow("maximize released off it")
            << maximize << QPoint(262, 30) << left << "normal";
        QTest::newRow("press on the caption, release on close")
            << QPoint(150, 12) << close << left << "normal";
    }
    void buttonsActOnRelease()
    {
        QFETCH(QPoint, pressAt);
        QFETCH(QPoint, releaseAt);
        QFETCH(int, button);
        QFETCH(QString, result);
        press(pressAt, Qt::MouseButton(button));
        // Nothing happens on the press itself.
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_frame->state().isMaximized());
        release(releaseAt, Qt::MouseButton(button));
        QString state = QStringLiteral("normal");
        if (!m_window->isVisible())
            state = QStringLiteral("closed");
        else if (m_window->isMinimized())
            state = QStringLiteral("minimized");
        else if (m_frame->state().isMaximized())
            state = QStringLiteral("maximized");
        QCOMPARE(state, result);
        if (result == QLatin1String("maximized"))
            QCOMPARE(m_window->geometry(), m_window->screen()->availableGeometry());
        if (result == QLatin1String("normal"))
            QCOMPARE(m_window->geometry(), QRect(100, 100, 308, 230));
    }

    void maximizeButtonRestores()
    {
        QTest::mouseClick(m_frame, Qt::LeftButton, {}, QPoint(262, 12));
        QCOMPARE(m_window->geometry(), QRect(0, 0, 800, 800));
        // The restore button sits at the same place from the maximized window's right.
        QTest::mouseClick(m_frame, Qt::LeftButton, {}, QPoint(800 - 308 + 262, 12));
        QVERIFY(!m_frame->state().isMaximized());
        QCOMPARE(m_window->geometry(), QRect(100, 100, 308, 230));
    }

    void systemMenuDropsBelowItsButton()
    {
        press(QPoint(10, 10));
        QCOMPARE(m_menu.shown, 1);
        // The button spans 7..27 by 6..23: the menu's corner is just below its bottom-left.
        QCOMPARE(m_menu.position, global(QPoint(7, 24)));
        QCOMPARE(m_menu.texts,
                 QStringList({QStringLiteral("最小化(&n)"), QStringLiteral("最大化(&x)"),
                              QStringLiteral("向上卷拢(&l)"), QStringLiteral("-"),
                              QStringLiteral("关闭(&C)\tAlt+F4")}));
        QCOMPARE(m_menu.itemHeights, QList<int>({20, 20, 20, 20}));
        QVERIFY(!m_menu.skinObject);
        release(QPoint(10, 10));
        QVERIFY(m_window->isVisible());
    }

    void rightClickOpensTheMenuAtThePointer_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("opens");
        QTest::newRow("caption") << QPoint(150, 12) << true;
        QTest::newRow("close button") << QPoint(290, 12) << true;
        QTest::newRow("left end of the bar") << QPoint(5, 12) << true;
        // The bar runs from 4 to 26 pixels down: its last rows lie past its own height.
        QTest::newRow("bar's row at its own height") << QPoint(150, 22) << true;
        QTest::newRow("bar's last row") << QPoint(150, 25) << true;
        QTest::newRow("client's first row") << QPoint(150, 26) << false;
        QTest::newRow("top edge resizes, no menu") << QPoint(150, 1) << false;
        QTest::newRow("bottom border") << QPoint(150, 228) << false;
        QTest::newRow("left border") << QPoint(1, 100) << false;
    }
    void rightClickOpensTheMenuAtThePointer()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, opens);
        press(point, Qt::RightButton);
        release(point, Qt::RightButton);
        QCOMPARE(m_menu.shown, opens ? 1 : 0);
        if (opens)
            QCOMPARE(m_menu.position, global(point));
        QVERIFY(m_window->isVisible());
    }

    // The frame's own maximize sets the window's maximized state as well as its bounds, so
    // the window manager and taskbars know it; restoring clears it.
    void maximizeSetsTheWindowState()
    {
        m_frame->maximizeWindow();
        QVERIFY(m_window->isMaximized());
        QCOMPARE(m_window->geometry(), QRect(0, 0, 800, 800));
        m_frame->restoreWindow();
        QVERIFY(!m_window->isMaximized());
        QCOMPARE(m_window->geometry(), QRect(100, 100, 308, 230));
        // Rolled up while maximized, the bar does not fill the screen and is shown normal;
        // un-rolled, it is shown maximized again.
        m_frame->maximizeWindow();
        m_frame->rollUpWindow();
        QVERIFY(m_frame->state().isMaximized());
        QVERIFY(!m_window->isMaximized());
        QCOMPARE(m_window->geometry(), QRect(0, 0, 800, 30));
        m_frame->unrollWindow();
        QVERIFY(m_window->isMaximized());
        QCOMPARE(m_window->geometry(), QRect(0, 0, 800, 800));
        m_frame->restoreWindow();
        QCOMPARE(m_window->geometry(), QRect(100, 100, 308, 230));
    }

    // A window manager that maximizes windows itself is only told the state and sizes the
    // window; a size from the frame first would become the bounds it restores to. Without
    // one the frame sizes the window itself. Either way the restore brings the bounds back.
    void maximizeLeavesTheSizeToAManagerThatMaximizes_data()
    {
        QTest::addColumn<bool>("managerMaximizes");
        QTest::addColumn<QRect>("sizedByTheFrame");
        QTest::newRow("manager maximizes") << true << QRect(100, 100, 308, 230);
        QTest::newRow("no manager") << false << QRect(0, 0, 800, 800);
    }
    void maximizeLeavesTheSizeToAManagerThatMaximizes()
    {
        QFETCH(bool, managerMaximizes);
        QFETCH(QRect, sizedByTheFrame);
        int asked = 0;
        m_frame->setManagerMaximizes([&] {
            ++asked;
            return managerMaximizes;
        });
        m_frame->maximizeWindow();
        QCOMPARE(asked, 1);
        QVERIFY(m_window->isMaximized());
        QCOMPARE(m_window->geometry(), sizedByTheFrame);
        // The offscreen platform then sizes the maximized window as a window manager would.
        QTRY_COMPARE(m_window->geometry(), QRect(0, 0, 800, 800));
        QVERIFY(m_frame->state().isMaximized());
        m_frame->restoreWindow();
        QVERIFY(!m_window->isMaximized());
        QTRY_COMPARE(m_window->geometry(), QRect(100, 100, 308, 230));
    }

    // Another party (the window manager, its shortcut, a tiling layout) maximizes or restores
    // the window: the frame's menu and its caption double-click follow.
    void followsTheWindowSystemsState()
    {
        // The offscreen platform sizes a maximized window as a window manager would.
        m_window->setWindowState(Qt::WindowMaximized);
        QTRY_COMPARE(m_window->geometry(), QRect(0, 0, 800, 800));
        QVERIFY(m_frame->state().isMaximized());
        m_menu.choose.clear();
        press(QPoint(150, 12), Qt::RightButton);
        QVERIFY(m_menu.texts.contains(QStringLiteral("还原(&R)")));
        QVERIFY(!m_menu.texts.contains(QStringLiteral("最大化(&x)")));
        // The double-click restores to where the window was before.
        const QPoint caption(400, 12);
        doubleClick(caption);
        QVERIFY(!m_frame->state().isMaximized());
        QVERIFY(!m_window->isMaximized());
        QCOMPARE(m_window->geometry(), QRect(100, 100, 308, 230));

        // Maximized by the frame, restored by someone else: the next double-click maximizes.
        m_frame->maximizeWindow();
        m_window->setWindowState(Qt::WindowNoState);
        QTRY_VERIFY(!m_frame->state().isMaximized());
        m_window->setGeometry(120, 130, 308, 230);
        QTRY_COMPARE(m_window->geometry(), QRect(120, 130, 308, 230));
        doubleClick(QPoint(150, 12));
        QVERIFY(m_frame->state().isMaximized());
        QCOMPARE(m_window->geometry(), QRect(0, 0, 800, 800));
        doubleClick(QPoint(150, 12));
        QCOMPARE(m_window->geometry(), QRect(120, 130, 308, 230));

        // Minimizing and coming back leaves the frame's state as it was.
        m_frame->maximizeWindow();
        m_window->showMinimized();
        QVERIFY(m_frame->state().isMaximized());
        m_window->showMaximized();
        QVERIFY(m_frame->state().isMaximized());
        m_window->showNormal();
        QTRY_VERIFY(!m_frame->state().isMaximized());
    }

    // The frame's smallest size is the window's, which the window manager gets as a size hint.
    void minimumSizeIsTheWindows()
    {
        QCOMPARE(m_window->minimumSize(), QSize(114, 30));
        TbsSkinData skinData;
        openWindow(&skinData);
        skinData.setSkin(frameSkin());
        // Borders 2 and 5, the system-menu button 9 + 30, the caption's right margin 6, three
        // buttons of 30 one apart and 7 from the end: 151 wide; 3 + 30 + 6 high.
        QCOMPARE(m_window->minimumSize(), QSize(151, 39));
        m_window->resize(10, 10);
        QCOMPARE(m_window->size(), m_window->minimumSize());
    }

    // Where the window system places the window (a Wayland compositor), the caption and the
    // edges hand their drags to it, and maximize goes through the window's state alone; the
    // offscreen platform sizes a maximized window as the compositor would.
    void windowSystemPlacesTheWindow()
    {
        QList<int> drags;
        bool taken = true;
        m_frame->placeThroughWindowSystem([&](Qt::Edges edges) {
            drags << int(edges);
            return taken;
        });
        drag(QPoint(150, 12), QPoint(60, 70));
        drag(QPoint(306, 100), QPoint(40, 0));
        drag(QPoint(0, 0), QPoint(-10, -20));
        drag(QPoint(150, 228), QPoint(0, 30));
        QCOMPARE(drags, QList<int>({0, int(Qt::RightEdge), int(Qt::TopEdge | Qt::LeftEdge),
                                    int(Qt::BottomEdge)}));
        QCOMPARE(m_window->geometry(), QRect(100, 100, 308, 230));

        // Refused (a window system without such moves), the frame drags the window itself.
        taken = false;
        drag(QPoint(150, 12), QPoint(-96, 0));
        QCOMPARE(m_window->pos(), QPoint(0, 100));
        drag(QPoint(306, 100), QPoint(40, 0));
        QCOMPARE(m_window->geometry(), QRect(0, 100, 348, 230));

        taken = true;
        drags.clear();
        m_frame->maximizeWindow();
        QVERIFY(m_window->isMaximized());
        QTRY_COMPARE(m_window->geometry(), QRect(0, 0, 800, 800));
        // Maximized, the window neither moves nor resizes: nothing is handed over.
        drag(QPoint(150, 12), QPoint(60, 70));
        drag(QPoint(799, 400), QPoint(-60, 0));
        QVERIFY(drags.isEmpty());
        // The compositor holds a maximized window at its size: no roll-up, and none offered.
        press(QPoint(150, 12), Qt::RightButton);
        QVERIFY(!m_menu.texts.contains(QStringLiteral("向上卷拢(&l)")));
        m_frame->rollUpWindow();
        QVERIFY(!m_frame->state().isRolledUp());
        QVERIFY(m_window->isMaximized());

        m_frame->restoreWindow();
        QVERIFY(!m_window->isMaximized());
        QTRY_COMPARE(m_window->size(), QSize(348, 230));
        // In the normal state the window rolls up and un-rolls as anywhere.
        press(QPoint(150, 12), Qt::RightButton);
        QVERIFY(m_menu.texts.contains(QStringLiteral("向上卷拢(&l)")));
        m_frame->rollUpWindow();
        QCOMPARE(m_window->size(), QSize(348, 30));
        m_frame->unrollWindow();
        QCOMPARE(m_window->size(), QSize(348, 230));
    }

    void menuCommandsAct()
    {
        m_menu.choose = QStringLiteral("向上卷拢");
        press(QPoint(150, 12), Qt::RightButton);
        QVERIFY(m_frame->state().isRolledUp());
        QCOMPARE(m_window->geometry(), QRect(100, 100, 308, 30));
        QVERIFY(m_window->contentsRect().isEmpty());

        m_menu.choose = QStringLiteral("还原");
        press(QPoint(150, 12), Qt::RightButton);
        QCOMPARE(m_menu.texts,
                 QStringList({QStringLiteral("最小化(&n)"), QStringLiteral("最大化(&x)"),
                              QStringLiteral("还原(&R)"), QStringLiteral("-"),
                              QStringLiteral("关闭(&C)\tAlt+F4")}));
        QVERIFY(!m_frame->state().isRolledUp());
        QCOMPARE(m_window->geometry(), QRect(100, 100, 308, 230));

        m_menu.choose = QStringLiteral("最大化");
        press(QPoint(150, 12), Qt::RightButton);
        QCOMPARE(m_window->geometry(), QRect(0, 0, 800, 800));

        m_menu.choose = QStringLiteral("关闭");
        press(QPoint(150, 12), Qt::RightButton);
        QVERIFY(!m_window->isVisible());
    }

    void doubleClickOnTheSystemMenuButtonCloses()
    {
        press(QPoint(10, 10));
        release(QPoint(10, 10));
        QVERIFY(m_window->isVisible());
        doubleClick(QPoint(10, 10));
        QVERIFY(!m_window->isVisible());
    }

    // With the menu really open, the second click reaches the menu, not the button.
    void secondClickWhileTheMenuIsOpen_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("closes");
        QTest::newRow("on the system-menu button") << QPoint(20, 20) << true;
        QTest::newRow("on the caption") << QPoint(150, 12) << false;
    }
    void secondClickWhileTheMenuIsOpen()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, closes);
        m_menu.whileOpen = [&](QMenu &menu) {
            const QPoint at = global(point);
            QMouseEvent click(QEvent::MouseButtonPress, QPointF(menu.mapFromGlobal(at)),
                              QPointF(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&menu, &click);
        };
        press(QPoint(10, 10));
        QCOMPARE(m_window->isVisible(), !closes);
    }

    void captionDoubleClick()
    {
        doubleClick(QPoint(150, 12));
        QVERIFY(m_frame->state().isMaximized());
        QCOMPARE(m_window->geometry(), QRect(0, 0, 800, 800));
        doubleClick(QPoint(150, 12));
        QVERIFY(!m_frame->state().isMaximized());
        QCOMPARE(m_window->geometry(), QRect(100, 100, 308, 230));
        // Rolled up, the double-click un-rolls.
        m_frame->rollUpWindow();
        doubleClick(QPoint(150, 12));
        QVERIFY(!m_frame->state().isRolledUp());
        QCOMPARE(m_window->geometry(), QRect(100, 100, 308, 230));
    }

    void captionDragSnaps_data()
    {
        QTest::addColumn<QPoint>("distance");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("4 px from the left edge") << QPoint(-96, 0) << QPoint(0, 100);
        QTest::newRow("5 px from the left edge") << QPoint(-95, 0) << QPoint(5, 100);
        QTest::newRow("4 px from the top edge") << QPoint(0, -96) << QPoint(100, 0);
        // 800 - 308 = 492 is flush with the right edge.
        QTest::newRow("4 px from the right edge") << QPoint(388, 0) << QPoint(492, 100);
        QTest::newRow("5 px from the right edge") << QPoint(387, 0) << QPoint(487, 100);
        QTest::newRow("4 px from the bottom edge") << QPoint(0, 466) << QPoint(100, 570);
    }
    void captionDragSnaps()
    {
        QFETCH(QPoint, distance);
        QFETCH(QPoint, position);
        drag(QPoint(150, 12), distance);
        QCOMPARE(m_window->pos(), position);
        QCOMPARE(m_window->size(), QSize(308, 230));
    }

    void maximizedWindowNeitherMovesNorResizes()
    {
        m_frame->maximizeWindow();
        drag(QPoint(150, 12), QPoint(60, 70));
        QCOMPARE(m_window->geometry(), QRect(0, 0, 800, 800));
        drag(QPoint(799, 400), QPoint(-60, 0));
        QCOMPARE(m_window->geometry(), QRect(0, 0, 800, 800));
    }

    void edgesResizeInTheNormalStateOnly()
    {
        drag(QPoint(306, 100), QPoint(40, 0));
        QCOMPARE(m_window->geometry(), QRect(100, 100, 348, 230));
        QCOMPARE(m_window->contentsRect(), QRect(4, 26, 340, 200));
        drag(QPoint(0, 0), QPoint(-10, -20));
        QCOMPARE(m_window->geometry(), QRect(90, 80, 358, 250));

        m_frame->rollUpWindow();
        QCOMPARE(m_window->geometry(), QRect(90, 80, 358, 30));
        drag(QPoint(357, 29), QPoint(40, 40));
        QCOMPARE(m_window->geometry(), QRect(90, 80, 358, 30));
        drag(QPoint(150, 28), QPoint(0, 40));
        QCOMPARE(m_window->geometry(), QRect(90, 80, 358, 30));
        // Rolled up, the bar still moves the window.
        drag(QPoint(150, 15), QPoint(40, 0));
        QCOMPARE(m_window->geometry(), QRect(130, 80, 358, 30));
    }

    void resizeCursorsOnTheEdges()
    {
        const auto hover = [this](QPoint local) {
            mouse(QEvent::MouseMove, global(local), Qt::NoButton, Qt::NoButton);
            return m_frame->cursor().shape();
        };
        QCOMPARE(hover(QPoint(1, 100)), Qt::SizeHorCursor);
        QCOMPARE(hover(QPoint(150, 228)), Qt::SizeVerCursor);
        QCOMPARE(hover(QPoint(307, 229)), Qt::SizeFDiagCursor);
        QCOMPARE(hover(QPoint(307, 0)), Qt::SizeBDiagCursor);
        QCOMPARE(hover(QPoint(150, 12)), Qt::ArrowCursor);
        m_frame->maximizeWindow();
        QCOMPARE(hover(QPoint(799, 400)), Qt::ArrowCursor);
    }

    void menuKeysOpenNothingAndAltF4Closes()
    {
        QTest::keyClick(m_window.get(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyClick(m_window.get(), Qt::Key_F10);
        QTest::keyClick(m_window.get(), Qt::Key_Space, Qt::AltModifier);
        QCOMPARE(m_menu.shown, 0);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(m_window->isVisible());
        QTest::keyClick(m_window.get(), Qt::Key_F4, Qt::AltModifier);
        QVERIFY(!m_window->isVisible());
    }

    void skinnedFrame()
    {
        TbsSkinData skinData;
        skinData.setSkin(frameSkin());
        openWindow(&skinData);
        QCOMPARE(m_window->contentsRect(), QRect(2, 33, 300, 200));
        QCOMPARE(m_window->geometry(), QRect(100, 100, 307, 239));
        // The system-menu button lies at 11, 7 and is 30 x 22.
        press(QPoint(12, 8));
        QCOMPARE(m_menu.position, global(QPoint(11, 29)));
        QCOMPARE(m_menu.itemHeights, QList<int>({24, 24, 24, 24}));
        // Drawn as the editor's context menu is: through the skin style, from the skin's menu.
        QCOMPARE(m_menu.style, m_style.get());
        QCOMPARE(m_menu.skinObject, skinData.object(SkinNames::Menu));
        release(QPoint(12, 8));
        // The bar ends at 302: close 265..294, maximize 234..263.
        QTest::mouseClick(m_frame, Qt::LeftButton, {}, QPoint(240, 20));
        QCOMPARE(m_window->geometry(), QRect(0, 0, 800, 800));
        QTest::mouseClick(m_frame, Qt::LeftButton, {}, QPoint(800 - 307 + 240, 20));
        QCOMPARE(m_window->geometry(), QRect(100, 100, 307, 239));
        m_frame->rollUpWindow();
        QCOMPARE(m_window->height(), 39);
    }

    // The buttons are drawn from the skin's pictures where it has them: close at rest, and
    // the restore picture in place of maximize once maximized.
    void buttonPictures()
    {
        TbsSkinData skinData;
        skinData.setSkin(frameSkin());
        openWindow(&skinData);
        QCOMPARE(m_frame->grab().toImage().pixelColor(280, 18), QColor(255, 0, 0));
        QVERIFY(m_frame->grab().toImage().pixelColor(250, 18) != QColor(0, 0, 255));
        m_frame->maximizeWindow();
        // Maximized to 800 wide: maximize/restore at 727..756.
        QCOMPARE(m_frame->grab().toImage().pixelColor(740, 18), QColor(0, 0, 255));
    }

    // A new skin changes the frame round the same client area; an empty one gives the plain
    // frame, and a skin lacking the frame's objects keeps the plain look for those.
    void skinChangesKeepTheClientArea()
    {
        TbsSkinData skinData;
        openWindow(&skinData);
        QCOMPARE(m_window->contentsRect(), QRect(4, 26, 300, 200));
        skinData.setSkin(frameSkin());
        QCOMPARE(m_window->contentsRect(), QRect(2, 33, 300, 200));
        QCOMPARE(m_window->geometry(), QRect(100, 100, 307, 239));
        QCOMPARE(m_frame->geometry(), QRect(0, 0, 307, 239));

        Skin menuOnly(QStringLiteral("menu only"));
        menuOnly.addObject(*frameSkin().object(SkinNames::Menu));
        skinData.setSkin(menuOnly);
        QCOMPARE(m_window->contentsRect(), QRect(4, 26, 300, 200));
        QCOMPARE(m_window->geometry(), QRect(100, 100, 308, 230));
        press(QPoint(10, 10));
        QCOMPARE(m_menu.itemHeights, QList<int>({24, 24, 24, 24}));
        release(QPoint(10, 10));
    }

    void programSkinDrawsTheFrame()
    {
        TbsCompressedStoredSkin stored;
        stored.loadFrom(TbsCompressedStoredSkin::StoredSkinResource);
        TbsSkinData skinData;
        skinData.setCompressedStoredSkin(&stored);
        QVERIFY(skinData.object(SkinNames::Caption));
        openWindow(&skinData);
        const FrameLook &look = m_frame->look();
        const SkinObject *caption = skinData.object(SkinNames::Caption);
        QCOMPARE(look.metrics.captionHeight, caption->metric(QStringLiteral("height")));
        QVERIFY(!look.active.captionPiece.isNull());
        QVERIFY(!look.active
                     .buttonPiece(SkinNames::CaptionButton::Close, SkinNames::ButtonState::Normal)
                     .isNull());
        QCOMPARE(m_window->contentsRect().size(), QSize(300, 200));
    }

    // The frame follows the window's activation; the look itself is left to the eye.
    void inactiveLookDiffers()
    {
        const QImage active = m_frame->grab(QRect(0, 0, 308, 26)).toImage();
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(m_frame->grab(QRect(0, 0, 308, 26)).toImage() != active);
    }
};

QTEST_MAIN(TestTbsBusinessSkinForm)
#include "tst_tbsbusinessskinform.moc"
