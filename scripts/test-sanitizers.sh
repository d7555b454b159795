#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (leak checking on)
# into build-asan/ and runs the whole test suite there, the end-to-end tests included.
# Any report fails the run.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
./scripts/setup.sh --test
# -O1 keeps the build and the run quick while keeping the stacks readable.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
    -DQINGHE_SANITIZE=ON -DQINGHE_WERROR=ON >/dev/null
cmake --build build-asan -j2

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$repo/tests/sanitizers/lsan.supp:print_suppressions=0
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
cd build-asan
ctest --output-on-failure -j2
# The random tests' seeds (see scripts/test.sh).
grep -h 'QINFO.*seed' Testing/Temporary/LastTest.log || true
