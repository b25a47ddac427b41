#!/usr/bin/env bash
# Installs what is missing, builds the app with release flags into build-release/ (MORVI_BUILD_DIR
# names another folder), and runs it from there. --no-build runs what that folder holds as it is.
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
#   bash scripts/run.sh --no-build            # the app already built, without installing or building
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY, no QT_QPA_PLATFORM) the app runs on an X desktop
# of its own served by TigerVNC's Xvnc on 127.0.0.1 only, with a password made for the run and
# printed once (port: MORVI_VNC_PORT, default 5900; size: MORVI_VNC_SIZE, default 1280x800); a VNC
# viewer on this machine, or one reaching it through an SSH tunnel, shows and drives the window
# (scripts/vnc-display.sh).
#
# Sessions are kept in the desktop's secret store (Secret Service, e.g. GNOME Keyring). Where none
# answers (no desktop session: a server, a container, an SSH login) the app runs on a private
# session bus with a GNOME Keyring of the demo's own, kept in ${XDG_DATA_HOME:-~/.local/share}/
# Morvi/morvi-comic/keyring so the sign-in lasts from run to run, and both stop with the app
# (scripts/keyring-session.sh). The app never stores tokens anywhere else.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() {
  cat <<'TEXT'
Usage: bash scripts/run.sh [OPTIONS] [-- APP-ARGUMENTS...]

Installs the Debian packages that are missing, builds the app with release flags into
build-release/ (only what changed) and runs it, against the local stand-in service unless a
service is configured; without a display, on a VNC desktop of its own.

Options:
  --no-build           run the app already built, without installing or building
  --fresh              start the stand-in afresh (what it stored is deleted first)
  --screenshots DIR    write PNGs of both layouts, light and dark, into DIR, then stop
  -h, --help           show this help and do nothing else
  --                   what follows goes to the app (e.g. -- -platform xcb)

Environment:
  MORVI_BUILD_DIR      the build folder (default: build-release)
  MORVI_JOBS           compilations at once (default: one per core)
  MORVI_DEMO_PORT      the stand-in's port on 127.0.0.1 (default 8787; 0: any free one, for
                       when a port may be taken during a long first build)
  MORVI_DEMO_FRESH     1: as --fresh
  MORVI_DEMO_DATA_DIR  where the stand-in keeps its data
  MORVI_KEYRING_DIR    where the demo's own keyring is kept when no secret store answers
  MORVI_VNC_PORT       the VNC desktop's port (default 5900)
  MORVI_VNC_SIZE       the VNC desktop's size (default 1280x800)
  MORVI_API_BASE_URL, MORVI_CONFIG
                       a service of your own: then no stand-in is started (see the README's
                       "Settings" for every MORVI_* setting of the app)
TEXT
}

screenshots=""
fresh=0
build_it=1
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --screenshots) screenshots="${2:?--screenshots wants a directory}"; shift 2 ;;
    --fresh) fresh=1; shift ;;
    --no-build) build_it=0; shift ;;
    --) shift; break ;;
    *) echo "run.sh: unknown option '$1' (bash scripts/run.sh --help lists them; what goes to the app follows --)." >&2; exit 2 ;;
  esac
done

build="${MORVI_BUILD_DIR:-$root/build-release}"
bin="$build/bin"
own_config="${XDG_CONFIG_HOME:-$HOME/.config}/Morvi/morvi-comic/morvi.json"
demo_wanted=0
if [ -z "${MORVI_API_BASE_URL:-}" ] && [ -z "${MORVI_CONFIG:-}" ] && [ ! -f "$own_config" ]; then
  demo_wanted=1
fi
headless=0
if [ -z "$screenshots" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  headless=1
fi

# What this script's own settings get wrong is said before anything is installed, built or started.
if [ "$demo_wanted" = 1 ]; then
  demo_port="${MORVI_DEMO_PORT:-8787}"
  if ! [[ "$demo_port" =~ ^[0-9]{1,5}$ ]] || [ "$demo_port" -gt 65535 ]; then
    echo "MORVI_DEMO_PORT must be a port number up to 65535 (0: any free one), not '$demo_port'." >&2
    exit 1
  fi
  # Another user's demo on the same machine, say: better known now than after a long build.
  if (exec 3<>"/dev/tcp/127.0.0.1/$demo_port") 2>/dev/null; then
    echo "Port $demo_port on 127.0.0.1 is in use (another run of the demo?): set MORVI_DEMO_PORT to a free one (e.g. MORVI_DEMO_PORT=$((demo_port % 65535 + 1)))." >&2
    exit 1
  fi
fi
if [ "$headless" = 1 ] && [ "$build_it" = 0 ]; then
  bash "$root/scripts/vnc-display.sh" --check || exit 1
fi
if [ "$build_it" = 0 ] && [ ! -x "$bin/morvi-comic" ]; then
  echo "--no-build: no app in $bin. Build it first (bash scripts/run.sh), or set MORVI_BUILD_DIR to the build folder that holds bin/morvi-comic." >&2
  exit 1
fi

if [ "$build_it" = 1 ]; then
  bash "$root/scripts/install-deps.sh"
  # The packages may have only now been installed.
  if [ "$headless" = 1 ]; then bash "$root/scripts/vnc-display.sh" --check || exit 1; fi
  echo "Building the app with release flags into $build (later runs build only what changed)."
  MORVI_BUILD_DIR="$build" bash "$root/scripts/build.sh" -DMORVI_ASSERTS=OFF -DMORVI_BUILD_TESTS=OFF
fi

# The app's own settings, where a service is configured: checked before the keyring and the display.
if [ "$demo_wanted" = 0 ] && [ -z "$screenshots" ]; then
  "$bin/morvi-comic" --check-settings || exit 1
fi
if [ "$demo_wanted" = 0 ] && [ "$fresh" = "1" ]; then
  echo "--fresh is for the stand-in service; a configured service is used as it is." >&2
fi

# Without a runtime folder Qt and the keyring would make their own in /tmp and leave it there: the
# run has one of its own, removed when it ends.
run_dir=""
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  run_dir="$(mktemp -d "${TMPDIR:-/tmp}/morvi-run.XXXXXX")"
  chmod 700 "$run_dir"
  export XDG_RUNTIME_DIR="$run_dir"
fi
finish() {
  local status=$?
  [ -z "$run_dir" ] || rm -rf "$run_dir"
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The stand-in goes in front of the app unless a service is configured.
demo=()
if [ "$demo_wanted" = 1 ]; then
  demo=(bash "$root/scripts/demo-service.sh" "$bin")
  if [ "$fresh" = "1" ]; then demo+=(--fresh); fi
  demo+=(--)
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

display=()
if [ "$headless" = 1 ]; then
  display=(bash "$root/scripts/vnc-display.sh")
fi

echo "Starting the app..."
status=0
"${demo[@]}" bash "$root/scripts/keyring-session.sh" "${display[@]}" "$bin/morvi-comic" "$@" || status=$?
exit "$status"
