#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the desktop game need.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config ccache git lld
    libbullet-dev librecast-dev libsqlite3-dev libsdl2-dev libimgui-dev libepoxy-dev libstb-dev
    libfmt-dev libcli11-dev nlohmann-json3-dev libglm-dev libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth mesa-utils libgl1-mesa-dri fonts-dejavu-core fonts-lato fonts-comfortaa python3
    clang-14 libclang-rt-14-dev clang-format-14
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
