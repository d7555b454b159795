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
# The chapters' history goes here, never into the user's own data folder.
export XDG_DATA_HOME="$E2E_TMP/data"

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
CLIPBOARD_HOLDER_PID=""

# Qt 6.4 hands each key to a listening screen reader first and keeps a copy of the key until
# the reader answers; a copy whose widget is gone by the answer (a menu or window closed in the
# meantime, an answer late under load) is never freed. A test with a reader listening sets
# E2E_QT_KEY_COPIES_LEAK, and the leak checker's report loses exactly those leaks: one key
# event's bytes per object, allocated straight from Qt's GUI library with no frame of ours,
# and the texts of those keys, allocated by Qt alone.
# Any other leak, and the report's end if one is left, stays in the log.
E2E_QT_KEY_EVENT_SIZE=88
e2e_without_qt_key_copies() {
    local log=$1 kept
    kept=$(awk -v size="$E2E_QT_KEY_EVENT_SIZE" '
        function flush(   known, text) {
            known = block ~ /^Direct leak of/ && frames == 2 && newframe && qtframe \
                && bytes == size * objects
            # The text a dropped copy carries, if its key has one, allocated by Qt alone.
            text = dropped && block ~ /^Indirect leak of/ && frames == qtframes + 1 && allocframe
            if (known || text) { dropped += known * objects; dropped_bytes += bytes }
            else { printf "%s", block; other++ }
            block = ""; inblock = 0
        }
        /^(Direct|Indirect) leak of [0-9]+ byte\(s\) in [0-9]+ object\(s\)/ {
            if (inblock) flush()
            inblock = 1; block = $0 "\n"; frames = 0; newframe = 0; qtframe = 0
            qtframes = 0; allocframe = 0
            bytes = $4; objects = $7
            next
        }
        inblock && /^ +#[0-9]+ / {
            block = block $0 "\n"; frames++
            if (frames == 1 && $0 ~ /in operator new/) newframe = 1
            if (frames == 1 && $0 ~ /in (operator new|malloc|realloc)/) allocframe = 1
            if (frames == 2 && $0 ~ /\(\/[^ ]*libQt6Gui\.so\.6\+0x[0-9a-f]+\)$/) qtframe = 1
            if ($0 ~ /\(\/[^ ]*libQt6(Core|Gui)\.so\.6\+0x[0-9a-f]+\)$/) qtframes++
            next
        }
        inblock && /^$/ { block = block "\n"; flush(); next }
        inblock { flush() }
        /^SUMMARY: AddressSanitizer: [0-9]+ byte\(s\) leaked/ { summary = $0; next }
        /ERROR: LeakSanitizer: detected memory leaks/ { header = $0; next }
        { print }
        END {
            if (inblock) flush()
            if (other) { print header; print summary }
            if (dropped) printf "(Qt kept %d key copies, %d bytes, past their widgets)\n", dropped, dropped_bytes
        }' "$log")
    printf '%s\n' "$kept" >"$log"
}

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
            poll eval '! kill -0 "$APP_PID" 2>/dev/null' || true
        fi
        kill "$APP_PID" 2>/dev/null || true
        wait "$APP_PID" 2>/dev/null || true
    fi
    # A sanitizer build reports memory faults, undefined behaviour and leaks in the log.
    if [ -n "${E2E_QT_KEY_COPIES_LEAK:-}" ] && [ -f "$E2E_TMP/app.log" ]; then
        e2e_without_qt_key_copies "$E2E_TMP/app.log"
    fi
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
    [ -n "$CLIPBOARD_HOLDER_PID" ] && kill "$CLIPBOARD_HOLDER_PID" 2>/dev/null || true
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

# Ends the test as skipped (ctest's SKIP_RETURN_CODE), saying why: what it needs is missing.
skip() {
    echo "SKIP: $*"
    exit 77
}

# Skips the test unless every command named is installed.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh --test installs it)"
    done
}

# Runs the command every 50 ms until it succeeds; fails (status 1) once E2E_PATIENCE seconds
# (default 30) have passed. Every wait of the tests is one of these, bounded by the clock
# rather than by a count of tries, whose checks take longer on a busy machine: a step that
# succeeds waits only as long as it takes, and the bound is only reached on a failure, so it
# can afford to cover a machine whose cores are busy with other work.
poll() {
    local deadline=$(( $(date +%s%N) + ${E2E_PATIENCE:-30} * 1000000000 ))
    until "$@"; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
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
    # The number is complete once its line ends.
    if ! poll eval 'read -r number <"$E2E_TMP/display" && [ -n "$number" ] \
            || ! kill -0 "$XVFB_PID" 2>/dev/null' || [ -z "$number" ]; then
        cat "$E2E_TMP/xvfb.log" >&2
        fail "no X server could be started"
    fi
    export DISPLAY=":$number"
    read -r SCREEN_WIDTH SCREEN_HEIGHT < <(xdpyinfo | awk '/dimensions:/ {
        split($2, size, "x"); print size[1], size[2] }')
    start_window_manager
}

# Starts a private session bus and sets DBUS_SESSION_BUS_ADDRESS, so that what the program
# publishes there meets only this test's programs, never the user's own session.
start_session_bus() {
    local address=""
    : >"$E2E_TMP/bus"
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$E2E_TMP/bus" \
        >"$E2E_TMP/dbus.log" 2>&1 &
    DBUS_PID=$!
    # The address is complete once its line ends.
    if poll eval 'read -r address <"$E2E_TMP/bus" && [ -n "$address" ] \
            || ! kill -0 "$DBUS_PID" 2>/dev/null' \
        && read -r address <"$E2E_TMP/bus" && [ -n "$address" ]; then
        export DBUS_SESSION_BUS_ADDRESS="$address"
        return 0
    fi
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
    wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    poll eval 'wm_ready || ! kill -0 "$WM_PID" 2>/dev/null' && wm_ready && return 0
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
    weston_ready() {
        [ -S "$XDG_RUNTIME_DIR/$WAYLAND_SOCKET_NAME" ] || return 1
        XWAYLAND_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' \
            "$E2E_TMP/weston.log" 2>/dev/null | head -n 1)
        [ -n "$XWAYLAND_DISPLAY" ]
    }
    poll eval 'weston_ready || ! kill -0 "$WESTON_PID" 2>/dev/null' && weston_ready && return 0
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
    # Ready once the launcher answers for the bus's address on the session bus.
    atspi_ready() {
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null 2>&1
    }
    if ! poll eval 'atspi_ready || ! kill -0 "$ATSPI_PID" 2>/dev/null' || ! atspi_ready; then
        cat "$E2E_TMP/atspi.log" >&2
        fail "no accessibility bus"
    fi
    export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

ATSPI_READER="$(dirname "${BASH_SOURCE[0]}")/atspi_reader.py"
reader() {
    /usr/bin/python3 "$ATSPI_READER" "$@"
}

# Puts the focus on the element as a reader's focus command does, and waits until it has it.
focus_on() {
    local wanted="$1	$2"
    [ "$(reader focus "$1" "$2")" = True ] || fail "$1 '$2' did not take the focus"
    poll eval '[ "$(reader focused)" = "$wanted" ]' || fail "the focus is not on $1 '$2'"
}

# Fails unless the element of this role and name has the focus; $3 names the step.
expect_focused() {
    local focused
    focused=$(reader focused)
    [ "$focused" = "$1	$2" ] || fail "$3: the focus is on '$focused', not on $1 '$2'"
}

# Starts the program in the work folder, with any arguments given, and waits for its window.
start_app() {
    (cd "$E2E_WORK" && PATH="$E2E_BIN:$PATH" exec "$APP" "$@" >"$E2E_TMP/app.log" 2>&1) &
    APP_PID=$!
    poll eval 'WINDOW=$(main_window); [ -n "$WINDOW" ] || ! kill -0 "$APP_PID" 2>/dev/null' \
        || true
    [ -n "$WINDOW" ] && return 0
    cat "$E2E_TMP/app.log" >&2
    fail "the window did not appear"
}

# Closes the window with Alt+F4 and waits for the program, which must end with status 0; $1
# names the step.
close_app() {
    xdotool windowfocus --sync "$WINDOW" key alt+F4
    local status=0
    wait "$APP_PID" || status=$?
    APP_PID=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status ($1)"
}

# The first visible window captioned with the program's title, if any.
main_window() {
    xdotool search --onlyvisible --name "青禾社区小说写作工具" 2>/dev/null | head -n 1 || true
}

# Whether a window of the program's other than the main window is shown: a menu, a box.
popup_shown() {
    xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -qvx "$WINDOW"
}

# Fails unless the program is still running; $1 names the step.
expect_alive() {
    kill -0 "$APP_PID" 2>/dev/null && return 0
    local status=0
    wait "$APP_PID" 2>/dev/null || status=$?
    APP_PID=""
    [ "$status" -gt 128 ] && fail "the program died of signal $(( status - 128 )) ($1)"
    fail "the program ended with status $status ($1)"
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

# Clicks at a point given in the window's client coordinates. What comes after (keys, another
# click) reaches the program after the click, in the order the X server got them.
click_at() {
    point_at "$1" "$2"
    xdotool click 1
}

# Types the text into the window that has the keyboard focus, as keys. For a character that
# the keyboard map lacks (Chinese, say), xdotool maps a spare key code just before the key and
# takes it back just after; a program that reads the changed map late, as on a busy machine,
# then reads the key under the restored map and loses the character. So each such character
# first gets a spare key code of its own that keeps it until the test ends, and the typing
# starts once the server's map holds them all: the program learns of the change before the
# keys, and whenever it reads the map it finds them. ASCII is in the map from the start.
type_text() {
    local code hex name spare missing=()
    # The text's characters as code points: UTF-32 in big-endian order, four bytes a line.
    for hex in $(printf '%s' "$1" | iconv -f UTF-8 -t UTF-32BE | od -An -v -tx1 -w4 | tr -d ' '); do
        code=$((16#$hex))
        [ "$code" -gt 126 ] || continue
        name=$(printf 'U%04X' "$code")
        grep -qx "$name" "$E2E_TMP/keymap" 2>/dev/null || missing+=("$name")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        local args=() unique
        # Key codes without any symbol, from the top down as xdotool takes them.
        mapfile -t spare < <(xmodmap -pke | awk 'NF == 3 && $2 > 8 { print $2 }' | sort -rn)
        mapfile -t unique < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')
        [ "${#unique[@]}" -le "${#spare[@]}" ] \
            || fail "the keyboard map has ${#spare[@]} spare key codes for ${#unique[@]} characters"
        for name in "${!unique[@]}"; do
            args+=(-e "keycode ${spare[$name]} = ${unique[$name]} ${unique[$name]}")
        done
        xmodmap "${args[@]}"
        keymap_holds() {
            local map i
            map=$(xmodmap -pke)
            for i in "${!unique[@]}"; do
                grep -q "^keycode *${spare[$i]} = ${unique[$i]} " <<<"$map" || return 1
            done
        }
        poll keymap_holds || fail "the keyboard map did not take ${unique[*]}"
        printf '%s\n' "${unique[@]}" >>"$E2E_TMP/keymap"
    fi
    xdotool type --delay 30 "$1"
}

# Waits until the file holds exactly the bytes printf gives for the format. A program that
# ends meanwhile fails the wait at once.
expect_file() {
    local path="$E2E_WORK/$1" expected
    expected=$(mktemp -p "$E2E_TMP")
    printf "$2" > "$expected"
    poll eval 'cmp -s "$path" "$expected" 2>/dev/null \
        || { [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null; }' || true
    cmp -s "$path" "$expected" 2>/dev/null && return 0
    [ -z "$APP_PID" ] || expect_alive "while waiting for $1"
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
    local wanted=$1 actual=""
    poll eval 'actual=$(geometry); [ "$actual" = "$wanted" ]' && return 0
    fail "$2: the window is at '$actual', expected '$1'"
}

# Places the text printf gives for the format on the clipboard, as another program would, and
# waits until the X server names that program as the owner.
put_clipboard() {
    printf "$1" | xclip -selection clipboard >/dev/null 2>&1
    expect_clipboard "$1"
}

# Another program holds the clipboard with the text printf gives for the format, until
# end_clipboard_holder; returns once the clipboard offers the text.
hold_clipboard() {
    stop_clipboard_holder
    printf "$1" >"$E2E_TMP/held"
    # In the foreground, so that it can be ended on its own.
    xclip -quiet -selection clipboard "$E2E_TMP/held" >/dev/null 2>&1 &
    CLIPBOARD_HOLDER_PID=$!
    expect_clipboard "$1" "held by another program"
}

# Ends the program hold_clipboard started, without a clipboard manager to take its text over,
# and waits until nobody holds the clipboard.
end_clipboard_holder() {
    stop_clipboard_holder
    expect_no_clipboard_holder "after its holder ended"
}

stop_clipboard_holder() {
    [ -n "$CLIPBOARD_HOLDER_PID" ] || return 0
    kill "$CLIPBOARD_HOLDER_PID" 2>/dev/null || true
    wait "$CLIPBOARD_HOLDER_PID" 2>/dev/null || true
    CLIPBOARD_HOLDER_PID=""
}

# Fails unless nobody holds the clipboard: asked for the forms it offers, no one answers.
expect_no_clipboard_holder() {
    poll eval '! xclip -o -selection clipboard -t TARGETS >/dev/null 2>&1' \
        || fail "someone holds the clipboard ($1)"
}

# Waits until the clipboard, read as another program reads it, holds exactly the bytes printf
# gives for the format; $2, if given, names the step in the failure.
expect_clipboard() {
    local expected actual=""
    expected=$(printf "$1" | hex)
    poll eval 'actual=$(xclip -o -selection clipboard 2>/dev/null | hex || true)
        [ "$actual" = "$expected" ]' && return 0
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

# Saves a picture of the program's window to $1 once two pictures in a row are the same; fails
# when the window keeps changing.
still_shot() {
    local previous="" now
    for _ in $(seq 1 40); do
        import -window "$WINDOW" "$E2E_TMP/shot.png" 2>/dev/null
        now=$(md5sum <"$E2E_TMP/shot.png")
        if [ "$now" = "$previous" ]; then
            cp "$E2E_TMP/shot.png" "$1"
            return 0
        fi
        previous=$now
        sleep 0.2
    done
    fail "the window kept changing"
}

# How many pixels of the pictures $1 and $2 differ.
differing_pixels() {
    # ImageMagick may print a large count in exponent form.
    compare -metric AE "$1" "$2" null: 2>&1 >/dev/null | awk '{ printf "%d\n", $1 + 0 }' || true
}
