#!/usr/bin/env bash
# Another program writes the open chapter, as a sync tool does: the program asks which version
# to keep before it saves anything over it, keeps the other whole in the chapter's history
# and never asks about its own saves, not even in a burst of typing with the folder watched.
APP=$1
source "$(dirname "$0")/lib.sh"

export XDG_DATA_HOME="$E2E_TMP/data"
HISTORY="$XDG_DATA_HOME/qinghe-novel/history"
start_xvfb
start_accessibility_bus
start_app

# The question box: the first visible window captioned with the title other than the main one.
question_box() {
    xdotool search --onlyvisible --name "青禾社区小说写作工具" 2>/dev/null | grep -vx "$WINDOW" \
        | head -n 1 || true
}
# What the program shows, as a screen reader reads it (the box's text spans several lines).
box_text() {
    reader tree 2>/dev/null | grep -A8 "第一章的文件" || true
}
# A sync tool's way: a new version written beside the chapter and renamed over it.
sync_tool_writes() {
    printf "$1" >"$E2E_WORK/novel/.sync-tool.tmp"
    mv "$E2E_WORK/novel/.sync-tool.tmp" "$E2E_WORK/novel/01.chr"
}
# Waits for the question; checks what it says and that nothing was saved meanwhile.
expect_question() {
    local text=""
    poll eval '[ -n "$(question_box)" ]' || fail "$1: nobody was asked"
    poll eval 'text=$(box_text); [ -n "$text" ]' || fail "$1: the box cannot be read"
    case "$text" in
    # Both in chapter 1's history, named by the side given up.
    *"第一章的文件“$E2E_WORK/novel/01.chr”已被其他程序修改"*"“$HISTORY/"*"/01/"*"-编辑器中的版本-"*".chr”"*"“$HISTORY/"*"/01/"*"-磁盘上的版本-"*".chr”"*) ;;
    *) fail "$1: the box says '$text'" ;;
    esac
}

click_at 400 200
type_text "abc"
expect_file novel/01.chr 'abc'

# The program's own saves, 200 keys in a row, while it watches the folder: nobody is asked.
burst=$(printf 'x%.0s' $(seq 200))
xdotool type --delay 5 "$burst"
expect_file novel/01.chr "abc$burst"
[ -z "$(question_box)" ] || fail "the program asked about its own saves"

# Renamed over while the writer pauses: asked once the tool has finished, nothing saved before
# the answer.
sync_tool_writes 'theirs\r\none'
expect_question "a version renamed over the chapter"
sleep 0.5
expect_file novel/01.chr 'theirs\r\none'
# The editor's version stays (the default answer); the other is kept whole.
xdotool windowfocus --sync "$(question_box)" key Return
poll eval '[ -z "$(question_box)" ]' || fail "the box did not close"
expect_file novel/01.chr "abc$burst"
kept=$(ls "$HISTORY"/*/01/*-磁盘上的版本-*.chr 2>/dev/null | head -n 1)
[ -n "$kept" ] || fail "the version on disk was not kept"
cmp -s "$kept" <(printf 'theirs\r\none') || fail "the kept version is not whole"
[ "$(ls -A "$E2E_WORK/novel")" = "01.chr" ] || fail "something was added to the chapter folder"

# Written in place and then typed into: the writer keeps the version on disk.
xdotool windowfocus --sync "$WINDOW"
printf 'second\r\nversion' >"$E2E_WORK/novel/01.chr"
expect_question "a version written in place"
[ "$(reader do "push button" "保留磁盘上的版本" Press)" = "True" ] || fail "cannot answer"
poll eval '[ -z "$(question_box)" ]' || fail "the box did not close"
kept=$(ls "$HISTORY"/*/01/*-编辑器中的版本-*.chr 2>/dev/null | head -n 1)
[ -n "$kept" ] || fail "the editor's version was not kept"
cmp -s "$kept" <(printf 'abc%s' "$burst") || fail "the kept editor version is not whole"
click_at 400 200
xdotool key ctrl+End
type_text "!"
expect_file novel/01.chr 'second\r\nversion!'

# Deleted by another program: no question, the next change writes the chapter again.
rm "$E2E_WORK/novel/01.chr"
type_text "?"
expect_file novel/01.chr 'second\r\nversion!?'
[ -z "$(question_box)" ] || fail "a deleted chapter made a question"
echo "e2e_conflict: passed"
