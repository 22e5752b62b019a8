#!/usr/bin/env bash
# Idle cost of the app with emulated devices: CPU share of one core and wake-ups per
# second (voluntary + involuntary context switches of all its threads). Cases, each a fresh
# app and simulator:
#   hidden     four devices, window hidden (the headset streams while connected)
#   shown      four devices, window shown
#   no-headset keyboard, mouse, mousepad, window hidden: no device streams
#   stream29   four devices, window hidden, the keyboard's factory mode set to 29 (the host
#              draws its lighting: frames every 10 ms)
#   kb29       the keyboard alone in mode 29, window hidden
#   music29    as kb29, with a private sound server playing a signal (white noise, 48 kHz
#              stereo) into its default output: the app captures and analyses it and feeds
#              the keyboard (the server's own CPU is printed apart)
# Not run by CI.
#
#   bash scripts/idle-cost.sh [BUILD_DIR] [SECONDS]
#
# IDLE_COST_CASES picks cases (default "hidden shown no-headset stream29 kb29"; music29 needs
# pulseaudio and pulseaudio-utils).
# BUILD_DIR holds tr527 and tr527-devsim (default build/rel; a Release build measures what
# users run, a sanitizer build costs several times more). SECONDS per measurement
# (default 30). The app runs offscreen with private data, config and runtime folders.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/rel}
SECONDS_PER_RUN=${2:-30}
SETTLE=${IDLE_COST_SETTLE:-5}
APP=$(find "$BUILD" -maxdepth 2 -type f -name tr527 -perm -u+x | head -n1)
SIM=$(find "$BUILD" -maxdepth 2 -type f -name tr527-devsim -perm -u+x | head -n1)
if [[ -z "$APP" || -z "$SIM" ]]; then
  echo "idle-cost: tr527 and tr527-devsim not found under $BUILD" >&2
  echo "  cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTR527_TESTS=OFF" >&2
  echo "  cmake --build build/rel --target tr527 tr527-devsim" >&2
  exit 2
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tr527-idle-XXXXXX")
BUS="$WORK/bus"
SIM_PID=""
APP_PID=""
PULSE_PID=""
PLAY_PID=""
APP_ENV=()
cleanup() {
  [[ -n "$APP_PID" ]] && kill "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null
  stop_sound
  [[ -n "$SIM_PID" ]] && kill "$SIM_PID" 2>/dev/null && wait "$SIM_PID" 2>/dev/null
  exec 3>&- 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# The simulator runs until its standard input ends: keep a pipe open to it.
start_sim() {
  local devices=$1
  rm -rf "$BUS" "$WORK/sim-in" "$WORK/sim-out"
  mkfifo "$WORK/sim-in"
  "$SIM" --bus "$BUS" --link both --devices "$devices" <"$WORK/sim-in" >"$WORK/sim-out" 2>&1 &
  SIM_PID=$!
  exec 3>"$WORK/sim-in"
  for _ in $(seq 100); do
    grep -q '^ready' "$WORK/sim-out" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '^ready' "$WORK/sim-out" || {
    echo "idle-cost: the simulator did not start" >&2
    cat "$WORK/sim-out" >&2
    exit 1
  }
}

stop_sim() {
  exec 3>&-
  wait "$SIM_PID" 2>/dev/null || true
  SIM_PID=""
}

# A private sound server (no hardware, its own runtime folder and socket) whose default output
# plays endless noise; the app is pointed at it through PULSE_SERVER.
start_sound() {
  local dir="$WORK/pulse"
  mkdir -p "$dir/runtime"
  chmod 700 "$dir/runtime"
  env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY HOME="$dir" XDG_RUNTIME_DIR="$dir/runtime" \
    PULSE_RUNTIME_PATH="$dir/runtime" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --disable-shm=yes --log-target=stderr \
    -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    -L "module-null-sink sink_name=speakers rate=48000 channels=2" >"$dir/log" 2>&1 &
  PULSE_PID=$!
  APP_ENV=(PULSE_SERVER="unix:$dir/native")
  for _ in $(seq 100); do
    env "${APP_ENV[@]}" pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  env "${APP_ENV[@]}" pactl set-default-sink speakers || {
    echo "idle-cost: the sound server did not start" >&2
    cat "$dir/log" >&2
    exit 1
  }
  env "${APP_ENV[@]}" pacat --raw --rate=48000 --channels=2 --format=s16le \
    --device=speakers </dev/urandom &
  PLAY_PID=$!
}

stop_sound() {
  [[ -n "$PLAY_PID" ]] && kill "$PLAY_PID" 2>/dev/null && wait "$PLAY_PID" 2>/dev/null
  [[ -n "$PULSE_PID" ]] && kill "$PULSE_PID" 2>/dev/null && wait "$PULSE_PID" 2>/dev/null
  PLAY_PID=""
  PULSE_PID=""
  APP_ENV=()
}

# A program folder whose factory keyboard profile selects mode 29: a copy of the binary
# (the program folder is that of the resolved executable), the skin and the default data.
program_with_mode29() {
  local dir="$WORK/prog29"
  if [[ -x "$dir/tr527" ]]; then
    echo "$dir/tr527"
    return
  fi
  mkdir -p "$dir"
  cp "$APP" "$dir/tr527"
  ln -s "$(cd "$(dirname "$APP")" && pwd)/skin" "$dir/skin"
  cp -r DefaultData "$dir/DefaultData"
  sed -i 's/"SelectItem" : [0-9]*/"SelectItem" : 29/' "$dir/DefaultData/keyboard.Json"
  echo "$dir/tr527"
}

# Prints "ticks switches" summed over the process's threads, one "tid ticks switches name"
# line per thread on stderr.
sample() {
  local pid=$1 total_ticks=0 total_sw=0
  for task in /proc/"$pid"/task/*; do
    local tid=${task##*/} stat ticks vol nonvol name
    stat=$(cat "$task/stat" 2>/dev/null) || continue
    # Fields after the parenthesised name: utime and stime are fields 14 and 15.
    read -r -a f <<<"${stat##*) }"
    ticks=$((f[11] + f[12]))
    vol=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null || echo 0)
    nonvol=$(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null || echo 0)
    name=$(cat "$task/comm" 2>/dev/null || echo '?')
    echo "$tid $ticks $((vol + nonvol)) $name" >&2
    total_ticks=$((total_ticks + ticks))
    total_sw=$((total_sw + vol + nonvol))
  done
  echo "$total_ticks $total_sw"
}

measure() {
  local label=$1 hidden=$2 app=${3:-$APP}
  mkdir -p "$WORK/$label"/{data,config,runtime,tmp}
  env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=offscreen TR527_VIRTUAL_BUS="$BUS" \
    XDG_DATA_HOME="$WORK/$label/data" XDG_CONFIG_HOME="$WORK/$label/config" \
    XDG_RUNTIME_DIR="$WORK/$label/runtime" TMPDIR="$WORK/$label/tmp" \
    TR527_START_HIDDEN="$hidden" ${APP_ENV[@]+"${APP_ENV[@]}"} "$app" >"$WORK/$label/app.log" 2>&1 &
  APP_PID=$!
  sleep "$SETTLE"
  if ! kill -0 "$APP_PID" 2>/dev/null; then
    echo "idle-cost: the app ended early ($label)" >&2
    cat "$WORK/$label/app.log" >&2
    exit 1
  fi
  local hz before after sound_before="" sound_after=""
  hz=$(getconf CLK_TCK)
  before=$(sample "$APP_PID" 2>"$WORK/$label/before")
  [[ -n "$PULSE_PID" ]] && sound_before=$(sample "$PULSE_PID" 2>/dev/null)
  sleep "$SECONDS_PER_RUN"
  after=$(sample "$APP_PID" 2>"$WORK/$label/after")
  [[ -n "$PULSE_PID" ]] && sound_after=$(sample "$PULSE_PID" 2>/dev/null)
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
  read -r t0 s0 <<<"$before"
  read -r t1 s1 <<<"$after"
  awk -v t="$((t1 - t0))" -v s="$((s1 - s0))" -v hz="$hz" -v secs="$SECONDS_PER_RUN" \
    -v label="$label" 'BEGIN {
      printf "%-10s cpu %.2f %% of a core   wake-ups %.1f /s\n", label, 100 * t / hz / secs, s / secs
    }'
  if [[ -n "$sound_before" ]]; then
    read -r p0 _ <<<"$sound_before"
    read -r p1 _ <<<"$sound_after"
    awk -v t="$((p1 - p0))" -v hz="$hz" -v secs="$SECONDS_PER_RUN" 'BEGIN {
      printf "  (the sound server itself: cpu %.2f %% of a core)\n", 100 * t / hz / secs
    }'
  fi
  # The threads that woke most, for finding what still runs.
  join <(sort "$WORK/$label/before") <(sort "$WORK/$label/after") |
    awk -v secs="$SECONDS_PER_RUN" '{ printf "  tid %-8s %-16s %7.1f wake-ups/s  %5d ticks\n", $1, $4, ($6 - $3) / secs, $5 - $2 }' |
    sort -k4 -n -r | head -n 8
}

ALL_FOUR=keyboard,mouse,mousepad,headset
echo "tr527-devsim --link both, ${SECONDS_PER_RUN} s each, $APP"
for case in ${IDLE_COST_CASES:-hidden shown no-headset stream29 kb29}; do
  case $case in
    hidden) start_sim $ALL_FOUR && measure hidden 1 ;;
    shown) start_sim $ALL_FOUR && measure shown 0 ;;
    no-headset) start_sim keyboard,mouse,mousepad && measure no-headset 1 ;;
    stream29) start_sim $ALL_FOUR && measure stream29 1 "$(program_with_mode29)" ;;
    kb29) start_sim keyboard && measure kb29 1 "$(program_with_mode29)" ;;
    music29) start_sim keyboard && start_sound && measure music29 1 "$(program_with_mode29)" && stop_sound ;;
    *)
      echo "idle-cost: unknown case $case" >&2
      exit 2
      ;;
  esac
  stop_sim
done
