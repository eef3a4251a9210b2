#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the game.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PKGS=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  libjsoncpp-dev libpugixml-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils clang libclang-rt-14-dev python3
  desktop-file-utils appstream   # validate the installed menu entry and metainfo
  lintian                        # the .deb as a distribution checks it
  openbox                        # a window manager under Xvfb, for full screen
  openjdk-17-jdk-headless
  strace                         # the stored settings' fault sweep (tools/soak/fault_sweep.py)
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
