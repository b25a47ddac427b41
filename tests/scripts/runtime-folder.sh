#!/usr/bin/env bash
# The commands a user starts by hand from a login without a runtime folder (su, a container: no
# XDG_RUNTIME_DIR) say nothing about it and leave nothing in the temporary folder: the stand-in,
# and a Qt program on the VNC desktop. Before, Qt warned and left runtime-<user> behind.
#   bash runtime-folder.sh <source root> <morvi-service> <morvi-qml-screenshot>
set -euo pipefail
root="$1" service="$2" screenshot="$3"
work="$(mktemp -d /tmp/morvi-runtime-folder.XXXXXX)"
trap 'rm -rf "$work"' EXIT
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"

while IFS='|' read -r what command; do
  mkdir -p "$work/tmp"
  status=0
  env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY TMPDIR="$work/tmp" MORVI_VNC_PORT="$port" \
    bash -c "$command" >"$work/out" 2>&1 || status=$?
  [ "$status" = 0 ] || { echo "FAIL: $what ended with $status: $(cat "$work/out")"; exit 1; }
  if grep -q "XDG_RUNTIME_DIR" "$work/out"; then echo "FAIL: $what: $(grep XDG_RUNTIME_DIR "$work/out")"; exit 1; fi
  [ -z "$(ls -A "$work/tmp")" ] || { echo "FAIL: $what left $(ls -A "$work/tmp") in the temporary folder"; exit 1; }
  rm -rf "$work/tmp"
done <<EOF2
the stand-in|"$service" --help
a program on the VNC desktop|bash "$root/scripts/vnc-display.sh" "$screenshot" --help
EOF2
echo "PASS"
