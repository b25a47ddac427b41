#!/usr/bin/env bash
# Runs a command on an X desktop of its own that a VNC viewer shows and drives: TigerVNC's Xvnc,
# listening on 127.0.0.1 only, asking for a password made for this run. scripts/run.sh runs the
# app this way where there is no display.
#
#   bash scripts/vnc-display.sh --check            # the settings below, and the port free
#   bash scripts/vnc-display.sh COMMAND [ARGS...]
#
# MORVI_VNC_PORT: the VNC port (default 5900); MORVI_VNC_SIZE: the desktop's size (default
# 1280x800). The password is printed once, when the desktop is up; its file, the X server's
# cookie and log live in a folder of their own under $XDG_RUNTIME_DIR (else $TMPDIR, /tmp),
# removed when the command ends; without XDG_RUNTIME_DIR, that folder is the command's runtime
# folder too. The X display takes only clients holding that cookie, so another
# user of the machine reaches the app neither through VNC nor through X. The command's exit code
# is this script's.
set -euo pipefail

port="${MORVI_VNC_PORT:-5900}"
size="${MORVI_VNC_SIZE:-1280x800}"

# Every problem named with the setting that mends it, before anything starts.
check_settings() {
  if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "MORVI_VNC_PORT must be a port number from 1 to 65535, not '$port'." >&2
    return 1
  fi
  if ! [[ "$size" =~ ^([0-9]{3,4})x([0-9]{3,4})$ ]] || [ "${BASH_REMATCH[1]}" -lt 320 ] || [ "${BASH_REMATCH[2]}" -lt 480 ]; then
    echo "MORVI_VNC_SIZE must be WIDTHxHEIGHT, at least 320x480 and at most 9999x9999 (e.g. 1280x800), not '$size'." >&2
    return 1
  fi
  local tool
  for tool in Xvnc vncpasswd xauth; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$tool is missing: install tigervnc-standalone-server, tigervnc-tools and xauth (bash scripts/install-deps.sh)." >&2
      return 1
    fi
  done
  # Something already answers there (another desktop, another run of the app).
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "Port $port on 127.0.0.1 is in use: set MORVI_VNC_PORT to a free one (e.g. MORVI_VNC_PORT=$((port % 65535 + 1)))." >&2
    return 1
  fi
}

usage() {
  cat <<'TEXT'
Usage: bash scripts/vnc-display.sh COMMAND [ARGS...]
       bash scripts/vnc-display.sh --check

Runs COMMAND on an X desktop of its own (TigerVNC's Xvnc) that a VNC viewer shows and drives,
listening on 127.0.0.1 only, with a password made for the run and printed once. The desktop stops
when COMMAND ends; the exit status is COMMAND's.

Options:
  --check           check the settings below and that the port is free, then stop
  -h, --help        show this help and do nothing else

Environment:
  MORVI_VNC_PORT    the VNC port (default 5900)
  MORVI_VNC_SIZE    the desktop's size, WIDTHxHEIGHT (default 1280x800)
TEXT
}
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  --check) check_settings; exit ;;
  "") echo "vnc-display.sh: no command to run (bash scripts/vnc-display.sh --help)" >&2; exit 2 ;;
  -*) echo "vnc-display.sh: unknown option '$1' (bash scripts/vnc-display.sh --help)" >&2; exit 2 ;;
esac
check_settings || exit 1

umask 077
dir="$(mktemp -d "${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/morvi-vnc.XXXXXX")"
server_pid=""
cleanup() {
  local status=$?
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Eight characters: all a VNC password can hold.
random="$(LC_ALL=C tr -dc 'A-Za-z0-9' < <(head -c 512 /dev/urandom))"
password="${random:0:8}"
printf '%s\n' "$password" | vncpasswd -f >"$dir/passwd"
cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
# The server takes the cookie whatever display the entry names; clients look it up by the display
# they connect to, added once the server has said which one it took.
: >"$dir/Xauthority"
xauth -q -f "$dir/Xauthority" add :0 MIT-MAGIC-COOKIE-1 "$cookie"

# In a session of its own, the server misses the Ctrl+C meant for the command: it must outlast the
# app's own orderly end, or the app would lose its display half-way and say so.
setsid Xvnc -displayfd 5 -geometry "$size" -depth 24 -desktop "Morvi Comic" \
  -rfbport "$port" -localhost -interface 127.0.0.1 -nolisten tcp \
  -SecurityTypes VncAuth -PasswordFile "$dir/passwd" -auth "$dir/Xauthority" \
  5>"$dir/display" >"$dir/xvnc.log" 2>&1 &
server_pid=$!
number=""
for _ in $(seq 100); do
  number="$(tr -dc 0-9 <"$dir/display" 2>/dev/null || true)"
  [ -n "$number" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$number" ]; then
  if grep -q -i "in use" "$dir/xvnc.log"; then
    echo "Port $port on 127.0.0.1 is in use: set MORVI_VNC_PORT to a free one." >&2
  else
    echo "The VNC desktop did not start:" >&2
    tail -n 20 "$dir/xvnc.log" >&2 || true
  fi
  exit 1
fi
xauth -q -f "$dir/Xauthority" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
export DISPLAY=":$number" XAUTHORITY="$dir/Xauthority"
# A login without a runtime folder (su, a container): Qt would say so and leave one of its own in
# /tmp. This run's folder is private to the user and goes when the command ends.
[ -n "${XDG_RUNTIME_DIR:-}" ] || export XDG_RUNTIME_DIR="$dir"
# A bare X server shows its cross wherever a window sets no pointer of its own (most of the app's
# window): the desktop's usual arrow instead, as under any desktop.
xsetroot -cursor_name left_ptr 2>/dev/null || true
unset WAYLAND_DISPLAY

echo "No display found: the app runs on a desktop of its own, served by VNC at 127.0.0.1:$port (this machine only)."
echo "VNC password for this run: $password"
echo "Open it with a VNC viewer (Debian: tigervnc-viewer): vncviewer 127.0.0.1::$port"
echo "From another machine, first: ssh -L $port:127.0.0.1:$port <this machine>. Ctrl+C here stops the app."

status=0
"$@" || status=$?
exit "$status"
