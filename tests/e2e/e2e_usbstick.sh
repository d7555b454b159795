#!/usr/bin/env bash
# A novel on a USB stick: the working folder on a FAT32, exFAT or NTFS image mounted through
# the FUSE driver a Linux desktop uses for it. These keep no permission bits or owners (FAT32's
# driver answers fchmod with ENOSYS; exFAT and NTFS accept chmod and keep 0777), yet typing,
# switching to another chapter and back save every change as on any disk, each through a fresh
# file renamed over the chapter: the stick holds the text in code page 936 with CR LF, no
# failure box appears and no fresh file stays beside the chapters.
# Usage: e2e_usbstick.sh <program> fat32|exfat|ntfs
APP=$1
FS=$2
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

STICK="$E2E_TMP/stick.img"
E2E_WORK="$E2E_TMP/stick"
mkdir "$E2E_WORK"
truncate -s 64M "$STICK"
case "$FS" in
fat32)
    need mkfs.vfat fusefat
    mkfs.vfat -F 32 "$STICK" >/dev/null || fail "mkfs.vfat failed"
    at_exit 'umount "$E2E_WORK"'
    # Writing is an option of this driver.
    fusefat -o rw+ "$STICK" "$E2E_WORK" >"$E2E_TMP/fuse.log" 2>&1 || fail "fusefat failed"
    ;;
exfat)
    need mkfs.exfat mount.exfat-fuse losetup
    mkfs.exfat "$STICK" >/dev/null || fail "mkfs.exfat failed"
    # As root this driver mounts block devices only.
    LOOP=$(losetup -f --show "$STICK") || skip "no loop device for the exFAT image"
    at_exit 'losetup -d "$LOOP"'
    at_exit 'umount "$E2E_WORK"'
    mount.exfat-fuse "$LOOP" "$E2E_WORK" >"$E2E_TMP/fuse.log" 2>&1 || fail "exfat-fuse failed"
    ;;
ntfs)
    need mkntfs ntfs-3g
    mkntfs -F -Q "$STICK" >/dev/null 2>&1 || fail "mkntfs failed"
    at_exit 'umount "$E2E_WORK"'
    ntfs-3g "$STICK" "$E2E_WORK" >"$E2E_TMP/fuse.log" 2>&1 || fail "ntfs-3g failed"
    ;;
*) fail "unknown file system $FS" ;;
esac
[[ "$(findmnt -no FSTYPE "$E2E_WORK")" == fuse* ]] || fail "the $FS image is not mounted through FUSE"

# The first visible window captioned with the program's title other than the main window.
failure_box() {
    xdotool search --onlyvisible --name "青禾社区小说写作工具" 2>/dev/null | grep -vx "$WINDOW" \
        | head -n 1 || true
}

# Fails when a failure box is showing (the screenshot taken at the failure shows its text).
no_failure_box() {
    [ -z "$(failure_box)" ] || fail "$1 on $FS: a failure box appeared"
}

# Waits until the file holds the bytes printf gives for the format, failing at once when a
# failure box appears instead.
expect_saved() {
    local path="$E2E_WORK/$1" step=$3 expected
    expected=$(mktemp -p "$E2E_TMP")
    printf "$2" >"$expected"
    poll eval 'no_failure_box "$step"; cmp -s "$path" "$expected" 2>/dev/null' && return 0
    expect_file "$1" "$2"
}

start_xvfb
start_app
expect_saved novel/01.chr '' "opening chapter 1"

# Client coordinates: the editor starts at x 121; the chapter buttons sit at x 24..99.
click_at 400 200
type_text "abc"
xdotool key Return
type_text "第一"
expect_saved novel/01.chr 'abc\r\n\xb5\xda\xd2\xbb' "typing in chapter 1"

click_at 61 94      # 第二章
expect_saved novel/02.chr '' "opening chapter 2"
click_at 400 200
type_text "xy"
expect_saved novel/02.chr 'xy' "typing in chapter 2"

click_at 61 60      # 第一章
click_at 400 200
xdotool key ctrl+End
type_text "!"
expect_saved novel/01.chr 'abc\r\n\xb5\xda\xd2\xbb!' "typing in chapter 1 again"
expect_saved novel/02.chr 'xy' "coming back to chapter 1"
# A save that fails in a step after its bytes are in place shows its box after the wait above
# has ended. When all is well there is nothing to wait for, so a while is given for a box to
# show: this checks that something does not happen.
sleep 0.5
no_failure_box "after the last change"
[ "$(ls -A "$E2E_WORK/novel" | tr '\n' ' ')" = "01.chr 02.chr " ] \
    || fail "the chapter folder on $FS holds: $(ls -A "$E2E_WORK/novel" | tr '\n' ' ')"
echo "e2e_usbstick $FS: passed"
