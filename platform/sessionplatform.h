#pragma once

#include <QByteArray>

#include <optional>

/** What the desktop session says about itself in the environment, as Qt would read it. */
struct SessionEnvironment
{
    /** QT_QPA_PLATFORM: the platform the user chose for Qt programs, if any. */
    QByteArray qtPlatform;
    /** WAYLAND_DISPLAY: set inside a Wayland session. */
    QByteArray waylandDisplay;
    /** XDG_SESSION_TYPE: "wayland", "x11", "tty", ... */
    QByteArray sessionType;
    /** DISPLAY: the X server, in a Wayland session the compositor's XWayland. */
    QByteArray x11Display;

    /** The present process's environment. Throws nothing. */
    static SessionEnvironment current();
};

/**
 * The Qt platform plugin list the program should start on, or nothing to leave Qt's own
 * choice. In a Wayland session with XWayland (DISPLAY set) the program runs as an X11 client:
 * its frameless window places, moves, snaps and rolls itself up there, while a Wayland
 * compositor lets no client place its own window. Wayland stays the fallback when the X
 * server cannot be reached. A platform the user chose (a non-empty QT_QPA_PLATFORM) is always
 * left alone; so is any session that is not Wayland, and a Wayland session without XWayland.
 * Throws nothing.
 */
std::optional<QByteArray> chooseQtPlatform(const SessionEnvironment &session);
