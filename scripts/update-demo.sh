#!/usr/bin/env bash
# The settings window against a local HTTPS update server, with emulated devices:
#   scripts/update-demo.sh [BUILD_DIR] [OUT_DIR]
# makes a throwaway CA and certificate, starts the test server (tests/update/https_server.py),
# points a private settings store at it (trusting that CA only there) and a test updater
# that reports its progress back over D-Bus, then takes two pictures: a download in progress
# (OUT_DIR/settings-downloading.png) and the firmware updater at work
# (OUT_DIR/settings-updating.png). Nothing of the user's own settings or data is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
out=${2:-.}
work=$(mktemp -d)
server=
cleanup() {
  [[ -n "$server" ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ec="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
(
  cd "$work"
  openssl req -x509 $ec -keyout ca.key -out ca.pem -days 1 -subj '/CN=TR527 demo CA'
  openssl req $ec -keyout server.key -out server.csr -subj '/CN=localhost'
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n' >ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem \
    -days 1 -extfile ext
) >/dev/null 2>&1

mkdir -p "$work/cases/demo" "$work/config/TR-527 Keyboard" "$work/data" "$work/tmp"
coproc SERVER { exec python3 tests/update/https_server.py "$work/cases" "$work/server.pem" "$work/server.key"; }
server=$SERVER_PID
read -r port <&"${SERVER[0]}"
origin="https://127.0.0.1:$port"
# The emulated devices report firmware 0x0100: the keyboard has a newer one, the rest is current.
printf '{"name":"KB","version":"0106","version_name":"1.6","path":"%s/slow/120000/kb_0106.cab","device_id":2}' \
  "$origin" >"$work/cases/demo/reply.TAVIK_1_PX20M41B_KB_1"
printf '{"name":"AP","version":"100","version_name":"V1.0.0","path":"%s/data/10/ap.deb","device_id":1}' \
  "$origin" >"$work/cases/demo/reply.TAVIK_0_ALL_TR-527Keyboard_1"
for m in MS:1_PX20M03B_MS R38:2_PX20M41B_R38; do
  printf '{"name":"%s","version":"0100","version_name":"1.0"}' "${m%%:*}" \
    >"$work/cases/demo/reply.TAVIK_${m#*:}_1"
done

# The test updater: progress reports through the app's D-Bus method, then done.
cat >"$work/updater.sh" <<'SH'
#!/bin/sh
report() { gdbus call --session -d com.tr527.Keyboard -o /com/tr527/Keyboard \
  -m com.tr527.Keyboard.UpdaterReport "$1" "$2" >/dev/null 2>&1; }
report 4 20; sleep 0.5; report 4 65; sleep 3; report 1 0 2>/dev/null
SH
cat >"$work/config/TR-527 Keyboard/TR-527 Keyboard.ini" <<INI
[Update]
ServerBase=$origin/demo/api/
TestCaFile=$work/ca.pem
FirmwareUpdater=sh $work/updater.sh FILE
INI

run() {
  dbus-run-session -- env XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    TMPDIR="$work/tmp" "$build/tr527" --simulate --device keyboard --language 1 --screenshot "$1" \
    --settings-window="$2" --screenshot-timeout 60
}
run "$out/settings-downloading.png" 4
run "$out/settings-updating.png" 6
echo "pictures: $out/settings-downloading.png $out/settings-updating.png"
