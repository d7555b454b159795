#pragma once

#include "frame/framelayout.h"

#include <QList>
#include <QString>

class FrameState;

/** A command of the window's system menu. */
enum class SystemCommand {
    Minimize,
    Maximize,
    Restore,
    RollUp,
    Close,
};

/** One entry of the system menu: a command with its text, or a separator. */
struct SystemMenuItem
{
    bool separator = false;
    SystemCommand command = SystemCommand::Close;
    QString text;
    /** Shown at the item's right; only a label, it binds no key. */
    QString shortcutText;

    bool operator==(const SystemMenuItem &other) const
    {
        return separator == other.separator && command == other.command && text == other.text &&
               shortcutText == other.shortcutText;
    }
};

/**
 * The system menu's entries for the frame's present state, in their order: Minimize always,
 * Maximize unless maximized, Restore when maximized or rolled up, Roll up unless rolled up,
 * a separator, and Close with its "Alt+F4" label. Throws nothing.
 */
QList<SystemMenuItem> systemMenuItems(const FrameState &state);

/**
 * A menu text as it is read out: without its mnemonic, whether given in brackets after the
 * text ("最小化(&n)" is "最小化") or marking a letter of it ("&Close" is "Close"). Throws
 * nothing.
 */
QString withoutMnemonic(const QString &text);

/**
 * A caption button's accessible name in the frame's state: the system menu's own text for the
 * command the button runs, without its mnemonic ("最小化", "最大化" or, while maximized, "还原",
 * "关闭"), and its own name (CaptionButtonInfo::name) for the button that runs none, the
 * system-menu button. Throws nothing.
 */
QString captionButtonName(const FrameState &state, FrameButton button);
