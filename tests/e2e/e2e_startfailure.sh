#!/usr/bin/env bash
# A start without any URL opener: the failure box, captioned with the program's title, comes
# before the window; once it is closed the window opens with nothing set up and writes nothing.
APP=$1
source "$(dirname "$0")/lib.sh"

# An empty PATH: there is no xdg-open to start.
rm -f "$E2E_BIN/xdg-open"
read_window_frame
start_xvfb
(cd "$E2E_WORK" && PATH="$E2E_BIN" exec "$APP" >"$E2E_TMP/app.log" 2>&1) &
APP_PID=$!

box=""
poll eval 'box=$(main_window); [ -n "$box" ]' || true
[ -n "$box" ] || fail "no failure box appeared"
width=$(xwininfo -id "$box" | awk '/Width:/ {print $2}')
[ "$width" -lt "$WINDOW_WIDTH" ] || fail "the first window is $width wide: the main window came before the box"
[ ! -e "$E2E_WORK/novel" ] || fail "the chapter folder was made although start-up failed first"

xdotool windowfocus "$box" key Return
main_window_shown() {
    WINDOW=$(main_window)
    [ -n "$WINDOW" ] && [ "$(xwininfo -id "$WINDOW" | awk '/Width:/ {print $2}')" -eq "$WINDOW_WIDTH" ] \
        && return 0
    WINDOW=""
    return 1
}
poll main_window_shown || true
[ -n "$WINDOW" ] || fail "the main window did not open after the box"

click_at 400 200
type_text "abc"
# Nothing may be written, and for what does not happen there is nothing to wait for: a wrong
# save is given a while to show.
sleep 0.5
[ ! -e "$E2E_WORK/novel" ] || fail "typing before any chapter was opened wrote something"
kill -0 "$APP_PID" || fail "the program ended"
echo "e2e_startfailure: passed"
