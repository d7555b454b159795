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
    SFTP requests sshfs sent between byte offsets FROM and TO of its -o sshfs_debug output
    (each line stamped with the wall-clock nanoseconds it came at), per key, by kind.
calls STRACE_LOG SSHFS_LOG MAIN_TID MOUNT RTT_MS
    From `strace -f -ttt -T -y` of the program over some keys: the calls on the mount per save,
    on the typing thread and on the others, and the calls of one save in order with the time
    each took, in round trips, and the SFTP requests sshfs sent while it ran.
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


REQUEST = re.compile(r"^(\d+) \[(\d+)\] (\S+)", re.M)
ANSWER = re.compile(r"^(\d+) +\[(\d+)\] +\S+ +\d+bytes \(\d+ms\)$", re.M)


def read_requests(log_path, start=0, end=None):
    """The SFTP requests in sshfs's stamped -o sshfs_debug output: (seconds, kind)."""
    with open(log_path, "rb") as log:
        log.seek(start)
        text = log.read(None if end is None else end - start).decode(errors="replace")
    return [(int(m.group(1)) / 1e9, m.group(3)) for m in REQUEST.finditer(text)]


def read_traffic(log_path):
    """Requests and answers in sshfs's stamped output, in order: (seconds, is_request, kind)."""
    with open(log_path, "rb") as log:
        text = log.read().decode(errors="replace")
    traffic = [(int(m.group(1)) / 1e9, True, m.group(3)) for m in REQUEST.finditer(text)]
    traffic += [(int(m.group(1)) / 1e9, False, "") for m in ANSWER.finditer(text)]
    return sorted(traffic)


def count_kinds(kinds):
    counts = {}
    for kind in kinds:
        counts[kind] = counts.get(kind, 0) + 1
    return sorted(counts.items(), key=lambda item: (-item[1], item[0]))


def requests(log_path, start, end, keys):
    found = read_requests(log_path, start, end)
    kinds = count_kinds(kind for _, kind in found)
    detail = ", ".join(f"{kind} {count / keys:g}" for kind, count in kinds)
    print(f"SFTP requests per key: {len(found) / keys:g} ({detail})")
    with open(log_path, "rb") as log:
        log.seek(start)
        text = log.read(end - start).decode(errors="replace")
    # Each answer says how long its request took: the shortest is the link's round trip.
    waits = [int(m.group(1)) for m in re.finditer(r"\((\d+)ms\)$", text, re.M)]
    if waits:
        print(f"SFTP request to answer: min {min(waits)} ms,"
              f" median {statistics.median(waits):g} ms")


LINE = re.compile(r"^(\d+)\s+(\d+\.\d+) (.*?)(?: <(\d+\.\d+)>)?$")


def read_trace(strace_path):
    """strace -f -ttt -T output as (thread, start seconds, call text, seconds taken); a call
    another thread interrupted, printed in two halves, is joined again."""
    entries, pending = [], {}
    with open(strace_path, errors="replace") as log:
        for raw in log:
            match = LINE.match(raw.rstrip("\n"))
            if not match:
                continue
            tid, seconds = int(match.group(1)), float(match.group(2))
            text, taken = match.group(3), match.group(4)
            if text.endswith("<unfinished ...>"):
                pending[tid] = (seconds, text[: -len("<unfinished ...>")].rstrip())
                continue
            resumed = re.match(r"<\.\.\. (\w+) resumed>\s?(.*)", text)
            if resumed:
                if tid not in pending:
                    continue
                seconds, head = pending.pop(tid)
                text = head + resumed.group(2)
            entries.append((tid, seconds, text, float(taken) if taken else 0.0))
    entries.sort(key=lambda entry: entry[1])
    return entries


def calls(strace_path, sshfs_log, main_tid, mount, rtt_ms):
    main_tid = int(main_tid)
    round_trip = float(rtt_ms) / 1000.0
    entries = read_trace(strace_path)
    traffic = read_traffic(sshfs_log)

    def on_mount(text):
        return mount in text or '"novel/' in text

    def caused(seconds, taken):
        return [kind for at, request, kind in traffic
                if request and seconds <= at <= seconds + taken]

    def turns(seconds, taken):
        # The round trips the call waited for: each answer that comes after requests sent
        # while the call ran ends one (requests sent together are answered together; those
        # still unanswered when the call returns were not waited for).
        count, asked = 0, False
        for at, request, _ in traffic:
            if at < seconds or at > seconds + taken:
                continue
            if request:
                asked = True
            elif asked:
                count, asked = count + 1, False
        return count

    def shown(text):
        text = text.replace(mount, "MNT")
        return text if len(text) <= 100 else text[:97] + "..."

    # The saves on the typing thread: a save begins with the first call on the mount after the
    # previous save's rename and ends with its own rename.
    saves, current = [], []
    for entry in entries:
        tid, _, text, _ = entry
        if tid != main_tid or not on_mount(text):
            continue
        current.append(entry)
        if text.startswith("rename"):
            saves.append(current)
            current = []
    if not saves:
        sys.exit("no save with a rename was found in the trace")
    others = [e for e in entries if e[0] != main_tid and on_mount(e[2])
              and saves[0][0][1] <= e[1]]

    def trips(save):
        return sum(turns(seconds, taken) for _, seconds, _, taken in save)

    def requests_in(save):
        return caused(save[0][1], save[-1][1] + save[-1][3] - save[0][1])

    count = len(saves)
    print(f"saves traced: {count}")
    def median(values):
        return statistics.median(list(values))

    def waiting(save):
        return sum(1 for _, _, _, taken in save if taken >= round_trip / 2)

    def length_ms(save):
        return (save[-1][1] + save[-1][3] - save[0][1]) * 1000

    print("per save on the typing thread (median): "
          f"{median(len(save) for save in saves):g} system calls on the mount, "
          f"{median(waiting(save) for save in saves):g} of them waiting for the server, "
          f"{median(trips(save) for save in saves):g} round trips in all, "
          f"{median(len(requests_in(save)) for save in saves):g} SFTP requests; "
          f"{median(length_ms(save) for save in saves):.0f} ms "
          "from the first call to the end of the rename")
    background = count_kinds(e[2].split("(", 1)[0] for e in others)
    print("per save on the other threads (the finishing sync, off the typing path): "
          + ", ".join(f"{name} {number / count:g}" for name, number in background))

    # One save in order: the middle one, a steady state.
    save = saves[count // 2]
    print()
    print("One save on the typing thread, in order: ms taken, round trips to the server, the"
          " call; below it the SFTP requests sshfs sent meanwhile")
    for index, (_, seconds, text, taken) in enumerate(save, 1):
        kinds = " ".join(caused(seconds, taken))
        print(f"{index:3} {taken * 1000:6.1f} {turns(seconds, taken):2}  {shown(text)}")
        if kinds:
            print(f"{'':14}-> {kinds}")
    # The finishing thread's calls while that save and the one after it ran, for the order.
    until = saves[count // 2 + 1][-1][1] if count // 2 + 1 < count else save[-1][1] + 2
    nearby = [e for e in others if save[0][1] - 1 <= e[1] <= until]
    if nearby:
        print()
        print("The finishing thread around it:")
        for _, seconds, text, taken in nearby:
            kinds = " ".join(caused(seconds, taken))
            print(f"    {taken * 1000:6.1f} {turns(seconds, taken):2}  {shown(text)}")
            if kinds:
                print(f"{'':14}-> {kinds}")


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "type":
        type_keys(args[0], int(args[1]), float(args[2]), args[3])
    elif command == "summary":
        summary(args[0], args[1])
    elif command == "requests":
        requests(args[0], int(args[1]), int(args[2]), int(args[3]))
    elif command == "calls":
        calls(args[0], args[1], args[2], args[3], args[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
