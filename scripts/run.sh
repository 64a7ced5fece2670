#!/usr/bin/env bash
# Builds the game and starts it; extra arguments go to the game. On a machine with no display and
# no arguments it plays level 1's walkthrough headless and tells what shows as it happens.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD" CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/silent-isle-ccache}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build/release -j "$(nproc)" --target silent-isle
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display here: level 1 plays itself headless. To play in a window, run this script on a"
    echo "machine with a display: it opens the window at the launch scene."
    exec build/release/app/silent-isle --autoplay 1 --headless
fi
exec build/release/app/silent-isle "$@"
