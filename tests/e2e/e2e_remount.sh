#!/usr/bin/env bash
# A USB stick (FAT32 through fusefat) that goes away while the program runs and is mounted
# again at the same place: its FUSE daemon is killed, as when the stick is pulled or a share
# drops, and a fresh one mounts the image again. While it is gone a change fails with a box
# naming the chapter's real path; the first change once it is back writes the whole text.
# "workfolder": the working folder is on the stick (the program's current directory stays on
# the dead mount). "chapterfolder": only the chapter folder is on the stick, and the program
# keeps nothing of it open, so a plain umount succeeds while the program runs (and mounted
# again, it is written as before).
# Usage: e2e_remount.sh <program> workfolder|chapterfolder
APP=$1
LAYOUT=$2
source "$(dirname "$0")/lib.sh"

skip() {
    echo "SKIP: $*"
    exit 77
}
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh --test installs it)"
    done
}
[ "$(id -u)" -eq 0 ] || skip "mounting a file system image needs root"
[ -c /dev/fuse ] || skip "this machine has no /dev/fuse"
need mkfs.vfat fusefat findmnt

# Paths as the program names them: without links.
E2E_TMP=$(realpath "$E2E_TMP")
STICK="$E2E_TMP/stick.img"
truncate -s 64M "$STICK"
mkfs.vfat -F 32 "$STICK" >/dev/null || fail "mkfs.vfat failed"
case "$LAYOUT" in
workfolder)
    MOUNT="$E2E_TMP/stick"
    E2E_WORK="$MOUNT/book"
    ;;
chapterfolder)
    E2E_WORK="$E2E_TMP/work"
    MOUNT="$E2E_WORK/novel"
    ;;
*) fail "unknown layout $LAYOUT" ;;
esac
mkdir -p "$MOUNT"

FUSE_PID=""
mounted() { [[ "$(findmnt -no FSTYPE --mountpoint "$MOUNT" 2>/dev/null)" == fuse* ]]; }
# Mounts the image with a daemon in the foreground of its own, so that it can be killed.
mount_stick() {
    # Writing is an option of this driver.
    fusefat -f -o rw+ "$STICK" "$MOUNT" >>"$E2E_TMP/fuse.log" 2>&1 &
    FUSE_PID=$!
    poll eval 'mounted || ! kill -0 "$FUSE_PID" 2>/dev/null' && mounted && return 0
    cat "$E2E_TMP/fuse.log" >&2
    fail "fusefat did not mount the image"
}
# Detaches whatever is mounted at the mount point, dead or alive.
detach_stick() {
    while findmnt --mountpoint "$MOUNT" >/dev/null 2>&1; do
        umount -l "$MOUNT" || return 1
    done
}
at_exit 'detach_stick; [ -z "$FUSE_PID" ] || kill "$FUSE_PID" 2>/dev/null'
mount_stick
mkdir -p "$E2E_WORK"

# The first visible window captioned with the program's title other than the main window.
failure_box() {
    xdotool search --onlyvisible --name "青禾社区小说写作工具" 2>/dev/null | grep -vx "$WINDOW" \
        | head -n 1 || true
}

# The failure box's message, as a screen reader reads it.
box_text() {
    reader tree 2>/dev/null | awk -F'\t' '$2 == "label" && index($3, "Cannot") == 1 {
        print $3; exit }' || true
}

# Waits for a failure box, checks its message against the printf format $1 and closes it;
# the keys then go to the editor again. $2 names the step.
expect_box() {
    local box="" text="" expected
    poll eval 'box=$(failure_box); [ -n "$box" ]' || fail "$2: no failure box appeared"
    expected=$(printf "$1")
    poll eval 'text=$(box_text); [ -n "$text" ]' || true
    [ "$text" = "$expected" ] || fail "$2: the box says '$text', expected '$expected'"
    xdotool windowfocus --sync "$box" key Return
    poll eval '[ -z "$(failure_box)" ]' || fail "$2: the box did not close"
    xdotool windowfocus --sync "$WINDOW"
}

# Waits until the file holds the bytes printf gives for the format, failing at once when a
# failure box appears instead.
expect_saved() {
    local path="$E2E_WORK/$1" step=$3 expected
    expected=$(mktemp -p "$E2E_TMP")
    printf "$2" >"$expected"
    poll eval '[ -z "$(failure_box)" ] || fail "$step: a failure box appeared"
        cmp -s "$path" "$expected" 2>/dev/null' && return 0
    expect_file "$1" "$2"
}

# What the program holds open on the stick, its current directory included.
held_on_stick() {
    local link target
    for link in /proc/"$APP_PID"/fd/* /proc/"$APP_PID"/cwd; do
        target=$(readlink "$link" 2>/dev/null) || continue
        case "$target" in "$MOUNT" | "$MOUNT"/*) echo "$target" ;; esac
    done
}

start_xvfb
start_accessibility_bus
start_app
expect_saved novel/01.chr '' "opening chapter 1"
click_at 400 200
type_text "abc"
typed='abc'
expect_saved novel/01.chr "$typed" "typing before the stick went away"
# Between saves the program holds nothing on the stick (the sync of the last save has ended
# once it holds nothing), but for its current directory when the working folder is there.
poll eval '[ -z "$(held_on_stick | grep -vx "$E2E_WORK")" ]' \
    || fail "the program keeps open: $(held_on_stick)"

if [ "$LAYOUT" = chapterfolder ]; then
    # So a stick holding only the chapter folder unmounts as it is while the program runs,
    # and mounted again it is written as before.
    umount "$MOUNT" 2>"$E2E_TMP/umount.log" \
        || fail "umount failed while the program runs: $(cat "$E2E_TMP/umount.log")"
    mounted && fail "the stick is still mounted after umount"
    { wait "$FUSE_PID"; } 2>/dev/null || true
    expect_alive "after the stick was unmounted"
    mount_stick
    type_text "x"
    typed+='x'
    expect_saved novel/01.chr "$typed" "typing once the unmounted stick is back"
    poll eval '[ -z "$(held_on_stick)" ]' || fail "the program keeps open: $(held_on_stick)"
fi

# The stick goes away: its daemon ends without a word.
kill -KILL "$FUSE_PID"
{ wait "$FUSE_PID"; } 2>/dev/null || true
FUSE_PID=""
PATH_SHOWN="$E2E_WORK/novel/01.chr"
type_text "d"
typed+='d'
expect_box "Cannot create file \"$PATH_SHOWN\". Transport endpoint is not connected." \
    "typing while the stick is gone"
detach_stick || fail "the dead mount could not be detached"
if [ "$LAYOUT" = workfolder ]; then
    # The program's current directory is on the detached mount, where the working folder no
    # longer is: the mount point is a bare folder again.
    type_text "e"
    typed+='e'
    expect_box "Cannot create file \"$PATH_SHOWN\". No such file or directory." \
        "typing after the stick was detached"
fi

# The stick is back at the same place: the next change writes everything typed.
mount_stick
type_text "f"
typed+='f'
expect_saved novel/01.chr "$typed" "typing once the stick is back"
sleep 0.5
[ -z "$(failure_box)" ] || fail "a failure box appeared after the stick came back"
[ "$(ls -A "$E2E_WORK/novel" | tr '\n' ' ')" = "01.chr " ] \
    || fail "the chapter folder holds: $(ls -A "$E2E_WORK/novel" | tr '\n' ' ')"
echo "e2e_remount $LAYOUT: passed"
