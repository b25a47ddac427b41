#!/usr/bin/env bash
# Inside run.sh's D-Bus session: an X server, the stand-in service, then the app with the soak
# driver (arguments go to the app). Stops the server and the stand-in when the app ends.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/display.sh"
stop_at_exit
start_display "$SOAK_DIR" "$SOAK_SCREEN"

"$SOAK_BIN/morvi-service" --port 0 --demo-user demo:demo-password --print-config \
  >"$SOAK_DIR/service.json" 2>"$SOAK_DIR/service.log" &
pids+=($!)
for _ in $(seq 1 200); do [ -s "$SOAK_DIR/service.json" ] && break; sleep 0.05; done
value() { sed -n "s/.*\"$1\":\"\([^\"]*\)\".*/\1/p" "$SOAK_DIR/service.json" | head -n 1; }
export MORVI_CONFIG="$SOAK_DIR/none.json"
export MORVI_API_BASE_URL="$(value baseUrl)" MORVI_API_KEY="$(value apiKey)"
export MORVI_SIGNING_KEY_HEX="$(value signingKeyHex)" MORVI_AD_HOST="$(value adHost)"
export MORVI_CA_FILE="$(value caFile)"
export MORVI_SHARE_HOST=https://share.morvi.invalid MORVI_KEYCHAIN_SERVICE=morvi.soak
[ -n "$MORVI_API_BASE_URL" ] || { echo "the stand-in did not start:" >&2; cat "$SOAK_DIR/service.log" >&2; exit 1; }

export QT_QPA_PLATFORM=xcb
# The app's give-backs and how long each held the GUI thread, for the summary.
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-morvi.memory.debug=true}"
if [ "$SOAK_BACKEND" = software ]; then
  export QT_QUICK_BACKEND=software
else
  export LIBGL_ALWAYS_SOFTWARE=1 # Mesa's llvmpipe, as on a machine without a GPU
fi
# The app's process-wide settings (allocator, picture limit) come from morvi-comic-soak itself, which
# starts itself again with them; a wrapper that preloads itself gets them from the start instead.
wrapper_env=()
[ -z "${SOAK_WRAPPER:-}" ] || mapfile -t wrapper_env < <("$SOAK_BIN/morvi-comic-soak" --soak-environment)
echo "soak display $DISPLAY screen $SOAK_SCREEN renderer ${SOAK_BACKEND:-opengl (llvmpipe)} service $MORVI_API_BASE_URL"
${wrapper_env[@]+env "${wrapper_env[@]}"} ${SOAK_WRAPPER:-} "$SOAK_BIN/morvi-comic-soak" "$@" 2>"$SOAK_APP_LOG" &
app=$!
pids+=($app)
echo "soak pid $app"
status=0
wait "$app" || status=$?
if [ "$status" != 0 ]; then
  echo "soak: the app ended with $status; its last messages:" >&2
  tail -n 30 "$SOAK_APP_LOG" >&2
fi
exit "$status"
