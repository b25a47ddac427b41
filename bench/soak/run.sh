#!/usr/bin/env bash
# Memory over an hour of use: the real app on an X display (Xvfb, Mesa's software OpenGL), signed
# in to the stand-in service through its own sign-in screen, driven through a reader's loop (a
# comic from home, its comments and back, about twenty pages and close, the rankings, the library,
# a search, home again; about 15 s a loop; every other loop reads a later episode than the first)
# with a 40 s idle pause every 25 loops. Prints the resident size after each loop and the peak
# within it, what each allocator arena holds (every loop in sum, every 10th loop each on its own)
# and how many give-backs at a pause the app made (its own count), then a summary for a note. Not
# a test: nothing here is timed.
#
#   bash bench/soak/run.sh [--loops N] [--idle-every N] [--idle-seconds S] [--narrow | --maximised]
#                          [--software] [--log FILE] [-- extra app arguments]
#
# --narrow: a phone-sized window (390x844, tabs) instead of the wide one (1180x820, sidebar).
# --maximised: a 1920x1080 screen with the window maximised on it (a desktop reader's; the picture
#   cache follows the window's size).
# --software: Qt Quick's software renderer instead of OpenGL.
# --log FILE: keeps the per-loop lines there (and the app's messages in FILE.app).
# MORVI_SOAK_WRAPPER="heaptrack -o FILE" runs the app under that; with --soak-exit-hard after `--`
# the app ends without freeing anything, so the profile shows what was live at the end.
# --env NAME=VALUE: sets that for the app (e.g. GLIBC_TUNABLES=glibc.malloc.arena_max=2 to compare,
#   which keeps the fixed mmap threshold morvi-comic-soak starts itself with, as main() sets it;
#   glibc.malloc.mmap_threshold=33554432 there replaces it;
#   MORVI_IDLE_RELEASE=0 (the give-backs after a pause and after a closed
#   screen) and MORVI_PICTURES_BY_WINDOW=0 (the fixed 96 MB picture cache) turn the app's own memory
#   measures off, for a before and after on one binary).
# Builds morvi-comic-soak (the app with the driver hooked in) and morvi-service into
# build-bench (MORVI_BENCH_BUILD_DIR), with release flags: RelWithDebInfo unless MORVI_BUILD_TYPE
# says otherwise, so a heap profile of the same binary has names. MORVI_SOAK_BIN=DIR runs the
# binaries in DIR instead (with MORVI_SOAK_NO_BUILD=1: no build).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${MORVI_BENCH_BUILD_DIR:-$root/build-bench}"

loops=100 idle_every=25 idle_seconds=40 screen=1400x1000 backend="" log="" extra_env=() app_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --loops) loops="$2"; shift 2 ;;
    --idle-every) idle_every="$2"; shift 2 ;;
    --idle-seconds) idle_seconds="$2"; shift 2 ;;
    --narrow) screen=434x938; shift ;;
    --maximised) screen=1920x1080; app_args+=(--soak-maximised); shift ;;
    --software) backend=software; shift ;;
    --log) log="$2"; shift 2 ;;
    --env) extra_env+=("$2"); shift 2 ;;
    --) shift; break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

if [ "${MORVI_SOAK_NO_BUILD:-}" != "1" ]; then
  export CCACHE_DIR="${CCACHE_DIR:-/var/cache/morvi-ccache}" CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${MORVI_BUILD_TYPE:-RelWithDebInfo}" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DMORVI_BUILD_BENCH=ON -DMORVI_BUILD_APP=ON -DMORVI_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --parallel "${MORVI_JOBS:-2}" --target morvi-comic-soak morvi-service
fi
command -v Xvfb >/dev/null || { echo "Xvfb is missing (Debian: apt-get install xvfb)" >&2; exit 1; }

sandbox="$(mktemp -d /tmp/morvi-soak.XXXXXX)"
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home" "$sandbox/runtime" && chmod 700 "$sandbox/runtime"
[ -n "$log" ] || log="$sandbox/soak.log"

# A private D-Bus session with an unlocked keyring, as the tests have; inside it the X server, the
# stand-in and the app.
env -i PATH="$PATH" LANG=C.UTF-8 HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/home/.config" \
  XDG_DATA_HOME="$sandbox/home/.local/share" XDG_CACHE_HOME="$sandbox/home/.cache" \
  XDG_RUNTIME_DIR="$sandbox/runtime" SOAK_BIN="${MORVI_SOAK_BIN:-$build/bin}" SOAK_SCREEN="$screen" SOAK_BACKEND="$backend" \
  SOAK_DIR="$sandbox" SOAK_APP_LOG="$log.app" SOAK_WRAPPER="${MORVI_SOAK_WRAPPER:-}" ${extra_env[@]+"${extra_env[@]}"} \
  dbus-run-session -- bash -c '
    eval "$(printf "\n" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
    eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)" || true
    exec bash "$0" "$@"' "$root/bench/soak/session.sh" \
    --soak-loops "$loops" --soak-idle-every "$idle_every" --soak-idle-seconds "$idle_seconds" \
    --soak-user demo:demo-password ${app_args[@]+"${app_args[@]}"} "$@" | tee "$log"
status=${PIPESTATUS[0]}
python3 "$root/bench/soak/summary.py" "$log"
exit "$status"
