// Stands in for a program that hung while holding the clipboard: it takes the X11 CLIPBOARD
// selection and then answers no request for the clipboard's content. Prints "holding" once the
// server names it the owner; runs until killed or until the X server goes away.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main()
{
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fputs("silentclipboardowner: no X server\n", stderr);
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);

    const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!atom)
        return 1;
    const xcb_atom_t clipboard = atom->atom;
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): X's reply
    std::free(atom);

    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool holding = owner && owner->owner == window;
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): X's reply
    std::free(owner);
    if (!holding) {
        std::fputs("silentclipboardowner: the server gave the clipboard to no one\n", stderr);
        return 1;
    }
    std::puts("holding");
    std::fflush(stdout);
    // Requests are taken off the connection and dropped unanswered; reading them is what
    // lets the holder notice the server going away and end with it.
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): X's event
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
