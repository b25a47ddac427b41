#!/usr/bin/env bash
# Runs a command where the app can keep its sign-in: in the desktop's secret store when one
# answers, otherwise in a keyring of the demo's own. scripts/run.sh runs the app this way.
#
#   bash scripts/keyring-session.sh COMMAND [ARGS...]
#
# A secret store (Secret Service on the session bus) that answers is used as it is. It answers
# when its default collection is there and unlocked, or, with a display, when the service replies
# at all (the desktop then asks for the keyring's password itself). Without one (no session bus,
# no Secret Service on it, or only a locked keyring nobody can be asked to unlock) the command runs
# on a private session bus with a GNOME Keyring started for it, its "login" keyring unlocked with
# an empty password and kept in
#
#   ${XDG_DATA_HOME:-~/.local/share}/Morvi/morvi-comic/keyring   (MORVI_KEYRING_DIR: another)
#
# so the next run finds the sign-in again. That keyring has no password: its files are readable by
# this user only, and that is all that protects them. The keyring and the bus stop when the command
# ends, after it (on Ctrl+C too: the command's own orderly end still has them); what they log stays
# out of the terminal unless they fail. The command's exit code is this script's.
set -euo pipefail

# One value from dbus-send's literal reply, e.g. an object path or "boolean false".
secret_service_call() {
  dbus-send --session --print-reply=literal --reply-timeout=5000 --dest=org.freedesktop.secrets "$@" 2>/dev/null
}

# A call to the bus itself; NameHasOwner asks about the Secret Service's name.
bus_call() {
  local method="$1"
  local args=()
  [ "$method" != NameHasOwner ] || args=(string:org.freedesktop.secrets)
  dbus-send --session --print-reply=literal --reply-timeout=5000 --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    "org.freedesktop.DBus.$method" "${args[@]}" 2>/dev/null
}

default_collection() {
  secret_service_call /org/freedesktop/secrets org.freedesktop.Secret.Service.ReadAlias string:default \
    | tr -d ' \n'
}

collection_unlocked() {
  local locked
  locked="$(secret_service_call "$1" org.freedesktop.DBus.Properties.Get \
    string:org.freedesktop.Secret.Collection string:Locked)" || return 1
  case "$locked" in *false*) return 0 ;; *) return 1 ;; esac
}

# Whether the app can keep its sign-in in the secret store of the session it was started in.
secret_store_answers() {
  # Without an address, the bus libraries look for the user's bus at $XDG_RUNTIME_DIR/bus; where
  # there is none, asking would launch a bus of its own through X11, so nothing is asked.
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && ! [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]; then
    return 1
  fi
  local desktop=0
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then desktop=1; fi
  # Without a display, a service the bus would start on demand is not asked: it would come up with
  # no keyring it could unlock, and leave a keyring folder behind.
  if [[ "$(bus_call NameHasOwner)" != *true* ]]; then
    [ "$desktop" = 1 ] && [[ " $(bus_call ListActivatableNames | tr -s ' \n' '  ') " == *" org.freedesktop.secrets "* ]]
    return
  fi
  local collection
  collection="$(default_collection)" || return 1
  [ -n "$collection" ] || return 1
  [ "$desktop" = 1 ] && return 0
  [ "$collection" != "/" ] && collection_unlocked "$collection"
}

usage() {
  cat <<'TEXT'
Usage: bash scripts/keyring-session.sh COMMAND [ARGS...]

Runs COMMAND where the app can keep its sign-in: in the desktop's secret store when one answers,
otherwise on a private session bus with a GNOME Keyring of the demo's own (no password), both
stopped when COMMAND ends. The exit status is COMMAND's.

Options:
  -h, --help         show this help and do nothing else

Environment:
  MORVI_KEYRING_DIR  where the demo's own keyring is kept
                     (default: ${XDG_DATA_HOME:-~/.local/share}/Morvi/morvi-comic/keyring)
TEXT
}
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  "") echo "keyring-session.sh: no command to run (bash scripts/keyring-session.sh --help)" >&2; exit 2 ;;
  -*) echo "keyring-session.sh: unknown option '$1' (bash scripts/keyring-session.sh --help)" >&2; exit 2 ;;
esac
if secret_store_answers; then
  exec "$@"
fi

# A private bus, the keyring on it, then the command.
keyring="${MORVI_KEYRING_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/Morvi/morvi-comic/keyring}"
mkdir -p "$keyring"
chmod 700 "$keyring"
# The daemon's sockets go in a folder of their own, never the one a desktop's keyring uses.
control="$(mktemp -d "${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/morvi-keyring.XXXXXX")"
bus_pid=""
keyring_pid=""
stop() {
  if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
cleanup() {
  local status=$?
  stop "$keyring_pid"
  stop "$bus_pid"
  rm -rf "$control"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The bus and the keyring run in sessions of their own, out of reach of the Ctrl+C meant for the
# command, and are stopped once it has ended. The bus's log stays in the control folder: as root
# in a container, for one, the daemon says on every start that it may not raise its file limit.
setsid dbus-daemon --session --nofork --address="unix:path=$control/bus" --print-address=3 \
  3>"$control/bus-address" >"$control/bus.log" 2>&1 &
bus_pid=$!
for _ in $(seq 100); do
  [ -s "$control/bus-address" ] && break
  kill -0 "$bus_pid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$control/bus-address" ]; then
  echo "No secret store answered, and a session bus for the demo's own keyring did not start:" >&2
  tail -n 20 "$control/bus.log" >&2 || true
  exit 1
fi
DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$control/bus-address")"
export DBUS_SESSION_BUS_ADDRESS
unset GNOME_KEYRING_CONTROL

# GNOME Keyring keeps its keyrings in $XDG_DATA_HOME/keyrings: that variable is the daemon's only.
# --unlock reads the login keyring's password from stdin, creating the keyring the first time; in
# the foreground the daemon claims the Secret Service on the bus itself.
printf '\n' | XDG_DATA_HOME="$keyring" setsid gnome-keyring-daemon --foreground --unlock --components=secrets \
  --control-directory="$control" >"$control/keyring.log" 2>&1 &
keyring_pid=$!

# The command starts once the keyring holds the name: a request before that would have the bus
# start the system's keyring daemon instead, with the user's own keyrings.
owned=0
for _ in $(seq 1 100); do
  if [[ "$(bus_call NameHasOwner)" == *true* ]]; then
    owned=1
    break
  fi
  kill -0 "$keyring_pid" 2>/dev/null || break
  sleep 0.1
done
collection=""
[ "$owned" = 1 ] && collection="$(default_collection)" || true
if [ "$owned" != 1 ] || [ -z "$collection" ] || [ "$collection" = "/" ] || ! collection_unlocked "$collection"; then
  echo "No secret store answered, and the demo's keyring in $keyring could not be started and" >&2
  echo "unlocked (delete that folder to start it afresh):" >&2
  tail -n 20 "$control/keyring.log" >&2 || true
  exit 1
fi
echo "No secret store answered: sign-ins are kept in the demo's own keyring (no password) in $keyring."

status=0
"$@" || status=$?
exit "$status"
