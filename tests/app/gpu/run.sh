#!/usr/bin/env bash
# Runs a test binary on an X display of its own with the GPU scene graph (OpenGL, llvmpipe here),
# for what the software renderer the other tests use does not have.
#   bash run.sh <test binary> [gtest arguments]
set -euo pipefail
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the fd it is given.
exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# Under the sanitizer pass allocations unwind the quick way: Mesa compiles its shaders through
# LLVM, and unwinding each of its allocations in full takes the test past any time limit. (The
# last setting of an option wins.)
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=1"

status=0
env -u QT_QUICK_BACKEND QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
