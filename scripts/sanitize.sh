#!/usr/bin/env bash
# The sanitizer pass: a Debug build (asserts on) with AddressSanitizer and UndefinedBehaviorSanitizer
# in its own build directory, the whole suite run as scripts/test.sh runs it with leak detection
# on, then the fuzz targets for a few minutes each. Any report fails the run.
#   MORVI_SANITIZE_BUILD_DIR  build directory (default: <root>/build-sanitize)
#   MORVI_FUZZ_SECONDS        seconds per fuzz target (default: 120; 0 leaves them out)
#   MORVI_TEST_TIMEOUT        seconds per test binary (default here: 900; a Debug build under ASan
#                             runs the screen tests several times slower)
#   MORVI_SCREENREADER_TIMEOUT  seconds per screen-reader run (default here: 2700: a whole visit
#                             under ASan takes 6-10 minutes on a quiet machine, and three times
#                             that on a loaded one)
#   MORVI_JOBS                parallel jobs for the build and, unless MORVI_TEST_JOBS says otherwise,
#                             for the suite
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-}" in
  "") ;;
  -h|--help)
    cat <<'TEXT'
Usage: bash scripts/sanitize.sh

The sanitizer pass: a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer in
build-sanitize/, the whole suite run as scripts/test.sh runs it with leak detection on, then each
fuzz target. Any report fails the run. Not part of CI (hours on a busy machine).

Options:
  -h, --help                  show this help and do nothing else

Environment:
  MORVI_SANITIZE_BUILD_DIR    the build folder (default: build-sanitize)
  MORVI_FUZZ_SECONDS          seconds per fuzz target (default 120; 0 leaves them out)
  MORVI_FUZZ_PARALLEL         1 (default here): every fuzz target at once
  MORVI_TEST_TIMEOUT          seconds per test program (default here: 900)
  MORVI_SCREENREADER_TIMEOUT  seconds per screen-reader run (default here: 2700)
  MORVI_JOBS                  compilations at once, and test programs at once unless
                              MORVI_TEST_JOBS says otherwise
  MORVI_TEST_JOBS             test programs at once
TEXT
    exit 0 ;;
  *) echo "sanitize.sh: unknown argument '$1' (bash scripts/sanitize.sh --help)" >&2; exit 2 ;;
esac
start=$(date +%s)

export MORVI_BUILD_DIR="${MORVI_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
export MORVI_BUILD_TYPE=Debug
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
bash "$root/scripts/build.sh" -DCMAKE_CXX_FLAGS="$sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DMORVI_SCREENREADER_TIMEOUT="${MORVI_SCREENREADER_TIMEOUT:-2700}"

# Leaks are reported at each test binary's exit; lsan-suppressions.txt names the few that are not
# ours, each with the reason. Qt is built without frame pointers: the quick unwinder stops at the
# first Qt frame, so allocations are unwound fully (screen tests run about half as long again) to
# show whose they are.
# asan-suppressions.txt does the same for the few reports inside libraries that are not ours.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0:suppressions=$root/scripts/asan-suppressions.txt"
# print_suppressions: every run says which suppression fired and how often, so one that starts
# hiding something new shows in the log.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export MORVI_TEST_TIMEOUT="${MORVI_TEST_TIMEOUT:-900}"
[ -n "${MORVI_JOBS:-}" ] && export MORVI_TEST_JOBS="${MORVI_TEST_JOBS:-$MORVI_JOBS}"
suite=0
MORVI_SKIP_FUZZ=1 bash "$root/scripts/test.sh" || suite=$?

# The fuzzers run whatever the suite said, with options made for fuzzing rather than the suite's:
# quick unwinding and no stack use-after-return detection run each target several times faster,
# and every report still ends the run.
fuzz=0
seconds="${MORVI_FUZZ_SECONDS:-120}"
if [ "$seconds" != "0" ]; then
  ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1" \
  LSAN_OPTIONS="print_suppressions=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  MORVI_FUZZ_SECONDS="$seconds" MORVI_FUZZ_PARALLEL="${MORVI_FUZZ_PARALLEL:-1}" bash "$root/scripts/fuzz.sh" || fuzz=$?
fi
echo "Sanitizer pass took $(( $(date +%s) - start )) s"
if [ "$suite" != "0" ] || [ "$fuzz" != "0" ]; then
  echo "Sanitizer pass FAILED (suite: $suite, fuzzing: $fuzz)"
  exit 1
fi
