#!/usr/bin/env bash
# Takes docs/screenshot.png and docs/screenshot-2x.png: the real program under a private Xvfb,
# with an opening chapter in its editor, at scale 1 and at scale 2 (QT_SCALE_FACTOR=2, as on a
# HiDPI screen of twice the usual density). Builds first when there is no program yet.
# Usage: scripts/screenshot.sh [program]   (default build/app/qinghe-novel)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
APP=${1:-$repo/build/app/qinghe-novel}
# Where the window's frame puts things (tests/e2e/windowframe.cpp), built with the program.
export E2E_WINDOWFRAME=${E2E_WINDOWFRAME:-$repo/build/tests/e2e/windowframe}
[ -x "$APP" ] && [ -x "$E2E_WINDOWFRAME" ] || "$repo/scripts/build.sh"

# shoot <scale> <file under docs/>: one screenshot in a server and a program of its own, which
# the shared end-to-end steps close again when the subshell ends.
shoot() (
    scale=$1 file=$2
    # The screen is scaled with the window, so the window fits as it does at scale 1.
    E2E_SCREEN="$((1280 * scale))x$((1024 * scale))x24"
    source "$repo/tests/e2e/lib.sh"
    export QT_SCALE_FACTOR=$scale

    # Chapter 1 as the program keeps it: code page 936, CR LF between lines, none at the end.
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
    read_window_frame
    # Put the writer at the end of the text, then move the pointer out of the way. xdotool
    # counts the screen's pixels: the client coordinates are scaled with the window.
    xdotool mousemove --window "$WINDOW" $(((400 + CLIENT_LEFT) * scale)) \
        $(((420 + CLIENT_TOP) * scale)) click 1
    sleep 0.2
    xdotool key ctrl+End
    xdotool mousemove --window "$WINDOW" $((800 * scale)) $((440 * scale))
    sleep 0.5
    import -window "$WINDOW" "$repo/docs/$file"
    echo "docs/$file taken"
)

shoot 1 screenshot.png
shoot 2 screenshot-2x.png
