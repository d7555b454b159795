#!/usr/bin/env bash
# Installs what qinghe-novel needs on Debian 12, in three sets:
#   scripts/setup.sh            building the program and running it (what scripts/run.sh needs)
#   scripts/setup.sh --package  the same, and what scripts/package.sh needs to make the package
#   scripts/setup.sh --test     everything: the test tools, the static checks, the sanitizer and
#                               fuzzing compiler, the package checks, the benchmarks' libraries
# and --bench adds to the first two the X libraries the benchmarks are built with: a build with
# the default options builds them (-DQINGHE_BUILD_BENCHMARKS=OFF leaves them out, as
# scripts/run.sh and the package do).
# Safe to run again: only missing packages are installed. Packages named as arguments are
# installed along with them (the screen benchmark's other editors; the sshfs benchmark's SSH
# server, sshfs and strace); the benchmarks' scripts name them, and build the benchmarks, so
# the benchmarks' libraries come with them.
# A command that runs several steps (scripts/test.sh) runs this once and exports
# QINGHE_SETUP_DONE=3 (2 for --package, 1 for the first set); the steps' own calls for that
# set or a smaller one then return at once.
set -euo pipefail

build_and_run=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev libxcb1-dev
  # What the program needs to run: the site opener and a Chinese font.
  xdg-utils fonts-wqy-microhei
)
# The keystroke-to-screen benchmark drives and watches windows through X's test and damage
# extensions (bench/CMakeLists.txt); nothing else needs these.
benchmarks=(
  libx11-dev libxtst-dev libxdamage-dev
)
package=(
  dpkg-dev file
)
test=(
  xvfb xauth xdotool x11-utils x11-xserver-utils xclip imagemagick
  weston xwayland qt6-wayland
  openbox wmctrl
  acl
  dbus-daemon
  e2fsprogs dosfstools fusefat exfat-fuse exfatprogs ntfs-3g
  # Two computers syncing the novel folder: two Syncthing instances on the loopback address,
  # configured and asked through their REST API.
  syncthing curl
  # A dark desktop theme reaching Qt: the window must keep the skin's colours under it.
  qt6-gtk-platformtheme gnome-themes-extra
  clang-14 libclang-rt-14-dev clang-tidy clang-format cppcheck
  lintian appstream desktop-file-utils librsvg2-bin libxml2-utils
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  orca
)

level=1
bench=0
extra=()
for argument in "$@"; do
  case "$argument" in
    --package) [ "$level" -ge 2 ] || level=2 ;;
    --test) level=3 ;;
    --bench) bench=1 ;;
    -*) echo "setup.sh: unknown option $argument" >&2; exit 2 ;;
    *) extra+=("$argument") ;;
  esac
done

# The test set builds the benchmarks (scripts/test.sh builds everything), and so do the
# benchmarks' scripts, which name packages of their own.
if [ "$level" -ge 3 ] || [ "${#extra[@]}" -gt 0 ]; then
  bench=1
fi

done_level=${QINGHE_SETUP_DONE:-0}
if [ "$done_level" -ge "$level" ] && { [ "$bench" -eq 0 ] || [ "$done_level" -ge 3 ]; } \
    && [ "${#extra[@]}" -eq 0 ]; then
  exit 0
fi

packages=("${build_and_run[@]}")
[ "$level" -ge 2 ] && packages+=("${package[@]}")
[ "$level" -ge 3 ] && packages+=("${test[@]}")
[ "$bench" -eq 1 ] && packages+=("${benchmarks[@]}")
packages+=(${extra[@]+"${extra[@]}"})

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
