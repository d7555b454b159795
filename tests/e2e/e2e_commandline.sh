#!/usr/bin/env bash
# --help, --version, -h and -v answer on standard output and end with status 0, without a
# display and with one, before anything starts: no window, no site, no file in the folder the
# program was started in or in its home folder.
APP=$1
VERSION=$2
source "$(dirname "$0")/lib.sh"

home="$E2E_TMP/home"
mkdir -p "$home"

# Runs the program with the arguments in a fresh working folder and checks its answer; $1 is
# what its first line must be.
expect_answer() {
    local first=$1
    shift
    local status=0
    (cd "$E2E_WORK" && HOME="$home" PATH="$E2E_BIN:$PATH" exec "$APP" "$@" \
        >"$E2E_TMP/out" 2>"$E2E_TMP/err") || status=$?
    [ "$status" -eq 0 ] || fail "'$*' ended with status $status (display: ${DISPLAY:-none}): $(cat "$E2E_TMP/err")"
    [ ! -s "$E2E_TMP/err" ] || fail "'$*' wrote to standard error: $(cat "$E2E_TMP/err")"
    [ "$(head -n 1 "$E2E_TMP/out")" = "$first" ] \
        || fail "'$*' printed: $(cat "$E2E_TMP/out")"
    [ -z "$(ls -A "$E2E_WORK")" ] || fail "'$*' created: $(ls -A "$E2E_WORK")"
    [ -z "$(ls -A "$home")" ] || fail "'$*' created in the home folder: $(ls -A "$home")"
    [ ! -e "$E2E_TMP/opened" ] || fail "'$*' opened the site"
}

check_all() {
    expect_answer "Usage: qinghe-novel [OPTION]" --help
    expect_answer "Usage: qinghe-novel [OPTION]" -h
    expect_answer "Usage: qinghe-novel [OPTION]" ignored-file.txt -h
    expect_answer "qinghe-novel $VERSION" --version
    expect_answer "qinghe-novel $VERSION" -v
    # The help lists what it answers to.
    expect_answer "Usage: qinghe-novel [OPTION]" --help
    grep -q -- '-v, --version' "$E2E_TMP/out" || fail "--help does not list --version"
}

unset DISPLAY WAYLAND_DISPLAY
check_all

start_xvfb
check_all

# Qt's own options that would change the window are ignored: it has the program's title, place
# and size, and its caption bar is drawn as without them. The choice of display is kept.
# The window's title as taskbars read it, its geometry, and a picture of its caption bar.
describe_window() {
    read_window_frame
    xprop -id "$WINDOW" _NET_WM_NAME WM_NAME >"$1.names"
    geometry >"$1.geometry"
    still_shot "$1.png"
    convert "$1.png" -crop "${WINDOW_WIDTH}x${CLIENT_TOP}+0+0" +repage "$1.caption.png"
}

start_app
describe_window "$E2E_TMP/plain"
close_app "without options"

start_app -qwindowtitle HELLO -qwindowgeometry 300x200+10+10 -reverse -style fusion
describe_window "$E2E_TMP/options"
close_app "with Qt's window options"
cmp -s "$E2E_TMP/plain.names" "$E2E_TMP/options.names" \
    || fail "the options changed the title: $(cat "$E2E_TMP/options.names")"
cmp -s "$E2E_TMP/plain.geometry" "$E2E_TMP/options.geometry" \
    || fail "the options moved the window: $(cat "$E2E_TMP/options.geometry")"
differing=$(differing_pixels "$E2E_TMP/plain.caption.png" "$E2E_TMP/options.caption.png")
[ "$differing" -eq 0 ] || fail "the options changed $differing pixels of the caption bar"

(cd "$E2E_WORK" && PATH="$E2E_BIN:$PATH" exec env -u DISPLAY "$APP" -display "$DISPLAY" \
    >"$E2E_TMP/app.log" 2>&1) &
APP_PID=$!
poll eval 'WINDOW=$(main_window); [ -n "$WINDOW" ] || ! kill -0 "$APP_PID" 2>/dev/null' || true
[ -n "$WINDOW" ] || fail "-display did not reach the program: $(cat "$E2E_TMP/app.log")"
close_app "with -display"
echo "command line: passed"
