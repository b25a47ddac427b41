#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan in a build directory of their own and runs
# each one for a short while from its seed corpus. Any crash, hang, sanitizer report or broken
# invariant fails the run; the reproducer is left in the run's artifact directory.
#   MORVI_FUZZ_BUILD_DIR  build directory (default: <root>/build-fuzz)
#   MORVI_FUZZ_SECONDS    seconds per target (default: 20)
#   MORVI_FUZZ_PARALLEL   1: all targets at once, one core each
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-}" in
  "") ;;
  -h|--help)
    cat <<'TEXT'
Usage: bash scripts/fuzz.sh

Builds the libFuzzer targets with clang, ASan and UBSan in build-fuzz/ and runs each one for a
short while from its seed corpus. A crash, hang or sanitizer report fails the run and leaves the
reproducer in the run's artifact folder.

Options:
  -h, --help            show this help and do nothing else

Environment:
  MORVI_FUZZ_BUILD_DIR  the build folder (default: build-fuzz)
  MORVI_FUZZ_SECONDS    seconds per target (default 20)
  MORVI_FUZZ_PARALLEL   1: every target at once, one core each
  MORVI_JOBS            compilations at once (default: one per core)
TEXT
    exit 0 ;;
  *) echo "fuzz.sh: unknown argument '$1' (bash scripts/fuzz.sh --help)" >&2; exit 2 ;;
esac
build="${MORVI_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${MORVI_FUZZ_SECONDS:-20}"

export CCACHE_DIR="${CCACHE_DIR:-/var/cache/morvi-ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
mkdir -p "$CCACHE_DIR" 2>/dev/null || { export CCACHE_DIR="$HOME/.cache/morvi-ccache"; mkdir -p "$CCACHE_DIR"; }

jobs="${MORVI_JOBS:-$(nproc)}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DMORVI_BUILD_FUZZ=ON -DMORVI_BUILD_APP=OFF -DMORVI_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target morvi_fuzz_all

export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

runs="$build/fuzz-runs"
rm -rf "$runs"
mkdir -p "$runs"

# One target for the given time; its log and verdict go to its run directory.
fuzz_one() {
  local fuzzer="$1" name corpus artifacts
  name="$(basename "$fuzzer")"
  # Seeds stay untouched in the source tree; new inputs go to a scratch corpus.
  corpus="$runs/$name/corpus"
  artifacts="$runs/$name/artifacts/"
  mkdir -p "$corpus" "$artifacts"
  local seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds+=("$root/fuzz/corpus/$name")
  if "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" >"$runs/$name/log.txt" 2>&1; then
    echo ok >"$runs/$name/verdict"
  else
    echo failed >"$runs/$name/verdict"
  fi
}

# MORVI_FUZZ_PARALLEL=1 runs every target at once (one core each), for long runs.
shopt -s nullglob
fuzzers=()
for fuzzer in "$build"/fuzzers/fuzz_*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] && fuzzers+=("$fuzzer")
done
pids=()
for fuzzer in "${fuzzers[@]}"; do
  echo "== $(basename "$fuzzer"): ${seconds}s"
  if [ "${MORVI_FUZZ_PARALLEL:-}" = "1" ]; then
    fuzz_one "$fuzzer" &
    pids+=($!)
  else
    fuzz_one "$fuzzer"
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

status=0
for fuzzer in "${fuzzers[@]}"; do
  name="$(basename "$fuzzer")"
  if [ "$(cat "$runs/$name/verdict" 2>/dev/null)" != "ok" ]; then
    echo "!! $name failed; log: $runs/$name/log.txt, reproducers in $runs/$name/artifacts/"
    tail -n 40 "$runs/$name/log.txt"
    status=1
  else
    echo "$name: $(grep -E '^stat::number_of_executed_units|^Done' "$runs/$name/log.txt" | tr '\n' ' ')"
  fi
done
exit $status
