#include "platform/x11displaywait.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

void x11WaitUntilDrawn()
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The offscreen platform answers too, without a connection.
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // Waiting for the reply sends everything before the request; a broken connection gives no
    // reply. The input focus is the cheapest question the server answers.
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> answer(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
        &std::free);
}
