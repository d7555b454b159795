#!/usr/bin/env bash
# Builds with warnings as errors into build-test/ (build/, which scripts/run.sh uses, keeps
# its own settings) and runs every test: unit and widget tests on the offscreen platform, and
# the end-to-end tests that drive the real program under Xvfb. Then the Debian package is
# built, installed, started and removed again, followed by the static checks, the whole suite
# again under the sanitizers, and a minute of fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
# Everything every step below needs, installed once.
./scripts/setup.sh --test
export QINGHE_SETUP_DONE=3
export QINGHE_BUILD_DIR=build-test
./scripts/build.sh -DQINGHE_WERROR=ON
(
    runtime=$(mktemp -d)
    trap 'rm -rf "$runtime"' EXIT
    export XDG_RUNTIME_DIR=$runtime
    cd "$QINGHE_BUILD_DIR"
    ctest --output-on-failure -j2
    # The seeds of the tests that draw random input, so that a run seen here can be repeated
    # (docs/testing.md: Random editing test). ctest shows a passing test's output only in its log.
    grep -h 'QINFO.*seed' Testing/Temporary/LastTest.log || true
)
./scripts/test-package.sh
./scripts/check-static.sh
./scripts/test-sanitizers.sh
./scripts/fuzz.sh 60
