#!/usr/bin/env bash
# Installs what is missing, builds the app with release flags into build-release/ (MORVI_BUILD_DIR
# names another folder), and runs it from there.
#
# Unless a service is configured (MORVI_API_BASE_URL, a file named by MORVI_CONFIG, or the app's
# own morvi.json), it first starts the local stand-in service on 127.0.0.1:8787 (port:
# MORVI_DEMO_PORT) with the demo account demo / demo-password, points the app at it, and stops it
# when the app exits (scripts/demo-service.sh). The stand-in keeps what the demo did (accounts,
# sessions, comments, likes, bookmarks) in ${XDG_DATA_HOME:-~/.local/share}/Morvi/morvi-comic/
# demo-service for the next run; --fresh starts it afresh.
#
#   bash scripts/run.sh                       # the app against the stand-in
#   bash scripts/run.sh --fresh               # the same, the stand-in's data deleted first
#   bash scripts/run.sh --screenshots DIR     # PNGs of both layouts, light and dark, then stop
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY, no QT_QPA_PLATFORM) the app runs on Qt's VNC
# platform, listening on 127.0.0.1 only (port: MORVI_VNC_PORT, default 5900; screen size:
# MORVI_VNC_SIZE, default 1280x800); a VNC viewer on this machine, or one reaching it through
# an SSH tunnel, shows and drives the window.
#
# Sessions are kept in the desktop's secret store (Secret Service, e.g. GNOME Keyring). Where none
# answers (no desktop session: a server, a container, an SSH login) the app runs on a private
# session bus with a GNOME Keyring of the demo's own, kept in ${XDG_DATA_HOME:-~/.local/share}/
# Morvi/morvi-comic/keyring so the sign-in lasts from run to run, and both stop with the app
# (scripts/keyring-session.sh). The app never stores tokens anywhere else.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="${MORVI_BUILD_DIR:-$root/build-release}"
MORVI_BUILD_DIR="$build" bash "$root/scripts/build.sh" -DMORVI_ASSERTS=OFF -DMORVI_BUILD_TESTS=OFF
bin="$build/bin"

screenshots=""
fresh=0
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshots) screenshots="${2:?--screenshots wants a directory}"; shift 2 ;;
    --fresh) fresh=1; shift ;;
    *) break ;;
  esac
done

own_config="${XDG_CONFIG_HOME:-$HOME/.config}/Morvi/morvi-comic/morvi.json"
# The stand-in goes in front of the app unless a service is configured.
demo=()
if [ -z "${MORVI_API_BASE_URL:-}" ] && [ -z "${MORVI_CONFIG:-}" ] && [ ! -f "$own_config" ]; then
  demo=(bash "$root/scripts/demo-service.sh" "$bin")
  if [ "$fresh" = "1" ]; then demo+=(--fresh); fi
  demo+=(--)
elif [ "$fresh" = "1" ]; then
  echo "--fresh is for the stand-in service; a configured service is used as it is." >&2
fi

if [ -n "$screenshots" ]; then
  mkdir -p "$screenshots"
  # One stand-in for the four pictures.
  "${demo[@]}" bash -c '
    shot() { "$0/morvi-qml-screenshot" --app --sign-in demo:demo-password --wait 800 "$@"; }
    shot --size 390x844 --out "$1/tabs-light.png"
    shot --size 390x844 --dark --out "$1/tabs-dark.png"
    shot --size 1180x820 --tab library --out "$1/split-light.png"
    shot --size 1180x820 --tab library --dark --out "$1/split-dark.png"' "$bin" "$screenshots"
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

bash "$root/scripts/keyring-session.sh" "${demo[@]}" "$bin/morvi-comic" "$@"
