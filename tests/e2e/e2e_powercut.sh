#!/usr/bin/env bash
# A power cut on ext4 with its default options (data=ordered, auto_da_alloc), emulated on a
# loop-mounted image: after it the chapter holds one whole version that was saved, never an
# empty, torn or zero-filled file, and the program's own sync, without waiting for the
# journal's, puts the last save on the disk.
#
# The cut: the saves' own syncs are held back (as when the power goes before the finishing
# thread's next turn), the journal commits what the saves did, and the image's backing file is
# copied at an instant when nothing is being written to it: the copy is the disk as the power
# left it, without what still waits in memory. e2fsck replays the journal on the copy and
# debugfs reads the chapter back.
#
# How a save can fail this: ext4 puts a file's data on the disk before a rename over another
# file only for blocks it has still to allocate (auto_da_alloc flushes delayed allocations).
# A save that writes its new text over blocks that already hold an earlier text on the disk,
# and renames that file over the chapter, gets no such ordering: the rename is committed within
# a second or so, the new data waits in memory for writeback (up to half a minute), and a cut
# in between leaves the chapter's new name and length on the old blocks: the earlier text cut
# to the new length, or followed by zeros. Writing every version into a newly created file
# leaves all of its blocks to be allocated, so the rename comes after the data.
#
# Then the cut image is mounted and saved to again, as the program would after the restart:
# whatever else the cut left in the folder is hidden (.01.chr.saving-…), and the next save
# removes it.
# Usage: e2e_powercut.sh <program> <powercutsaver>
APP=$1
SAVER=$2
source "$(dirname "$0")/lib.sh"

[ "$(id -u)" -eq 0 ] || skip "mounting a file system image needs root"
for tool in mkfs.ext4 e2fsck debugfs findmnt; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (e2fsprogs, util-linux)"
done
[ -e /dev/loop-control ] || skip "this machine has no loop devices"

IMAGE="$E2E_TMP/disk.img"
COPY="$E2E_TMP/cut.img"
MOUNT="$E2E_TMP/disk"
AFTER="$E2E_TMP/after"
VERSIONS="$E2E_TMP/versions"
HOLD="$E2E_TMP/hold"
mkdir "$MOUNT" "$AFTER"
mkfifo "$HOLD"
SAVER_PID=""
at_exit 'umount "$MOUNT" 2>/dev/null'
at_exit 'umount "$AFTER" 2>/dev/null'
at_exit '[ -z "$SAVER_PID" ] || { kill "$SAVER_PID"; wait "$SAVER_PID"; } 2>/dev/null'

# Lets the saver end (its standard input ends) and waits for it.
stop_saver() {
    [ -n "$SAVER_PID" ] || return 0
    exec 7>&-
    wait "$SAVER_PID" || fail "the saver failed"
    SAVER_PID=""
}

# A fresh ext4 image with mkfs's defaults, mounted with the default options (plus $1, if any).
fresh_disk() {
    rm -f "$IMAGE"
    truncate -s 256M "$IMAGE"
    mkfs.ext4 -q -F "$IMAGE" || fail "mkfs.ext4 failed"
    if ! mount -o "loop${1:+,$1}" "$IMAGE" "$MOUNT"; then
        [ -n "${MOUNTED_ONCE:-}" ] || skip "an ext4 image cannot be loop-mounted here"
        fail "the image could not be mounted"
    fi
    MOUNTED_ONCE=1
    mkdir "$MOUNT/novel"
    JOURNAL="/proc/fs/jbd2/$(basename "$(findmnt -no SOURCE "$MOUNT")")-8/info"
    [ -r "$JOURNAL" ] || fail "no journal statistics at $JOURNAL"
}

# How many transactions the journal has committed so far.
commits() {
    local count _
    read -r count _ <"$JOURNAL"
    echo "$count"
}

# The emulated power cut: the image is copied while nothing is written to it, so the copy is
# the disk at one instant. With "held", the journal first commits what the saves did, as it does
# every few seconds by itself: a change of a file outside the chapter folder, synced alone,
# commits the running transaction, which holds the saves' renames, and nothing else is synced.
# With "live", the cut comes at once, with whatever the program synced by then.
cut_power() {
    local before
    if [ "$1" = held ]; then
        date +%N >"$MOUNT/elsewhere"
        sync "$MOUNT/elsewhere"
    fi
    # A commit during the copy would make it a mix of two instants: copy again then.
    for _ in $(seq 1 5); do
        before=$(commits)
        cp --sparse=always "$IMAGE" "$COPY"
        [ "$(commits)" = "$before" ] && return 0
        sleep 0.2
    done
    fail "the journal never stood still long enough to copy the image"
}

# What a chapter that is none of the versions looks like, for the failure message.
describe() {
    local size zeros
    size=$(stat -c %s "$1")
    zeros=$(( size - $(tr -d '\000' <"$1" | wc -c) ))
    echo "$size bytes, $zeros of them zero, beginning $(head -c 16 "$1" | od -An -c | tr -s ' ')"
}

# Repairs the cut image as the next start's fsck would and reads the chapter back: sets FOUND
# to the version it is, failing at once when it is none of them ($1 names the case).
read_back() {
    e2fsck -fy "$COPY" >"$E2E_TMP/fsck.log" 2>&1 || [ $? -lt 4 ] \
        || { cat "$E2E_TMP/fsck.log" >&2; fail "$1: e2fsck could not repair the cut image"; }
    debugfs -R 'cat /novel/01.chr' "$COPY" >"$E2E_TMP/chapter" 2>/dev/null \
        || fail "$1: the chapter cannot be read back"
    local n
    FOUND=""
    for n in $(seq 0 "$LAST"); do
        cmp -s "$E2E_TMP/chapter" "$VERSIONS/v$n" && FOUND=$n
    done
    [ -n "$FOUND" ] || fail "$1: after the power cut the chapter is none of the versions saved" \
        "($(for n in $(seq 0 "$LAST"); do printf 'v%s %s bytes ' "$n" "$(stat -c %s "$VERSIONS/v$n")"; done)):" \
        "$(describe "$E2E_TMP/chapter")"
}

# One cut: $1 names the case, $2 is held or live, $3 the mount options, the rest the versions'
# lengths (the first one is durable before the others are saved). A live cut is made again and
# again until the chapter is the last version, each cut held to the same rule: the program's
# own sync has to put it there, as the journal's own commits are set too far apart to.
power_cut() {
    local case=$1 mode=$2 options=$3
    shift 3
    LAST=$(( $# - 1 ))
    rm -rf "$VERSIONS" && mkdir "$VERSIONS"
    fresh_disk "$options"
    "$SAVER" "$MOUNT/novel/01.chr" "$VERSIONS" "$mode" 0 "$@" <"$HOLD" >"$E2E_TMP/saver.out" &
    SAVER_PID=$!
    exec 7>"$HOLD"
    poll eval 'grep -q "^saved" "$E2E_TMP/saver.out" || ! kill -0 "$SAVER_PID" 2>/dev/null' || true
    grep -qx "saved $LAST" "$E2E_TMP/saver.out" || fail "$case: the saves did not complete"
    if [ "$mode" = held ]; then
        cut_power held
        read_back "$case"
    else
        local start
        start=$(date +%s%N)
        poll eval 'cut_power live && read_back "$case" && [ "$FOUND" = "$LAST" ]' \
            || fail "$case: the chapter lost its last save: no sync of the program's put it on" \
                "the disk within ${E2E_PATIENCE:-30} s (it is v$FOUND)"
        echo "$case: the last save was on the disk $(( ($(date +%s%N) - start) / 1000000 )) ms" \
            "after the saves"
    fi
    stop_saver
    umount "$MOUNT"

    # The restarted program: the folder shows nothing else as a chapter, and its next save
    # leaves the chapter alone in the folder.
    mount -o loop "$COPY" "$AFTER" || fail "$case: the repaired image cannot be mounted"
    local entry
    for entry in $(ls -A "$AFTER/novel"); do
        [ "$entry" = 01.chr ] || [[ "$entry" == .01.chr.saving-* ]] \
            || fail "$case: the power cut left '$entry' in the chapter folder"
    done
    "$SAVER" "$AFTER/novel/01.chr" "$VERSIONS" live 100 4000 </dev/null >/dev/null \
        || fail "$case: saving after the power cut failed"
    [ "$(ls -A "$AFTER/novel")" = 01.chr ] \
        || fail "$case: the save after the power cut left $(ls -A "$AFTER/novel" | tr '\n' ' ')"
    cmp -s "$AFTER/novel/01.chr" "$VERSIONS/v100" || fail "$case: the save after the cut is not whole"
    umount "$AFTER"
    echo "$case: v$FOUND of v0..v$LAST came back whole"
}

# Each time the first version is on the disk and the next one is written over it: where a save
# puts its text matters for the lengths that need no new block, and those that need some.
power_cut "a few bytes, growing" held "" 9 12
power_cut "a few pages, shrinking" held "" 12288 10000
power_cut "about 1 MB, growing within its last block" held "" 1000000 1000100
power_cut "about 1 MB, cut to half" held "" 1048576 524288
power_cut "a burst of versions" held "" 1048576 900000 1000000 700000 1200000
# The finishing thread's own sync bounds the loss: with the journal's own commits ten minutes
# apart, only that sync can put the last version on the disk while the test waits for it.
power_cut "the sync of the last save" live commit=600 1048576 1000100 12288 20000
echo "e2e_powercut: passed"
