#!/usr/bin/env bash
# Runs one benchmark of two builds in turns (before, after, before, after, ...) in one session,
# so that both meet the same machine, and prints every line of every run with its build and
# run number, then one Markdown table: per line of the benchmark's output and build, the
# lowest and highest median over the runs, the largest time of all and the bytes per key.
# Made for bench_history, whose lines read "size key keys median max bytes".
#
# Usage: bench/compare-builds.sh BEFORE-PROGRAM AFTER-PROGRAM [RUNS]   (RUNS of each, 3)
# Each program runs in a temporary folder under BENCH_DIR (default: the system's), which must
# lie on a real disk: on tmpfs a sync costs nothing.
set -euo pipefail

before=$(realpath "$1")
after=$(realpath "$2")
runs=${3:-3}
parent=${BENCH_DIR:-${TMPDIR:-/tmp}}
if [ "$(stat -f -c %T "$parent")" = tmpfs ]; then
    echo "$parent is on tmpfs, where a sync costs nothing: set BENCH_DIR" >&2
    exit 1
fi

lines=$(mktemp)
trap 'rm -f "$lines"' EXIT
for run in $(seq 1 "$runs"); do
    for build in before after; do
        program=$before
        [ "$build" = after ] && program=$after
        TMPDIR=$parent "$program" 2>/dev/null | tail -n +2 | while read -r line; do
            echo "$build $run $line"
        done | tee -a "$lines"
    done
done

echo
echo "| size | key | build | runs | median ms (lowest–highest) | max ms | bytes per key |"
echo "|---|---|---|---|---|---|---|"
awk '
    {
        line = $3 " | " $4
        row = line " | " $1
        if (!(line in seen)) { seen[line] = 1; order[++count] = line }
        runs[row]++
        if (!(row in low) || $6 < low[row]) low[row] = $6
        if (!(row in high) || $6 > high[row]) high[row] = $6
        if ($7 > top[row]) top[row] = $7
        bytes[row] += $8
    }
    END {
        for (i = 1; i <= count; i++)
            for (b = 1; b <= 2; b++) {
                row = order[i] " | " (b == 1 ? "before" : "after")
                if (row in runs)
                    printf "| %s | %d | %.2f–%.2f | %.1f | %d |\n", row, runs[row], low[row],
                        high[row], top[row], bytes[row] / runs[row]
            }
    }' "$lines"
