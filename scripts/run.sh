#!/usr/bin/env bash
# Builds and starts qinghe-novel in the current directory (its chapters go to ./novel).
# Only the program is built, without the tests and benchmarks, so only what building and
# running need is installed (scripts/setup.sh without options).
set -euo pipefail
here=$(pwd)
QINGHE_BUILD_DIR=build "$(dirname "$0")/build.sh" -DBUILD_TESTING=OFF -DQINGHE_BUILD_BENCHMARKS=OFF
cd "$here"
exec "$(dirname "$0")/../build/app/qinghe-novel"
