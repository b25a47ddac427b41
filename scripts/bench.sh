#!/usr/bin/env bash
# Builds the benchmarks (optimised, in build-bench) and runs every benchmark executable. Extra
# arguments go to each benchmark, e.g. --benchmark_filter=Comics. The UI kit is built too, for the
# benchmarks that need it; MORVI_BENCH_APP=OFF leaves it (and them) out. MORVI_BENCH_ONLY=NAME builds
# and runs that one benchmark alone, e.g.
#   MORVI_BENCH_ONLY=RecordDecodingBench bash scripts/bench.sh --rounds=41
# MORVI_BENCH_CORES=N runs every benchmark (and all it starts) on the first N cores it may use,
# as on a small machine, e.g.
#   MORVI_BENCH_CORES=2 MORVI_BENCH_ONLY=bench_reader bash scripts/bench.sh --background 1
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVI_BENCH_BUILD_DIR:-$root/build-bench}"

only="${MORVI_BENCH_ONLY:-}"
confine=()
if [ -n "${MORVI_BENCH_CORES:-}" ]; then
  cores="$(python3 -c 'import os, sys; print(",".join(map(str, sorted(os.sched_getaffinity(0))[: int(sys.argv[1])])))' "$MORVI_BENCH_CORES")"
  confine=(taskset -c "$cores")
  echo "Benchmarks run on cores $cores."
fi
if [ -n "$only" ]; then
  MORVI_BUILD_DIR="$build" MORVI_BUILD_TYPE="${MORVI_BUILD_TYPE:-Release}" MORVI_BUILD_TARGET="$only" bash "$root/scripts/build.sh" \
    -DMORVI_BUILD_BENCH=ON -DMORVI_BUILD_APP="${MORVI_BENCH_APP:-OFF}" -DMORVI_BUILD_TESTS=OFF -DMORVI_ASSERTS=OFF
  exec "${confine[@]}" "$build/benchmarks/$only" "$@"
fi
MORVI_BUILD_DIR="$build" MORVI_BUILD_TYPE="${MORVI_BUILD_TYPE:-Release}" bash "$root/scripts/build.sh" \
  -DMORVI_BUILD_BENCH=ON -DMORVI_BUILD_APP="${MORVI_BENCH_APP:-ON}" -DMORVI_BUILD_TESTS=OFF -DMORVI_ASSERTS=OFF

status=0
shopt -s nullglob
for bench in "$build"/benchmarks/*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "${confine[@]}" "$bench" "$@" || status=1
done
exit $status
