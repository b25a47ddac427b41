#!/usr/bin/env bash
# Installs what is missing, builds the app with release flags into build-release/ (MORVI_BUILD_DIR
# names another folder), and runs it from there.
#
# Unless a service is configured (MORVI_API_BASE_URL, a file named by MORVI_CONFIG, or the app's
# own morvi.json), it first starts the local stand-in service on 127.0.0.1:8787 (port:
# MORVI_DEMO_PORT) with the demo account demo / demo-password, points the app at it, and stops it
# when the app exits.
#
#   bash scripts/run.sh                       # the app against the stand-in
#   bash scripts/run.sh --screenshots DIR     # PNGs of both layouts, light and dark, then stop
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY, no QT_QPA_PLATFORM) the app runs on Qt's VNC
# platform, listening on 127.0.0.1 only (port: MORVI_VNC_PORT, default 5900; screen size:
# MORVI_VNC_SIZE, default 1280x800); a VNC viewer on this machine, or one reaching it through
# an SSH tunnel, shows and drives the window.
#
# Sessions are kept in the desktop's secret store (Secret Service, e.g. GNOME Keyring). Without
# one the app says so and cannot keep a sign-in; it never stores tokens anywhere else.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="${MORVI_BUILD_DIR:-$root/build-release}"
MORVI_BUILD_DIR="$build" bash "$root/scripts/build.sh" -DMORVI_ASSERTS=OFF -DMORVI_BUILD_TESTS=OFF
bin="$build/bin"

screenshots=""
if [ "${1:-}" = "--screenshots" ]; then
  screenshots="${2:?--screenshots wants a directory}"
  shift 2
fi

service_pid=""
scratch="$(mktemp -d /tmp/morvi-run.XXXXXX)"
cleanup() {
  if [ -n "$service_pid" ] && kill -0 "$service_pid" 2>/dev/null; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

# One value of the stand-in's one-line JSON settings (flat, string values).
config_value() {
  sed -n "s/.*\"$1\":\"\([^\"]*\)\".*/\1/p" "$scratch/service.json" | head -n 1
}

own_config="${XDG_CONFIG_HOME:-$HOME/.config}/Morvi/morvi-comic/morvi.json"
if [ -z "${MORVI_API_BASE_URL:-}" ] && [ -z "${MORVI_CONFIG:-}" ] && [ ! -f "$own_config" ]; then
  port="${MORVI_DEMO_PORT:-8787}"
  "$bin/morvi-service" --port "$port" --demo-user demo:demo-password --print-config \
    >"$scratch/service.json" 2>"$scratch/service.log" &
  service_pid=$!
  for _ in $(seq 1 200); do
    if [ -s "$scratch/service.json" ] || ! kill -0 "$service_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ ! -s "$scratch/service.json" ]; then
    echo "The stand-in service did not start (is port $port free? set MORVI_DEMO_PORT):" >&2
    tail -n 20 "$scratch/service.log" >&2 || true
    exit 1
  fi
  export MORVI_CONFIG="$scratch/none.json" # nothing from a file: everything comes from here
  export MORVI_API_BASE_URL="$(config_value baseUrl)"
  export MORVI_API_KEY="$(config_value apiKey)"
  export MORVI_SIGNING_KEY_HEX="$(config_value signingKeyHex)"
  export MORVI_AD_HOST="$(config_value adHost)"
  export MORVI_SHARE_HOST="${MORVI_SHARE_HOST:-https://share.morvi.invalid}"
  export MORVI_KEYCHAIN_SERVICE="${MORVI_KEYCHAIN_SERVICE:-morvi.comic.demo}"
  echo "Stand-in service on $MORVI_API_BASE_URL; sign in as demo / demo-password."
fi

if [ -n "$screenshots" ]; then
  mkdir -p "$screenshots"
  shot() { "$bin/morvi-qml-screenshot" --app --sign-in demo:demo-password --wait 800 "$@"; }
  shot --size 390x844 --out "$screenshots/tabs-light.png"
  shot --size 390x844 --dark --out "$screenshots/tabs-dark.png"
  shot --size 1180x820 --tab library --out "$screenshots/split-light.png"
  shot --size 1180x820 --tab library --dark --out "$screenshots/split-dark.png"
  echo "Screenshots in $screenshots"
  exit 0
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  vnc_port="${MORVI_VNC_PORT:-5900}"
  export QT_QPA_PLATFORM="vnc:size=${MORVI_VNC_SIZE:-1280x800}:port=$vnc_port"
  echo "No display found: the app runs on Qt's VNC platform at 127.0.0.1:$vnc_port (this machine only)."
  echo "Open it with a VNC viewer, e.g. 'vncviewer 127.0.0.1::$vnc_port'; from another machine first"
  echo "'ssh -L $vnc_port:127.0.0.1:$vnc_port <this machine>'. Ctrl+C here stops the app."
fi

"$bin/morvi-comic" "$@"
