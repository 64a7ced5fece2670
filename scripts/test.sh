#!/usr/bin/env bash
# Checks the C++ files' layout, then builds and runs every test twice: a normal optimised build,
# then a Debug build (asserts on, the code under test at -O1) with AddressSanitizer and
# UndefinedBehaviorSanitizer (the benchmarks are built once, in the first); then a short run of
# each fuzz target (clang's libFuzzer, scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The layout rules are checked first: a file that differs from .clang-format fails the run at once.
# One clang-format version, since another may lay the same code out differently.
CLANG_FORMAT=clang-format-14 bash scripts/check_format.sh
export CCACHE_BASEDIR="$PWD" CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/silent-isle-ccache}"
jobs=$(nproc)
# The screenshot suites render many frames on the software renderer; an instrumented binary takes
# minutes a shot there. They run in the optimised build; the sanitizer build runs everything else.
# The sanitizer build runs each test program whole, in shards (tests/CMakeLists.txt), so the suites
# are left out by a gtest filter rather than by ctest names.
screenshot_suites=(DesktopScreenshot DesktopFrameTimes IslandLook LevelShots EveryLevel/StoryLevelShots PuzzleShot Shot ThemeScreenshot)
run() {
    local dir=$1 gtest_filter=$2; shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    GTEST_FILTER="$gtest_filter" ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}
run build/release "*" -DCMAKE_BUILD_TYPE=Release
without_screenshots="-$(printf '%s.*:' "${screenshot_suites[@]}")"
run build/asan "${without_screenshots%:}" -DCMAKE_BUILD_TYPE=Debug -DSI_SANITIZE=ON -DSI_BUILD_BENCH=OFF
SI_FUZZ_OPT="-O1 -g1" bash scripts/fuzz.sh 500
