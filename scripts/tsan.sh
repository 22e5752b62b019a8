#!/usr/bin/env bash
# Builds every Qt-free test suite with ThreadSanitizer and runs them all: the link, device and
# simulator suites start threads, and so will every later suite with workers. The Qt suites stay
# out: Debian's Qt is not instrumented, so TSan would report its internals. The benchmark is
# compiled here too (never run), so it keeps building although the test build leaves it out.
#   scripts/tsan.sh [ctest -R regex]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD=build/tsan
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTR527_TSAN=ON \
  -DTR527_WITH_QT=OFF -DTR527_BENCH=ON >/dev/null
cmake --build "$BUILD" -j2
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp ${TSAN_OPTIONS:-}"
args=(--test-dir "$BUILD" --output-on-failure -j2 --timeout 300)
[[ $# -ge 1 ]] && args+=(-R "$1")
ctest "${args[@]}"
