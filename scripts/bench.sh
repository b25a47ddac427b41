#!/usr/bin/env bash
# Builds the benchmarks (optimised, in build-bench) and runs every benchmark executable. Arguments
# after -- go to each benchmark, e.g. -- --benchmark_filter=Comics. The app's parts are built too,
# for the benchmarks that need them; MORVI_BENCH_APP=OFF leaves them (and those benchmarks) out.
# MORVI_BENCH_ONLY=NAME builds what that one benchmark needs and runs it alone, e.g.
#   MORVI_BENCH_ONLY=RecordDecodingBench bash scripts/bench.sh -- --rounds=41
# MORVI_BENCH_CORES runs every benchmark (and all it starts) on some of the cores it may use, as on
# a small machine: a number takes that many of them (the first ones), a list names them, e.g.
#   MORVI_BENCH_CORES=2 MORVI_BENCH_ONLY=bench_reader bash scripts/bench.sh -- --background 1
#   MORVI_BENCH_CORES=2-3 MORVI_BENCH_ONLY=bench_home bash scripts/bench.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() {
  cat <<'TEXT'
Usage: bash scripts/bench.sh [-- BENCHMARK-ARGUMENTS...]

Builds the benchmarks with release flags into build-bench/ and runs every one of them (or one:
MORVI_BENCH_ONLY). What follows -- goes to each benchmark (e.g. -- --benchmark_filter=Comics).

Options:
  -h, --help          show this help and do nothing else
  --                  what follows goes to the benchmarks

Environment:
  MORVI_BENCH_ONLY    build what that one benchmark needs and run it alone (e.g. bench_reader)
  MORVI_BENCH_CORES   run on some of the cores this may use, as on a small machine: a number takes
                      that many (the first ones, e.g. 2), a list names them (e.g. 2-3 or 0,4; one
                      core: 3-3)
  MORVI_BENCH_APP     OFF: leave out the app's parts and the benchmarks that need them
  MORVI_BENCH_BUILD_DIR
                      the build folder (default: build-bench)
  MORVI_BUILD_TYPE    CMake's build type (default: Release)
  MORVI_JOBS          compilations at once (default: one per core)
TEXT
}
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --) shift; break ;;
    *) echo "bench.sh: unknown argument '$1': what goes to the benchmarks follows -- (bash scripts/bench.sh -- $1; bash scripts/bench.sh --help)" >&2; exit 2 ;;
  esac
done

build="${MORVI_BENCH_BUILD_DIR:-$root/build-bench}"
only="${MORVI_BENCH_ONLY:-}"
if [ -n "$only" ] && ! [[ "$only" =~ ^[A-Za-z0-9_]+$ ]]; then
  echo "MORVI_BENCH_ONLY must be the name of one benchmark (e.g. bench_reader), not '$only'." >&2
  exit 1
fi
confine=()
if [ -n "${MORVI_BENCH_CORES:-}" ]; then
  # The cores are checked against those this process may use before anything is built.
  cores="$(python3 - "$MORVI_BENCH_CORES" <<'PY'
import os, re, sys
value = sys.argv[1]
allowed = sorted(os.sched_getaffinity(0))
def fail(why):
    sys.exit(f"MORVI_BENCH_CORES {why}, not '{value}' (cores this may use: {','.join(map(str, allowed))}).")
if re.fullmatch(r"[1-9][0-9]*", value):
    if int(value) > len(allowed):
        fail(f"asks for more cores than the {len(allowed)} this may use")
    chosen = allowed[: int(value)]
elif re.fullmatch(r"[0-9]+(-[0-9]+)?(,[0-9]+(-[0-9]+)?)*", value):
    chosen = set()
    for part in value.split(","):
        first, _, last = part.partition("-")
        if last and int(last) < int(first):
            fail(f"names a range backwards ({part})")
        chosen.update(range(int(first), int(last or first) + 1))
    if not chosen <= set(allowed):
        fail(f"names cores this may not use ({','.join(map(str, sorted(chosen - set(allowed))))})")
    chosen = sorted(chosen)
else:
    fail("must be a number of cores (e.g. 2) or a list of them (e.g. 2-3 or 0,4)")
print(",".join(map(str, chosen)))
PY
)" || exit 1
  confine=(taskset -c "$cores")
  echo "Benchmarks run on cores $cores."
fi

# The same settings whether one benchmark is built or all, so switching between them does not
# configure the folder again; building one target builds only what it needs.
settings=(-DMORVI_BUILD_BENCH=ON -DMORVI_BUILD_APP="${MORVI_BENCH_APP:-ON}" -DMORVI_BUILD_TESTS=OFF -DMORVI_ASSERTS=OFF)
if [ -n "$only" ]; then
  MORVI_BUILD_DIR="$build" MORVI_BUILD_TYPE="${MORVI_BUILD_TYPE:-Release}" MORVI_BUILD_TARGET="$only" \
    bash "$root/scripts/build.sh" "${settings[@]}"
  exec "${confine[@]}" "$build/benchmarks/$only" "$@"
fi
MORVI_BUILD_DIR="$build" MORVI_BUILD_TYPE="${MORVI_BUILD_TYPE:-Release}" bash "$root/scripts/build.sh" "${settings[@]}"

status=0
shopt -s nullglob
for bench in "$build"/benchmarks/*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "${confine[@]}" "$bench" "$@" || status=1
done
exit $status
