#!/usr/bin/env bash
# Keystroke to screen, this program against FeatherPad, FocusWriter and Mousepad: the same
# Chinese chapter at each size (code page 936 with CR LF for this program, UTF-8 for the
# others), each editor on a private X server of its own with caret blinking off, keys typed at
# the end of the text in turns, a block each. Prints one Markdown table; see bench_screen.cpp
# for what each column counts.
#
# With --find, Return in each editor's find instead of keys typed: this program against
# FeatherPad, a phrase in the last paragraph of the chapter and one that is nowhere in it,
# found from the top of the chapter (bench_screen find).
#
# Usage: bench/compare-editors.sh [--find] [BUILD-DIR]   (default: build-release, Release, made if absent)
# Settings: BENCH_KEYS (keys per editor and size, 400), BENCH_BLOCK (keys per turn, 20),
# BENCH_SIZES (BYTES:LABEL pairs, default 10 KiB, 1 MiB and 10 MiB), BENCH_DIR (where the run
# makes its folder for the files: a real disk, not tmpfs, so that bytes written count; default
# BUILD-DIR), BENCH_SHOTS (a folder to keep a picture of each screen in after typing),
# BENCH_QUIET_MS (how long a window must have shown nothing new before a key, 120; with --find,
# how long an editor must have been at rest before each step, 300),
# BENCH_PEERS (the other editors, "FeatherPad FocusWriter Mousepad"; with --find, "FeatherPad";
# empty: this program alone). With --find: BENCH_RUNS (finds per editor and phrase, 20) and
# BENCH_SIZES 10 MiB alone by default; BENCH_SHOTS keeps pictures (PPM) of the window that
# showed the last find of each, before, at its first repaint and after.
# Installs the other editors and xsettingsd, with what the build needs, when missing.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
find=0
if [ "${1:-}" = --find ]; then
    find=1
    shift
fi
build=$(realpath -m "${1:-$source_dir/build-release}")
keys=${BENCH_KEYS:-400}
block=${BENCH_BLOCK:-20}
runs=${BENCH_RUNS:-20}
shots=${BENCH_SHOTS:+$(realpath -m "$BENCH_SHOTS")}
if [ "$find" -eq 1 ]; then
    sizes=${BENCH_SIZES:-"10485760:10 MiB"}
    quiet=${BENCH_QUIET_MS:-300}
    read -r -a peers <<<"${BENCH_PEERS-FeatherPad}"
else
    sizes=${BENCH_SIZES:-"10240:10 KiB,1048576:1 MiB,10485760:10 MiB"}
    quiet=${BENCH_QUIET_MS:-120}
    read -r -a peers <<<"${BENCH_PEERS-FeatherPad FocusWriter Mousepad}"
fi
# The phrase found, put into the middle of the chapter's last paragraph (the only ASCII in it),
# and one that is nowhere.
found_phrase=ZHAOYUN
absent_phrase=GUANYU

"$source_dir/scripts/setup.sh" "${peers[@],,}" xsettingsd

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target qinghe-novel bench_screen -j2 >/dev/null
app=$build/app/qinghe-novel
bench=$build/bench/bench_screen

parent=${BENCH_DIR:-$build}
if [ "$(stat -f -c %T "$parent")" = tmpfs ]; then
    echo "$parent is on tmpfs, where nothing is written toward a disk: set BENCH_DIR" >&2
    exit 1
fi
work=$(mktemp -d -p "$parent" screenbench.XXXXXX)
[ -z "$shots" ] || mkdir -p "$shots"

started=()
stop_all() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
    started=()
}
finish() {
    local status=$?
    stop_all
    rm -rf "$work"
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Nothing of the user's session is reached: no session bus (a second Mousepad would hand its
# file to one already running), no accessibility bus, runtime files in the run's own folder.
unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER WAYLAND_DISPLAY
export NO_AT_BRIDGE=1 QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# This program opens its community site at start: a stand-in opener keeps the browser away.
mkdir "$work/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
# A blinking caret would repaint the window while a key is timed: blinking is turned off as a
# user turns it off. GTK reads it from the XSETTINGS manager; Qt 6.4 reads it there only from
# 6.5 on, and before that from its KDE platform theme, which takes it from kdeglobals.
printf 'Net/CursorBlink 0\n' >"$work/xsettings.conf"
printf '[KDE]\nCursorBlinkRate=0\n' >"$work/kdeglobals"
export QT_QPA_PLATFORMTHEME=kde KDE_SESSION_VERSION=5
# Every editor wraps long lines, as the others do from the start and Mousepad once asked to; its
# settings come from a file in its home instead of a settings service.
printf '[org/xfce/mousepad/preferences/view]\nword-wrap=true\n' >"$work/gsettings"
export GSETTINGS_BACKEND=keyfile

# Starts an X server with an XSETTINGS manager on it; sets SERVER to its display.
start_server() {
    local folder=$1 number=""
    : >"$folder/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp \
        3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
    started+=($!)
    for _ in $(seq 1 200); do
        read -r number <"$folder/display" && [ -n "$number" ] && break
        sleep 0.05
    done
    [ -n "$number" ] || { cat "$folder/xvfb.log" >&2; echo "no X server could be started" >&2; exit 1; }
    DISPLAY=":$number" xsettingsd -c "$work/xsettings.conf" >"$folder/xsettingsd.log" 2>&1 &
    started+=($!)
    "$bench" xsettings ":$number"
    SERVER=":$number"
}

# Starts an editor in its own folder, home and X server; sets EDITOR_ENTRY for bench_screen.
start_editor() {
    local name=$1 file=$2 save=$3
    shift 3
    local folder=$work/run/$name
    mkdir -p "$folder/home/.config/glib-2.0/settings"
    cp "$work/kdeglobals" "$folder/home/.config/"
    cp "$work/gsettings" "$folder/home/.config/glib-2.0/settings/keyfile"
    start_server "$folder"
    (
        cd "$folder"
        export HOME=$folder/home DISPLAY=$SERVER PATH=$work/bin:$PATH
        export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
        exec "$@" >"$folder/editor.log" 2>&1
    ) &
    started+=($!)
    EDITOR_ENTRY="$name,$SERVER,$!,$folder/$file,$save"
    SCREENS+=("$name=$SERVER")
}

if [ "$find" -eq 1 ]; then
    echo "| editor | size | phrase | runs | median ms | p95 ms | largest ms | first ms | CPU ms | first repaint whole | shown in |"
    echo "|---|---|---|---|---|---|---|---|---|---|---|"
else
    echo "| editor | size | keys | median ms | p95 ms | first key ms | CPU ms/key | disk KiB/key | RSS MiB |"
    echo "|---|---|---|---|---|---|---|---|---|"
fi
IFS=, read -r -a size_list <<<"$sizes"
for entry in "${size_list[@]}"; do
    bytes=${entry%%:*}
    label=${entry#*:}
    rm -rf "$work/run"
    mkdir -p "$work/run/qinghe-novel/novel"
    if [ "$find" -eq 1 ]; then
        "$bench" chapter "$bytes" "$work/run/qinghe-novel/novel/01.chr" "$work/chapter.txt" \
            "$found_phrase"
    else
        "$bench" chapter "$bytes" "$work/run/qinghe-novel/novel/01.chr" "$work/chapter.txt"
    fi
    editors=()
    SCREENS=()
    start_editor qinghe-novel novel/01.chr auto "$app"
    editors+=("$EDITOR_ENTRY")
    for peer in "${peers[@]}"; do
        mkdir -p "$work/run/$peer"
        cp "$work/chapter.txt" "$work/run/$peer/chapter.txt"
        start_editor "$peer" chapter.txt ctrl+s "${peer,,}" chapter.txt
        editors+=("$EDITOR_ENTRY")
    done
    if [ "$find" -eq 1 ]; then
        "$bench" find --label "$label" --runs "$runs" --quiet-ms "$quiet" \
            --found "$found_phrase" --absent "$absent_phrase" --size-of qinghe-novel \
            ${shots:+--shots "$shots"} "${editors[@]}"
    else
        "$bench" measure --label "$label" --keys "$keys" --block "$block" --quiet-ms "$quiet" \
            --size-of qinghe-novel \
            "${editors[@]}"
    fi
    if [ -n "$shots" ] && [ "$find" -eq 0 ]; then
        for screen in "${SCREENS[@]}"; do
            DISPLAY=${screen#*=} import -window root "$shots/${label// /}-${screen%%=*}.png"
        done
    fi
    stop_all
done
