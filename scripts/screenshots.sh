#!/usr/bin/env bash
# The README's pictures: the main pages with emulated devices, in English, rendered
# offscreen, saved under docs/ as small PNGs.
#   bash scripts/screenshots.sh [BUILD_DIR]    (default build/test; needs tr527 built there)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
app="$build/tr527"
[[ -x "$app" ]] || { echo "no $app: build the tr527 target first" >&2; exit 1; }
mkdir -p docs
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# Language index 1 of DefaultData/Language.config is English. Private folders: nothing of
# the user's profiles shows.
shots=(
  "keyboard-lighting keyboard 1"
  "keyboard-keys keyboard 2"
  "mouse-performance mouse 5"
  "mousepad mousepad 1"
  "headset headset 1"
)
for shot in "${shots[@]}"; do
  read -r name device tab <<<"$shot"
  HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home \
    TMPDIR=$home ASAN_OPTIONS=detect_leaks=0 \
    "$app" --simulate --screenshot "$home/$name.png" --device "$device" --tab "$tab" --language 1
  # 256 colours keep each picture small; the dark skin loses nothing one can see.
  convert "$home/$name.png" -strip PNG8:"docs/$name.png"
  echo "docs/$name.png $(stat -c %s "docs/$name.png") bytes"
done
