#include "frame/systemmenuitem.h"

#include "frame/framestate.h"

namespace {

SystemMenuItem command(SystemCommand id, const QString &text, const QString &shortcut = {})
{
    SystemMenuItem item;
    item.command = id;
    item.text = text;
    item.shortcutText = shortcut;
    return item;
}

} // namespace

QList<SystemMenuItem> systemMenuItems(const FrameState &state)
{
    QList<SystemMenuItem> items;
    items << command(SystemCommand::Minimize, QStringLiteral("最小化(&n)"));
    if (!state.isMaximized())
        items << command(SystemCommand::Maximize, QStringLiteral("最大化(&x)"));
    if (state.isMaximized() || state.isRolledUp())
        items << command(SystemCommand::Restore, QStringLiteral("还原(&R)"));
    if (!state.isRolledUp())
        items << command(SystemCommand::RollUp, QStringLiteral("向上卷拢(&l)"));
    SystemMenuItem separator;
    separator.separator = true;
    items << separator;
    items << command(SystemCommand::Close, QStringLiteral("关闭(&C)"), QStringLiteral("Alt+F4"));
    return items;
}
