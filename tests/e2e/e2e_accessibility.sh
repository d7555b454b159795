#!/usr/bin/env bash
# A screen reader on the real program, over the AT-SPI bus with the library a reader uses:
# every role it meets is one it can present, the caption buttons and the system menu answer
# their presses at once and then act, the menu's commands are read by their text with the
# shortcut as their key, and a chapter holding a NUL byte is read past it and saved with it.
# Then what a reader is told as the writer works: the text each deletion removed, the focus
# moving to the editor before the text the Paste command inserts, the system menu's first
# command taking the focus, and the About panel and a chapter switch announced while the focus
# stays on their buttons.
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

# The program's events from here on, one a line (see atspi_reader.py listen).
LISTEN_PID=""
start_listening() {
    # The reader itself in the background, not a shell running it: ending this process must
    # end the listener.
    /usr/bin/python3 "$ATSPI_READER" listen >"$E2E_TMP/events" 2>"$E2E_TMP/listen.log" &
    LISTEN_PID=$!
    at_exit '[ -n "$LISTEN_PID" ] && kill "$LISTEN_PID"'
    poll grep -qx ready "$E2E_TMP/events" || fail "the event listener did not start"
    mark_events
}

# The events heard before this are done with: the next expectations look only after them.
mark_events() { EVENTS_FROM=$(wc -l <"$E2E_TMP/events"); }

# The line (after the mark) of the first event of this type on the element of this role and
# name, with this data if given; "focus" is the element taking the focus. Empty if none yet.
event_line() {
    local type=$1 detail=""
    [ "$type" = focus ] && { type=object:state-changed:focused; detail=1; }
    [ "$type" = shown ] && { type=object:state-changed:showing; detail=1; }
    # Through the environment: awk would read escapes in its -v values.
    TYPE=$type ROLE=$2 NAME=$3 DETAIL=$detail DATA=${4-} ANY_DATA=${4+x} \
        awk -F'\t' -v from="$EVENTS_FROM" '
        function is(field, name) { return ENVIRON[name] == "" || field == ENVIRON[name] }
        NR > from && $1 == ENVIRON["TYPE"] && $2 == ENVIRON["ROLE"] && $3 == ENVIRON["NAME"] &&
            is($4, "DETAIL") && (ENVIRON["ANY_DATA"] == "" || $5 == ENVIRON["DATA"]) {
            print NR; exit
        }' "$E2E_TMP/events"
}

# Waits for such an event (the arguments of event_line); prints its line.
expect_event() {
    local line="" wanted=("$@")
    poll eval 'line=$(event_line "${wanted[@]}"); [ -n "$line" ]' || {
        cat "$E2E_TMP/events" >&2
        fail "no $1 event on $2 '$3'${4+ with '$4'}"
    }
    echo "$line"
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

# The editor names the chapter it holds, from the start.
[ "$(reader description text 正文)" = "第一章的正文，每次修改都立即自动保存" ] \
    || fail "the editor is described as '$(reader description text 正文)'"

start_listening
# Each deletion reports the text it removed: BackSpace, Delete, a cut and a paste over a
# selection (the chapter is now ab?cd, ef and X).
click_at 400 200
xdotool key ctrl+End
type_text "。"
expect_file novel/01.chr 'ab\0cd\r\nefX\xa1\xa3'
expect_event object:text-changed:insert text 正文 "。" >/dev/null
xdotool key BackSpace
expect_event object:text-changed:delete text 正文 "。" >/dev/null
xdotool key Left Delete
expect_event object:text-changed:delete text 正文 "X" >/dev/null
xdotool key shift+Left shift+Left ctrl+x
expect_event object:text-changed:delete text 正文 "ef" >/dev/null
expect_clipboard 'ef'
# The line break before the caret is replaced by the clipboard's text.
xdotool key shift+Left ctrl+v
expect_event object:text-changed:delete text 正文 '\n' >/dev/null
expect_event object:text-changed:insert text 正文 "ef" >/dev/null
expect_file novel/01.chr 'ab\0cdef'

# The Paste command: the focus reaches the editor before its caret moves and the text comes,
# and the text pasted is announced.
focus_on "push button" 粘贴
mark_events
xdotool key space
focused=$(expect_event focus text 正文)
inserted=$(expect_event object:text-changed:insert text 正文 '\nef')
caret=$(expect_event object:text-caret-moved text 正文)
[ "$focused" -lt "$inserted" ] && [ "$focused" -lt "$caret" ] || {
    cat "$E2E_TMP/events" >&2
    fail "the editor's focus came after its text or caret"
}
expect_event shown notification 已粘贴 >/dev/null
[ "$(reader description notification 已粘贴)" = ef ] \
    || fail "the paste was announced with '$(reader description notification 已粘贴)'"
expect_file novel/01.chr 'ab\0cdef\r\nef'

# The system menu opened by its button's action, then by a click: its first command has the
# focus, so a reader reads the menu and the command.
for how in action click; do
    mark_events
    if [ "$how" = action ]; then
        press "push button" 系统菜单
    else
        read -r x y width height < <(reader extents "push button" 系统菜单)
        xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
    fi
    expect_event focus "menu item" 最小化 >/dev/null
    xdotool key Escape
    wait_for_element no "popup menu" 系统菜单
done

# About: the focus stays on the button; the panel is announced with what it says.
focus_on "push button" 关于
mark_events
xdotool key space
expect_event shown notification 已显示关于面板 >/dev/null
about=$(reader description notification 已显示关于面板)
for said in "$TITLE" "qinghe.example" "本工具帮你分四章写小说。"; do
    [[ "$about" == *"$said"* ]] || fail "the About announcement lacks '$said': '$about'"
done
expect_focused "push button" 关于 "after About"

# A chapter switch: announced, and the editor names the chapter; the focus stays put.
for chapter in 第四章 第一章; do
    focus_on "push button" "$chapter"
    mark_events
    xdotool key space
    expect_event shown notification "已打开$chapter" >/dev/null
    expect_event object:property-change:accessible-description text 正文 >/dev/null
    [ "$(reader description text 正文)" = "${chapter}的正文，每次修改都立即自动保存" ] \
        || fail "after $chapter the editor is described as '$(reader description text 正文)'"
    expect_focused "push button" "$chapter" "after $chapter"
done
expect_file novel/04.chr ''

# Close from the menu: the program ends.
press "push button" 系统菜单
wait_for_element "menu item" 关闭
press "menu item" 关闭
poll eval '! kill -0 "$APP_PID" 2>/dev/null' || true
kill -0 "$APP_PID" 2>/dev/null && fail "closing from the menu left the program running"
wait "$APP_PID" || fail "the program ended with status $?"
APP_PID=""
expect_file novel/01.chr 'ab\0cdef\r\nef'
echo "e2e_accessibility: passed"
