#!/usr/bin/env bash
# Builds the link and device tests with ThreadSanitizer and runs the command-channel tests
# (with the light-stream/command concurrency test) and the device tests (workers, scan,
# connection manager): scripts/tsan.sh [gtest filter for the link tests]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD=build/tsan
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTR527_TSAN=ON \
  -DTR527_WITH_QT=OFF -DTR527_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j2 --target tr527_link_tests tr527_devices_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$BUILD/tr527_link_tests" --gtest_filter="${1:-Command*:ReportChecksum*}"
"$BUILD/tr527_devices_tests"
