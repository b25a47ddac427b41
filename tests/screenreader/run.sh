#!/usr/bin/env bash
# Runs a screen-reader client script against the app on a private X display and AT-SPI bus, over
# the local stand-in service: run.sh <morvi-comic> <morvi-service> <client.py> [language] [WxH].
# The language is the app's own setting (en, zh-Hans, zh-Hant); the size is the screen's, which the
# window fills as it does without a window manager (390x844 lays out the tab bar, 1180x820 the
# sidebar). The client gets the app's process id and the language, and fails when the app dies or
# does not do what it should.
set -euo pipefail
app="$1" service="$2" client="$3" language="${4:-en}" size="${5:-1180x820}"

# Inside scripts/test.sh a private session bus with an unlocked keyring exists already; by hand,
# one is made, as scripts/test-session.sh does (signing in stores the tokens there).
# With Orca (below) by hand on a desktop, a private one too: on the desktop's bus the run's app and
# Orca would share the reader's accessibility bus with the reader's own apps and Orca.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] \
  || { [ "${MORVI_SCREENREADER_ORCA:-}" = 1 ] && [ "${MORVI_PRIVATE_SESSION_BUS:-}" != 1 ]; }; then
  exec dbus-run-session -- env -u GNOME_KEYRING_CONTROL MORVI_PRIVATE_SESSION_BUS=1 MORVI_SCREENREADER_KEYRING=1 \
    bash "$0" "$@"
fi
if [ "${MORVI_SCREENREADER_KEYRING:-}" = 1 ]; then
  eval "$(printf '\n' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)" || true
fi

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/display.sh"
work="$(mktemp -d /tmp/morvi-screenreader.XXXXXX)"
stop_at_exit "$work"
start_display "$work" "$size"

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)

"$service" --port 0 --demo-user demo:demo-password --print-config >"$work/service.json" 2>"$work/service.log" &
service_pid=$!
pids+=($service_pid)
for _ in $(seq 100); do
  grep -q baseUrl "$work/service.json" 2>/dev/null && break
  kill -0 "$service_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q baseUrl "$work/service.json" 2>/dev/null || { echo "the stand-in did not start:" >&2; cat "$work/service.log" >&2; exit 1; }
eval "$(/usr/bin/python3 - "$work/service.json" <<'PY'
import json, shlex, sys
config = json.load(open(sys.argv[1]))
names = {"baseUrl": "MORVI_API_BASE_URL", "apiKey": "MORVI_API_KEY",
         "signingKeyHex": "MORVI_SIGNING_KEY_HEX", "adHost": "MORVI_AD_HOST", "caFile": "MORVI_CA_FILE"}
for key, name in names.items():
    print(f"export {name}={shlex.quote(str(config[key]))}")
PY
)"
export MORVI_SHARE_HOST=https://share.morvi.invalid MORVI_KEYCHAIN_SERVICE=morvi.comic.screenreader
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Morvi"
printf '[General]\napp_locale=%s\n' "$language" >"$XDG_CONFIG_HOME/Morvi/morvi-comic.conf"

# Under the sanitizer pass the app unwinds every allocation in full, as the suite does, so each
# leak names whose it is; the app is then slow enough that the client waits on the bus as long as
# the app takes (MORVI_SCREENREADER_PATIENT) instead of calling it hung.
sanitized_gl_env "$app"
[ -z "${ASAN_OPTIONS:-}" ] || export MORVI_SCREENREADER_PATIENT=1

# With MORVI_SCREENREADER_ORCA=1 the desktop's screen reader runs beside the app: Orca, speaking
# through speech-dispatcher's dummy voice (it says nothing aloud), with its settings in the
# temporary home so nothing is asked on its first start. What it speaks is in its debug log, which
# the client reads (MORVI_ORCA_LOG).
if [ "${MORVI_SCREENREADER_ORCA:-}" = 1 ]; then
  mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME/orca"
  printf 'AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n' \
    >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
  export SPEECHD_ADDRESS="unix_socket:$work/speechd.sock"
  speech-dispatcher -s -t 0 -C "$XDG_CONFIG_HOME/speech-dispatcher" -c unix_socket -S "$work/speechd.sock" \
    -P "$work/speechd.pid" -L "$work" >"$work/speechd.log" 2>&1 &
  pids+=($!)
  # Only what it speaks and why, not every event (which slows it down), and each line as it is
  # written, so the client reads an utterance the moment it is made.
  cat >"$XDG_DATA_HOME/orca/orca-customizations.py" <<'PY'
import orca.debug
orca.debug.debugLevel = orca.debug.LEVEL_INFO
import orca.settings
orca.settings.enableKeyEcho = False
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
PY
  export MORVI_ORCA_LOG="$work/orca-debug.log"
  # The reader's own Orca, as Orca's launcher sees one: a process of the same user named "orca".
  # This run's Orca starts beside it and leaves it running, and is not seen by it in turn.
  /usr/bin/python3 -c 'import ctypes, signal; ctypes.CDLL("libc.so.6").prctl(15, b"orca", 0, 0, 0); signal.pause()' &
  users_orca=$!
  pids+=($users_orca)
  GSETTINGS_BACKEND=memory /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/orca_apart.py" \
    --user-prefs="$XDG_DATA_HOME/orca" --debug-file="$MORVI_ORCA_LOG" >"$work/orca.log" 2>&1 &
  orca_pid=$!
  pids+=($orca_pid)
fi

# The app as a reader starts it, with the accessibility bridge on as when a screen reader runs.
env -u QT_QUICK_BACKEND "${gl_env[@]}" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C.UTF-8 \
  "$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

status=0
[ -z "${MORVI_SCREENREADER_KEEP:-}" ] || trap 'cp "$work"/*.log "$MORVI_SCREENREADER_KEEP"/ 2>/dev/null; _stop_all' EXIT
MORVI_SCREENREADER_SIZE="$size" /usr/bin/python3 "$client" "$app_pid" "$language" || status=$?

if [ -n "${orca_pid:-}" ]; then
  if ! kill -0 "$users_orca" 2>/dev/null; then
    echo "FAIL: the run's Orca stopped the reader's own"
    status=1
  fi
  if ! kill -0 "$orca_pid" 2>/dev/null; then
    echo "FAIL: the run's Orca did not stay running beside the reader's own"
    status=1
  elif pgrep -u "$(id -u)" -x orca | grep -qx "$orca_pid"; then
    echo "FAIL: the run's Orca is seen by the reader's own as another Orca"
    status=1
  fi
fi

# The app and the stand-in are stopped as a session stops them, and each must end normally, its
# own teardown and exit checks run: the app while the bus and the display are still there, the
# stand-in after its last client. A sanitizer's report in either fails the run even when the
# visit went through.
faulty() { grep -q -E "ERROR: (Address|Leak)Sanitizer|runtime error:" "$1"; }
app_end=0
stop_process "$app_pid" || app_end=$?
# Orca is done once the app is gone; it is not under test, and it may take its time to go.
[ -z "${orca_pid:-}" ] || stop_grace=5 stop_process "$orca_pid" >/dev/null 2>&1 || true
service_end=0
stop_process "$service_pid" || service_end=$?
if [ "$app_end" -ne 0 ]; then
  echo "FAIL: the app did not end normally when stopped (exit status $app_end)"
  status=1
fi
if faulty "$work/app.log"; then
  echo "FAIL: the app reported a fault"
  status=1
fi
if [ "$service_end" -ne 0 ]; then
  echo "FAIL: the stand-in did not end normally when stopped (exit status $service_end)"
  status=1
fi
if faulty "$work/service.log"; then
  echo "FAIL: the stand-in reported a fault"
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "--- the app's output"; tail -n 60 "$work/app.log"
  echo "--- the stand-in's output"; tail -n 60 "$work/service.log"
  [ -z "${orca_pid:-}" ] || { echo "--- Orca's output"; tail -n 20 "$work/orca.log"; }
fi
exit "$status"
