#!/usr/bin/env bash
# --help, --version, -h and -v answer on standard output and end with status 0, without a
# display and with one, before anything starts: no window, no site, no file in the folder the
# program was started in or in its home folder.
APP=$1
VERSION=$2
source "$(dirname "$0")/lib.sh"

home="$E2E_TMP/home"
mkdir -p "$home"

# Runs the program with the arguments in a fresh working folder and checks its answer; $1 is
# what its first line must be.
expect_answer() {
    local first=$1
    shift
    local status=0
    (cd "$E2E_WORK" && HOME="$home" PATH="$E2E_BIN:$PATH" exec "$APP" "$@" \
        >"$E2E_TMP/out" 2>"$E2E_TMP/err") || status=$?
    [ "$status" -eq 0 ] || fail "'$*' ended with status $status (display: ${DISPLAY:-none}): $(cat "$E2E_TMP/err")"
    [ ! -s "$E2E_TMP/err" ] || fail "'$*' wrote to standard error: $(cat "$E2E_TMP/err")"
    [ "$(head -n 1 "$E2E_TMP/out")" = "$first" ] \
        || fail "'$*' printed: $(cat "$E2E_TMP/out")"
    [ -z "$(ls -A "$E2E_WORK")" ] || fail "'$*' created: $(ls -A "$E2E_WORK")"
    [ -z "$(ls -A "$home")" ] || fail "'$*' created in the home folder: $(ls -A "$home")"
    [ ! -e "$E2E_TMP/opened" ] || fail "'$*' opened the site"
}

check_all() {
    expect_answer "Usage: qinghe-novel [OPTION]" --help
    expect_answer "Usage: qinghe-novel [OPTION]" -h
    expect_answer "Usage: qinghe-novel [OPTION]" ignored-file.txt -h
    expect_answer "qinghe-novel $VERSION" --version
    expect_answer "qinghe-novel $VERSION" -v
    # The help lists what it answers to.
    expect_answer "Usage: qinghe-novel [OPTION]" --help
    grep -q -- '-v, --version' "$E2E_TMP/out" || fail "--help does not list --version"
}

unset DISPLAY WAYLAND_DISPLAY
check_all

start_xvfb
check_all
echo "command line: passed"
