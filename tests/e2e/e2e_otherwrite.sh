#!/usr/bin/env bash
# Real programs writing the open chapter while it is open: git checking out, cp copying over it
# (both with exactly the editor's bytes: nothing to ask), and cp writing slowly from a pipe with
# pauses longer than any quiet time: the writer is asked only once cp has finished, and cp's
# version is kept whole in the chapter's history. The writer's keys wait meanwhile and are
# saved afterwards.
APP=$1
source "$(dirname "$0")/lib.sh"

command -v git >/dev/null || { echo "SKIP: git is not installed"; exit 77; }
HISTORY="$XDG_DATA_HOME/qinghe-novel/history"
# A long chapter, as cp of a long file takes its time: 1.6 MB of lines.
mkdir -p "$E2E_WORK/novel"
awk 'BEGIN { for (i = 0; i < 40000; i++) printf "line %07d of a long chapter\r\n", i }' \
    >"$E2E_WORK/novel/01.chr"
cp "$E2E_WORK/novel/01.chr" "$E2E_TMP/same.chr"
start_xvfb
start_app

question_box() {
    xdotool search --onlyvisible --name "青禾社区小说写作工具" 2>/dev/null | grep -vx "$WINDOW" \
        | head -n 1 || true
}
no_question_for() {
    local what=$2 end
    end=$(( $(date +%s) + $1 ))
    while [ "$(date +%s)" -lt "$end" ]; do
        [ -z "$(question_box)" ] || fail "$what: the writer was asked"
        sleep 0.1
    done
}
chapter_is() {
    poll cmp -s "$E2E_WORK/novel/01.chr" "$1" || fail "$2: the chapter holds other bytes"
}

# cp over the chapter with the editor's very bytes, again and again.
for round in $(seq 10); do
    cp "$E2E_TMP/same.chr" "$E2E_WORK/novel/01.chr"
    sleep 0.2
done
no_question_for 3 "cp of the same bytes"
chapter_is "$E2E_TMP/same.chr" "after cp"

# git: the chapter committed, touched by a key and its BackSpace, then checked out again.
cd "$E2E_WORK"
git init -q . && git -c user.name=w -c user.email=w@example.org commit -qm start --allow-empty
git add novel/01.chr
git -c user.name=w -c user.email=w@example.org commit -qm chapter
cd - >/dev/null
click_at 400 200
xdotool key ctrl+End
type_text "x"
xdotool key BackSpace
sleep 0.5
chapter_is "$E2E_TMP/same.chr" "after x and BackSpace"
(cd "$E2E_WORK" && git checkout -- novel/01.chr)
no_question_for 3 "git checkout of the same bytes"
chapter_is "$E2E_TMP/same.chr" "after git checkout"
# Saving goes on.
type_text "y"
{ cat "$E2E_TMP/same.chr"; printf 'y'; } >"$E2E_TMP/mine.chr"
chapter_is "$E2E_TMP/mine.chr" "the key after git"

# cp writing slowly from a pipe, pausing for longer than any quiet time, while the writer types.
mkfifo "$E2E_TMP/slow.fifo"
cp "$E2E_TMP/slow.fifo" "$E2E_WORK/novel/01.chr" &
cp_pid=$!
exec {feed}>"$E2E_TMP/slow.fifo"
: >"$E2E_TMP/theirs.chr"
for part in a b c; do
    head -c 200000 /dev/zero | tr '\0' "$part" | tee -a "$E2E_TMP/theirs.chr" >&"$feed"
    if [ "$part" = a ]; then
        type_text "z"
    fi
    no_question_for 5 "cp pausing mid-write"
done
exec {feed}>&-
wait "$cp_pid" || fail "cp failed"
poll eval '[ -n "$(question_box)" ]' || fail "nobody was asked once cp had finished"
# The editor's version kept (the default): cp's is in the history, whole.
xdotool windowfocus --sync "$(question_box)" key Return
poll eval '[ -z "$(question_box)" ]' || fail "the box did not close"
printf 'z' >>"$E2E_TMP/mine.chr"
chapter_is "$E2E_TMP/mine.chr" "the editor's version kept"
found=""
for kept in "$HISTORY"/*/01/*-磁盘上的版本-*.chr; do
    cmp -s "$kept" "$E2E_TMP/theirs.chr" && found=$kept
done
[ -n "$found" ] || fail "cp's version is not in the history whole"
echo "e2e_otherwrite: passed"
