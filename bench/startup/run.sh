#!/usr/bin/env bash
# Start-up of morvi-comic against a plain Qt Quick Controls window: builds the app, the stand-in
# service and the yardstick (optimised, in build-bench; MORVI_BENCH_BUILD_DIR=build reuses the
# everyday build), then times every run from launch to its first frame, offscreen, interleaved,
# and prints the medians and the ratios, signed out and signed in. Extra arguments go to
# startup.py (e.g. --rounds 31).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${MORVI_BENCH_BUILD_DIR:-$root/build-bench}"
export CCACHE_DIR="${CCACHE_DIR:-/var/cache/morvi-ccache}" CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${MORVI_BUILD_TYPE:-Release}" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DMORVI_BUILD_APP=ON -DMORVI_BUILD_TESTS=OFF >/dev/null
fi
cmake -S "$root" -B "$build" -DMORVI_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel "${MORVI_JOBS:-2}" \
  --target morvi-comic-probe morvi-service bench_startup_plain bench_startup_sign_in

# The signed-in runs keep their session in a private Secret Service, as the tests do.
sandbox="$(mktemp -d /tmp/morvi-startup.XXXXXX)"
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home" "$sandbox/runtime" && chmod 700 "$sandbox/runtime"
env -i PATH="$PATH" LANG=C.UTF-8 HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/home/.config" \
  XDG_DATA_HOME="$sandbox/home/.local/share" XDG_CACHE_HOME="$sandbox/home/.cache" \
  XDG_RUNTIME_DIR="$sandbox/runtime" QT_QPA_PLATFORM=offscreen \
  dbus-run-session -- bash -c '
    eval "$(printf "\n" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
    eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)" || true
    exec python3 "$0" "$@"' "$root/bench/startup/startup.py" --bin "$build/bin" --bench "$build/benchmarks" "$@"
