#!/usr/bin/env bash
# The real screen reader, Orca, on the real program: with no speech server, what it would say
# is in its debug log. Each step checks what a blind writer hears: start-up, the commands, a
# deletion, the chapter's history, find, the system menu, the About panel and a chapter switch.
# Skipped (77) where Orca cannot run: not installed, or another Orca of this user running (Orca
# allows only one).
APP=$1
source "$(dirname "$0")/lib.sh"
# Orca listens to the keys: see the system menu's step below.
E2E_QT_KEY_COPIES_LEAK=1

command -v orca >/dev/null || { echo "SKIP: Orca is not installed (Debian's orca)"; exit 77; }
other_orca() { pgrep -u "$(id -u)" -x orca >/dev/null; }
# Another test run's Orca ends soon; a user's own does not.
if other_orca && ! E2E_PATIENCE=60 poll eval '! other_orca'; then
    echo "SKIP: another Orca of this user is running"
    exit 77
fi

ORCA_LOG="$E2E_TMP/orca.log"
ORCA_PID=""
# Ends Orca (under script, see below) as a session's end does; what does not end in time is
# killed.
descendants() {
    local child
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        echo "$child"
        descendants "$child"
    done
}
stop_orca() {
    [ -n "$ORCA_PID" ] || return 0
    local pids
    pids="$(descendants "$ORCA_PID") $ORCA_PID"
    kill $pids 2>/dev/null || true
    E2E_PATIENCE=5 poll eval '! kill -0 $pids 2>/dev/null' || kill -KILL $pids 2>/dev/null || true
    wait "$ORCA_PID" 2>/dev/null || true
    ORCA_PID=""
}

# What Orca said after the mark, one utterance a line.
spoken() {
    sed -n "$((SPOKEN_FROM + 1)),\$p" "$ORCA_LOG" 2>/dev/null \
        | tr -d '\r' | sed -n "s/^.*SPEECH OUTPUT: '\(.*\)'.*$/\1/p"
}
mark_speech() { SPOKEN_FROM=$(wc -l <"$ORCA_LOG"); }

# Waits until Orca has said something containing each of the texts, in this order; $1 names
# the step.
expect_spoken() {
    local step=$1
    shift
    said_in_order() {
        local rest text
        rest=$(spoken)
        for text in "$@"; do
            [[ "$rest" == *"$text"* ]] || return 1
            rest=${rest#*"$text"}
        done
    }
    poll said_in_order "$@" && return 0
    echo "Orca said:" >&2
    spoken >&2
    fail "$step: Orca did not say $*"
}

start_xvfb
start_accessibility_bus
mkdir -p "$E2E_WORK/novel" "$E2E_TMP/orca-home"
printf 'ab' >"$E2E_WORK/novel/01.chr"

# Orca's settings, caches and GSettings stay in this test's folder. No speech server is
# started: Orca's attempt to start one would hang it (SPEECHD_CMD names what it starts).
# Orca writes its log through a buffer it never flushes; to a terminal it writes each line at
# once, so its log goes to one (script's) and from there to the file.
HOME="$E2E_TMP/orca-home" XDG_CONFIG_HOME="$E2E_TMP/orca-home/config" \
    XDG_DATA_HOME="$E2E_TMP/orca-home/data" XDG_CACHE_HOME="$E2E_TMP/orca-home/cache" \
    GSETTINGS_BACKEND=memory SPEECHD_CMD=/bin/false \
    script -qfec "orca --debug --debug-file=/dev/stdout" "$ORCA_LOG" \
    </dev/null >"$E2E_TMP/orca.out" 2>&1 &
ORCA_PID=$!
at_exit stop_orca
at_exit 'cp "$ORCA_LOG" /tmp/orca-debug.log'
orca_ready() { grep -qs "ORCA: Starting ATSPI registry" "$ORCA_LOG"; }
E2E_PATIENCE=60 poll eval 'orca_ready || ! kill -0 "$ORCA_PID" 2>/dev/null' || true
if ! orca_ready; then
    cat "$E2E_TMP/orca.out" "$ORCA_LOG" >&2 2>/dev/null || true
    # Orca that gave up by itself cannot run here (no desktop it accepts, a missing part);
    # Orca still starting after a minute is a fault.
    kill -0 "$ORCA_PID" 2>/dev/null || { ORCA_PID=""; echo "SKIP: Orca cannot run here"; exit 77; }
    fail "Orca did not start within a minute"
fi
SPOKEN_FROM=0

start_app
# The window becomes the active one as a click into it makes it: Orca presents it.
click_at 400 200
expect_spoken "start-up" "正文" "第一章的正文"

# Each step: the focus put on a command as a reader's focus command does, then Space.
press_command() {
    mark_speech
    [ "$(reader focus "push button" "$1")" = True ] || fail "$1 did not take the focus"
    expect_spoken "focus on $1" "$1"
    mark_speech
    xdotool key space
}

press_command 第四章
expect_spoken "chapter 4" "已打开第四章"
press_command 第一章
expect_spoken "chapter 1" "已打开第一章"

press_command 关于
expect_spoken "About" "已显示关于面板" "本工具帮你分四章写小说。"

# Select All and Copy give the editor the focus back: it is announced.
press_command 全选
expect_spoken "Select All" "正文"
press_command 复制
expect_spoken "Copy" "正文"

put_clipboard 'xy'
press_command 粘贴
expect_spoken "Paste" "正文" "已粘贴" "xy"
expect_file novel/01.chr 'ab\r\nxy'

# Typing and deleting in the editor, which has the focus now.
mark_speech
type_text "。"
expect_file novel/01.chr 'ab\r\nxy\xa1\xa3'
mark_speech
xdotool key BackSpace
expect_file novel/01.chr 'ab\r\nxy'
expect_spoken "BackSpace" "。"

# Find: the window opens on its phrase field; Return finds the phrase and the reader tells the
# paragraph and its line, the window staying where it was; Escape goes back to the editor with
# the match selected, and nothing was saved.
mark_speech
xdotool key ctrl+f
expect_spoken "find window" "查找" "查找内容"
type_text "y"
mark_speech
xdotool key Return
expect_spoken "find result" "第 2 段" "xy"
mark_speech
xdotool key Tab
expect_spoken "case box" "区分大小写"
mark_speech
xdotool key Escape
expect_spoken "back in the editor" "正文"
expect_file novel/01.chr 'ab\r\nxy'

# The chapter's history from the editor's context menu: the window and its focused list's
# newest version, the search field and the restore button as the writer tabs to them; the
# restore, by its action, puts back the chapter found at the start. The menu's Return closes
# the menu with its press: see below on keys whose widget is gone by the answer.
mark_speech
xdotool key shift+F10
poll popup_shown || fail "the context menu did not open"
# Up goes round to the last item, 字数统计…, then 替换…, 查找… and 历史版本….
xdotool key Up Up Up Up Return
expect_spoken "history window" "第一章的历史版本" "打开时"
mark_speech
xdotool key shift+Tab
expect_spoken "search field" "搜索"
mark_speech
xdotool key Tab Tab Tab
expect_spoken "restore button" "恢复此版本"
[ "$(reader do "push button" 恢复此版本 Press)" = True ] || fail "the restore button"
expect_file novel/01.chr 'ab'
poll eval '! popup_shown' || fail "the history window did not close"
click_at 400 200

# The system menu opened by its button's action: its first command, which has the focus.
mark_speech
[ "$(reader do "push button" 系统菜单 Press)" = True ] || fail "the system menu's button"
expect_spoken "system menu" "最小化"
# Closed by a click beside it, not by Escape: Qt 6.4 hands each key to the screen reader first
# and never frees the copy of a key whose widget is gone by the answer (Escape's release, the
# menu closed by its press). Under load an answer can come late for any key; the leak checker's
# report of a sanitizer build leaves those copies out (E2E_QT_KEY_COPIES_LEAK in lib.sh).
click_at 400 200
poll eval '! popup_shown' || fail "the system menu did not close"

# Orca ends before the program, as a desktop's session would end it.
stop_orca
echo "e2e_orca: passed"
