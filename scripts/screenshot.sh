#!/usr/bin/env bash
# Takes docs/screenshot.png: the real program under a private Xvfb, with an opening chapter
# in its editor. Builds first when there is no program yet.
# Usage: scripts/screenshot.sh [program]   (default build/app/qinghe-novel)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
APP=${1:-$repo/build/app/qinghe-novel}
[ -x "$APP" ] || "$repo/scripts/build.sh"
source "$repo/tests/e2e/lib.sh"

# Chapter 1 as the program keeps it: code page 936, CR LF between lines, none after the last.
mkdir -p "$E2E_WORK/novel"
iconv -f UTF-8 -t GBK <<'TEXT' | sed 's/$/\r/' | head -c -2 > "$E2E_WORK/novel/01.chr"
第一章　初雪

那年冬天来得格外早。十一月刚过，青禾镇的屋檐上便落了一层薄薄的雪，像谁在夜里悄悄铺开了一张宣纸，等人来写第一行字。

林晚推开木窗，冷气扑面而来。她把手缩进袖子里，望着远处的稻田——收割后的田埂一行一行地排着，像写满了字的稿纸，只是字迹都被雪盖住了，读不出来。

“今年的稻子，收得还好吗？”母亲在灶间问。

“还好，”她说，“比去年多了两成。”

她没有说的是，那本写了三年的小说，依旧停在第一章。每到夜里，她就点起台灯，把白天想好的句子一个字一个字地敲进去，又在天亮前删掉大半。

镇上的人都说，青禾镇的雪是会说话的。第一场雪落下的那天夜里，只要你肯听，它就会把这一年里没说出口的话，轻轻地讲给你听。

林晚不信这些。可那天夜里，她还是在窗前坐了很久。
TEXT

start_xvfb
start_app
# Put the writer at the end of the text, then move the pointer out of the way.
click_at 400 420
xdotool key ctrl+End
xdotool mousemove --window "$WINDOW" 800 440
sleep 0.5
import -window "$WINDOW" "$repo/docs/screenshot.png"
echo "docs/screenshot.png taken"
