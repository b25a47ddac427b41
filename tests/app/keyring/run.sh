#!/usr/bin/env bash
# The run command's secret store on a machine without a desktop: no session bus, no display.
# Through scripts/keyring-session.sh the app signs in to the stand-in as demo and, started again
# (this time on a session bus with no Secret Service), opens signed in; the keyring that kept the
# session is the one under the data home, and nothing the script started is left running. Where a
# secret store answers, the script leaves the command on the session it was given.
#   bash run.sh <keyring-session.sh> <morvi-comic-probe> <morvi-service>
set -euo pipefail
session="$1" app="$2" service="$3"
source "$(dirname "${BASH_SOURCE[0]}")/../headless.sh"

headless_setup keyring
service_pid=""
# The stand-in is stopped as a session stops it and must end normally, its exit checks run; its
# output is shown when it does not, or when a sanitizer reported in it.
cleanup() {
  local status=$? ended=0
  if [ -n "$service_pid" ]; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || ended=$?
    if [ "$ended" -ne 0 ] || grep -q -E "ERROR: (Address|Leak)Sanitizer|runtime error:" "$work/service.err"; then
      echo "FAIL: the stand-in did not end cleanly (exit status $ended)"
      tail -n 60 "$work/service.err"
      status=1
    fi
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

"$service" --port 0 --data-dir "$work/service" --demo-user demo:demo-password --print-config \
  >"$work/service.json" 2>"$work/service.err" &
service_pid=$!
wait_for_line "$work/service.json" baseUrl "$service_pid"
config_value() { sed -n "s/.*\"$1\":\"\([^\"]*\)\".*/\1/p" "$work/service.json" | head -n 1; }

mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
# A user's own login without a desktop, with a runtime folder but no bus at its usual place.
headless+=(XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen MORVI_CONFIG="$work/none.json"
  MORVI_API_BASE_URL="$(config_value baseUrl)" MORVI_API_KEY="$(config_value apiKey)"
  MORVI_SIGNING_KEY_HEX="$(config_value signingKeyHex)" MORVI_AD_HOST="$(config_value adHost)"
  MORVI_CA_FILE="$(config_value caFile)"
  MORVI_SHARE_HOST=https://share.morvi.invalid MORVI_KEYCHAIN_SERVICE=morvi.comic.keyring-test)
keyring="$work/data/Morvi/morvi-comic/keyring"
left_running() { pgrep -f -- "$work/runtime/morvi-keyring" >/dev/null; }

# First run: signed out, the reader signs in.
status=0
"${headless[@]}" bash "$session" "$app" --sign-in demo:demo-password >"$work/first.out" 2>"$work/first.err" \
  || status=$?
[ "$status" = 0 ] || fail "the first run ended with $status"
grep -qx "content AccountFlow" "$work/first.out" || fail "the first run did not start signed out"
grep -qx "signed-in" "$work/first.out" || fail "signing in did not reach the main interface"
[ "$(grep -c "keyring" "$work/first.out")" = 1 ] || fail "the script did not say, in one line, which keyring it used"
grep -q "$keyring" "$work/first.out" || fail "the line does not name the keyring's folder"
[ -s "$keyring/keyrings/login.keyring" ] || fail "no keyring kept in $keyring"
[ "$(stat -c %a "$keyring")" = 700 ] || fail "the keyring's folder is open to others"
left_running && fail "the keyring started for the first run is still running"

# Second run, on a session bus that has no Secret Service: the kept session opens the app.
status=0
"${headless[@]}" dbus-run-session -- bash "$session" "$app" --first-screen >"$work/second.out" 2>"$work/second.err" \
  || status=$?
[ "$status" = 0 ] || fail "the second run ended with $status"
grep -qx "content Main" "$work/second.out" || fail "the second run did not open signed in"
left_running && fail "the keyring started for the second run is still running"

# A session whose secret store answers is left as it is: same bus, nothing said, no keyring made.
mkdir -p "$work/desktop"
answered="$("${headless[@]}" XDG_DATA_HOME="$work/desktop" dbus-run-session -- bash -c '
  printf "\n" | gnome-keyring-daemon --foreground --unlock --components=secrets \
    --control-directory="$XDG_RUNTIME_DIR/desktop-keyring" >/dev/null 2>&1 &
  desktop_keyring=$!
  for _ in $(seq 100); do
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q true && break
    sleep 0.1
  done
  given="$DBUS_SESSION_BUS_ADDRESS"
  bash "$1" sh -c "[ \"\$DBUS_SESSION_BUS_ADDRESS\" = \"$given\" ] && echo same-bus"
  kill "$desktop_keyring"' _ "$session" 2>"$work/third.err")" || true
[ "$answered" = "same-bus" ] || fail "with a secret store answering, the command did not run as given: '$answered'"
[ ! -e "$work/desktop/Morvi/morvi-comic/keyring" ] || fail "a keyring of the demo's own was made beside a desktop's"
echo "PASS"
