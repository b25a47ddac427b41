#!/usr/bin/env bash
# Configures and builds into ./build with ccache. Extra arguments go to cmake's configure step.
# The build is optimised but keeps Qt's and our asserts (MORVI_ASSERTS): it is what the tests run.
# The app that scripts/run.sh starts and the benchmarks are built elsewhere with release flags.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVI_BUILD_DIR:-$root/build}"

# One compiler cache for every clone on this machine: paths are made relative so a fresh clone in
# another folder still hits it.
export CCACHE_DIR="${CCACHE_DIR:-/var/cache/morvi-ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
mkdir -p "$CCACHE_DIR" 2>/dev/null || { export CCACHE_DIR="$HOME/.cache/morvi-ccache"; mkdir -p "$CCACHE_DIR"; }

jobs="${MORVI_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${MORVI_BUILD_TYPE:-RelWithDebInfo}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DMORVI_ASSERTS="${MORVI_ASSERTS:-ON}" "$@" >/dev/null
# MORVI_BUILD_TARGET builds one target instead of everything.
cmake --build "$build" --parallel "$jobs" ${MORVI_BUILD_TARGET:+--target "$MORVI_BUILD_TARGET"}
