#!/usr/bin/env bash
# Fuzzes the loading and saving of chapter files: builds fuzz_chapterload with clang,
# libFuzzer, AddressSanitizer and UBSan into build-fuzz/ and runs it for the given number of
# seconds (default 60). New inputs go to a temporary corpus; tests/fuzz/corpus is only read.
# Any crash, sanitizer report or broken promise fails the run and leaves its input in
# build-fuzz/fuzz-artifacts/, which reproduces with: build-fuzz/tests/fuzz/fuzz_chapterload <file>
# Usage: scripts/fuzz.sh [seconds]
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
./scripts/setup.sh --test
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DQINGHE_FUZZ=ON -DQINGHE_WERROR=ON >/dev/null
cmake --build build-fuzz -j2 --target fuzz_chapterload

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus="$work/corpus"
started="$work/started"
mkdir "$corpus"
touch "$started"
artifacts=build-fuzz/fuzz-artifacts
mkdir -p "$artifacts"

status=0
build-fuzz/tests/fuzz/fuzz_chapterload "$corpus" tests/fuzz/corpus \
    -max_total_time="$seconds" -max_len=4096 -timeout=20 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 || status=$?
if [ "$status" -ne 0 ]; then
    echo "fuzz_chapterload failed (exit $status); reproduce with:" >&2
    find "$artifacts" -type f -newer "$started" | sed 's|^|  build-fuzz/tests/fuzz/fuzz_chapterload |' >&2
fi
exit "$status"
