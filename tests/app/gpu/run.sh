#!/usr/bin/env bash
# Runs a test binary on an X display of its own with the GPU scene graph (OpenGL, llvmpipe here),
# for what the software renderer the other tests use does not have.
#   bash run.sh <test binary> [gtest arguments]
# MORVI_GPU_SCREEN: the display's size (1024x768 unless told), for a test's window larger than that.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/display.sh"
work="$(mktemp -d /tmp/morvi-gpu-test.XXXXXX)"
stop_at_exit "$work"
start_display "$work" "${MORVI_GPU_SCREEN:-1024x768}"

sanitized_gl_env "$1"
env -u QT_QUICK_BACKEND "${gl_env[@]}" QT_QPA_PLATFORM=xcb "$@"
