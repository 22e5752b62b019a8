#!/usr/bin/env bash
# Wall time of `tr527ctl devices --json` as a shortcut feels it: median (and spread) of N
# runs with the app running (answered over D-Bus) and without it (the tool opens the
# emulated devices itself).
#   bash scripts/ctl-timing.sh [BUILD_DIR] [N]   (default build/rel, 20; needs tr527,
#   tr527ctl and tr527-devsim built there)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/rel}
runs=${2:-20}
for b in tr527 tr527ctl tr527-devsim; do
  [[ -x "$build/$b" ]] || { echo "no $build/$b" >&2; exit 1; }
done
home=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home
export TMPDIR=$home QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0

# Prints the median, minimum and maximum of `runs` timed runs of the tool, in ms.
measure() {
  local times=() t0 t1 out
  for ((i = 0; i < runs; i++)); do
    t0=$(date +%s%N)
    out=$("$build/tr527ctl" devices --json)
    t1=$(date +%s%N)
    grep -q "\"path\" : \"$1\"" <<<"$out" || { echo "unexpected path: $out" >&2; exit 1; }
    times+=($(((t1 - t0) / 1000000)))
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  local n=${#sorted[@]}
  local median=$(((sorted[(n - 1) / 2] + sorted[n / 2]) / 2))
  echo "$2: median ${median} ms (min ${sorted[0]}, max ${sorted[n - 1]}) over $n runs"
}

# Without the app: emulated devices on a bus of their own, fed by tr527-devsim.
bus=$home/bus
mkfifo "$home/devsim.in"
"$build/tr527-devsim" --bus "$bus" <"$home/devsim.in" >"$home/devsim.out" 2>&1 &
pids+=($!)
exec 3>"$home/devsim.in"
for _ in $(seq 100); do grep -q ready "$home/devsim.out" 2>/dev/null && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
TR527_VIRTUAL_BUS=$bus measure direct "app not running (devices opened directly)"
exec 3>&-

# With the app: its own emulated devices, a private session bus.
dbus-daemon --session --nofork --nopidfile --print-address=1 >"$home/bus.addr" &
pids+=($!)
for _ in $(seq 50); do [[ -s "$home/bus.addr" ]] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$home/bus.addr")
"$build/tr527" --simulate >"$home/app.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  "$build/tr527ctl" devices --json 2>/dev/null | grep -c '"device"' | grep -qx 4 && break
  sleep 0.1
done
measure app "app running (asked over D-Bus)"
