# Sourced, not run: start_display DIR WxH starts Xvfb on a display of its own (the server picks the
# first free number and reports it), exports DISPLAY, and appends the server's process id to the
# caller's `pids` array for its cleanup. DIR holds the server's log.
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
