#pragma once

#include "frame/framedrag.h"
#include "frame/framelayout.h"
#include "frame/framelook.h"
#include "frame/framepainter.h"
#include "frame/framestate.h"
#include "frame/systemmenuitem.h"
#include "ui/framesystemmenu.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class TbsSkinData;

/**
 * The window's own frame, for a window without the system's: the caption bar with the
 * caption and the system-menu, minimize, maximize/restore and close buttons, the borders,
 * the system menu, moving by the caption with edge snapping, resizing by the edges,
 * maximize, roll-up and minimize. It is drawn from the skin's "border", "caption" and
 * "captionbuttons" objects; the plain look stands in for whatever the skin lacks. The system
 * menu (FrameSystemMenu) is drawn from the skin's "menu" object through the frame's style (the
 * window gives the frame its skin style), as the editor's context menu is.
 *
 * The frame routes the pointer's input and follows the window's state; FramePainter paints
 * it. Where its pieces lie, what a click or a drag does to the window's state and bounds, and
 * the menu's entries are answered by the frame library (FrameLayout, FrameState, FrameDrag,
 * systemMenuItems), what each caption button is by its table (CaptionButtons).
 *
 * It makes the window frameless, lies under the window's controls covering the whole
 * window, and keeps the window's contents margins equal to the frame, so the controls laid
 * out in contentsRect() keep the client area. The window's outer size is the client size
 * plus the frame; attaching the frame grows the window by the frame so the client size stays.
 * It acts on the window alone and runs none of its handlers. Its maximize sets the window's
 * maximized state, so the window system knows it, and a maximize or restore the window system
 * makes (a window manager, a compositor) becomes the frame's state as well; the smallest
 * window is the window's minimum size.
 */
class TbsBusinessSkinForm : public QWidget
{
    Q_OBJECT

public:
    /** Shows a menu at a global position and answers the chosen action (or none). */
    using MenuExec = FrameSystemMenu::Exec;
    /**
     * Hands the pointer's drag to the window system: a move for no edges, else a resize of
     * those edges. Answers whether the window system took it.
     */
    using SystemDrag = std::function<bool(Qt::Edges edges)>;
    /**
     * Answers whether a window manager runs that sizes a maximized window itself and keeps
     * the bounds from before for its own restore.
     */
    using ManagerMaximizes = std::function<bool()>;

    /** Frames `form`, drawing from `skinData` (none: the plain look) and following its changes. */
    explicit TbsBusinessSkinForm(QWidget *form, TbsSkinData *skinData = nullptr);
    ~TbsBusinessSkinForm() override;

    const FrameState &state() const { return m_state; }
    const FrameLook &look() const { return m_painter.look(); }
    /** Where the frame's pieces lie in the window at its present size. */
    FrameLayout frameLayout() const;
    /** Replaces how the system menu is shown (by default, QMenu::exec). */
    void setMenuExec(MenuExec exec);
    /**
     * Leaves placing and sizing the window to the window system, as a Wayland compositor
     * wants: drags of the caption and the edges go to `drag` (the frame's own drag stays for
     * when it is refused), maximize and restore set the window's state and leave the maximized
     * size to the window system, and a maximized window does not roll up. The frame chooses
     * this itself on such a platform (see windowSystemPlacesWindows), with a drag through
     * QWindow::startSystemMove and startSystemResize.
     */
    void placeThroughWindowSystem(SystemDrag drag);
    bool isPlacedThroughWindowSystem() const { return m_placedBySystem; }
    /**
     * Replaces how the frame learns whether a window manager sizes a maximized window (by
     * default, x11WindowManagerMaximizes). The frame asks each time it shows the window
     * maximized (a maximize, an un-roll back to maximized) and leaves the size to such a
     * manager.
     */
    void setManagerMaximizes(ManagerMaximizes query);

    /**
     * Minimizes the window to the taskbar. On an X server without a window manager, where
     * nothing would hide it, the window is left as it is.
     */
    void minimizeWindow();
    void maximizeWindow();
    void restoreWindow();
    void rollUpWindow();
    void unrollWindow();
    void closeWindow();
    /** Runs a command of the system menu as the menu does. */
    void runCommand(SystemCommand command);
    /** Builds the system menu afresh from the state and shows it at `globalPos`. */
    void popupSystemMenu(const QPoint &globalPos);
    /**
     * Acts as a click on a caption button does: the system-menu button drops the menu below
     * itself, the others minimize, maximize or restore, or close. This is how assistive
     * technology presses the painted buttons, which are no widgets of their own.
     */
    void pressCaptionButton(FrameButton button);
    /** The system menu while it is open; null otherwise. */
    QMenu *openSystemMenu() const { return m_systemMenu.openMenu(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    FrameZone zoneAt(const QPoint &point) const;
    QRect workArea() const;
    void apply(const std::optional<QRect> &bounds);
    bool announceState();
    void followWindowState();
    bool handToWindowSystem(FrameZone zone);
    bool canRollUp() const;
    void perform(FrameStep step);
    void pressButton(FrameButton button);
    void releaseButton(FrameButton button);
    void setHover(std::optional<FrameButton> button);
    void updateCursor(FrameZone zone);
    void takeSkin();
    void applyMargins(const QMargins &previous);
    FrameSystemMenu::Outcome showSystemMenu(const QPoint &globalPos, const QRect &button);
    QRect systemMenuButtonOnScreen() const;
    QPoint belowSystemMenuButton() const;
    FrameScene scene() const;
    void fadeIn();

    QWidget *m_form;
    QPointer<TbsSkinData> m_skinData;
    FramePainter m_painter;
    // Whether the maximize button last showed the restore picture; its accessible name follows.
    bool m_paintedRestore = false;
    FrameState m_state;
    FrameDrag m_drag;
    std::optional<FrameButton> m_pressedButton;
    std::optional<FrameButton> m_hoverButton;
    FrameSystemMenu m_systemMenu;
    bool m_placedBySystem = false;
    SystemDrag m_systemDrag;
    ManagerMaximizes m_managerMaximizes;
    // The window's last bounds in the normal state, for restoring after the window system
    // maximized it.
    QRect m_normalBounds;
};
