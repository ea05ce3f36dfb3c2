#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the run need; does nothing when they are there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libqscintilla2-qt6-dev
  libsqlite3-dev libsodium-dev nlohmann-json3-dev
  googletest libgtest-dev
  python3 xvfb xauth openbox xdotool x11-utils
  libneon27-dev apache2 qt6-webengine-dev qt6-webengine-dev-tools clang libfuzzer-14-dev llvm
  desktop-file-utils appstream strace curl xdg-utils
  libgumbo-dev libhunspell-dev hunspell-en-us rclone
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
