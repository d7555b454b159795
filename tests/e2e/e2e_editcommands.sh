#!/usr/bin/env bash
# The command panel against the real X clipboard: text another program placed is pasted as a
# new last line in code page bytes; Select All and Copy hand other programs UTF-8 text with LF
# breaks and write no file; the About panel's link goes to the URL opener.
APP=$1
source "$(dirname "$0")/lib.sh"




start_xvfb
start_app
expect_file novel/01.chr ''


click_at 400 200
type_text "abc"
expect_file novel/01.chr 'abc'

put_clipboard 'x'
click_at $PASTE
expect_file novel/01.chr 'abc\r\nx'

put_clipboard '第一\n二'
click_at $PASTE
expect_file novel/01.chr 'abc\r\nx\r\n\xb5\xda\xd2\xbb\r\n\xb6\xfe'

# Paste of an empty clipboard text still starts a new line.
put_clipboard ''
click_at $PASTE
expect_file novel/01.chr 'abc\r\nx\r\n\xb5\xda\xd2\xbb\r\n\xb6\xfe\r\n'

# A save is made within the command, before the program can hand the clipboard over: once the
# clipboard holds the text, a write would have happened.
before=$(modified)
click_at $SELECT_ALL
expect_clipboard 'abc\nx\n第一\n二\n'
[ "$(modified)" = "$before" ] || fail "Select All wrote the chapter file"
# The focus is back in the editor with the whole text selected: typing replaces it all.
type_text "y"
expect_file novel/01.chr 'y'

xdotool key Return
type_text "第二"
expect_file novel/01.chr 'y\r\n\xb5\xda\xb6\xfe'
xdotool key shift+Home
before=$(modified)
click_at $COPY
expect_clipboard '第二'
[ "$(modified)" = "$before" ] || fail "Copy wrote the chapter file"

# What the program placed itself comes back byte for byte.
click_at $PASTE
expect_file novel/01.chr 'y\r\n\xb5\xda\xb6\xfe\r\n\xb5\xda\xb6\xfe'

# The About panel lies over the editor; its link sits at 96,48 and OK at 110,184 in the panel
# at 288,104.
click_at $ABOUT
: > "$E2E_TMP/opened"
click_at 435 159
poll test -s "$E2E_TMP/opened" || true
[ "$(cat "$E2E_TMP/opened")" = "http://qinghe.example/" ] \
    || fail "the link opened '$(cat "$E2E_TMP/opened")'"
click_at 435 300
# The focus is on the window now, so typing changes nothing until the editor is clicked: the
# chapter gets the "!" typed after the click, and no "z".
type_text "z"
click_at 400 100
xdotool key ctrl+End
type_text "!"
expect_file novel/01.chr 'y\r\n\xb5\xda\xb6\xfe\r\n\xb5\xda\xb6\xfe!'
echo "e2e_editcommands: passed"
