#!/usr/bin/env bash
# The run command on a machine without a display, as a newcomer meets it: it starts the stand-in,
# its keyring and a VNC desktop from a build that is already there, and prints a password; a VNC
# viewer is turned away without that password, and with it sees the app fill the desktop, opens a
# comic's reader with clicks and moves its page with the wheel. Ctrl+C leaves no process and no
# folder behind, and a normal run says nothing alarming. Settings that are wrong stop it first,
# naming the setting, before anything starts.
#   bash run.sh <scripts/run.sh> <build dir> <morvi-comic-probe>
set -euo pipefail
run="$(realpath "$1")" build="$2" probe="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scripts="$(dirname "$run")"
source "$here/../headless.sh"

headless_setup vnc
group=""
cleanup() {
  local status=$?
  if [ -n "$group" ]; then
    kill -KILL -- "-$group" 2>/dev/null || true
    for pid in $(pgrep -f -- "$work"); do kill -KILL "$pid" 2>/dev/null || true; done
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
vnc_port="$(free_port)"
demo_port="$(free_port)"
busy_port="$(free_port)"
mkdir -p "$work/tmp"
# A login on a server: no runtime folder either, and none of the app's settings.
headless+=(env -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM -u QT_QUICK_BACKEND -u MORVI_CONFIG -u MORVI_API_BASE_URL
  TMPDIR="$work/tmp" MORVI_BUILD_DIR="$build"
  MORVI_DEMO_PORT="$demo_port" MORVI_VNC_PORT="$vnc_port" MORVI_VNC_SIZE=800x600)

# Wrong settings: each stops the command at once, naming the setting, with nothing started. The
# busy port is held for as long as the holder's input stays open.
coproc busy { exec python3 -c 'import socket,sys; s=socket.socket(); s.bind(("127.0.0.1",int(sys.argv[1]))); s.listen(); print("up", flush=True); sys.stdin.read()' "$busy_port"; }
busy_holder=$busy_PID
read -r -t 60 up <&"${busy[0]}" && [ "$up" = up ] || fail "could not hold port $busy_port"
while IFS='|' read -r setting named; do
  status=0
  "${headless[@]}" $setting bash "$run" --no-build >"$work/bad.out" 2>"$work/bad.err" || status=$?
  [ "$status" != 0 ] || fail "'$setting' did not stop the run command"
  grep -q "$named" "$work/bad.err" || fail "'$setting' stopped it without naming $named: $(cat "$work/bad.err")"
  if grep -q -i -E "stand-in|keyring|VNC at|Starting" "$work/bad.out" "$work/bad.err"; then
    fail "'$setting' stopped it only after something had started"
  fi
done <<EOF
MORVI_VNC_PORT=$busy_port|MORVI_VNC_PORT
MORVI_DEMO_PORT=$busy_port|MORVI_DEMO_PORT
MORVI_DEMO_PORT=70000|MORVI_DEMO_PORT
MORVI_VNC_PORT=59a|MORVI_VNC_PORT
MORVI_VNC_SIZE=800|MORVI_VNC_SIZE
MORVI_API_BASE_URL=http://comics.example.com|MORVI_API_BASE_URL
MORVI_BUILD_DIR=$work/nothing|MORVI_BUILD_DIR
EOF
holder_input=${busy[1]}
exec {holder_input}>&-
wait "$busy_holder" || true

# Signed in once, as the app would be after a first run: the next run opens on the feed.
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
"${headless[@]}" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen bash "$scripts/demo-service.sh" "$build/bin" -- \
  bash "$scripts/keyring-session.sh" "$probe" --sign-in demo:demo-password >"$work/signin.out" 2>"$work/signin.err" \
  || fail "signing in ahead did not work"

# The run, in a process group of its own as a terminal starts it (and, unlike a background
# command without job control, not deaf to SIGINT).
set -m
"${headless[@]}" bash "$run" --no-build >"$work/run.out" 2>"$work/run.err" &
group=$!
set +m
wait_for_line "$work/run.out" "^VNC password for this run: " "$group"
password="$(sed -n 's/^VNC password for this run: //p' "$work/run.out")"
[ -n "$password" ] || fail "no password was printed"
[ "$(grep -c "$password" "$work/run.out" "$work/run.err" | awk -F: '{ n += $2 } END { print n }')" = 1 ] \
  || fail "the password was printed more than once"

python3 "$here/rfb_client.py" "$vnc_port" "$password" >"$work/viewer.out" 2>"$work/viewer.err" \
  || fail "the viewer: $(cat "$work/viewer.out" "$work/viewer.err")"
[ "$(grep -c '^refused' "$work/viewer.out")" = 2 ] || fail "a viewer without the password was not refused"
grep -qx wheel-up "$work/viewer.out" || fail "the viewer did not get to scroll the reader"

# Ctrl+C: the whole group gets SIGINT, and the command ends with everything it started.
kill -INT -- "-$group"
for _ in $(seq 300); do kill -0 "$group" 2>/dev/null || break; sleep 0.1; done
kill -0 "$group" 2>/dev/null && fail "the run command did not end on Ctrl+C"
wait "$group" 2>/dev/null || true
left() { pgrep -g "$group" >/dev/null || pgrep -f -- "$work" >/dev/null; }
left && fail "left running after Ctrl+C: $(pgrep -a -g "$group"; pgrep -a -f -- "$work")"
group=""
[ -z "$(ls -A "$work/tmp")" ] || fail "left behind in the temporary folder: $(ls -A "$work/tmp")"

# Nothing a reader should not have to see.
if grep -i -E "AccessDenied|XDG_RUNTIME_DIR|QVncServer|qt\.qpa|warning|error" "$work/run.out" "$work/run.err"; then
  fail "the run printed lines a reader should not see"
fi
echo "PASS"
