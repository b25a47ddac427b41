# Sourced, not run, by the scripts that run the app or a test on a private X display.
#
# Background processes the caller starts go in `pids`. After stop_at_exit [DIR], all of them are
# stopped, and DIR (a scratch directory) removed, when the caller's shell exits: the last started
# first, each asked with SIGTERM and waited for before the next, so that each ends normally (its
# exit checks run) while what it uses (the display, the buses) is still there. One still running
# after `stop_grace` seconds (default 60: the sanitizer pass's teardowns are slow) is killed.
# stop_process PID stops one of them that way ahead of the rest; its exit status, or 137 when it
# had to be killed.
# start_display DIR WxH starts Xvfb on a display of its own (the server picks the first free number
# and reports it), exports DISPLAY and lists the server in `pids`. DIR holds the server's log.
pids=()
_scratch=""

stop_grace="${stop_grace:-60}"

stop_process() {
  local pid="$1" status=0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq $(( stop_grace * 10 ))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "process $pid did not end on SIGTERM within $stop_grace s; killed" >&2
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 137
  fi
  wait "$pid" 2>/dev/null || status=$?
  return "$status"
}

_stop_all() {
  local i
  for (( i = ${#pids[@]} - 1; i >= 0; i-- )); do stop_process "${pids[$i]}" || true; done
  [ -z "$_scratch" ] || rm -rf "$_scratch"
}

stop_at_exit() {
  _scratch="${1:-}"
  trap _stop_all EXIT
}

start_display() {
  local dir="$1" size="$2" number=""
  Xvfb -displayfd 5 -screen 0 "${size}x24" -nolisten tcp 5>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    number="$(tr -dc 0-9 <"$dir/display" 2>/dev/null || true)"
    [ -n "$number" ] && break
    sleep 0.1
  done
  [ -n "$number" ] || { echo "Xvfb did not start:" >&2; cat "$dir/xvfb.log" >&2; return 1; }
  export DISPLAY=":$number"
}
