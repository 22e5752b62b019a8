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
XVFB_LOG="$SHOTS/xvfb.log"
XVFB=
# The first display number from 90 on that no X server has claimed (lock file or socket);
# another server may still take it first, so a start that fails moves on to the next.
for n in $(seq 90 189); do
  [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$XVFB_LOG" 2>&1 &
  XVFB=$!
  for _ in $(seq 50); do
    DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break
    kill -0 "$XVFB" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$XVFB" 2>/dev/null && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
    export DISPLAY=":$n"
    break
  fi
  kill "$XVFB" 2>/dev/null || true
  wait "$XVFB" 2>/dev/null || true
  XVFB=
  echo "Xvfb :$n did not start:" >&2
  cat "$XVFB_LOG" >&2
  # Only a display taken meanwhile is worth another number.
  grep -q "already active" "$XVFB_LOG" || break
done
if [[ -z "$XVFB" ]]; then
  echo "no X display could be started (Xvfb's messages above)" >&2
  exit 1
fi
trap 'kill "$XVFB" 2>/dev/null || true' EXIT
"$BUILD/tr527" "${ARGS[@]}" &
APP=$!
sleep "${TR527_SCREENSHOT_DELAY:-4}"
SHOT="$SHOTS/main-$(date +%Y%m%d-%H%M%S).png"
import -window root "$SHOT"
kill -TERM "$APP" 2>/dev/null || true
wait "$APP" || true
echo "$SHOT"
