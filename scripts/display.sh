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
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  # Run rather than sourced: it has nothing to do on its own.
  case "${1:-}" in
    -h|--help) status=0 ;;
    *) status=2; echo "display.sh: it is sourced by other scripts (source scripts/display.sh), not run${1:+, and takes no '$1'}" >&2 ;;
  esac
  [ "$status" != 0 ] || cat <<'TEXT'
Usage: source scripts/display.sh   (from another bash script)

Gives the scripts that run the app or a test on a private X display: start_display DIR WxH (Xvfb on
a display of its own, DISPLAY exported), stop_at_exit [DIR] and stop_process PID (stop what was
started, last first, with SIGTERM), and sanitized_gl_env BINARY (what OpenGL needs under the
sanitizer pass). Running it does nothing.

Options:
  -h, --help    show this help and do nothing else

Environment:
  stop_grace    seconds a stopped process may take before it is killed (default 60)
TEXT
  exit "$status"
fi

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

# sanitized_gl_env BINARY fills `gl_env` with the settings a program that draws with OpenGL on the
# display runs with under the sanitizer pass (ASAN_OPTIONS set); outside it, with none. The OpenGL
# there is Mesa's software driver, and two things about it would spoil the pass's verdict:
# - llvmpipe compiles its shaders with LLVM, which registers each compiled routine's unwind tables
#   with libgcc while holding libgcc's lock; the sanitizer, unwinding every allocation in full,
#   then waits on that same lock and the process hangs. softpipe draws the same without compiling.
# - the driver is unloaded at exit, before the leak check: the caches its globals hold look leaked,
#   and no frame of it can be named. Loaded ahead (after the sanitizer's runtime, which must come
#   first) it stays mapped, and what it holds counts as held.
gl_env=()
sanitized_gl_env() {
  gl_env=()
  [ -n "${ASAN_OPTIONS:-}" ] || return 0
  gl_env=(GALLIUM_DRIVER=softpipe)
  local runtime driver=""
  # awk reads to the end: one that stopped at the first match would leave ldd writing to a closed
  # pipe, and under pipefail the script would end there without a word.
  runtime="$(ldd "$1" 2>/dev/null | awk '/libasan\.so/ && !found { print $3; found = 1 }')"
  for candidate in /usr/lib/*/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so; do
    [ -e "$candidate" ] && { driver="$candidate"; break; }
  done
  if [ -n "$runtime" ] && [ -n "$driver" ]; then
    gl_env+=("LD_PRELOAD=$runtime $driver")
  fi
}
