#!/usr/bin/env bash
# A second start in a folder whose chapters a window already edits brings that window to the
# front and ends, writing nothing and opening no browser; also when it reaches the folder
# through a link. A start in another folder is a program of its own. A start that cannot
# reach the running window says so and ends; a killed program blocks nothing.
APP=$1
source "$(dirname "$0")/lib.sh"

start_xvfb
start_session_bus
start_app
# The site's opener runs on its own: the later starts' openings are counted on top of its one.
poll test -s "$E2E_TMP/opened" || true
expect_file novel/01.chr ''
click_at 400 200
type_text "one"
expect_file novel/01.chr 'one'
# The claim is a lock file in the user's runtime folder, named by the chapter folder's device
# and inode; nothing is put into the chapter folder and nothing of it is held open.
LOCK_FILE="$XDG_RUNTIME_DIR/qinghe-novel/folder-$(stat -L -c '%d-%i' "$E2E_WORK/novel").lock"
[ -f "$LOCK_FILE" ] || fail "no lock file $LOCK_FILE: $(ls -R "$XDG_RUNTIME_DIR")"
[ "$(ls -A "$E2E_WORK/novel")" = "01.chr" ] || fail "the chapter folder holds $(ls -A "$E2E_WORK/novel")"
held_in_chapter_folder() {
    local link
    for link in /proc/"$APP_PID"/fd/*; do
        case "$(readlink "$link" 2>/dev/null)" in "$(realpath "$E2E_WORK/novel")"*) return 0 ;; esac
    done
    return 1
}
# The sync of the last save holds the chapter until it has ended.
poll eval '! held_in_chapter_folder' || fail "the program holds the chapter folder open"

# How many windows of the program are shown, failure boxes included.
windows() { xdotool search --onlyvisible --name "青禾社区小说写作工具" 2>/dev/null | wc -l || true; }
# The browser openings so far.
openings() { wc -l <"$E2E_TMP/opened"; }

# The window that has the focus: the one the window manager made active, if one runs.
focused() {
    if [ -n "${E2E_WM:-}" ]; then xdotool getactivewindow; else xdotool getwindowfocus; fi
}

# Waits until the window of the first start is the topmost one and has the focus.
expect_in_front() {
    poll eval '[ "$(focused)" = "$WINDOW" ] && [ "$(topmost)" = "$WINDOW" ]' && return 0
    fail "$1: the first window is not in front (focus $(focused), top $(topmost))"
}

# Another program's window over the editor, holding the focus.
xmessage -geometry 600x400+0+0 "another program" >/dev/null 2>&1 &
COVER_PID=$!
cover=""
poll eval 'cover=$(xdotool search --onlyvisible --name xmessage 2>/dev/null | head -n 1 || true)
    [ -n "$cover" ]' || true
[ -n "$cover" ] || fail "the covering window did not appear"
# Gives the covering window the focus, through the window manager if one runs.
focus_cover() {
    if [ -n "${E2E_WM:-}" ]; then
        xdotool windowactivate --sync "$cover"
    else
        xdotool windowfocus --sync "$cover"
    fi
    [ "$(focused)" != "$WINDOW" ] || fail "the window kept the focus"
}
focus_cover

# Runs a further start of the program in the folder $1 with `env` arguments $2...; sets
# STATUS. It must end by itself (status 124 when it does not).
start_again() {
    local folder=$1
    shift
    STATUS=0
    (cd "$folder" && PATH="$E2E_BIN:$PATH" exec timeout 30 env "$@" "$APP" \
        >>"$E2E_TMP/again.log" 2>&1) || STATUS=$?
}

# The topmost shown window: the last in the window manager's stacking list, if one runs;
# without one, the first shown of the root's children, which xwininfo lists from the top down.
topmost() {
    local shown id
    if [ -n "${E2E_WM:-}" ]; then
        xprop -root _NET_CLIENT_LIST_STACKING | awk '{print $NF}' | xargs printf '%d\n'
        return 0
    fi
    shown=$(xdotool search --onlyvisible --name '' 2>/dev/null || true)
    for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do
        grep -qx "$((id))" <<<"$shown" && echo "$((id))" && return 0
    done
}

before=$(modified)
start_again "$E2E_WORK"
[ "$STATUS" -eq 0 ] || fail "the second start ended with status $STATUS: $(cat "$E2E_TMP/again.log")"
expect_in_front "second start"
[ "$(openings)" -eq 1 ] || fail "the second start opened the site"
[ "$(windows)" -eq 1 ] || fail "the second start left a window"
[ "$(modified)" = "$before" ] || fail "the second start wrote chapter 1"
# The keys now reach the first window's editor, which saves them.
type_text "A"
expect_file novel/01.chr 'oneA'

# Another folder whose chapter folder is a link to this one: the same chapters.
mkdir "$E2E_TMP/linked"
ln -s "$E2E_WORK/novel" "$E2E_TMP/linked/novel"
focus_cover
start_again "$E2E_TMP/linked"
[ "$STATUS" -eq 0 ] || fail "the start through a link ended with status $STATUS"
expect_in_front "start through a link"
[ "$(openings)" -eq 1 ] || fail "the start through a link opened the site"
[ "$(windows)" -eq 1 ] || fail "the start through a link left a window"
type_text "B"
expect_file novel/01.chr 'oneAB'

# A start that cannot reach the running window: a failure box, then it ends with nothing
# opened or written. The running window hangs (stopped), or there is no session bus.
expect_unreachable_box() {
    local label=$1 pid box=""
    shift
    (cd "$E2E_WORK" && PATH="$E2E_BIN:$PATH" exec env "$@" "$APP" >>"$E2E_TMP/again.log" 2>&1) &
    pid=$!
    poll eval 'box=$(xdotool search --onlyvisible --name "青禾社区小说写作工具" 2>/dev/null \
        | grep -vx "$WINDOW" | head -n 1 || true); [ -n "$box" ]' || true
    [ -n "$box" ] || fail "$label: no failure box appeared"
    [ "$(xwininfo -id "$box" | awk '/Width:/ {print $2}')" -lt "$(geometry | awk '{print $3}')" ] \
        || fail "$label: a main window opened instead of the box"
    kill -0 "$pid" || fail "$label: ended before the box was closed"
    xdotool windowfocus --sync "$box" key Return
    STATUS=0
    poll eval '! kill -0 "$pid" 2>/dev/null' || true
    kill -0 "$pid" 2>/dev/null && fail "$label: did not end after the box"
    wait "$pid" || STATUS=$?
    [ "$STATUS" -eq 1 ] || fail "$label: ended with status $STATUS"
    [ "$(openings)" -eq 1 ] || fail "$label: opened the site"
}
before=$(modified)
kill -STOP "$APP_PID"
expect_unreachable_box "running window stopped"
kill -CONT "$APP_PID"
expect_unreachable_box "no session bus" -u DBUS_SESSION_BUS_ADDRESS
[ "$(modified)" = "$before" ] || fail "a start that could not reach the window wrote chapter 1"
xdotool windowfocus --sync "$WINDOW"
type_text "C"
expect_file novel/01.chr 'oneABC'

# Another folder: a program of its own, with its own chapters, its own site opening and window.
mkdir "$E2E_TMP/other"
(cd "$E2E_TMP/other" && PATH="$E2E_BIN:$PATH" exec "$APP" >>"$E2E_TMP/again.log" 2>&1) &
OTHER_RUN=$!
poll eval '[ "$(windows)" -eq 2 ]' || fail "the start in another folder opened no window"
[ -f "$E2E_TMP/other/novel/01.chr" ] || fail "the start in another folder opened no chapter"
# The site's opener runs on its own and may write after the window shows.
poll eval '[ "$(openings)" -eq 2 ]' || fail "the start in another folder did not open the site"
other=$(xdotool search --onlyvisible --name "青禾社区小说写作工具" | grep -vx "$WINDOW" | head -n 1)
xdotool windowfocus --sync "$other" key alt+F4
wait "$OTHER_RUN" || fail "the program in another folder did not end well"

# A program that was killed holds nothing: the next start in its folder opens the chapters.
kill -KILL "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
kill "$COVER_PID"
# The X server takes the killed program's window away once it notices the lost connection; a
# start before that would take the old window for the new one.
poll eval '[ "$(windows)" -eq 0 ]' || fail "the killed program's window stayed"
start_app
expect_file novel/01.chr 'oneABC'
click_at 400 200
xdotool key ctrl+End
type_text "D"
expect_file novel/01.chr 'oneABCD'
echo "e2e_singleinstance: passed"
