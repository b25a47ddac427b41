#!/usr/bin/env bash
# Runs inside the private D-Bus session that scripts/test.sh starts.
set -euo pipefail
case "${1:-}" in
  -h|--help)
    cat <<'TEXT'
Usage: MORVI_BUILD_DIR=BUILD-FOLDER dbus-run-session -- bash scripts/test-session.sh [CTEST-ARGUMENTS...]

Runs the tests of a build with CTest inside a private D-Bus session (scripts/test.sh starts it so,
with a temporary HOME and XDG folders), after starting an unlocked GNOME Keyring on that session.
Arguments go to CTest (e.g. -R Search).

Options:
  -h, --help           show this help and do nothing else

Environment:
  MORVI_BUILD_DIR      the build folder (needed)
  MORVI_TEST_JOBS      test programs at once (default: one per core)
  MORVI_TEST_TIMEOUT   seconds each test program may take (default 300)
TEXT
    exit 0 ;;
esac
# CTest runs on over an option it does not know: one is refused here, by name, before the keyring
# starts. Its options are those its own help lists (-j8 and --timeout=60 count as -j and --timeout).
ctest_options=" $(ctest --help | grep -E '^\s+-' | grep -oE -- '(^|[ ,])--?[A-Za-z][-A-Za-z0-9_]*' | tr -d ' ,' | tr '\n' ' ') "
for argument in "$@"; do
  case "$argument" in
    --*=*) name="${argument%%=*}" ;;
    -j[0-9]*) name=-j ;;
    -*) name="$argument" ;;
    *) continue ;;
  esac
  [[ "$ctest_options" == *" $name "* ]] \
    || { echo "test-session.sh: unknown option '$argument': CTest does not take it (ctest --help)" >&2; exit 2; }
done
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
