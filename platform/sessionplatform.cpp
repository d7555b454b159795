#include "platform/sessionplatform.h"

SessionEnvironment SessionEnvironment::current()
{
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"),
            qgetenv("DISPLAY")};
}

std::optional<QByteArray> chooseQtPlatform(const SessionEnvironment &session)
{
    // Qt itself takes an empty QT_QPA_PLATFORM as unset.
    if (!session.qtPlatform.isEmpty())
        return std::nullopt;
    const bool wayland =
        !session.waylandDisplay.isEmpty() || session.sessionType == QByteArrayLiteral("wayland");
    if (!wayland || session.x11Display.isEmpty())
        return std::nullopt;
    // xcb first; should the X server not answer, Qt goes on to the next in the list.
    return QByteArrayLiteral("xcb;wayland");
}
