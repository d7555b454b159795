#!/usr/bin/env bash
# The program in a headless Wayland session (weston with XWayland). With XWayland there it
# runs as an X11 client, so its window shows on the XWayland server; a platform the user chose
# (wayland) is honoured though XWayland is there; without XWayland it comes up as a native
# Wayland window. Each time chapter 1 opens. Then the frame's own test on the compositor.
# Usage: e2e_wayland.sh <program> <tst_framewayland>
APP=$1
FRAME_TEST=$2
# scripts/setup.sh --test installs all of these; a machine without them cannot run this test at all.
for needed in weston Xwayland; do
    if ! command -v "$needed" >/dev/null; then
        echo "SKIP: $needed is not installed (scripts/setup.sh --test installs it)"
        exit 77
    fi
done
source "$(dirname "$0")/lib.sh"

# The title libwayland's protocol log shows a native Wayland window setting.
TITLE="青禾社区小说写作工具V1.0 Alpha by青禾"

# Starts the program in a fresh work folder with the session's variables given as arguments
# (VAR=value, or -u VAR to leave one out), logging its side of the Wayland protocol.
start_in_session() {
    E2E_WORK=$(mktemp -d -p "$E2E_TMP" work.XXXX)
    (cd "$E2E_WORK" && exec env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY \
        -u XDG_SESSION_TYPE PATH="$E2E_BIN:$PATH" WAYLAND_DEBUG=client "$@" "$APP" \
        >"$E2E_TMP/app.log" 2>&1) &
    APP_PID=$!
    WINDOW=""
}

# Ends the program. No input reaches a window in this headless session (weston has no seat
# for it, and XWayland takes no made-up keys), so it is terminated; any other sanitizer
# finding it printed until then still fails the test.
stop_app() {
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    if grep -qE 'Sanitizer|runtime error:' "$E2E_TMP/app.log"; then
        cat "$E2E_TMP/app.log" >&2
        fail "the program reported a sanitizer finding"
    fi
    APP_PID=""
    WINDOW=""
}

# The program's window on the XWayland server, if it has one there.
x11_window() {
    DISPLAY=$XWAYLAND_DISPLAY xdotool search --onlyvisible --name "$TITLE" 2>/dev/null \
        | head -n 1 || true
}

# Chapter 1 opened and the program runs as a native Wayland window: the compositor was asked
# for a toplevel with its title, and the XWayland server has no window of it.
expect_native_wayland() {
    expect_file novel/01.chr ''
    native_window() {
        grep -aqF "xdg_toplevel" "$E2E_TMP/app.log" \
            && grep -aqF "set_title(\"$TITLE\")" "$E2E_TMP/app.log"
    }
    poll native_window || fail "$1: no Wayland window"
    [ -z "$(x11_window)" ] || fail "$1: the window is on the XWayland server"
    kill -0 "$APP_PID" 2>/dev/null || fail "$1: the program ended"
}

start_weston

# A Wayland session with XWayland, the platform left to the program: an X11 client.
start_in_session WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" XDG_SESSION_TYPE=wayland \
    DISPLAY="$XWAYLAND_DISPLAY"
poll eval 'WINDOW=$(x11_window); [ -n "$WINDOW" ] || ! kill -0 "$APP_PID" 2>/dev/null' || true
[ -n "$WINDOW" ] || fail "with XWayland: no window on the XWayland server $XWAYLAND_DISPLAY"
expect_file novel/01.chr ''
grep -aqF "xdg_toplevel" "$E2E_TMP/app.log" && fail "with XWayland: a Wayland window was made"
# Where the window shows is not checked: weston's X window manager now and then maps a new
# window at its own place before it has read the position the window asks for.
stop_app

# The user chose Wayland: honoured, though XWayland is there.
start_in_session WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" XDG_SESSION_TYPE=wayland \
    DISPLAY="$XWAYLAND_DISPLAY" QT_QPA_PLATFORM=wayland
expect_native_wayland "platform chosen"
stop_app

# A Wayland session without XWayland: native Wayland.
start_in_session WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" XDG_SESSION_TYPE=wayland
expect_native_wayland "without XWayland"
stop_app

# The frame on the compositor: maximize, restore and roll-up through it. In a sanitizer build
# its leaks are not checked here: Qt's Wayland plugin leaves protocol objects to the end of the
# process, one of them allocated in a plugin it has unloaded by then, which no suppression can
# name. The offscreen tests check the frame's own memory.
env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$FRAME_TEST" \
    || fail "the frame's test on the compositor failed"
echo "e2e_wayland: passed"
