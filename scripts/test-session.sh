#!/usr/bin/env bash
# Runs inside the private D-Bus session that scripts/test.sh starts.
set -euo pipefail
# An unlocked login keyring with an empty password, so the real Secret Service can be exercised
# without a prompt. `--unlock` creates and unlocks the "login" collection but does not claim the
# Secret Service name on the bus; `--start` hands the secrets component to that same daemon and
# claims it, so no test depends on D-Bus activation racing the first request. If either step
# fails, the secure-store tests fail (they never skip inside this session).
eval "$(printf '\n' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
# Scripts that must not reach the desktop's own bus (the screen-reader runs with Orca) know this one is not.
export MORVI_PRIVATE_SESSION_BUS=1
cd "$MORVI_BUILD_DIR"
ctest --output-on-failure --timeout "${MORVI_TEST_TIMEOUT:-300}" -j "${MORVI_TEST_JOBS:-$(nproc)}" "$@"
