#!/usr/bin/env bash
# Builds only the home benchmark (optimised, in build-bench) and runs it: prints the median, the
# spread and the figure over one round trip, from the tap, with the goals met or missed. Extra arguments go to CMake's configure step.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${MORVI_BENCH_BUILD_DIR:-$root/build-bench}"
export CCACHE_DIR="${CCACHE_DIR:-/var/cache/morvi-ccache}" CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${MORVI_BUILD_TYPE:-Release}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DMORVI_BUILD_BENCH=ON -DMORVI_BUILD_APP=ON -DMORVI_BUILD_TESTS=OFF "$@" >/dev/null
cmake --build "$build" --parallel "${MORVI_JOBS:-2}" --target bench_home
exec "$build/benchmarks/bench_home"
