#!/usr/bin/env bash
# The window under a real window manager (openbox): the manager adds no frame of its own, it
# gets and enforces the frame's smallest size, it is told of the frame's own maximize, and
# the frame follows a maximize or restore the manager makes, so that a caption double-click
# and the system menu act on the state the window is in. The system menu opens on the caption
# bar's bottom rows too.
APP=$1
export E2E_WM=${E2E_WM:-openbox}
source "$(dirname "$0")/lib.sh"

# Whether the manager holds the window maximized, as taskbars and pagers read it.
expect_maximized() {
    local wanted=$1 state=""
    maximized_as_wanted() {
        state=$(xprop -id "$WINDOW" _NET_WM_STATE)
        if [ "$wanted" = yes ]; then
            [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
        else
            [[ $state != *_NET_WM_STATE_MAXIMIZED* ]]
        fi
    }
    poll maximized_as_wanted && return 0
    fail "$2: the window manager's state is '$state'"
}

# A double-click on the middle of the caption bar: the middle of the frame above the client
# area.
double_click_caption() {
    local _x _y width _h
    read -r _x _y width _h <<<"$(geometry "$WINDOW")"
    xdotool mousemove --window "$WINDOW" $(( width / 2 )) $(( CLIENT_TOP / 2 )) \
        click --repeat 2 --delay 80 1
}

start_xvfb
start_app
read_window_frame
expect_file novel/01.chr ''
NORMAL="206 137 $WINDOW_WIDTH $WINDOW_HEIGHT"
SCREEN="0 0 $SCREEN_WIDTH $SCREEN_HEIGHT"
expect_geometry "$NORMAL" "at start"

# No frame of the manager's: no decoration extents, and its frame window (the window's parent)
# is exactly the window.
extents=$(xprop -id "$WINDOW" _NET_FRAME_EXTENTS)
[ "$extents" = "_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0" ] || fail "frame extents: $extents"
parent=$(xwininfo -tree -id "$WINDOW" | awk '/Parent window id/ { print $4 }')
[ "$(geometry "$parent")" = "$NORMAL" ] || fail "the manager's frame is $(geometry "$parent")"

# The smallest size, the frame alone with its buttons, as a size hint.
xprop -id "$WINDOW" WM_NORMAL_HINTS \
    | grep -q "program specified minimum size: $MINIMUM_WIDTH by $MINIMUM_HEIGHT" \
    || fail "size hints: $(xprop -id "$WINDOW" WM_NORMAL_HINTS)"
# The manager enforces it on a request for less.
[ "$MINIMUM_WIDTH" -gt 60 ] && [ "$MINIMUM_HEIGHT" -gt 20 ] || fail "the frame is smaller than 60 x 20"
wmctrl -i -r "$WINDOW" -e 0,206,137,60,20
expect_geometry "206 137 $MINIMUM_WIDTH $MINIMUM_HEIGHT" "asked for 60 x 20"
wmctrl -i -r "$WINDOW" -e "0,206,137,$WINDOW_WIDTH,$WINDOW_HEIGHT"
expect_geometry "$NORMAL" "back to its size"

# Maximized by the manager: the caption double-click restores.
wmctrl -i -r "$WINDOW" -b add,maximized_vert,maximized_horz
expect_geometry "$SCREEN" "maximized by the window manager"
double_click_caption
expect_geometry "$NORMAL" "double-click after the manager's maximize"
expect_maximized no "after the double-click"

# Maximized by the frame's own button: the manager knows. Restored by the manager: the next
# double-click maximizes again.
xdotool mousemove --window "$WINDOW" "$MAXIMIZE_X" "$MAXIMIZE_Y" click 1
expect_geometry "$SCREEN" "maximize button"
expect_maximized yes "maximize button"
wmctrl -i -r "$WINDOW" -b remove,maximized_vert,maximized_horz
expect_geometry "$NORMAL" "restored by the window manager"
double_click_caption
expect_geometry "$SCREEN" "double-click after the manager's restore"
expect_maximized yes "double-click after the manager's restore"

# The system menu from the caption bar's bottom row, the last above the client area, which
# lies past the bar's own height: its Restore item (R) acts.
xdotool mousemove --window "$WINDOW" $(( WINDOW_WIDTH / 2 )) $(( CLIENT_TOP - 1 )) click 3
poll popup_shown || fail "the system menu did not open"
xdotool key r
expect_geometry "$NORMAL" "Restore from the system menu"
expect_maximized no "Restore from the system menu"
echo "e2e_windowmanager: passed"
