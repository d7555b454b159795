#!/usr/bin/env bash
# The window under a real window manager (openbox): the manager adds no frame of its own, it
# gets and enforces the frame's smallest size, it is told of the frame's own maximize, and
# the frame follows a maximize or restore the manager makes, so that a caption double-click
# and the system menu act on the state the window is in. The system menu opens on the caption
# bar's bottom rows too.
APP=$1
export E2E_WM=${E2E_WM:-openbox}
source "$(dirname "$0")/lib.sh"

geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF }
        /Height:/ { h = $NF }
        END { print x, y, w, h }'
}

expect_geometry() {
    local actual=""
    for _ in $(seq 1 100); do
        actual=$(geometry "$WINDOW")
        [ "$actual" = "$1" ] && return 0
        sleep 0.05
    done
    fail "$2: the window is at '$actual', expected '$1'"
}

# Whether the manager holds the window maximized, as taskbars and pagers read it.
expect_maximized() {
    local state=""
    for _ in $(seq 1 100); do
        state=$(xprop -id "$WINDOW" _NET_WM_STATE)
        if [ "$1" = yes ]; then
            [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] \
                && return 0
        else
            [[ $state != *_NET_WM_STATE_MAXIMIZED* ]] && return 0
        fi
        sleep 0.05
    done
    fail "$2: the window manager's state is '$state'"
}

# A double-click on the middle of the caption bar (the stored skin's bar: 4 to 34 down).
double_click_caption() {
    local _x _y width _h
    read -r _x _y width _h <<<"$(geometry "$WINDOW")"
    xdotool mousemove --window "$WINDOW" $(( width / 2 )) 19 click --repeat 2 --delay 80 1
    sleep 0.3
}

start_xvfb
start_app
expect_file novel/01.chr ''
NORMAL="206 137 870 487"
expect_geometry "$NORMAL" "at start"

# No frame of the manager's: no decoration extents, and its frame window (the window's parent)
# is exactly the window.
extents=$(xprop -id "$WINDOW" _NET_FRAME_EXTENTS)
[ "$extents" = "_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0" ] || fail "frame extents: $extents"
parent=$(xwininfo -tree -id "$WINDOW" | awk '/Parent window id/ { print $4 }')
[ "$(geometry "$parent")" = "$NORMAL" ] || fail "the manager's frame is $(geometry "$parent")"

# The smallest size as a size hint, from the stored skin: a 4-pixel border round a 30-pixel
# bar, the system-menu button 4 + 30 (the caption text's 34 as well), the caption's right
# margin 8 and three buttons of 30 two apart and 4 from the end: 148 x 38.
xprop -id "$WINDOW" WM_NORMAL_HINTS | grep -q "program specified minimum size: 148 by 38" \
    || fail "size hints: $(xprop -id "$WINDOW" WM_NORMAL_HINTS)"
# The manager enforces it on a request for less.
wmctrl -i -r "$WINDOW" -e 0,206,137,60,20
expect_geometry "206 137 148 38" "asked for 60 x 20"
wmctrl -i -r "$WINDOW" -e 0,206,137,870,487
expect_geometry "$NORMAL" "back to its size"

# Maximized by the manager: the caption double-click restores.
wmctrl -i -r "$WINDOW" -b add,maximized_vert,maximized_horz
expect_geometry "0 0 1280 1024" "maximized by the window manager"
double_click_caption
expect_geometry "$NORMAL" "double-click after the manager's maximize"
expect_maximized no "after the double-click"

# Maximized by the frame's own button: the manager knows. Restored by the manager: the next
# double-click maximizes again.
xdotool mousemove --window "$WINDOW" 814 18 click 1
expect_geometry "0 0 1280 1024" "maximize button"
expect_maximized yes "maximize button"
wmctrl -i -r "$WINDOW" -b remove,maximized_vert,maximized_horz
expect_geometry "$NORMAL" "restored by the window manager"
double_click_caption
expect_geometry "0 0 1280 1024" "double-click after the manager's restore"
expect_maximized yes "double-click after the manager's restore"

# The system menu from the caption bar's bottom row (31..33 lie past the bar's own height):
# its Restore item (R) acts.
xdotool mousemove --window "$WINDOW" 400 33 click 3
sleep 0.3
xdotool key r
expect_geometry "$NORMAL" "Restore from the system menu"
expect_maximized no "Restore from the system menu"
echo "e2e_windowmanager: passed"
