#!/usr/bin/env bash
# Builds and starts qinghe-novel in the current directory (its chapters go to ./novel); the
# arguments go to the program. Only the program is built, without the tests and benchmarks, so
# only what building and running need is installed (scripts/setup.sh without options).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/setup.sh"
# Configured only when build/ is new or was configured otherwise (by hand, with other options):
# each configure prints CMake's notes again (Qt's optional XKB not found, among others), which
# a start with nothing to build should not. A build whose CMake files changed configures itself.
configured=1
for setting in CMAKE_GENERATOR:INTERNAL=Ninja CMAKE_BUILD_TYPE:STRING=RelWithDebInfo \
        QINGHE_WERROR:BOOL=OFF BUILD_TESTING:BOOL=OFF QINGHE_BUILD_BENCHMARKS:BOOL=OFF; do
    grep -qxF "$setting" "$repo/build/CMakeCache.txt" 2>/dev/null || configured=0
done
if [ "$configured" -eq 1 ]; then
    cmake --build "$repo/build" -j2
else
    QINGHE_BUILD_DIR=build "$repo/scripts/build.sh" -DBUILD_TESTING=OFF -DQINGHE_BUILD_BENCHMARKS=OFF
fi
exec "$repo/build/app/qinghe-novel" "$@"
