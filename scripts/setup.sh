#!/usr/bin/env bash
# Installs what building, running and testing qinghe-novel needs on Debian 12.
# Safe to run again: only missing packages are installed. Packages named as arguments are
# installed along with them (the screen benchmark's other editors; the sshfs benchmark's SSH
# server, sshfs and strace).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev
  xdg-utils
  xvfb xauth xdotool x11-utils x11-xserver-utils xclip imagemagick
  libxcb1-dev libx11-dev libxtst-dev libxdamage-dev
  weston xwayland qt6-wayland
  openbox wmctrl
  acl
  dbus-daemon
  e2fsprogs dosfstools fusefat exfat-fuse exfatprogs ntfs-3g
  fonts-wqy-microhei
  clang-14 libclang-rt-14-dev clang-tidy clang-format cppcheck
  dpkg-dev file lintian appstream desktop-file-utils
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  orca
  "$@"
)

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
