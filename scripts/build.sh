#!/usr/bin/env bash
# Configures and builds into build/, or into the folder QINGHE_BUILD_DIR names; extra CMake
# options may follow. Every configure states whether warnings are errors (off unless an option
# given here turns it on), so a build made with -DQINGHE_WERROR=ON leaves nothing in the cache
# for the next one.
# Installs nothing: scripts/setup.sh does (with --bench for the benchmarks, which the default
# options build; --test for everything). scripts/run.sh and scripts/test.sh run it first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QINGHE_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQINGHE_WERROR=OFF "$@"
cmake --build "$build" -j2
