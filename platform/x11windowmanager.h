#pragma once

#include <QWindow>

/**
 * Whether an X11 window manager runs that maximizes windows itself: one announced on the root
 * window (_NET_SUPPORTING_WM_CHECK, naming a window that names itself, so a manager that has
 * gone leaves no trace) and listing both _NET_WM_STATE_MAXIMIZED atoms as supported. Such a
 * manager sizes a window that asks to be maximized and keeps the bounds it had before for its
 * own restore; without one (a bare X server) nothing changes the window's size but the
 * program. False on any platform other than X11. Asks the X server each time, since a
 * manager may start or end while the program runs. Throws nothing.
 */
bool x11WindowManagerMaximizes();

/**
 * Gives the window the keyboard focus now when no X11 window manager runs. Qt's own request
 * carries the time of the last event the program saw, and the X server ignores it when another
 * program took the focus after that. Under a window manager, and on any platform other than
 * X11, does nothing: there the focus is the manager's to give. Throws nothing.
 */
void x11FocusWithoutManager(WId window);

/**
 * True on X11 when no window manager runs (none announced on the root window, as above, and
 * none holding the screen's manager selection WM_S0): then nobody takes a window's request to
 * be minimized, and it stays on the screen as it was. False under a window manager and on any
 * platform other than X11. Asks the X server each time. Throws nothing.
 */
bool x11WithoutWindowManager();
