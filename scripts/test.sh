#!/usr/bin/env bash
# Builds with warnings as errors and runs every test: unit and widget tests on the offscreen
# platform, and the end-to-end tests that drive the real program under Xvfb. Then the Debian
# package is built, installed, started and removed again, followed by the static checks, the
# whole suite again under the sanitizers, and a minute of fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh -DQINGHE_WERROR=ON
(
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
    chmod 700 "$XDG_RUNTIME_DIR"
    cd build
    ctest --output-on-failure -j2
)
./scripts/test-package.sh
./scripts/check-static.sh
./scripts/test-sanitizers.sh
./scripts/fuzz.sh 60
