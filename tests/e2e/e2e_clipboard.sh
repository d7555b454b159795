#!/usr/bin/env bash
# The clipboard against other X programs: with nobody holding the clipboard (a fresh session,
# or its holder has ended) the editor's own paste inserts nothing and the Paste command adds
# an empty line; Select All, the editor's own copy and the Copy command all hand over the same
# plain text and nothing else; Paste while another program holds the clipboard without
# answering fails at once and leaves the chapter alone.
# Usage: e2e_clipboard.sh <program> <silent clipboard holder>
APP=$1
HOLDER=$2
source "$(dirname "$0")/lib.sh"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# The clipboard offers plain text in the X11 text forms, and no rich text, HTML or Markdown.
expect_plain_text_only() {
    local targets
    targets=$(xclip -o -selection clipboard -t TARGETS 2>/dev/null || true)
    grep -qx UTF8_STRING <<<"$targets" || fail "$1 offers no UTF-8 text: $targets"
    grep -qx text/plain <<<"$targets" || fail "$1 offers no text/plain: $targets"
    if grep -qiE 'html|markdown|opendocument|rich' <<<"$targets"; then
        fail "$1 offers more than plain text: $(tr '\n' ' ' <<<"$targets")"
    fi
}

# The first visible window captioned with the program's title other than the main window.
failure_box() {
    xdotool search --onlyvisible --name "青禾社区小说写作工具" 2>/dev/null | grep -vx "$WINDOW" \
        | head -n 1 || true
}

# Opens the editor's context menu and waits until it is shown.
open_context_menu() {
    point_at 400 200
    xdotool click 3
    poll popup_shown || fail "the context menu did not open ($1)"
}

# The menu's Paste: from the bottom, past 字数统计…, 替换…, 查找… (the chapter is not empty), the
# history and Select All, with Delete disabled (nothing selected).
choose_menu_paste() {
    xdotool key Up Up Up Up Up Up Return
    poll eval '! popup_shown' || fail "the context menu did not close"
}


start_xvfb
start_app
expect_file novel/01.chr ''

click_at 400 200
type_text "abc"
xdotool key Return
type_text "第一"
CHAPTER='abc\r\n\xb5\xda\xd2\xbb'
expect_file novel/01.chr "$CHAPTER"

# A fresh session: nobody holds the clipboard, and Qt 6.4's own paste would crash on the data
# it gets. The editor's own paste inserts nothing; each key typed after a paste shows that the
# paste was handled before it.
expect_no_clipboard_holder "at the start"
xdotool key ctrl+v
type_text "1"
expect_file novel/01.chr "${CHAPTER}1"
xdotool key shift+Insert
type_text "2"
expect_file novel/01.chr "${CHAPTER}12"
open_context_menu "nobody holds the clipboard"
xdotool key Escape
poll eval '! popup_shown' || fail "the context menu did not close"
type_text "3"
CHAPTER="${CHAPTER}123"
expect_file novel/01.chr "$CHAPTER"

# The menu's Paste, and again with the holder ending while the menu is open.
hold_clipboard 'm'
open_context_menu "the clipboard holds m"
choose_menu_paste
CHAPTER="${CHAPTER}m"
expect_file novel/01.chr "$CHAPTER"
hold_clipboard 'n'
open_context_menu "the clipboard holds n"
end_clipboard_holder
choose_menu_paste
type_text "4"
CHAPTER="${CHAPTER}4"
expect_file novel/01.chr "$CHAPTER"

# The Paste command takes no clipboard data for an empty text: it adds a line break.
click_at $PASTE
CHAPTER="$CHAPTER\r\n"
expect_file novel/01.chr "$CHAPTER"

# A holder that ends between two pastes: the first pastes its text, the second nothing.
hold_clipboard 'h'
xdotool key ctrl+v
CHAPTER="${CHAPTER}h"
expect_file novel/01.chr "$CHAPTER"
end_clipboard_holder
xdotool key ctrl+v
type_text "5"
xdotool key shift+Insert
type_text "6"
CHAPTER="${CHAPTER}56"
expect_file novel/01.chr "$CHAPTER"
hold_clipboard 'p'
click_at $PASTE
CHAPTER="$CHAPTER\r\np"
expect_file novel/01.chr "$CHAPTER"
end_clipboard_holder
click_at $PASTE
CHAPTER="$CHAPTER\r\n"
expect_file novel/01.chr "$CHAPTER"
expect_alive "the pastes without a clipboard holder"

# The same text again, all of it replaced, for the checks below.
xdotool key ctrl+a
type_text "abc"
xdotool key Return
type_text "第一"
expect_file novel/01.chr 'abc\r\n\xb5\xda\xd2\xbb'
TEXT='abc\n第一'

# Between the steps another program takes the clipboard, so each check sees a fresh copy.
put_clipboard 'other'
click_at $SELECT_ALL
expect_clipboard "$TEXT" "Select All"
expect_plain_text_only "Select All"

put_clipboard 'other'
xdotool key ctrl+a ctrl+c
expect_clipboard "$TEXT" "the editor's own copy"
expect_plain_text_only "the editor's own copy"

put_clipboard 'other'
click_at $COPY
expect_clipboard "$TEXT" "Copy"
expect_plain_text_only "Copy"

# A holder that never answers: Paste fails with its box well before Qt's own five-second wait
# would end, inserting and saving nothing.
"$HOLDER" > "$E2E_TMP/holder.out" &
HOLDER_PID=$!
poll grep -q holding "$E2E_TMP/holder.out" || fail "the silent holder did not take the clipboard"
before=$(modified)
point_at $PASTE
start=$(now_ms)
xdotool click 1
box=""
while [ $(( $(now_ms) - start )) -lt 8000 ]; do
    box=$(failure_box)
    [ -n "$box" ] && break
    sleep 0.02
done
elapsed=$(( $(now_ms) - start ))
[ -n "$box" ] || fail "no failure box within 8 s of Paste"
echo "Paste with a silent clipboard holder: failure box after $elapsed ms"
[ "$elapsed" -lt 2000 ] || fail "the failure box took $elapsed ms"
xdotool windowfocus "$box" key Return
poll eval '[ -z "$(failure_box)" ]' || fail "the failure box did not close"
# Nothing may be written, and for what does not happen there is nothing to wait for: a wrong
# save is given a while to show.
sleep 0.3
expect_file novel/01.chr 'abc\r\n\xb5\xda\xd2\xbb'
[ "$(modified)" = "$before" ] || fail "the failed Paste wrote the chapter file"

# With the holder gone nobody holds the clipboard: Paste adds only a line break, at once.
kill "$HOLDER_PID"
wait "$HOLDER_PID" 2>/dev/null || true
click_at $PASTE
expect_file novel/01.chr 'abc\r\n\xb5\xda\xd2\xbb\r\n'
[ -z "$(failure_box)" ] || fail "Paste of an empty clipboard failed"

# A middle click pastes the primary selection that another program holds, where the caret goes
# (below the text: at its end). A holder that stops answering (a stopped xclip) does not
# freeze the window: the key typed after the click is saved well before Qt's own wait for the
# holder would end, and nothing is pasted.
CHAPTER='abc\r\n\xb5\xda\xd2\xbb\r\n'
printf 'sel' >"$E2E_TMP/primary"
xclip -quiet -selection primary "$E2E_TMP/primary" >/dev/null 2>&1 &
PRIMARY_PID=$!
at_exit 'kill -CONT "$PRIMARY_PID" 2>/dev/null; kill "$PRIMARY_PID" 2>/dev/null'
poll eval '[ "$(xclip -o -selection primary 2>/dev/null)" = sel ]' \
    || fail "xclip did not take the primary selection"
point_at 400 300
xdotool click 2
CHAPTER="${CHAPTER}sel"
expect_file novel/01.chr "$CHAPTER"
kill -STOP "$PRIMARY_PID"
point_at 400 300
start=$(now_ms)
xdotool click 2
type_text "7"
CHAPTER="${CHAPTER}7"
expect_file novel/01.chr "$CHAPTER"
elapsed=$(( $(now_ms) - start ))
echo "middle click with a stopped selection holder: the next key saved after $elapsed ms"
[ "$elapsed" -lt 2000 ] || fail "the key after the middle click took $elapsed ms"
[ -z "$(failure_box)" ] || fail "the middle click showed a box"
kill -CONT "$PRIMARY_PID"
echo "e2e_clipboard: passed"
