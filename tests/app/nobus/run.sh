#!/usr/bin/env bash
# The app started on an X display where there is no session bus (a VNC desktop, an ssh -X login):
# without settings (the window that asks for them) and against the stand-in (the first screen,
# which asks the secret store for a kept session), it quits, and nothing it started is left
# running: no bus launched for it through the display, nor the portals, the permission store or
# the keyring daemon such a bus would start.
#   bash run.sh <morvi-comic-probe> <morvi-service> <scripts/display.sh>
set -euo pipefail
app="$1" service="$2"
source "$(dirname "${BASH_SOURCE[0]}")/../headless.sh"
source "$3"

headless_setup nobus
service_pid=""
# Every process the app started inherits this mark in its environment, through any daemon's
# double fork; what carries it once the app has quit was left behind.
mark="MORVI_NOBUS_MARK=$$.$RANDOM"
marked() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid="${environ#/proc/}"; pid="${pid%/environ}"
    { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qx "$mark" \
      && echo "$pid $({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)"
  done
  return 0
}
cleanup() {
  local status=$? pid
  # What the app left behind is stopped here, by its own id, so a failed run leaves nothing either.
  for pid in $(marked | cut -d' ' -f1); do kill -TERM "$pid" 2>/dev/null || true; done
  if [ -n "$service_pid" ]; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  _stop_all
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
start_display "$work" 1180x820

"$service" --port 0 --data-dir "$work/service" --demo-user demo:demo-password --print-config \
  >"$work/service.json" 2>"$work/service.err" &
service_pid=$!
wait_for_line "$work/service.json" baseUrl "$service_pid"
config_value() { sed -n "s/.*\"$1\":\"\([^\"]*\)\".*/\1/p" "$work/service.json" | head -n 1; }

mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
# A runtime folder with no bus in it, a display, and the X platform as on a VNC desktop.
headless=("${headless[0]}" -u QT_QPA_PLATFORM "${headless[@]:1}" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$work/runtime"
  MORVI_CONFIG="$work/none.json" "$mark")
service_settings=(MORVI_API_BASE_URL="$(config_value baseUrl)" MORVI_API_KEY="$(config_value apiKey)"
  MORVI_SIGNING_KEY_HEX="$(config_value signingKeyHex)" MORVI_AD_HOST="$(config_value adHost)"
  MORVI_CA_FILE="$(config_value caFile)"
  MORVI_SHARE_HOST=https://share.morvi.invalid MORVI_KEYCHAIN_SERVICE=morvi.comic.nobus-test)

# name | settings given | probe option | line it prints | exit status | all it may say on stderr
cases=(
  "without settings||--smoke-test|configuration-window-shown|2|^morvi-comic: Setting 'api_base_url' is missing"
  "against the stand-in|service|--first-screen|screen-shown|0|"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name settings option line expected said <<<"$row"
  given=()
  [ -z "$settings" ] || given=("${service_settings[@]}")
  status=0
  "${headless[@]}" "${given[@]}" "$app" "$option" >"$work/app.out" 2>"$work/app.err" || status=$?
  [ "$status" = "$expected" ] || fail "$name: the app ended with $status, not $expected"
  grep -qx "$line" "$work/app.out" || fail "$name: the app never printed '$line'"
  # Without a bus nothing warns: the app simply has no store, portal or accessibility bus to ask.
  other="$(grep -vE "${said:-^$}" "$work/app.err" || true)"
  [ -z "$other" ] || fail "$name: the app said: $other"
  left="$(marked)"
  [ -z "$left" ] || fail "$name: the app left these running after it quit:
$left"
done
echo "PASS"
