#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: offscreen windows, a temporary
# HOME and XDG dirs, and a private D-Bus session with an unlocked keyring for the secure-store tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() {
  cat <<'TEXT'
Usage: bash scripts/test.sh

Installs the Debian packages that are missing, builds into build/ (optimised, asserts on; only
what changed) and runs every test headless: offscreen windows, a temporary HOME and XDG folders,
and a private D-Bus session with an unlocked keyring. Then each fuzz target for a few seconds.

Options:
  -h, --help           show this help and do nothing else

Environment:
  MORVI_BUILD_DIR      the build folder (default: build)
  MORVI_JOBS           compilations at once (default: one per core)
  MORVI_TEST_JOBS      test programs at once (default: one per core)
  MORVI_TEST_TIMEOUT   seconds each test program may take (default 300)
  MORVI_SKIP_FUZZ      1: leave the fuzz targets out
  MORVI_FUZZ_SECONDS   seconds per fuzz target (default 5)
TEXT
}
case "${1:-}" in
  "") ;;
  -h|--help) usage; exit 0 ;;
  *) echo "test.sh: unknown argument '$1' (bash scripts/test.sh --help; a subset of the tests: see docs/developing.md)" >&2; exit 2 ;;
esac
start=$(date +%s)

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

sandbox="$(mktemp -d /tmp/morvi-test.XXXXXX)"
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home" "$sandbox/config" "$sandbox/data" "$sandbox/cache" "$sandbox/runtime"
chmod 700 "$sandbox/runtime"

env -i PATH="$PATH" LANG=C.UTF-8 \
  HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/config" XDG_DATA_HOME="$sandbox/data" \
  XDG_CACHE_HOME="$sandbox/cache" XDG_RUNTIME_DIR="$sandbox/runtime" \
  QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
  MORVI_BUILD_DIR="${MORVI_BUILD_DIR:-$root/build}" MORVI_ROOT="$root" \
  ${MORVI_TEST_JOBS:+MORVI_TEST_JOBS="$MORVI_TEST_JOBS"} ${MORVI_TEST_TIMEOUT:+MORVI_TEST_TIMEOUT="$MORVI_TEST_TIMEOUT"} \
  ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} \
  ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
  dbus-run-session -- bash "$root/scripts/test-session.sh"

if [ -x "$root/scripts/fuzz.sh" ] && [ "${MORVI_SKIP_FUZZ:-}" != "1" ]; then
  MORVI_FUZZ_SECONDS="${MORVI_FUZZ_SECONDS:-5}" bash "$root/scripts/fuzz.sh"
fi
echo "Test run took $(( $(date +%s) - start )) s"
