#include "platform/x11clipboardownercheck.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The X library hands out replies and events in memory of its own, given back with free().
struct FreeReply
{
    void operator()(void *reply) const
    {
        std::free(reply); // NOLINT(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)
    }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

xcb_intern_atom_cookie_t internAtom(xcb_connection_t *connection, const char *name)
{
    return xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
}

xcb_atom_t atomOf(xcb_connection_t *connection, xcb_intern_atom_cookie_t cookie)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t *connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

X11ClipboardOwnerCheck::X11ClipboardOwnerCheck(std::chrono::milliseconds limit) : m_limit(limit) {}

bool X11ClipboardOwnerCheck::ownerIsSilent(Selection selection)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + m_limit;

    int screenNumber = 0;
    const Connection connection(xcb_connect(nullptr, &screenNumber));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c))
        return false;

    const xcb_intern_atom_cookie_t clipboardCookie =
        internAtom(c, selection == Selection::Primary ? "PRIMARY" : "CLIPBOARD");
    const xcb_intern_atom_cookie_t targetsCookie = internAtom(c, "TARGETS");
    const xcb_intern_atom_cookie_t propertyCookie = internAtom(c, "QINGHE_CLIPBOARD_CHECK");
    const xcb_atom_t clipboard = atomOf(c, clipboardCookie);
    const xcb_atom_t targets = atomOf(c, targetsCookie);
    const xcb_atom_t property = atomOf(c, propertyCookie);
    const xcb_window_t root = rootOf(c, screenNumber);
    if (clipboard == XCB_ATOM_NONE || targets == XCB_ATOM_NONE || property == XCB_ATOM_NONE ||
        root == XCB_WINDOW_NONE)
        return false;

    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return false;

    // The answer goes to a window of the asker's; an unmapped input-only window is enough,
    // and it goes away with the connection, the answer's property with it.
    const xcb_window_t requestor = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, requestor, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_convert_selection(c, requestor, clipboard, targets, property, XCB_CURRENT_TIME);
    xcb_flush(c);

    // The holder answers with a SelectionNotify event, also when it refuses; an unanswered
    // question has no event at all, so the wait ends at the deadline.
    for (;;) {
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY)
                return false;
        }
        if (xcb_connection_has_error(c))
            return false;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return true;
        pollfd socket{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&socket, 1, static_cast<int>(left));
    }
}
