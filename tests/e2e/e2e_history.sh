#!/usr/bin/env bash
# The chapter history on the real program, as a writer meets it: a Select All and a key is
# kept before the save that removes the text, even when the program is killed right after
# the key; in the next run, after a switch to another chapter and back, the lost text comes
# back through the editor's context menu and the history window with the keyboard alone, as
# one change that Ctrl+Z takes back. A screen reader finds the window's controls and versions.
APP=$1
source "$(dirname "$0")/lib.sh"

HISTORY="$XDG_DATA_HOME/qinghe-novel/history"
TITLE="第一章的历史版本"

# The versions of chapter 1 kept for a reason, newest name last.
versions_of() { ls "$HISTORY"/*/01/*-"$1"-*.chr 2>/dev/null || true; }
# Whether some version of chapter 1 holds exactly the bytes printf gives for the format.
kept_holding() {
    local version
    for version in "$HISTORY"/*/01/*.chr; do
        cmp -s "$version" <(printf "$1") && return 0
    done
    return 1
}
history_window() {
    xdotool search --onlyvisible --name "$TITLE" 2>/dev/null | head -n 1 || true
}

start_xvfb
start_accessibility_bus

# A chapter of 400 characters; the writer adds to it, then selects all and types over it.
mkdir "$E2E_WORK/novel"
LONG=$(printf 'a%.0s' $(seq 400))
printf '%s' "$LONG" >"$E2E_WORK/novel/01.chr"
start_app
poll eval '[ -n "$(versions_of 打开时)" ]' || fail "the chapter found at the start was not kept"
click_at 400 200
xdotool key ctrl+End
type_text " world"
expect_file novel/01.chr "$LONG world"
xdotool key ctrl+a x
expect_file novel/01.chr 'x'
# Killed the moment the chapter holds the key: the text before it is already kept, whole.
kill -9 "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=""
kept=$(versions_of 大段删除前)
[ "$(wc -l <<<"$kept")" -eq 1 ] && [ -n "$kept" ] || fail "no version was kept before the removal: $(ls -R "$HISTORY")"
cmp -s "$kept" <(printf '%s world' "$LONG") || fail "the version kept before the removal is not whole"
[ -z "$(find "$HISTORY" -name '.keeping-*')" ] || fail "a partly written version was left"
[ "$(ls -A "$E2E_WORK/novel")" = "01.chr" ] || fail "something was added to the chapter folder"

# The next run: a switch away and back leaves nothing to undo; the history has it.
start_app
click_at 61 94      # 第二章
expect_file novel/02.chr ''
click_at 61 60      # 第一章
click_at 400 200
xdotool key ctrl+z
sleep 0.5
expect_file novel/01.chr 'x'

# The context menu's "历史版本…", above find, replace and 字数 (Up wraps round to the last item,
# 字数统计…), opens the history, its list focused on the newest version.
xdotool key shift+F10
poll popup_shown || fail "the context menu did not open"
xdotool key Up Up Up Up Return
poll eval '[ -n "$(history_window)" ]' || fail "the history window did not open"
expect_focused "list" "历史版本" "the history window opened"
tree=$(reader tree)
for item in "text	搜索" "list	历史版本" "push button	恢复此版本" "push button	关闭"; do
    grep -qF "$item" <<<"$tree" || fail "a reader does not find $item in the history window"
done
# Newest first: this run's opening, the version before the removal, the first run's opening.
mapfile -t rows < <(awk -F'\t' '$2 == "list item" { print $3 }' <<<"$tree")
[ "${#rows[@]}" -eq 3 ] || fail "the history lists ${#rows[@]} versions: ${rows[*]}"
case "${rows[0]}|${rows[1]}|${rows[2]}" in
*"打开时  1 字|"*"大段删除前  406 字|"*"打开时  400 字") ;;
*) fail "the history lists: ${rows[*]}" ;;
esac

# Down to the version before the removal, Return: it is back, saved, and one Ctrl+Z away.
xdotool key Down Return
poll eval '[ -z "$(history_window)" ]' || fail "the history window did not close"
expect_file novel/01.chr "$LONG world"
# The text it replaced is in the history (here already, as this run's opening version).
kept_holding 'x' || fail "the text the restore replaced is not in the history"
xdotool key ctrl+z
expect_file novel/01.chr 'x'
xdotool key ctrl+shift+z
expect_file novel/01.chr "$LONG world"

# Escape closes the window and changes nothing.
xdotool key shift+F10
poll popup_shown || fail "the context menu did not open again"
xdotool key Up Up Up Up Return
poll eval '[ -n "$(history_window)" ]' || fail "the history window did not open again"
xdotool key Down Escape
poll eval '[ -z "$(history_window)" ]' || fail "Escape did not close the history window"
sleep 0.3
expect_file novel/01.chr "$LONG world"
close_app "after the restore"
[ "$(ls -A "$E2E_WORK/novel")" = "$(printf '01.chr\n02.chr')" ] \
    || fail "something was added to the chapter folder"
