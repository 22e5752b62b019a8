#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one: scripts/fuzz.sh NAME [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/fuzz-build.sh
BUILD=build/fuzz
[[ $# -ge 1 ]] || { ls "$BUILD" | grep '^fuzz_'; exit 0; }
name=$1 seconds=${2:-60}
corpus="build/fuzz-corpus/$name"
mkdir -p "$corpus"
seeds="fuzz/seeds/$name"
dirs=("$corpus")
[[ -d "$seeds" ]] && dirs+=("$seeds")
"$BUILD/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 "${dirs[@]}"
