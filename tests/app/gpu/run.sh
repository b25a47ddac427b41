#!/usr/bin/env bash
# Runs a test binary on an X display of its own with the GPU scene graph (OpenGL, llvmpipe here),
# for what the software renderer the other tests use does not have.
#   bash run.sh <test binary> [gtest arguments]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/display.sh"
work="$(mktemp -d /tmp/morvi-gpu-test.XXXXXX)"
stop_at_exit "$work"
start_display "$work" 1024x768

# Under the sanitizer pass allocations unwind the quick way: Mesa compiles its shaders through
# LLVM, and unwinding each of its allocations in full takes the test past any time limit. (The
# last setting of an option wins.)
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=1"

env -u QT_QUICK_BACKEND QT_QPA_PLATFORM=xcb "$@"
