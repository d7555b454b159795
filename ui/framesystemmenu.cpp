#include "ui/framesystemmenu.h"

#include "skin/skinnames.h"
// TbsSkinData's header needs the stored skin's class complete.
#include "skin/tbscompressedstoredskin.h"
#include "skin/tbsskindata.h"
#include "ui/createchild.h"
#include "ui/skinaccessibility.h"
#include "ui/skinpopupmenu.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <utility>

namespace {

// The height of a menu item in the frame's plain look (the form's DefMenuItemHeight).
constexpr int PlainItemHeight = 20;

// Gives the plain menu's items their height; separators keep the style's own.
class PlainMenuStyle : public QProxyStyle
{
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuItem) {
            const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            if (item && item->menuItemType != QStyleOptionMenuItem::Separator)
                result.setHeight(PlainItemHeight);
        }
        return result;
    }
};

void focusFirstItem(QMenu &menu)
{
    if (!menu.isVisible() || menu.activeAction())
        return;
    const QList<QAction *> actions = menu.actions();
    const auto first = std::find_if(actions.begin(), actions.end(), [](const QAction *action) {
        return !action->isSeparator() && action->isEnabled() && action->isVisible();
    });
    if (first != actions.end())
        menu.setActiveAction(*first);
}

} // namespace

SystemMenuAction::SystemMenuAction(const SystemMenuItem &item, QObject *parent)
    : QAction(item.shortcutText.isEmpty() ? item.text
                                          : item.text + QLatin1Char('\t') + item.shortcutText,
              parent),
      m_item(item)
{
}

FrameSystemMenu::FrameSystemMenu(QWidget &frame, TbsSkinData *skinData)
    : m_frame(frame), m_skinData(skinData),
      m_exec([](QMenu &menu, const QPoint &globalPos) { return menu.exec(globalPos); }),
      m_plainStyle(std::make_unique<PlainMenuStyle>())
{
}

FrameSystemMenu::~FrameSystemMenu() = default;

void FrameSystemMenu::setExec(Exec exec)
{
    m_exec = std::move(exec);
}

FrameSystemMenu::Outcome FrameSystemMenu::show(const QList<SystemMenuItem> &items,
                                               const QPoint &globalPos, const QRect &button)
{
    SkinPopupMenu menu(m_frame, m_skinData);
    menu.setAccessibleName(systemMenuName());
    if (!m_skinData || !m_skinData->object(SkinNames::Menu))
        menu.setStyle(m_plainStyle.get());
    QList<std::pair<QAction *, SystemCommand>> commands;
    for (const SystemMenuItem &item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        auto *action = createChild<SystemMenuAction>(item, &menu);
        menu.addAction(action);
        commands.append({action, item.command});
    }

    m_button = button;
    m_buttonClickedAgain = false;
    m_triggered = nullptr;
    m_opened.start();
    menu.installEventFilter(this);
    // A click or a key closes the menu and chooses the action itself; an action triggered
    // from outside (a screen reader's press) only says so, and the menu has to close here.
    const QMetaObject::Connection triggered =
        connect(&menu, &QMenu::triggered, this, [this, &menu](QAction *action) {
            m_triggered = action;
            menu.close();
        });
    m_openMenu = &menu;
    if (QAccessible::isActive()) {
        // A screen reader presents a menu through the item that has the focus: one opened with
        // no item chosen says nothing until the writer presses Down. Once it is shown, its
        // first command takes the focus, as in a menu opened from the keyboard.
        QMetaObject::invokeMethod(
            &menu, [&menu] { focusFirstItem(menu); }, Qt::QueuedConnection);
    }
    QAction *chosen = m_exec(menu, globalPos);
    m_openMenu = nullptr;
    disconnect(triggered);
    menu.removeEventFilter(this);
    if (!chosen)
        chosen = m_triggered;

    Outcome outcome;
    outcome.buttonClickedAgain = m_buttonClickedAgain;
    for (const auto &[action, command] : commands) {
        if (action == chosen)
            outcome.command = command;
    }
    return outcome;
}

bool FrameSystemMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_openMenu && (event->type() == QEvent::MouseButtonPress ||
                                  event->type() == QEvent::MouseButtonDblClick)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            m_opened.elapsed() < QApplication::doubleClickInterval() &&
            m_button.contains(mouse->globalPosition().toPoint()))
            m_buttonClickedAgain = true;
    }
    return QObject::eventFilter(watched, event);
}
