#!/usr/bin/env python3
"""The measuring half of bench-sshfs.sh.

type FILE KEYS PAUSE_MS MARKS
    Presses KEYS letter keys (xdotool, into the focused window), one at a time: each once the
    previous one's bytes are in FILE (read directly, not through the mount) and PAUSE_MS have
    passed since. FILE must hold exactly what it held before plus the letters typed so far.
    Writes one line a key to MARKS: the wall-clock nanoseconds of the key and of its bytes
    being seen in FILE.
summary MARKS LINK_LOG
    Prints the median and 95th percentile of the key-to-file time, and the round trips over
    the link while a key was on its way: each turn of the conversation from the client's
    pieces to the server's answer is one (delaylink.py's log).
requests SSHFS_LOG FROM TO KEYS
    SFTP requests sshfs sent between byte offsets FROM and TO of its -o sshfs_debug output,
    per key, by kind.
calls STRACE_LOG MAIN_TID MOUNT RTT_MS
    From `strace -f -tt -T -y` of the program over some keys: the calls that reach the mount,
    per save, on the typing thread and on the others, and the calls of one save in order with
    the time each took (what costs at least half a round trip is marked as reaching the server).
"""
import re
import statistics
import subprocess
import sys
import time


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, round(share * len(ordered) + 0.5) - 1))]


def type_keys(path, keys, pause_ms, marks_path):
    with open(path, "rb") as file:
        expected = file.read()
    letters = "abcdefghijklmnopqrstuvwxyz"
    with open(marks_path, "w") as marks:
        for index in range(keys):
            letter = letters[index % len(letters)]
            expected += letter.encode()
            pressed = time.time_ns()
            subprocess.run(["xdotool", "key", letter], check=True)
            deadline = time.monotonic() + 30
            while True:
                try:
                    with open(path, "rb") as file:
                        if file.read() == expected:
                            break
                except FileNotFoundError:
                    pass
                if time.monotonic() > deadline:
                    sys.exit(f"key {index + 1} ({letter}) did not reach {path} within 30 s")
                time.sleep(0.001)
            seen = time.time_ns()
            marks.write(f"{pressed} {seen}\n")
            time.sleep(pause_ms / 1000.0)


def read_marks(path):
    with open(path) as marks:
        return [tuple(int(x) for x in line.split()) for line in marks if line.strip()]


def summary(marks_path, link_log):
    marks = read_marks(marks_path)
    times = [(seen - pressed) / 1e6 for pressed, seen in marks]
    pieces = []
    with open(link_log) as log:
        for line in log:
            wall, direction, _ = line.split()
            pieces.append((int(wall), direction))
    pieces.sort()
    turns = []
    for pressed, seen in marks:
        count, last = 0, None
        for wall, direction in pieces:
            if wall < pressed:
                continue
            if wall > seen:
                break
            if direction == "<" and last == ">":
                count += 1
            last = direction
        turns.append(count)
    print(f"keys: {len(times)}")
    print(f"key to file, median: {statistics.median(times):.0f} ms")
    print(f"key to file, 95th percentile: {percentile(times, 0.95):.0f} ms")
    print(f"key to file, min / max: {min(times):.0f} / {max(times):.0f} ms")
    print(f"round trips over the link per key, median: {statistics.median(turns):g}"
          f" (min {min(turns)}, max {max(turns)})")


def requests(log_path, start, end, keys):
    with open(log_path, "rb") as log:
        log.seek(start)
        text = log.read(end - start).decode(errors="replace")
    kinds = {}
    for match in re.finditer(r"^\[(\d+)\] ([A-Z_@.a-z]+)", text, re.M):
        kinds[match.group(2)] = kinds.get(match.group(2), 0) + 1
    total = sum(kinds.values())
    detail = ", ".join(f"{name} {count / keys:g}"
                       for name, count in sorted(kinds.items(), key=lambda k: -k[1]))
    print(f"SFTP requests per key: {total / keys:g} ({detail})")


LINE = re.compile(r"^(\d+)\s+(\d\d):(\d\d):(\d\d\.\d+) (.*?)(?: <(\d+\.\d+)>)?$")


def calls(strace_path, main_tid, mount, rtt_ms):
    main_tid = int(main_tid)
    rtt = float(rtt_ms) / 1000.0
    entries = []  # (tid, seconds, text, duration)
    pending = {}
    with open(strace_path, errors="replace") as log:
        for raw in log:
            match = LINE.match(raw.rstrip("\n"))
            if not match:
                continue
            tid = int(match.group(1))
            seconds = int(match.group(2)) * 3600 + int(match.group(3)) * 60 + float(match.group(4))
            text, duration = match.group(5), match.group(6)
            # A call another thread interrupted comes back in two halves.
            if text.endswith("<unfinished ...>"):
                pending[tid] = (seconds, text[: -len("<unfinished ...>")].rstrip())
                continue
            resumed = re.match(r"<\.\.\. (\w+) resumed>(.*)", text)
            if resumed and tid in pending:
                seconds, head = pending.pop(tid)
                text = head + resumed.group(2)
            entries.append((tid, seconds, text, float(duration) if duration else 0.0))

    def on_mount(text):
        return mount in text or "novel/" in text or text.startswith("getrandom(")

    # The saves on the typing thread: each starts at a call naming the chapter by its path
    # after the previous save's rename.
    saves, current = [], None
    for tid, seconds, text, duration in entries:
        if tid != main_tid or not on_mount(text):
            continue
        if current is None or (current and current[-1][0].startswith("rename")):
            current = []
            saves.append(current)
        name = text.split("(", 1)[0]
        current.append((name, text, duration))
    saves = [save for save in saves if any(name.startswith("rename") for name, _, _ in save)]
    if not saves:
        sys.exit("no save with a rename was found in the trace")
    others = [e for e in entries if e[0] != main_tid and on_mount(e[2])]
    per_save = [len(save) for save in saves]
    trips = [sum(1 for _, _, d in save if d >= rtt / 2) for save in saves]
    spent = [sum(d for _, _, d in save) * 1000 for save in saves]
    print(f"saves traced: {len(saves)}")
    print(f"system calls of a save on the typing thread, median: {statistics.median(per_save):g}"
          f" (min {min(per_save)}, max {max(per_save)})")
    print(f"of them reaching the server (taking at least half a round trip), median: "
          f"{statistics.median(trips):g}; time in them, median: {statistics.median(spent):.0f} ms")
    print(f"calls on the mount by the other threads (the finishing sync), per save: "
          f"{len(others) / len(saves):g}")
    # One save in order: the middle one, a steady state (neither the first after the start
    # nor one cut by the end of the trace).
    save = saves[len(saves) // 2]
    print()
    print("One save on the typing thread, in order (ms; * = reached the server):")
    for index, (name, text, duration) in enumerate(save, 1):
        text = text.replace(mount, "MNT")
        if len(text) > 110:
            text = text[:107] + "..."
        mark = "*" if duration >= rtt / 2 else " "
        print(f"{index:3} {mark} {duration * 1000:7.1f}  {text}")
    first = min(e[1] for e in entries if e[0] != main_tid and on_mount(e[2])) if others else None
    if others:
        print()
        print("The other threads' calls on the mount after that save, until the next one:")
        start = None
        for tid, seconds, text, duration in entries:
            if tid == main_tid and on_mount(text) and text == save[-1][1]:
                start = seconds
            if start is None or tid == main_tid:
                if start is not None and tid == main_tid and on_mount(text) \
                        and not text.startswith("rename") and seconds > start + 0.0005 \
                        and "novel/" in text:
                    break
                continue
            if on_mount(text):
                mark = "*" if duration >= rtt / 2 else " "
                text = text.replace(mount, "MNT")
                if len(text) > 110:
                    text = text[:107] + "..."
                print(f"      {mark} {duration * 1000:7.1f}  [thread {tid}] {text}")
    del first


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "type":
        type_keys(args[0], int(args[1]), float(args[2]), args[3])
    elif command == "summary":
        summary(args[0], args[1])
    elif command == "requests":
        requests(args[0], int(args[1]), int(args[2]), int(args[3]))
    elif command == "calls":
        calls(args[0], args[1], args[2], args[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
