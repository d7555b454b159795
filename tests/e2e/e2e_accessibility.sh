#!/usr/bin/env bash
# A screen reader on the real program, over the AT-SPI bus with the library a reader uses:
# every role it meets is one it can present, the caption buttons and the system menu answer
# their presses at once and then act, the menu's commands are read by their text with the
# shortcut as their key, and a chapter holding a NUL byte is read past it and saved with it.
APP=$1
source "$(dirname "$0")/lib.sh"

TITLE="青禾社区小说写作工具V1.0 Alpha by青禾"

# Fails unless the program's tree has an element of this role and name.
expect_element() {
    local tree
    tree=$(reader tree) || fail "the tree could not be read"
    awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 == name { found = 1 }
        END { exit !found }' <<<"$tree" || { echo "$tree" >&2; fail "no $1 named '$2'"; }
}

# Waits until the program's tree has (or, with "no", lacks) an element of this role and name.
wait_for_element() {
    local want=0 what=""
    [ "$1" = no ] && { want=1; what="no "; shift; }
    element_as_wanted() {
        local status=0
        reader tree 2>/dev/null | awk -F'\t' -v role="$1" -v name="$2" \
            '$2 == role && $3 == name { found = 1 } END { exit !found }' || status=1
        [ "$status" -eq "$want" ]
    }
    poll element_as_wanted "$1" "$2" || fail "waited for ${what}$1 named '$2'"
}

# Presses through the element's action; the call must be answered, and answered yes.
press() {
    local answer
    answer=$(reader do "$1" "$2" Press) || fail "pressing $1 '$2' got no answer"
    [ "$answer" = True ] || fail "pressing $1 '$2' answered '$answer'"
}

start_xvfb
start_accessibility_bus
mkdir -p "$E2E_WORK/novel"
printf 'ab\0cd\r\nef' >"$E2E_WORK/novel/01.chr"
start_app
read_window_frame
wait_for_element "tool bar" "$TITLE"
START="206 137 $WINDOW_WIDTH $WINDOW_HEIGHT"
FULL="0 0 $SCREEN_WIDTH $SCREEN_HEIGHT"
expect_geometry "$START" "at start"

# Every role is one a reader presents: the caption bar is a tool bar of four buttons, and
# nothing is a text without a text to read.
tree=$(reader tree)
for button in 系统菜单 最小化 最大化 关闭; do
    awk -F'\t' -v name="$button" -v title="$TITLE" '
        $2 == "tool bar" && $3 == title { bar = $1 }
        bar != "" && $1 == bar + 1 && $2 == "push button" && $3 == name { found = 1 }
        END { exit !found }' <<<"$tree" || { echo "$tree" >&2; fail "no caption button '$button'"; }
done
awk -F'\t' '$2 == "text" && $4 !~ /(^|,)Text(,|$)/ { print; bad = 1 } END { exit bad }' \
    <<<"$tree" || fail "a text without a Text interface"
[ "$(reader actions "push button" 关闭)" = "$(printf 'Press\tAlt+F4')" ] \
    || fail "the close button's key is not Alt+F4"

# The text after a NUL byte is read; the NUL reaches the reader as a byte that forms no
# character does.
[ "$(reader text text 正文)" = "$(printf 'ab?cd\nef\n8')" ] \
    || fail "the reader got '$(reader text text 正文 | tr '\n' '|')'"
expect_file novel/01.chr 'ab\0cd\r\nef'

# Caption buttons: answered, then acting.
press "push button" 最大化
expect_geometry "$FULL" "maximized by the reader"
expect_element "push button" 还原
press "push button" 还原
expect_geometry "$START" "restored by the reader"

# The system menu's button is answered while its menu opens after the answer; the menu hangs
# below the button, its commands named by their text alone.
press "push button" 系统菜单
wait_for_element "popup menu" 系统菜单
for item in 最小化 最大化 向上卷拢 关闭; do
    expect_element "menu item" "$item"
done
reader tree | awk -F'\t' '$2 == "menu item" && $3 ~ /[()&]|Alt/ { print; bad = 1 } END { exit bad }' \
    || fail "a menu item's name carries its mnemonic or shortcut"
[ "$(reader actions "menu item" 关闭)" = "$(printf 'Press\tAlt+F4')" ] \
    || fail "the menu's close item's key is not Alt+F4"
[ "$(reader actions "menu item" 最大化)" = "$(printf 'Press\t')" ] \
    || fail "the menu's maximize item has a key"
press "menu item" 最大化
expect_geometry "$FULL" "maximized from the menu"
wait_for_element no "popup menu" 系统菜单
press "push button" 还原
expect_geometry "$START" "restored again"

# Typing through the reader's editing interface saves the chapter with its NUL kept.
[ "$(reader insert text 正文 X)" = True ] || fail "the text took no insertion"
expect_file novel/01.chr 'ab\0cd\r\nefX'

# Close from the menu: the program ends.
press "push button" 系统菜单
wait_for_element "menu item" 关闭
press "menu item" 关闭
poll eval '! kill -0 "$APP_PID" 2>/dev/null' || true
kill -0 "$APP_PID" 2>/dev/null && fail "closing from the menu left the program running"
wait "$APP_PID" || fail "the program ended with status $?"
APP_PID=""
expect_file novel/01.chr 'ab\0cd\r\nefX'
echo "e2e_accessibility: passed"
