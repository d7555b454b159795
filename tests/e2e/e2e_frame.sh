#!/usr/bin/env bash
# The window's own frame in the real program: dragging the caption snaps to the screen's
# left edge at 4 pixels and not at 5, the caption buttons maximize, restore and close, and
# closing ends the program without writing anything.
APP=$1
source "$(dirname "$0")/lib.sh"

# The window's outer geometry as the X server has it: "x y width height".
geometry() {
    xwininfo -id "$WINDOW" | awk '
        /Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF }
        /Height:/ { h = $NF }
        END { print x, y, w, h }'
}

expect_geometry() {
    local actual=""
    for _ in $(seq 1 100); do
        actual=$(geometry)
        [ "$actual" = "$1" ] && return 0
        sleep 0.05
    done
    fail "$2: the window is at '$actual', expected '$1'"
}

# Drags the caption bar from a point of the window by dx, dy, in small steps as a hand would.
drag_caption() {
    local x y wx wy _w _h
    read -r wx wy _w _h <<<"$(geometry)"
    x=$(( wx + $1 ))
    y=$(( wy + $2 ))
    xdotool mousemove "$x" "$y" sleep 0.1 mousedown 1
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove "$(( x + $3 * step / 10 ))" "$(( y + $4 * step / 10 ))" sleep 0.03
    done
    xdotool mouseup 1
    sleep 0.2
}

# Everything in the work folder, with its bytes, to show that nothing was written.
snapshot() {
    (cd "$E2E_WORK" && find . -print0 | sort -z | xargs -0 md5sum 2>/dev/null; find . | sort)
}

start_xvfb
start_app
expect_file novel/01.chr ''
expect_geometry "206 137 870 487" "at start"
before=$(snapshot)

# The stored skin's caption bar runs from 4 to 34 pixels down; its middle is free of buttons.
drag_caption 400 12 -202 0     # left edge 4 pixels from the screen's: snaps onto it
expect_geometry "0 137 870 487" "dragged to 4 pixels"
drag_caption 400 12 5 0        # 5 pixels: stays where dragged
expect_geometry "5 137 870 487" "dragged to 5 pixels"

# Caption buttons of an 870-pixel window: maximize at 800..829, close at 832..861, rows 8..29.
xdotool mousemove --window "$WINDOW" 814 18 click 1
expect_geometry "0 0 1280 1024" "maximized"
drag_caption 400 12 100 100    # a maximized window stays put
expect_geometry "0 0 1280 1024" "dragged while maximized"
xdotool mousemove --window "$WINDOW" $(( 1280 - 870 + 814 )) 18 click 1
expect_geometry "5 137 870 487" "restored"

xdotool mousemove --window "$WINDOW" 846 18 click 1
for _ in $(seq 1 100); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end on the close button"
wait "$APP_PID" || fail "the program ended with status $?"
APP_PID=""
[ "$(snapshot)" = "$before" ] || fail "closing wrote to the work folder"
echo "e2e_frame: passed"
