#!/usr/bin/env bash
# scripts/build.sh with a number of jobs it cannot use stops at once, naming MORVI_JOBS, before it
# makes the build folder or configures anything (a configure step costs a minute, and the build
# would otherwise end only then, in a message of CMake's that names no setting).
#   bash build-settings.sh <source root>
set -euo pipefail
root="$1"
work="$(mktemp -d /tmp/morvi-build-settings.XXXXXX)"
trap 'rm -rf "$work"' EXIT

for jobs in abc 0 -2 "2 jobs" 99999; do
  status=0
  MORVI_JOBS="$jobs" MORVI_BUILD_DIR="$work/build" CCACHE_DIR="$work/ccache" \
    timeout 60 bash "$root/scripts/build.sh" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] || { echo "FAIL: MORVI_JOBS='$jobs' ended with $status, not 1"; cat "$work/out" "$work/err"; exit 1; }
  grep -q "MORVI_JOBS.*'$jobs'" "$work/err" || { echo "FAIL: MORVI_JOBS='$jobs' was not named: $(cat "$work/err")"; exit 1; }
  [ ! -e "$work/build" ] || { echo "FAIL: MORVI_JOBS='$jobs' stopped it only after the build folder was made"; exit 1; }
done
echo "PASS"
