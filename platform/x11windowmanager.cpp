/*
 * Answers questions about the X11 window manager by asking the X server over Qt's own xcb
 * connection, and sets the focus when no manager runs. Each public function takes the connection
 * and the first screen of the setup, then asks managerRuns(). reply() owns every xcb answer, and
 * atom() and values() turn names and properties into plain numbers. Nothing is kept between calls.
 */
#include "platform/x11windowmanager.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// xcb answers in buffers the caller frees with free().
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Owning the answer here frees it on every return path; a null answer gives an empty pointer that
// callers test.
template <typename T> Reply<T> reply(T *answer)
{
    return Reply<T>(answer, &std::free);
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // only_if_exists is 1, so a name no client has interned comes back as XCB_ATOM_NONE instead of
    // being created; a failed request gives NONE too.
    const auto answer = reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property (atoms or windows), none if it has none.
std::vector<uint32_t> values(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                             xcb_atom_t type)
{
    if (property == XCB_ATOM_NONE)
        return {};
    const auto answer = reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
    // A failed request, or a format other than 32, counts as no values.
    if (!answer || answer->format != 32)
        return {};
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(answer.get()));
    // The length is in bytes, so a property holding two windows gives 8 bytes and so 2 values.
    return std::vector<uint32_t>(data, data + xcb_get_property_value_length(answer.get()) / 4);
}

xcb_connection_t *x11Connection()
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Null without an application or off X11, which sends every public function to its non-X11
    // answer.
    return x11 ? x11->connection() : nullptr;
}

bool managerRuns(xcb_connection_t *connection, const xcb_screen_t *screen)
{
    const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<uint32_t> managers = values(connection, screen->root, check, XCB_ATOM_WINDOW);
    // The window named on the root must name itself in turn; a property left by a manager that
    // exited fails this check. The lists are compared whole, value for value.
    return !managers.empty() &&
           values(connection, managers.front(), check, XCB_ATOM_WINDOW) == managers;
}

} // namespace

void x11FocusWithoutManager(WId window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen || managerRuns(connection, screen))
        return;
    // CURRENT_TIME makes the server accept the request whatever event time came last.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window),
                        XCB_CURRENT_TIME);
    // Flushed at once, so the request does not wait for Qt's next flush.
    xcb_flush(connection);
}

bool x11WithoutWindowManager()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen || managerRuns(connection, screen))
        return false;
    // A manager that does not announce itself the newer way still holds the screen's manager
    // selection (ICCCM 2).
    const xcb_atom_t selection = atom(connection, "WM_S0");
    // An atom that no client ever interned cannot be owned as a selection.
    if (selection == XCB_ATOM_NONE)
        return true;
    const auto owner = reply(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr));
    return !owner || owner->owner == XCB_WINDOW_NONE;
}

bool x11WindowManagerMaximizes()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return false;

    if (!managerRuns(connection, screen))
        return false;

    // The manager lists the atoms it supports in _NET_SUPPORTED on the root.
    const std::vector<uint32_t> supported =
        values(connection, screen->root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    const auto lists = [&supported](xcb_atom_t wanted) {
        // An atom the server does not know counts as not supported.
        return wanted != XCB_ATOM_NONE &&
               std::find(supported.begin(), supported.end(), wanted) != supported.end();
    };
    return lists(atom(connection, "_NET_WM_STATE_MAXIMIZED_VERT")) &&
           lists(atom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ"));
}
