#!/usr/bin/env bash
# Writes the seed inputs of fuzz_chapterload into tests/fuzz/corpus: small chapter files with
# the cases the line-break table and the code page layer have to get right.
set -euo pipefail
cd "$(dirname "$0")/corpus"
printf '\xb5\xda\xd2\xbb\xd5\xc2\r\n\xc4\xe3\xba\xc3' > gbk-text        # 第一章 CR LF 你好
printf 'one\rtwo' > lone-cr
printf 'one\ntwo' > lone-lf
printf 'one\r\ntwo\r\n' > cr-lf
printf 'one\n\rtwo' > lf-cr
printf 'ab\xb5' > cut-off-lead-byte
printf '\xb5\rx\x81\nx\r\n' > lead-byte-before-break                     # the break byte is the trail
printf 'a\0b\0\r\n' > nul-bytes
printf '\x81\x30\x81\x30\x94\x39\xfc\x36\x84\x31\xa4\x39' > four-byte-forms # U+0080, 😀, U+FFFF
printf '\x80a\xff\r\n\xff' > invalid-bytes
: > empty
