#!/usr/bin/env bash
# The window's own frame in the real program: dragging the caption snaps to the screen's
# left edge at 4 pixels and not at 5, the caption buttons maximize, restore and close, and
# closing ends the program without writing anything.
APP=$1
source "$(dirname "$0")/lib.sh"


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
    # A maximized window must not move, and for what does not happen there is nothing to wait
    # for: the drag is given a while to show before the caller looks.
    sleep 0.2
}

# Everything in the work folder, with its bytes, to show that nothing was written.
snapshot() {
    (cd "$E2E_WORK" && find . -print0 | sort -z | xargs -0 md5sum 2>/dev/null; find . | sort)
}

start_xvfb
start_app
read_window_frame
expect_file novel/01.chr ''
SIZE="$WINDOW_WIDTH $WINDOW_HEIGHT"
SCREEN="0 0 $SCREEN_WIDTH $SCREEN_HEIGHT"
expect_geometry "206 137 $SIZE" "at start"
before=$(snapshot)

# The middle of the frame above the client area lies in the caption bar, clear of its buttons.
CAPTION_X=$(( WINDOW_WIDTH / 2 ))
CAPTION_Y=$(( CLIENT_TOP / 2 ))
drag_caption $CAPTION_X $CAPTION_Y -202 0  # left edge 4 pixels from the screen's: snaps onto it
expect_geometry "0 137 $SIZE" "dragged to 4 pixels"
drag_caption $CAPTION_X $CAPTION_Y 5 0     # 5 pixels: stays where dragged
expect_geometry "5 137 $SIZE" "dragged to 5 pixels"

xdotool mousemove --window "$WINDOW" "$MAXIMIZE_X" "$MAXIMIZE_Y" click 1
expect_geometry "$SCREEN" "maximized"
drag_caption $CAPTION_X $CAPTION_Y 100 100 # a maximized window stays put
expect_geometry "$SCREEN" "dragged while maximized"
# The caption buttons keep their distance from the window's right edge.
xdotool mousemove --window "$WINDOW" $(( SCREEN_WIDTH - WINDOW_WIDTH + MAXIMIZE_X )) \
    "$MAXIMIZE_Y" click 1
expect_geometry "5 137 $SIZE" "restored"

xdotool mousemove --window "$WINDOW" "$CLOSE_X" "$CLOSE_Y" click 1
poll eval '! kill -0 "$APP_PID" 2>/dev/null' || true
kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end on the close button"
wait "$APP_PID" || fail "the program ended with status $?"
APP_PID=""
[ "$(snapshot)" = "$before" ] || fail "closing wrote to the work folder"
echo "e2e_frame: passed"
