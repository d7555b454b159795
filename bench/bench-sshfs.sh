#!/usr/bin/env bash
# Saving over a slow network share: the program's working folder on sshfs, reaching an SFTP
# server on 127.0.0.1 through a link that holds each direction BENCH_DELAY_MS (15 ms, a 30 ms
# round trip; bench/delaylink.py as ssh's ProxyCommand). Keys are typed at the end of a
# chapter, each once the previous one's bytes are in the file on the server's side (read from
# the folder the server exports, not through the mount) and BENCH_PAUSE_MS have passed. Prints
# the time from a key to its bytes in the file (median, 95th percentile), the round trips over
# the link per key and the SFTP requests sshfs sent per key; then, for BENCH_TRACED_KEYS more
# keys with strace on the program, the system calls a save makes on the mount, in order, with
# the time each took (a call that reaches the server takes a round trip or more).
#
# Usage: bench/bench-sshfs.sh [BUILD-DIR]      (default: build-release, Release, made if absent)
# Settings: BENCH_KEYS (timed keys, 30), BENCH_TRACED_KEYS (keys under strace, 10),
# BENCH_DELAY_MS (one-way delay, 15), BENCH_PAUSE_MS (after a key's bytes arrived, 200),
# BENCH_TRACED_PAUSE_MS (the same for the traced keys, 1500: long enough for the finishing sync
# of a save to run before the next key, so that the requests sshfs sends meanwhile can be told
# apart),
# BENCH_BYTES (the chapter's size before typing, 10240), BENCH_SSHFS_OPTIONS (more -o options
# for sshfs), BENCH_DIR (where the run makes its folder, default /tmp), BENCH_KEEP (a folder to
# keep the run's logs in).
# Needs root (sshd, a FUSE mount) and /dev/fuse; installs openssh-server, openssh-client, sshfs
# and strace with what the build needs, when missing. Everything it starts is ended and
# unmounted however it ends.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$source_dir/build-release}")
keys=${BENCH_KEYS:-30}
traced_keys=${BENCH_TRACED_KEYS:-10}
delay=${BENCH_DELAY_MS:-15}
pause=${BENCH_PAUSE_MS:-200}
traced_pause=${BENCH_TRACED_PAUSE_MS:-1500}
chapter_bytes=${BENCH_BYTES:-10240}
keep=${BENCH_KEEP:+$(realpath -m "$BENCH_KEEP")}
python=/usr/bin/python3
[ -x "$python" ] || python=python3

if [ "$(id -u)" -ne 0 ] || [ ! -c /dev/fuse ]; then
    echo "bench-sshfs: needs root (for sshd and the mount) and /dev/fuse" >&2
    exit 77
fi

"$source_dir/scripts/setup.sh" openssh-server openssh-client sshfs strace

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target qinghe-novel -j2 >/dev/null
app=$build/app/qinghe-novel
link=$source_dir/bench/delaylink.py
measure=$source_dir/bench/sshfskeys.py

work=$(mktemp -d -p "${BENCH_DIR:-/tmp}" sshfsbench.XXXXXX)
exported=$work/export
mount=$work/mount
mkdir -p "$exported/book/novel" "$mount" "$work/keys" "$work/bin" "$work/home"
chmod 700 "$work/keys"

sshd_pid="" sshfs_pid="" xvfb_pid="" app_pid="" strace_pid="" made_run_sshd=""
finish() {
    local status=$?
    set +e
    [ -z "$strace_pid" ] || { kill "$strace_pid"; wait "$strace_pid"; } 2>/dev/null
    [ -z "$app_pid" ] || { kill "$app_pid"; wait "$app_pid"; } 2>/dev/null
    [ -z "$xvfb_pid" ] || { kill "$xvfb_pid"; wait "$xvfb_pid"; } 2>/dev/null
    if mountpoint -q "$mount"; then
        fusermount3 -u "$mount" 2>/dev/null || fusermount3 -u -z "$mount" 2>/dev/null \
            || umount -l "$mount"
    fi
    [ -z "$sshfs_pid" ] || { kill "$sshfs_pid"; wait "$sshfs_pid"; } 2>/dev/null
    [ -z "$sshd_pid" ] || { kill "$sshd_pid"; wait "$sshd_pid"; } 2>/dev/null
    [ -z "$made_run_sshd" ] || rmdir /run/sshd 2>/dev/null
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp "$work"/*.log "$work"/*.txt "$keep"/ 2>/dev/null
    fi
    # Never into the mount, should it still be there.
    rm -rf --one-file-system "$work"
    exit "$status"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "bench-sshfs: $*" >&2
    exit 1
}

# Runs the command every 20 ms until it succeeds, for at most 20 s.
poll() {
    local deadline=$(($(date +%s) + 20))
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# --- The server: sshd on a free port of 127.0.0.1, with keys made for this run only.
ssh-keygen -q -t ed25519 -N "" -f "$work/keys/host"
ssh-keygen -q -t ed25519 -N "" -f "$work/keys/client"
cp "$work/keys/client.pub" "$work/keys/authorized"
port=$("$python" -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])')
cat >"$work/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $work/keys/host
AuthorizedKeysFile $work/keys/authorized
PermitRootLogin prohibit-password
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile none
Subsystem sftp internal-sftp
LogLevel ERROR
EOF
# sshd insists on its privilege separation folder.
if [ ! -d /run/sshd ]; then
    mkdir -m 755 /run/sshd
    made_run_sshd=1
fi
/usr/sbin/sshd -D -e -f "$work/sshd_config" >"$work/sshd.log" 2>&1 &
sshd_pid=$!
poll "$python" -c "import socket; socket.create_connection(('127.0.0.1', $port)).close()" \
    2>/dev/null || { cat "$work/sshd.log" >&2; fail "sshd did not start"; }

# --- The client: sshfs through the slow link, with sshfs's own defaults otherwise.
echo "bench $(cat "$work/keys/host.pub")" >"$work/keys/known_hosts"
cat >"$work/ssh_config" <<EOF
Host bench
    HostName 127.0.0.1
    User root
    IdentityFile $work/keys/client
    IdentitiesOnly yes
    HostKeyAlias bench
    UserKnownHostsFile $work/keys/known_hosts
    GlobalKnownHostsFile /dev/null
    StrictHostKeyChecking yes
    BatchMode yes
    ProxyCommand $python $link 127.0.0.1 $port $delay $work/link.txt
EOF
# Each line of sshfs's account of its requests gets the wall-clock nanoseconds it was written
# at, so that the requests can be matched to the program's system calls.
stamp='import sys, time
for line in sys.stdin:
    sys.stdout.write(f"{time.time_ns()} {line}")
    sys.stdout.flush()'
sshfs -f -F "$work/ssh_config" -o "sshfs_debug${BENCH_SSHFS_OPTIONS:+,$BENCH_SSHFS_OPTIONS}" \
    "bench:$exported" "$mount" >"$work/sshfs-out.log" \
    2> >("$python" -u -c "$stamp" >"$work/sshfs.log") &
sshfs_pid=$!
poll eval 'mountpoint -q "$mount" || ! kill -0 "$sshfs_pid" 2>/dev/null' && mountpoint -q "$mount" \
    || { cat "$work/sshfs.log" >&2; fail "sshfs did not mount"; }

# --- The chapter: Chinese in code page 936 with CR LF, on the server's side.
line=$(printf '青禾社区小说写作工具，一章一章地写下去。\r\n' | iconv -f UTF-8 -t GBK \
    | od -An -v -tx1 | tr -d ' \n')
"$python" -c "
import sys
line = bytes.fromhex('$line')
text = (line * ($chapter_bytes // len(line) + 1))[:$chapter_bytes - 2] + b'\r\n'
open(sys.argv[1], 'wb').write(text)" "$exported/book/novel/01.chr"
chapter=$exported/book/novel/01.chr

# --- The display and the program, started in its folder on the mount.
unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER WAYLAND_DISPLAY
export NO_AT_BRIDGE=1 QT_QPA_PLATFORM=xcb HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The program opens its community site at start: a stand-in opener keeps the browser away.
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
poll eval 'read -r number <"$work/display" && [ -n "$number" ]' \
    || { cat "$work/xvfb.log" >&2; fail "no X server could be started"; }
read -r number <"$work/display"
export DISPLAY=":$number"

(cd "$mount/book" && PATH=$work/bin:$PATH exec "$app" >"$work/app.log" 2>&1) &
app_pid=$!
window=""
main_window() {
    window=$(xdotool search --onlyvisible --name "青禾社区小说写作工具" 2>/dev/null \
        | head -n 1)
    [ -n "$window" ]
}
poll main_window || { cat "$work/app.log" >&2; fail "the window did not appear"; }
# A click into the editor (it fills the window right of the chapter buttons), then the keys go
# to the chapter's end.
xdotool mousemove --window "$window" 450 250 click 1
xdotool key ctrl+End
sleep 1

echo "sshfs benchmark: $app, chapter of $chapter_bytes bytes, link ${delay} ms each way," \
    "$pause ms after each key's bytes arrived"
# --- Timed keys, nothing else watching the program.
: >"$work/link.txt"
from=$(stat -c %s "$work/sshfs.log")
"$python" "$measure" type "$chapter" "$keys" "$pause" "$work/marks.txt"
to=$(stat -c %s "$work/sshfs.log")
"$python" "$measure" summary "$work/marks.txt" "$work/link.txt"
"$python" "$measure" requests "$work/sshfs.log" "$from" "$to" "$keys"

# --- Traced keys: every system call of every thread of the program, with its time.
if [ "$traced_keys" -gt 0 ]; then
    strace -f -ttt -T -y -qq -o "$work/strace.txt" -p "$app_pid" 2>"$work/strace.log" &
    strace_pid=$!
    sleep 1
    "$python" "$measure" type "$chapter" "$traced_keys" "$traced_pause" "$work/traced-marks.txt"
    sleep 1.5  # the finishing sync of the last save
    kill -INT "$strace_pid"
    wait "$strace_pid" 2>/dev/null || true
    strace_pid=""
    echo
    "$python" "$measure" calls "$work/strace.txt" "$work/sshfs.log" "$app_pid" "$mount" \
        "$((2 * delay))"
fi
kill -0 "$app_pid" 2>/dev/null || fail "the program ended during the run"
