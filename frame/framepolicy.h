#pragma once

#include <QStringView>

// The decisions about the frame that depend on the system, kept here where they can be found.

/**
 * Whether the window fades in from transparent when it is shown. The fade belongs to the old
 * Windows versions 5.0, 5.1 and 5.2 only; on every other system, this one included, the
 * window appears at once, opaque.
 */
constexpr bool fadeInApplies()
{
    return false;
}

/**
 * Whether the key Alt+F4 closes the window. The system menu's Close item shows "Alt+F4"
 * and desktops close a window on that key through their window manager; a frameless window
 * may get no such help (there is no window manager under a bare X server), so the frame
 * binds the key itself and behaves the same everywhere.
 */
constexpr bool altF4Closes()
{
    return true;
}

/**
 * Whether the window system, not the program, places and sizes the window on the Qt platform
 * of this name. A Wayland compositor gives no client its window's position and takes no
 * position from it, so the frame hands moves and resizes to it and maximizes through the
 * window's state. On X11 the frame places its window itself, window manager or not.
 */
inline bool windowSystemPlacesWindows(QStringView platformName)
{
    return platformName.startsWith(u"wayland");
}
