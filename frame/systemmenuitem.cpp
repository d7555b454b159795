/*
 * Builds the system menu's entries from the frame state. Caption buttons take their accessible
 * names from those same entries, so a button and its menu item read alike.
 */
#include "frame/systemmenuitem.h"

#include "frame/captionbuttons.h"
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
    // A rolled-up window offers Restore even when it is not maximized; restoreItemStep decides
    // whether that restores or un-rolls.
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

QString withoutMnemonic(const QString &text)
{
    // Chinese menus give the mnemonic letter in brackets after the text.
    QString plain = text;
    const qsizetype open = plain.indexOf(QLatin1String("(&"));
    // Checking for the closing bracket three places on means only a bracketed mnemonic is cut:
    // "最小化(&n)" loses its last four characters.
    if (open >= 0 && open + 3 < plain.size() && plain.at(open + 3) == QLatin1Char(')'))
        plain.remove(open, 4);
    // Any '&' that is left marks a letter in the text itself, as in "&Close".
    return plain.remove(QLatin1Char('&'));
}

QString captionButtonName(const FrameState &state, FrameButton button)
{
    const CaptionButtonInfo &info = captionButton(button);
    const std::optional<SystemCommand> command = info.face(state.isMaximized()).command;
    if (!command)
        return info.name.toString();
    // The menu offers every command a button runs in the state that button runs it in.
    for (const SystemMenuItem &item : systemMenuItems(state)) {
        if (!item.separator && item.command == *command)
            return withoutMnemonic(item.text);
    }
    // A command that the present menu lacks gives an empty name.
    return QString();
}
