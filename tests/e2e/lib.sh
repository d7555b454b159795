# Everything the end-to-end tests need from the display, in one place: a private X server
# (with a window manager on it when E2E_WM=openbox) or a private headless Wayland compositor,
# a runtime folder of their own, the real program started in a fresh folder with a stand-in
# URL opener first on PATH, where the window's frame puts things, and polling helpers. All of
# it is removed again however the test ends.
# Usage: source this file with APP set to the program's path. Tests that click into the window
# need E2E_WINDOWFRAME naming the windowframe tool (ctest sets it; see windowframe.cpp).
set -euo pipefail

E2E_TMP=$(mktemp -d)
E2E_WORK="$E2E_TMP/work"
E2E_BIN="$E2E_TMP/bin"
mkdir -p "$E2E_WORK" "$E2E_BIN"
# Qt and weston keep their sockets and state here; nothing of the user's session is touched.
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The stand-in opener records the address it was given, as the desktop's opener would get it.
cat > "$E2E_BIN/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$1" >> "$E2E_TMP/opened"
OPENER
chmod +x "$E2E_BIN/xdg-open"

XVFB_PID=""
DBUS_PID=""
ATSPI_PID=""
WM_PID=""
WESTON_PID=""
APP_PID=""
WINDOW=""
E2E_AT_EXIT=()

e2e_cleanup() {
    local status=$?
    if [ "$status" -ne 0 ] && [ -n "${DISPLAY:-}" ]; then
        local shot="${E2E_SCREENSHOT_DIR:-/tmp}/e2e-failure-$(basename "$0" .sh).png"
        import -window root "$shot" 2>/dev/null && echo "screenshot: $shot" >&2 || true
    fi
    if [ -n "$APP_PID" ]; then
        # Close the window as a user would, so the program ends normally (and a sanitizer
        # build checks for leaks); a program that does not end is killed.
        if [ -n "$WINDOW" ] && kill -0 "$APP_PID" 2>/dev/null; then
            xdotool windowfocus --sync "$WINDOW" key alt+F4 2>/dev/null || true
            for _ in $(seq 1 100); do
                kill -0 "$APP_PID" 2>/dev/null || break
                sleep 0.05
            done
        fi
        kill "$APP_PID" 2>/dev/null || true
        wait "$APP_PID" 2>/dev/null || true
    fi
    # A sanitizer build reports memory faults, undefined behaviour and leaks in the log.
    if [ -f "$E2E_TMP/app.log" ] && grep -qE 'Sanitizer|runtime error:' "$E2E_TMP/app.log"; then
        cat "$E2E_TMP/app.log" >&2
        echo "FAIL: the program reported a sanitizer finding" >&2
        status=1
    elif [ "$status" -ne 0 ] && [ -s "$E2E_TMP/app.log" ]; then
        echo "program output:" >&2
        cat "$E2E_TMP/app.log" >&2
    fi
    [ -n "$ATSPI_PID" ] && kill "$ATSPI_PID" 2>/dev/null || true
    [ -n "$DBUS_PID" ] && kill "$DBUS_PID" 2>/dev/null || true
    local step
    for step in "${E2E_AT_EXIT[@]}"; do
        eval "$step" || true
    done
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
    [ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf --one-file-system "$E2E_TMP"
    exit "$status"
}
trap e2e_cleanup EXIT
# Interrupted or stopped (ctest's time-out, Ctrl+C): end through the same clean-up.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs the command (a string, as eval takes it) when the test ends, however it ends: once the
# program has ended, before the display goes and the temporary folder is removed; the latest
# added runs first. For undoing what a test set up beside the program, such as a mount.
at_exit() {
    E2E_AT_EXIT=("$1" "${E2E_AT_EXIT[@]}")
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts a private X server and sets DISPLAY, SCREEN_WIDTH and SCREEN_HEIGHT; E2E_SCREEN
# gives its screen (WIDTHxHEIGHTxDEPTH) when set. The server picks a free display number
# itself and writes it out once it takes connections (-displayfd), so no other server can
# take the number between the choice and the start.
start_xvfb() {
    local number=""
    : >"$E2E_TMP/display"
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1280x1024x24}" -noreset -nolisten tcp \
        3>"$E2E_TMP/display" >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 200); do
        # The number is complete once its line ends.
        if read -r number <"$E2E_TMP/display" && [ -n "$number" ]; then
            export DISPLAY=":$number"
            read -r SCREEN_WIDTH SCREEN_HEIGHT < <(xdpyinfo | awk '/dimensions:/ {
                split($2, size, "x"); print size[1], size[2] }')
            start_window_manager
            return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    cat "$E2E_TMP/xvfb.log" >&2
    fail "no X server could be started"
}

# Starts a private session bus and sets DBUS_SESSION_BUS_ADDRESS, so that what the program
# publishes there meets only this test's programs, never the user's own session.
start_session_bus() {
    local address=""
    : >"$E2E_TMP/bus"
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$E2E_TMP/bus" \
        >"$E2E_TMP/dbus.log" 2>&1 &
    DBUS_PID=$!
    for _ in $(seq 1 200); do
        if read -r address <"$E2E_TMP/bus" && [ -n "$address" ]; then
            export DBUS_SESSION_BUS_ADDRESS="$address"
            return 0
        fi
        kill -0 "$DBUS_PID" 2>/dev/null || break
        sleep 0.05
    done
    cat "$E2E_TMP/dbus.log" >&2
    fail "no session bus could be started"
}

# The window manager E2E_WM names, on the private X server: none (a bare server) or openbox
# with its stock configuration, so that a user's own settings do not change the test.
start_window_manager() {
    case "${E2E_WM:-}" in
    "") return 0 ;;
    openbox) ;;
    *) fail "unknown window manager E2E_WM=$E2E_WM" ;;
    esac
    XDG_CONFIG_HOME="$E2E_TMP/config" XDG_CACHE_HOME="$E2E_TMP/cache" \
        openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >"$E2E_TMP/wm.log" 2>&1 &
    WM_PID=$!
    # The manager announces itself on the root window once it manages the screen.
    for _ in $(seq 1 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$WM_PID" 2>/dev/null || break
        sleep 0.05
    done
    cat "$E2E_TMP/wm.log" >&2
    fail "openbox did not start"
}

# A headless Wayland compositor (weston) with XWayland, on a socket of its own in this test's
# XDG_RUNTIME_DIR. Sets WAYLAND_SOCKET_NAME and XWAYLAND_DISPLAY; exports neither, so each
# start of the program says which of them it gets.
start_weston() {
    # XWayland listens in the X socket folder, which only an X server has made so far.
    [ -d /tmp/.X11-unix ] || mkdir -p -m 1777 /tmp/.X11-unix
    WAYLAND_SOCKET_NAME="qinghe-e2e-$$"
    weston --backend=headless-backend.so --xwayland --no-config --idle-time=0 \
        --socket="$WAYLAND_SOCKET_NAME" --log="$E2E_TMP/weston.log" >/dev/null 2>&1 &
    WESTON_PID=$!
    XWAYLAND_DISPLAY=""
    for _ in $(seq 1 200); do
        if [ -S "$XDG_RUNTIME_DIR/$WAYLAND_SOCKET_NAME" ]; then
            XWAYLAND_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' \
                "$E2E_TMP/weston.log" 2>/dev/null | head -n 1)
            [ -n "$XWAYLAND_DISPLAY" ] && return 0
        fi
        kill -0 "$WESTON_PID" 2>/dev/null || break
        sleep 0.05
    done
    cat "$E2E_TMP/weston.log" >&2 2>/dev/null || true
    fail "weston did not start with XWayland"
}

# A private session bus with the accessibility bus on it, as a desktop with a screen reader
# has, and the program's accessibility switched on; start it after the X server (the bus
# launcher announces itself there too) and before the program. The accessibility bus keeps its
# socket in this test's XDG_RUNTIME_DIR. `reader` asks the program what a screen reader asks
# (see atspi_reader.py).
start_accessibility_bus() {
    start_session_bus
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_TMP/atspi.log" 2>&1 &
    ATSPI_PID=$!
    for _ in $(seq 1 200); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
        kill -0 "$ATSPI_PID" 2>/dev/null || { cat "$E2E_TMP/atspi.log" >&2; fail "no accessibility bus"; }
        sleep 0.05
    done
    export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

reader() {
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi_reader.py" "$@"
}

# Starts the program in the work folder and waits for its window.
start_app() {
    (cd "$E2E_WORK" && PATH="$E2E_BIN:$PATH" exec "$APP" >"$E2E_TMP/app.log" 2>&1) &
    APP_PID=$!
    for _ in $(seq 1 200); do
        WINDOW=$(xdotool search --onlyvisible --name "青禾社区小说写作工具" 2>/dev/null | head -n 1 || true)
        [ -n "$WINDOW" ] && return 0
        sleep 0.05
    done
    cat "$E2E_TMP/app.log" >&2
    fail "the window did not appear"
}

# Reads where the window's frame puts things (CLIENT_LEFT, CLIENT_TOP, WINDOW_WIDTH,
# MAXIMIZE_X, ...: windowframe.cpp lists them) from the program's own window class, so that no
# test depends on the skin's frame. Once is enough; the helpers below call it themselves.
read_window_frame() {
    [ -n "${CLIENT_LEFT:-}" ] && return 0
    [ -x "${E2E_WINDOWFRAME:-}" ] || fail "E2E_WINDOWFRAME does not name the windowframe tool"
    local figures
    figures=$(env -u QT_SCALE_FACTOR "$E2E_WINDOWFRAME") || fail "the windowframe tool failed"
    grep -qx 'CLIENT_LEFT=[0-9]*' <<<"$figures" || fail "windowframe printed: $figures"
    eval "$figures"
}

# Moves the pointer to a point given in the window's client coordinates.
point_at() {
    read_window_frame
    xdotool mousemove --window "$WINDOW" $(( $1 + CLIENT_LEFT )) $(( $2 + CLIENT_TOP ))
}

# Clicks at a point given in the window's client coordinates.
click_at() {
    point_at "$1" "$2"
    xdotool click 1
    sleep 0.2
}

# Waits until the file holds exactly the bytes printf gives for the format.
expect_file() {
    local path="$E2E_WORK/$1" expected
    expected=$(mktemp -p "$E2E_TMP")
    printf "$2" > "$expected"
    for _ in $(seq 1 100); do
        [ -f "$path" ] && cmp -s "$path" "$expected" && return 0
        sleep 0.05
    done
    echo "expected: $(od -An -c "$expected")" >&2
    echo "actual:   $( [ -f "$path" ] && od -An -c "$path" || echo '<missing>')" >&2
    fail "$1 does not hold what was expected"
}

# The bytes of standard input as hex, for comparing bytes in messages.
hex() { od -An -tx1 -v; }

# A window's outer geometry as the X server has it: "x y width height" (default: $WINDOW).
geometry() {
    xwininfo -id "${1:-$WINDOW}" | awk '
        /Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF }
        /Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# Waits until $WINDOW has the geometry "x y width height"; $2 names the step in the failure.
expect_geometry() {
    local actual=""
    for _ in $(seq 1 100); do
        actual=$(geometry)
        [ "$actual" = "$1" ] && return 0
        sleep 0.05
    done
    fail "$2: the window is at '$actual', expected '$1'"
}

# Places the text printf gives for the format on the clipboard, as another program would, and
# waits until the X server names that program as the owner.
put_clipboard() {
    printf "$1" | xclip -selection clipboard >/dev/null 2>&1
    expect_clipboard "$1"
}

# Waits until the clipboard, read as another program reads it, holds exactly the bytes printf
# gives for the format; $2, if given, names the step in the failure.
expect_clipboard() {
    local expected actual=""
    expected=$(printf "$1" | hex)
    for _ in $(seq 1 100); do
        actual=$(xclip -o -selection clipboard 2>/dev/null | hex || true)
        [ "$actual" = "$expected" ] && return 0
        sleep 0.05
    done
    echo "expected: $expected" >&2
    echo "actual:   $actual" >&2
    fail "the clipboard does not hold what was expected${2:+ ($2)}"
}

# Client coordinates of the command buttons (x 24..99): 全选 y 192..217, 复制 226..251,
# 粘贴 261..286, 关于 296..321; for click_at.
SELECT_ALL="61 204"
COPY="61 238"
PASTE="61 273"
ABOUT="61 308"

# The last change of chapter 1's file, to tell whether a step wrote it.
modified() { stat -c %y "$E2E_WORK/novel/01.chr"; }
