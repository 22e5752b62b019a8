#!/usr/bin/env bash
# Builds the Debian package from a Release tree and checks it: the files it must hold, its
# maintainer scripts, and lintian (no errors allowed).
#   bash scripts/package.sh [BUILD_DIR]    (default build/pkg; the .deb lands there)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/pkg}
bash scripts/deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTR527_TESTS=OFF -DTR527_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$build" -j2 --target tr527 tr527ctl
rm -f "$build"/tr527_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tr527_*.deb)
echo "== $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||')
fail=0
while read -r path; do
  [[ -z "$path" || "$path" == \#* ]] && continue
  grep -qx "$path" <<<"$contents" || { echo "missing in the package: $path"; fail=1; }
done <tests/packaging/package_files.txt
dpkg-deb -I "$deb" postinst | grep -q 'udevadm control --reload-rules' || { echo "postinst does not reload udev"; fail=1; }
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || { echo "Depends lacks the shared libraries"; fail=1; }
if command -v lintian >/dev/null; then
  lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" || fail=1
else
  echo "lintian is not installed"; fail=1
fi
((fail == 0)) && echo "package ok: $deb"
exit $fail
