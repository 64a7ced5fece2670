#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (AddressSanitizer and UBSan, float-to-int
# overflow included) and runs each a fixed number of times from seeds taken from the content.
#   scripts/fuzz.sh [RUNS]     RUNS executions per target (default 2000; CI uses a small number)
# SI_FUZZ_OPT sets the optimisation and debug flags (default -O2 -g): a short run spends most of its
# time building, and the test command builds with -O1 -g1.
# A crash leaves its input as build/fuzz/work/<target>/crash-*; turn it into a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-2000}
cxx=${SI_FUZZ_CXX:-clang++-14}
cc=${SI_FUZZ_CC:-clang-14}
if ! command -v "$cxx" >/dev/null; then
    echo "fuzz: $cxx not found; install clang-14 to run the fuzz targets" >&2
    exit 1
fi
export CCACHE_BASEDIR="$PWD" CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/silent-isle-ccache}"
build=build/fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
opt=${SI_FUZZ_OPT:--O2 -g}
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" "${launcher[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt -DNDEBUG" -DSI_FUZZ=ON -DSI_BUILD_TESTS=OFF -DSI_BUILD_BENCH=OFF \
    -DSI_BUILD_DESKTOP=OFF >/dev/null
# The fuzz targets and the game (it makes the settings seeds); the tools are not needed here.
cmake --build "$build" -j "$(nproc)" --target scene_loader_fuzz input_script_fuzz settings_open_fuzz silent-isle

work="$build/work"
rm -rf "$work"
mkdir -p "$work"/{seeds,corpus}/{scene_loader,input_script,settings_open}

# A dictionary of the words scene data is made of: every field name the components describe, the
# object keys and the enum names.
{
    grep -rhoE '\.(field|required)\("[^"]+"' engine kits game | sed -E 's/.*\("(.*)"/"\1"/'
    grep -rhoE 'SI_ENUM_NAMES\([^)]*\)' engine kits game | grep -oE '"[^"]+"'
    for key in name tag layer active static position rotation scale components children template overrides \
        type enabled objects object settings; do
        echo "\"$key\""
    done
} | sort -u >"$work/scene.dict"
{
    for key in at key button axis pointer touch click quit down value index phase x y comment after_load began moved \
        stationary ended cancelled Return Escape Fire1 Horizontal Vertical; do
        echo "\"$key\""
    done
} >"$work/input.dict"

find assets -name '*.json' -exec cp {} "$work/seeds/scene_loader/" \;
cp tests/e2e/data/*.json "$work/seeds/input_script/"
echo '[{"at": 0, "key": "Return", "down": true}, {"at": 0.5, "click": "Canvas/Btn_Start"},
  {"at": 1, "touch": {"index": 0, "phase": "began", "x": 10, "y": 20}}, {"at": 2, "quit": true}]' \
    >"$work/seeds/input_script/readme_example.json"
# A real store made by the game, as the first byte 0 selects the main file.
store="$work/store"
mkdir -p "$store"
"$build/app/silent-isle" settings set LevelsUnlocked 4 --data-dir "$store" >/dev/null 2>&1
"$build/app/silent-isle" settings set showConsent 1 --data-dir "$store" >/dev/null 2>&1
{ printf '\0'; cat "$store/settings.sqlite3"; } >"$work/seeds/settings_open/store"
{ printf '\0'; cat "$store/settings.sqlite3.backup"; } >"$work/seeds/settings_open/backup"

run() {
    local target=$1 dict=$2
    local args=(-runs="$runs" -max_len=262144 -timeout=20 -rss_limit_mb=2560 -print_final_stats=1
        -artifact_prefix="$work/corpus/$target/")
    [ -n "$dict" ] && args+=(-dict="$dict")
    echo "fuzz: $target, $runs runs"
    "$build/fuzz/${target}_fuzz" "${args[@]}" "$work/corpus/$target" "$work/seeds/$target" \
        2>"$work/$target.log" || { tail -40 "$work/$target.log" >&2; exit 1; }
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$work/$target.log" | sed "s/^/fuzz: $target: /"
}
run scene_loader "$work/scene.dict"
run input_script "$work/input.dict"
run settings_open ""
