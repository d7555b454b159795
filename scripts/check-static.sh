#!/usr/bin/env bash
# Static checks on our own sources: the direction of their includes, their layout against
# .clang-format, clang-tidy with the checks .clang-tidy lists and explains, and cppcheck.
# Needs the compile_commands.json of a build with the tests: build-test/ (the test command's),
# or the folder QINGHE_BUILD_DIR names; made by scripts/build.sh when missing. (build/, which
# scripts/run.sh makes, holds the program alone.)
# Any finding fails the run. Installs nothing: the tools come with scripts/setup.sh --test,
# which scripts/test.sh runs first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QINGHE_BUILD_DIR:-build-test}
[ -f "$build/compile_commands.json" ] || QINGHE_BUILD_DIR=$build ./scripts/build.sh

# Our own source folders; everything else (build folders, generated files) is not ours.
ours=(app automation bench chapters failure frame platform skin text ui tests)

echo "== layering"
# Includes point down only: each library folder may include the headers of the folders that
# docs/layers.txt names for it, and every folder those of failure/.
declare -A uses=()
while IFS=: read -r folder used; do
    folder=$(echo $folder)
    [ -n "$folder" ] && [ "${folder:0:1}" != "#" ] || continue
    [ -d "$folder" ] || { echo "docs/layers.txt names $folder/, which does not exist"; exit 1; }
    uses[$folder]=$(echo $used)
done <docs/layers.txt
for folder in */; do
    folder=${folder%/}
    if [ -z "${uses[$folder]+set}" ] && [ -f "$folder/CMakeLists.txt" ] \
            && grep -q '^add_library' "$folder/CMakeLists.txt"; then
        echo "docs/layers.txt does not list the library folder $folder/"
        exit 1
    fi
done
layering=0
for folder in "${!uses[@]}"; do
    allowed=" $folder ${uses[$folder]} "
    [ "$folder" = failure ] || allowed+="failure "
    while IFS=: read -r file used; do
        case "$allowed" in
        *" $used "*) ;;
        *) echo "$file: $folder/ must not include $used/"; layering=1 ;;
        esac
    done < <(grep -rEo '^#include "[a-z]+/' "$folder" --include='*.h' --include='*.cpp' |
                 sed -E 's/#include "([a-z]+)\/$/\1/')
done
[ "$layering" -eq 0 ] || { echo "layering: includes above point up"; exit 1; }

echo "== clang-format"
find "${ours[@]}" -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run -Werror

echo "== cppcheck"
# Style-level messages are left out: on Qt code they are mostly false (signals, lambdas
# capturing by reference, members read through containers).
cppcheck --quiet --std=c++17 --library=qt --enable=warning,performance,portability \
    --inline-suppr --suppress=missingIncludeSystem --error-exitcode=1 -j 2 \
    -I . -D QT_NO_KEYWORDS \
    --template='{file}:{line}: {severity}: {message} [{id}]' \
    "${ours[@]}"

echo "== clang-tidy"
# Only our own translation units: Qt's generated moc, resource and autogen files are not ours.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
ours_pattern=$(IFS='|'; echo "${ours[*]}")
run-clang-tidy-14 -p "$build" -j 2 -quiet "$PWD/($ours_pattern)/.*\.cpp$" >"$log" 2>&1 || status=$?
# Show the findings, not the tool's progress lines.
grep -vE '^[0-9]+ warnings?( and [0-9]+ errors?)? generated|^Suppressed [0-9]+ warnings|^Use -header-filter|^clang-tidy-14 |^Enabled checks|^ +[a-z-]+\*?$|^$' "$log" || true
[ "$status" -eq 0 ] || { echo "clang-tidy: findings above"; exit 1; }
echo "static checks: clean"
