#!/usr/bin/env bash
# Find and replace on the real program, as a writer uses them: Ctrl+F, a name, Return and
# Shift+Return walk its matches and Escape leaves the last one selected in the editor, where
# Copy hands it on and F3 and Shift+F3 go on from it; none of it writes the chapter. Ctrl+H
# with a longer name and Alt+A replaces every match in one save, the text before it kept in
# the history, and one Ctrl+Z takes it all back.
APP=$1
source "$(dirname "$0")/lib.sh"

HISTORY="$XDG_DATA_HOME/qinghe-novel/history"

# The program's window with exactly this title, if shown.
window_titled() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true
}
# Waits until the window titled $1 is shown and has the keyboard; sets FIND_WINDOW.
expect_find_window() {
    local title=$1
    FIND_WINDOW=""
    poll eval 'FIND_WINDOW=$(window_titled "$title"); [ -n "$FIND_WINDOW" ]' \
        || fail "no window titled $title opened ($2)"
    poll eval '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$FIND_WINDOW" ]' \
        || fail "the window titled $title does not have the keyboard ($2)"
}
# Escape in the find window: it closes and the editor has the keyboard again.
close_find_window() {
    local title=$1
    xdotool key Escape
    poll eval '[ -z "$(window_titled "$title")" ]' \
        || fail "Escape did not close the window titled $title"
    poll eval '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$WINDOW" ]' \
        || fail "the main window did not get the keyboard back from the window titled $1"
}
# The versions of chapter 1 kept for a reason.
versions_of() { ls "$HISTORY"/*/01/*-"$1"-*.chr 2>/dev/null || true; }

start_xvfb

# Three paragraphs, the name 林黛玉 once in each; the second also holds 𠀀, four bytes in the
# file. Shift+End from a match and Copy tell which match is selected by the rest of its line.
P1='\xc1\xd6\xf7\xec\xd3\xf1\xbd\xf8\xbc\xd6\xb8\xae\xa3\xac'                     # 林黛玉进贾府，
P2='\xb1\xa6\xd3\xf1\xbc\xfb\xc1\xcb\xc1\xd6\xf7\xec\xd3\xf1\xa3\xac\xd0\xa6\xb5\xc0\x95\x32\x82\x36\xa1\xa3' # 宝玉见了林黛玉，笑道𠀀。
P3='\xc1\xd6\xf7\xec\xd3\xf1\xb2\xbb\xd3\xef\xa1\xa3'                             # 林黛玉不语。
ADDED='\xb4\xfd\xd0\xf8'                                                          # 待续
# The same with 林姑娘黛玉 for the name.
R1='\xc1\xd6\xb9\xc3\xc4\xef\xf7\xec\xd3\xf1\xbd\xf8\xbc\xd6\xb8\xae\xa3\xac'
R2='\xb1\xa6\xd3\xf1\xbc\xfb\xc1\xcb\xc1\xd6\xb9\xc3\xc4\xef\xf7\xec\xd3\xf1\xa3\xac\xd0\xa6\xb5\xc0\x95\x32\x82\x36\xa1\xa3'
R3='\xc1\xd6\xb9\xc3\xc4\xef\xf7\xec\xd3\xf1\xb2\xbb\xd3\xef\xa1\xa3'

mkdir "$E2E_WORK/novel"
printf "$P1\r\n$P2\r\n$P3" >"$E2E_WORK/novel/01.chr"
start_app
expect_file novel/01.chr "$P1\r\n$P2\r\n$P3"

# A line of the writer's own first, so that the text before the replace differs from what the
# history kept at the opening.
click_at 400 200
xdotool key ctrl+End Return
type_text "待续"
BEFORE="$P1\r\n$P2\r\n$P3\r\n$ADDED"
AFTER="$R1\r\n$R2\r\n$R3\r\n$ADDED"
expect_file novel/01.chr "$BEFORE"
saved=$(modified)

# From the chapter's start: the first, second and third match, then back to the second.
xdotool key ctrl+Home ctrl+f
expect_find_window 查找 "Ctrl+F"
type_text "林黛玉"
xdotool key Return Return Return shift+Return
close_find_window 查找
xdotool key ctrl+c
expect_clipboard '林黛玉' "the match Escape left selected"
xdotool key shift+End
click_at $COPY
expect_clipboard '林黛玉，笑道𠀀。' "Shift+Return went back to the second match"

# F3 in the editor goes on after the selection to the third match, Shift+F3 back before it.
xdotool key F3 shift+End ctrl+c
expect_clipboard '林黛玉不语。' "F3 after the second match"
xdotool key shift+F3 shift+End ctrl+c
expect_clipboard '林黛玉，笑道𠀀。' "Shift+F3 before the third match"
# F3 past the last match goes round to the first.
xdotool key End F3 F3 shift+End ctrl+c
expect_clipboard '林黛玉进贾府，' "F3 past the last match"

# Finding wrote nothing.
sleep 0.3
[ "$(modified)" = "$saved" ] || fail "finding wrote the chapter file"
expect_file novel/01.chr "$BEFORE"
[ -z "$(versions_of 全部替换前)" ] || fail "finding kept a version before a replace"

# Replace all: one save with every match replaced, the text before it kept in the history.
xdotool key ctrl+h
expect_find_window 替换 "Ctrl+H"
type_text "林黛玉"
xdotool key Tab
type_text "林姑娘黛玉"
xdotool key alt+a
expect_file novel/01.chr "$AFTER"
poll eval '[ -n "$(versions_of 全部替换前)" ]' || fail "no version was kept before the replace: $(ls -R "$HISTORY")"
kept=$(versions_of 全部替换前)
[ "$(wc -l <<<"$kept")" -eq 1 ] || fail "more than one version was kept before the replace: $kept"
cmp -s "$kept" <(printf "$BEFORE") \
    || fail "the version kept before the replace holds $(hex <"$kept"), not the text before it"
# A second Alt+A finds nothing left to replace: no change, nothing kept.
replaced=$(modified)
xdotool key alt+a
sleep 0.5
[ "$(modified)" = "$replaced" ] || fail "a replace with nothing to replace wrote the chapter"
[ "$(versions_of 全部替换前 | wc -l)" -eq 1 ] || fail "a replace with nothing to replace kept a version"

# One Ctrl+Z in the editor takes the whole replace back, and redo brings it again.
close_find_window 替换
xdotool key ctrl+z
expect_file novel/01.chr "$BEFORE"
xdotool key ctrl+shift+z
expect_file novel/01.chr "$AFTER"
xdotool key ctrl+z
expect_file novel/01.chr "$BEFORE"

close_app "after the replace"
echo "e2e_find: passed"
