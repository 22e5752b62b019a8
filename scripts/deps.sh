#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config clang clang-format libclang-rt-14-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-svg-dev libqt6svg6 libqt6opengl6-dev libgl-dev libxkbcommon-dev
  libjsoncpp-dev libglib2.0-dev libx11-dev libudev-dev libcurl4-openssl-dev libpulse-dev libfftw3-dev libasound2-dev
  # sound at run time and in the tests: a private sound server, its tools, the equaliser and pitch filters
  pulseaudio pulseaudio-utils caps swh-plugins
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev dbus
  # the update tests: a local HTTPS server and its throwaway certificates
  python3 openssl
  # running without a display, screenshots, fonts
  xvfb xauth x11-utils x11-xserver-utils imagemagick fonts-noto-core fonts-noto-cjk fonts-dejavu-core
  # automatic profiles: the X connection; a small window manager and xdotool for its tests
  libxcb1-dev evilwm xdotool
  # recording keys and mouse buttons outside the window (xdotool above injects them in tests)
  libxi-dev libevdev-dev
  # the Debian package and its checks (cpack's dpkg-shlibdeps, lintian, metainfo and desktop entry)
  dpkg-dev lintian appstream desktop-file-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}"
SUDO=()
[[ $(id -u) -eq 0 ]] || SUDO=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
