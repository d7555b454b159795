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
for _ in $(seq 1 200); do
    box=$(xdotool search --onlyvisible --name "青禾社区小说写作工具" 2>/dev/null | head -n 1 || true)
    [ -n "$box" ] && break
    sleep 0.05
done
[ -n "$box" ] || fail "no failure box appeared"
width=$(xwininfo -id "$box" | awk '/Width:/ {print $2}')
[ "$width" -lt "$WINDOW_WIDTH" ] || fail "the first window is $width wide: the main window came before the box"
[ ! -e "$E2E_WORK/novel" ] || fail "the chapter folder was made although start-up failed first"

xdotool windowfocus "$box" key Return
for _ in $(seq 1 200); do
    WINDOW=$(xdotool search --onlyvisible --name "青禾社区小说写作工具" 2>/dev/null | head -n 1 || true)
    if [ -n "$WINDOW" ] && [ "$(xwininfo -id "$WINDOW" | awk '/Width:/ {print $2}')" -eq "$WINDOW_WIDTH" ]; then
        break
    fi
    WINDOW=""
    sleep 0.05
done
[ -n "$WINDOW" ] || fail "the main window did not open after the box"

click_at 400 200
xdotool type --delay 30 "abc"
sleep 0.5
[ ! -e "$E2E_WORK/novel" ] || fail "typing before any chapter was opened wrote something"
kill -0 "$APP_PID" || fail "the program ended"
echo "e2e_startfailure: passed"
