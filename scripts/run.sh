#!/usr/bin/env bash
# Builds and starts qinghe-novel in the current directory (its chapters go to ./novel).
set -euo pipefail
here=$(pwd)
QINGHE_BUILD_DIR=build "$(dirname "$0")/build.sh"
cd "$here"
exec "$(dirname "$0")/../build/app/qinghe-novel"
