#!/usr/bin/env bash
# `cmake --install` of a build tree into a throw-away root holds every file the package
# needs; the fonts are links to the system's fonts; the installed tool finds its data.
set -euo pipefail
build=$1
list=$(dirname "$0")/package_files.txt
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
fail=0
while read -r path; do
  [[ -z "$path" || "$path" == \#* ]] && continue
  if [[ ! -e "$root/$path" && ! -L "$root/$path" ]]; then
    echo "missing: $path"
    fail=1
  fi
done <"$list"
# The font links point at the system's fonts, relative to where they sit.
for link in "$root"/usr/share/tr527/Font/*; do
  target=$(readlink "$link")
  if [[ "$target" == /* ]]; then
    echo "absolute font link: $link -> $target"
    fail=1
  fi
  resolved=$(realpath -m "/usr/share/tr527/Font/$target")
  if [[ ! -f "$resolved" ]]; then
    echo "font link to nothing: $(basename "$link") -> $resolved"
    fail=1
  fi
done
[[ -f "$root/usr/share/tr527/Font/Kestrel-Regular.otf" && ! -L "$root/usr/share/tr527/Font/Kestrel-Regular.otf" ]] &&
  { echo "a font was copied, not linked"; fail=1; }
grep -q '^Exec=tr527$' "$root/usr/share/applications/tr527.desktop" || { echo "desktop entry Exec"; fail=1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/tr527.desktop" || fail=1
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$root/usr/share/metainfo/com.tr527.Keyboard.metainfo.xml" || fail=1
fi
gzip -t "$root/usr/share/man/man1/tr527ctl.1.gz" || fail=1
# The installed tool finds its folders (the data folder beside bin/) and answers.
"$root/usr/bin/tr527ctl" --help | grep -q 'tr527ctl devices' || { echo "tr527ctl --help"; fail=1; }
((fail == 0)) && echo "install manifest: all present"
exit $fail
