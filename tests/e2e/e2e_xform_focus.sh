#!/usr/bin/env bash
# Chapters 2 and 3 switch without taking the focus from the editor, so typing goes straight on
# into the new chapter; chapter 4 takes the focus, and what is typed then goes nowhere.
APP=$1
source "$(dirname "$0")/lib.sh"

start_xvfb
start_app
expect_file novel/01.chr ''

# The window carries the program's icon, at its largest size too.
# The property may follow the window's mapping by a moment.
has_icon() { xprop -id "$WINDOW" _NET_WM_ICON 2>/dev/null | grep -q "Icon (128 x 128)"; }
poll has_icon || fail "the window has no icon"

# Client coordinates: the editor starts at x 121; the chapter buttons sit at x 24..99.
click_at 400 200
type_text "abc"
expect_file novel/01.chr 'abc'

click_at 61 129     # 第三章, while typing
type_text "def"
expect_file novel/03.chr 'def'
expect_file novel/01.chr 'abc'

click_at 61 94      # 第二章
type_text "gh"
expect_file novel/02.chr 'gh'
expect_file novel/03.chr 'def'

click_at 61 164     # 第四章 takes the focus
expect_file novel/04.chr ''
type_text "zz"
# The keys went nowhere: chapter 4 gets only what is typed once the editor is clicked.
click_at 400 200
type_text "!"
expect_file novel/04.chr '!'
expect_file novel/02.chr 'gh'
echo "e2e_xform_focus: passed"
