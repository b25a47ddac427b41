# Sourced, not run, by the scripts that run the app or a test on a private X display.
#
# Background processes the caller starts go in `pids`. After stop_at_exit [DIR], all of them are
# stopped, and DIR (a scratch directory) removed, when the caller's shell exits.
# start_display DIR WxH starts Xvfb on a display of its own (the server picks the first free number
# and reports it), exports DISPLAY and lists the server in `pids`. DIR holds the server's log.
pids=()
_scratch=""

_stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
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
