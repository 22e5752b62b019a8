#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one: scripts/fuzz.sh NAME [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD=build/fuzz
CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTR527_FUZZ=ON \
  -DTR527_WITH_QT=OFF >/dev/null
cmake --build "$BUILD" -j2
[[ $# -ge 1 ]] || { ls "$BUILD" | grep '^fuzz_'; exit 0; }
name=$1 seconds=${2:-60}
corpus="build/fuzz-corpus/$name"
mkdir -p "$corpus"
seeds="fuzz/seeds/$name"
dirs=("$corpus")
[[ -d "$seeds" ]] && dirs+=("$seeds")
"$BUILD/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 "${dirs[@]}"
