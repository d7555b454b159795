#include "ui/framesystemmenu.h"

#include "skin/skinnames.h"
// TbsSkinData's header needs the stored skin's class complete.
#include "skin/tbscompressedstoredskin.h"
#include "skin/tbsskindata.h"
#include "ui/skinpopupmenu.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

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

} // namespace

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
    if (!m_skinData || !m_skinData->object(SkinNames::Menu))
        menu.setStyle(m_plainStyle.get());
    QList<std::pair<QAction *, SystemCommand>> commands;
    for (const SystemMenuItem &item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        QString text = item.text;
        if (!item.shortcutText.isEmpty())
            text += QLatin1Char('\t') + item.shortcutText;
        commands.append({menu.addAction(text), item.command});
    }

    m_button = button;
    m_buttonClickedAgain = false;
    m_opened.start();
    menu.installEventFilter(this);
    m_openMenu = &menu;
    QAction *chosen = m_exec(menu, globalPos);
    m_openMenu = nullptr;
    menu.removeEventFilter(this);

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
