#!/usr/bin/env bash
# Builds the link tests with ThreadSanitizer and runs the command-channel tests, including
# the light-stream/command concurrency test: scripts/tsan.sh [extra gtest filter]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=build/tsan
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTR527_TSAN=ON \
  -DTR527_WITH_QT=OFF -DTR527_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j2 --target tr527_link_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$BUILD/tr527_link_tests" --gtest_filter="${1:-Command*:ReportChecksum*}"
