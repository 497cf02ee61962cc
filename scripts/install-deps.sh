#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the demo and the protocol peers need.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev qt6-tools-dev
  libgl1-mesa-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev
  libqt6sql6-sqlite libqt6sql6-psql postgresql-15 sqlite3
  lrzsz gkermit ckermit libtiff-tools libtiff-dev poppler-utils socat ser2net
  xvfb xdotool x11-apps imagemagick fonts-liberation2 fonts-dejavu-core
  desktop-file-utils xdg-utils libglib2.0-bin
  python3-xmodem time
  lintian debootstrap
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
