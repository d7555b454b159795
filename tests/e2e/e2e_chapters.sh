#!/usr/bin/env bash
# A writer's first session: the site opens, chapter 1 appears, typing is saved byte for byte,
# chapter 2 starts empty and chapter 1 comes back as it was.
APP=$1
source "$(dirname "$0")/lib.sh"

start_xvfb
start_app

poll test -s "$E2E_TMP/opened" || true
[ "$(cat "$E2E_TMP/opened" 2>/dev/null)" = "http://qinghe.example/" ] \
    || fail "the opener got '$(cat "$E2E_TMP/opened" 2>/dev/null)'"
[ -d "$E2E_WORK/novel" ] || fail "no chapter folder"
expect_file novel/01.chr ''

# Client coordinates: the editor starts at x 121; the chapter buttons sit at x 24..99.
click_at 400 200
type_text "abc"
xdotool key Return
type_text "def"
expect_file novel/01.chr 'abc\r\ndef'

click_at 61 94      # 第二章
expect_file novel/02.chr ''
click_at 400 200
type_text "x"
expect_file novel/02.chr 'x'
expect_file novel/01.chr 'abc\r\ndef'

click_at 61 60      # 第一章
click_at 400 200
xdotool key ctrl+End
type_text "!"
expect_file novel/01.chr 'abc\r\ndef!'
expect_file novel/02.chr 'x'
[ ! -e "$E2E_WORK/novel/03.chr" ] || fail "chapter 3 was created"
echo "e2e_chapters: passed"
