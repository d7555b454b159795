#pragma once

#include "frame/systemmenuitem.h"

#include <QAction>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QPoint;
class QStyle;
class QWidget;
class TbsSkinData;

/**
 * One command of the system menu as its menu shows it: the item's text, then its shortcut
 * label after a tab. Screen readers are given the text and the label apart (see
 * skinaccessibility.h), as the menu's layout shows them apart.
 */
class SystemMenuAction : public QAction
{
    Q_OBJECT

public:
    SystemMenuAction(const SystemMenuItem &item, QObject *parent);

    const SystemMenuItem &item() const { return m_item; }

private:
    SystemMenuItem m_item;
};

/**
 * The frame's system menu: made afresh from the given entries each time it opens, and drawn
 * as the editor's context menu is (a SkinPopupMenu, through the frame's style from the skin's
 * "menu" object). Without a skin menu it keeps the frame's plain look: items 20 pixels high.
 *
 * While a screen reader is active, the first command has the focus once the menu is shown, as
 * in a menu opened from the keyboard, so the reader presents the menu at once.
 *
 * While a menu dropped from the system-menu button is open it takes every click; the menu
 * notices a second click on that button soon after the first, the double-click that closes
 * the window, as it would be without the menu in the way.
 */
class FrameSystemMenu : public QObject
{
    Q_OBJECT

public:
    /** Shows a menu at a global position and answers the chosen action (or none). */
    using Exec = std::function<QAction *(QMenu &menu, const QPoint &globalPos)>;

    /** What came of showing the menu. */
    struct Outcome
    {
        /** The command chosen, if any. */
        std::optional<SystemCommand> command;
        /** The system-menu button was clicked again while the menu it dropped was open. */
        bool buttonClickedAgain = false;
    };

    /** The menu of `frame` (its parent, whose style draws it), drawn from `skinData`'s menu. */
    FrameSystemMenu(QWidget &frame, TbsSkinData *skinData);
    ~FrameSystemMenu() override;

    /** Replaces how the menu is shown (by default, QMenu::exec). */
    void setExec(Exec exec);

    /**
     * Shows a menu of `items` at `globalPos` and waits until it closes. `button` is the
     * system-menu button's place on the screen when the menu drops from it (a click on it
     * within the double-click time is then noticed), empty otherwise. Throws nothing.
     */
    Outcome show(const QList<SystemMenuItem> &items, const QPoint &globalPos,
                 const QRect &button = QRect());

    /** The menu while show() waits for it to close; null otherwise. */
    QMenu *openMenu() const { return m_openMenu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_frame;
    QPointer<TbsSkinData> m_skinData;
    Exec m_exec;
    // Gives the items of the plain look their height.
    std::unique_ptr<QStyle> m_plainStyle;
    QMenu *m_openMenu = nullptr;
    // The command chosen by triggering its action, as assistive technology does, rather than
    // by the menu's own click or key.
    QAction *m_triggered = nullptr;
    QRect m_button;
    QElapsedTimer m_opened;
    bool m_buttonClickedAgain = false;
};
