#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzz (ASan + UBSan, every report fatal).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTR527_FUZZ=ON \
  -DTR527_WITH_QT=OFF >/dev/null
cmake --build build/fuzz -j2
