#!/usr/bin/env bash
# A disk that fails the sync of the last save, and nothing saves that chapter again: closing the
# window shows the failure, and the program ends with status 74 (EX_IOERR). A close with every
# save on the disk ends with 0, at once.
# Usage: e2e_syncfailure.sh <program> <fsyncfault library>
APP=$1
FAULT=$2
source "$(dirname "$0")/lib.sh"

start_xvfb
start_accessibility_bus
# A sanitizer build's runtime would otherwise refuse a library loaded before it.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"

# Closes the window as a user does; ended_with waits for the end and checks its status.
close_window() {
    xdotool windowfocus --sync "$WINDOW" key alt+F4
}
ended_with() {
    poll eval '! kill -0 "$APP_PID" 2>/dev/null' || fail "the program did not end ($1)"
    local status=0
    wait "$APP_PID" || status=$?
    APP_PID=""
    [ "$status" -eq "$2" ] || fail "the program ended with status $status, not $2 ($1)"
}

# Every save on the disk: no box, status 0.
LD_PRELOAD="$FAULT" start_app
click_at 400 200
type_text "abc"
expect_file novel/01.chr 'abc'
close_window
ended_with "nothing failed" 0

# The last keys' save is written, its sync fails, and the writer closes at once.
LD_PRELOAD="$FAULT" start_app
click_at 400 200
xdotool key ctrl+End
type_text "zz"
expect_file novel/01.chr 'abczz'
close_window
poll popup_shown || fail "no failure box after the close"
message="Cannot write file \"$(cd "$E2E_WORK" && pwd -P)/novel/01.chr\" to the disk. Input/output error"
# Read whole before the search: grep -q ends at the line, and the reader's further lines
# would then fail it with SIGPIPE.
tree=""
poll eval 'tree=$(reader tree 2>/dev/null) && grep -qF "$message" <<<"$tree"' \
    || { printf '%s\n' "$tree" >&2; fail "the box does not say: $message"; }
box=$(xdotool search --onlyvisible --pid "$APP_PID" | grep -vx "$WINDOW" | head -n 1 || true)
[ -n "$box" ] || fail "the failure box went away by itself"
xdotool windowfocus "$box" key Return
ended_with "its last sync failed" 74
expect_file novel/01.chr 'abczz'
echo "e2e_syncfailure: passed"
