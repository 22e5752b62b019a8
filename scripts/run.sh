#!/usr/bin/env bash
# Builds and runs the application. Without a display it runs under Xvfb, saves a
# screenshot of the window and prints its path. Extra arguments go to the app.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD=build/app
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTR527_TESTS=OFF -DTR527_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j2 --target tr527 tr527-devsim

ARGS=("$@")
if [[ -x "$BUILD/tr527-devsim" ]] && ! printf '%s\n' "${ARGS[@]}" | grep -q -- '--simulate'; then
  # Simulated devices when no supported device is present.
  if ! "$BUILD/tr527" --has-supported-device >/dev/null 2>&1; then ARGS+=(--simulate); fi
fi

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$BUILD/tr527" "${ARGS[@]}"
fi

# No display: a private X server, a screenshot, then a clean exit.
SHOTS="$PWD/build/screenshots"
mkdir -p "$SHOTS"
DISPLAY_NUM=:$((90 + RANDOM % 100))
Xvfb "$DISPLAY_NUM" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill "$XVFB" 2>/dev/null || true' EXIT
export DISPLAY=$DISPLAY_NUM
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$BUILD/tr527" "${ARGS[@]}" &
APP=$!
sleep "${TR527_SCREENSHOT_DELAY:-4}"
SHOT="$SHOTS/main-$(date +%Y%m%d-%H%M%S).png"
import -window root "$SHOT"
kill -TERM "$APP" 2>/dev/null || true
wait "$APP" || true
echo "$SHOT"
