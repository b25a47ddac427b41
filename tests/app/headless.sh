# Sourced by the scripted runs of what a user types on a machine without a desktop (keyring/run.sh,
# vnc/run.sh).
#   headless_setup NAME   makes $work, a scratch folder under /tmp holding a user's home and XDG
#                         folders (the caller's EXIT trap removes it), and `headless`, the command
#                         prefix of a login there without a desktop: no display, no session bus, no
#                         keyring (a caller adds what its run needs: headless+=(VAR=value)).
#   fail MESSAGE          says why the run failed, with the end of every log kept in $work; exits 1.
#   wait_for_line FILE PATTERN PID
#                         until FILE has a line matching PATTERN (grep -E); fails when PID ends
#                         first or nothing comes within a minute.

headless_setup() {
  work="$(mktemp -d "/tmp/morvi-$1-test.XXXXXX")"
  mkdir -p "$work/home" "$work/config" "$work/data" "$work/cache"
  headless=(env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY -u GNOME_KEYRING_CONTROL
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache")
}

fail() {
  echo "FAIL: $*"
  for log in "$work"/*.out "$work"/*.err; do
    [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 30 "$log"; }
  done
  exit 1
}

wait_for_line() {
  local file="$1" pattern="$2" pid="$3"
  for _ in $(seq 600); do
    grep -q -E -- "$pattern" "$file" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || { grep -q -E -- "$pattern" "$file" 2>/dev/null && return 0; fail "ended before '$pattern' in $(basename "$file")"; }
    sleep 0.1
  done
  fail "nothing matched '$pattern' in $(basename "$file") within a minute"
}
