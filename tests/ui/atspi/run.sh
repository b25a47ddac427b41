#!/usr/bin/env bash
# Runs a test binary on an X display of its own with Qt's AT-SPI bridge on and an accessibility bus
# of its own, as a screen reader's desktop has them; the offscreen platform the other tests use has
# no bridge at all.
#   bash run.sh <test binary> [gtest arguments]
set -euo pipefail
# On a session bus of its own, always: on the suite's shared bus, the accessibility bus it starts
# would race the screen-reader runs' for the bus's name, and a look-up of that name while no
# launcher holds it has the bus start one without a display, which every later run would then use.
if [ "${MORVI_ATSPI_OWN_BUS:-}" != 1 ]; then
  exec env MORVI_ATSPI_OWN_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
. "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/display.sh"
work="$(mktemp -d /tmp/morvi-atspi-test.XXXXXX)"
stop_at_exit "$work"
start_display "$work" 1024x768

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)

sanitized_gl_env "$1"
env -u QT_QUICK_BACKEND "${gl_env[@]}" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
