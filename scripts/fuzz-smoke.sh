#!/usr/bin/env bash
# Runs every libFuzzer target for a short time on its seed corpus (clang, ASan + UBSan, every
# report fatal) and fails on the first crash: scripts/fuzz-smoke.sh [SECONDS per target, 60]
# The seeds in fuzz/seeds/NAME are read, never written: new units go to a scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/fuzz-build.sh
BUILD=build/fuzz
seconds=${1:-60}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifacts=build/fuzz-artifacts
mkdir -p "$artifacts"
export ASAN_OPTIONS=abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for target in "$BUILD"/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=${target##*/fuzz_}
  mkdir -p "$scratch/$name"
  dirs=("$scratch/$name")
  [[ -d "fuzz/seeds/$name" ]] && dirs+=("fuzz/seeds/$name")
  echo "== fuzz_$name: ${seconds} s"
  if "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
    "${dirs[@]}" >"$scratch/$name.log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$scratch/$name.log" || true
  else
    tail -n 60 "$scratch/$name.log"
    failed+=("$name")
  fi
done
if ((${#failed[@]})); then
  echo "fuzz smoke: crash in ${failed[*]} (inputs in $artifacts/)"
  exit 1
fi
echo "fuzz smoke: every target ran ${seconds} s without a finding"
