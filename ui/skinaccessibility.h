#pragma once

#include "frame/framelayout.h"

#include <QString>

class TbsBusinessSkinForm;

/**
 * Makes the program's own controls known to assistive technology through Qt's accessibility
 * (and from there the desktop's bridge, AT-SPI on Linux), where Qt alone would not:
 *
 * - the frame (TbsBusinessSkinForm) is the window's caption bar, a tool bar named by the
 *   window title; its painted caption buttons are its children, each with a name, a role and
 *   a press action that answers the reader before the button acts (the system menu's event
 *   loop would otherwise keep the reader waiting until the menu closes);
 * - the system menu's commands (SystemMenuAction) are menu items named by their text alone,
 *   the shortcut label being the key of their press;
 * - the window (TForm1) is a window, the panels (TbsSkinPanel) are groupings named by their
 *   accessible names;
 * - the link label (TbsSkinLinkLabel) is a link, named by its text, described by its address,
 *   whose press action opens it;
 * - the announcer (Announcer) is a notification, named by its heading and described by its
 *   details;
 * - the editors (TbsSkinMemo) report the text an edit removed itself, where Qt reports only
 *   spaces of its length;
 * - a line edit taking the focus has its caret and selection reported after the focus, as a
 *   reader needs them to say where the focus went (Qt reports them first).
 *
 * The standard controls (buttons, editors, scroll bars, labels) keep Qt's own interfaces.
 * Installing again changes nothing. Throws nothing.
 */
void installSkinAccessibility();

/** The system menu's accessible name, also its button's: "系统菜单". Throws nothing. */
QString systemMenuName();

/** Tells assistive technology that a caption button's name changed. Throws nothing. */
void announceCaptionButtonRenamed(TbsBusinessSkinForm &frame, FrameButton button);
