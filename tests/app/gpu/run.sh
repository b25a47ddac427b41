#!/usr/bin/env bash
# Runs a test binary on an X display of its own with the GPU scene graph (OpenGL, llvmpipe here),
# for what the software renderer the other tests use does not have.
#   bash run.sh <test binary> [gtest arguments]
set -euo pipefail
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/display.sh"
start_display "$work" 1024x768

# Under the sanitizer pass allocations unwind the quick way: Mesa compiles its shaders through
# LLVM, and unwinding each of its allocations in full takes the test past any time limit. (The
# last setting of an option wins.)
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=1"

env -u QT_QUICK_BACKEND QT_QPA_PLATFORM=xcb "$@"
