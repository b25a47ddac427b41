#!/usr/bin/env bash
# Starts the local stand-in service for the demo, runs a command against it with the app's
# MORVI_* settings exported, and stops the service when the command ends. scripts/run.sh runs the
# app this way.
#
#   bash scripts/demo-service.sh BIN_DIR [--fresh] [--] COMMAND [ARGS...]
#
# BIN_DIR holds morvi-service. The service listens on 127.0.0.1:8787 (port: MORVI_DEMO_PORT) with
# the demo account demo / demo-password, and keeps its data (accounts, sessions, comments, likes,
# bookmarks, reading history) in a lasting directory, so the next run finds them again:
#
#   ${XDG_DATA_HOME:-~/.local/share}/Morvi/morvi-comic/demo-service   (MORVI_DEMO_DATA_DIR: another)
#
# The service keeps its keys there too (API key, signing key, the ad service's port), so an app
# started against the last run goes on working when the service is started again.
# --fresh (or MORVI_DEMO_FRESH=1) starts afresh: what the service stored there is deleted first.
# The command's exit code is this script's.
set -euo pipefail

usage() {
  cat <<'TEXT'
Usage: bash scripts/demo-service.sh BIN-DIR [--fresh] [--] COMMAND [ARGS...]

Starts the local stand-in service (BIN-DIR/morvi-service) on 127.0.0.1 with the demo account
demo / demo-password, runs COMMAND with the app's settings pointing at it exported
(MORVI_API_BASE_URL, MORVI_API_KEY, MORVI_SIGNING_KEY_HEX, MORVI_AD_HOST, MORVI_CA_FILE,
MORVI_SHARE_HOST, MORVI_KEYCHAIN_SERVICE; MORVI_CONFIG names no file), and stops the service when
COMMAND ends. The exit status is COMMAND's.

Options:
  --fresh              start afresh: what the service stored is deleted first
  -h, --help           show this help and do nothing else

Environment:
  MORVI_DEMO_PORT      the service's port (default 8787; 0: any free one)
  MORVI_DEMO_DATA_DIR  where it keeps its data
                       (default: ${XDG_DATA_HOME:-~/.local/share}/Morvi/morvi-comic/demo-service)
  MORVI_DEMO_FRESH     1: as --fresh
  MORVI_SHARE_HOST     the share links' host given to COMMAND (default https://share.morvi.invalid)
  MORVI_KEYCHAIN_SERVICE
                       the secret store's service name given to COMMAND (default morvi.comic.demo)
TEXT
}
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  "") echo "demo-service.sh wants the directory that holds morvi-service (bash scripts/demo-service.sh --help)" >&2; exit 2 ;;
  -*) echo "demo-service.sh: unknown option '$1' (bash scripts/demo-service.sh --help)" >&2; exit 2 ;;
esac
bin="$1"
shift
fresh="${MORVI_DEMO_FRESH:-0}"
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) fresh=1; shift ;;
    --) shift; break ;;
    -*) echo "demo-service.sh: unknown option '$1' (bash scripts/demo-service.sh --help)" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "demo-service.sh: no command to run" >&2; exit 2; }

data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
data="${MORVI_DEMO_DATA_DIR:-$data_home/Morvi/morvi-comic/demo-service}"
mkdir -p "$data"
if [ "$fresh" = "1" ]; then
  # Only what the service itself keeps there, as it does when the catalogue changes: a directory
  # named by MORVI_DEMO_DATA_DIR may hold other things.
  rm -f "$data/morvi-service.sqlite" "$data/morvi-service.sqlite-wal" "$data/morvi-service.sqlite-shm"
  rm -rf "$data/images" "$data/uploads" "$data/media"
  echo "The demo service starts afresh."
fi

service_pid=""
scratch="$(mktemp -d /tmp/morvi-demo.XXXXXX)"
# The service is stopped with SIGTERM and waited for, so that it ends normally (its exit checks
# run); when it does not, or a sanitizer reported in it, what it said is shown and the script
# fails.
cleanup() {
  local status=$? ended=0
  if [ -n "$service_pid" ]; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || ended=$?
    if [ "$ended" -ne 0 ] || grep -q -E "ERROR: (Address|Leak)Sanitizer|runtime error:" "$scratch/service.log"; then
      echo "The stand-in service did not end cleanly (exit status $ended):" >&2
      tail -n 60 "$scratch/service.log" >&2 || true
      [ "$status" -ne 0 ] || status=1
    fi
  fi
  rm -rf "$scratch"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# One value of the stand-in's one-line JSON settings (flat, string values).
config_value() {
  sed -n "s/.*\"$1\":\"\([^\"]*\)\".*/\1/p" "$scratch/service.json" | head -n 1
}

port="${MORVI_DEMO_PORT:-8787}"
"$bin/morvi-service" --port "$port" --data-dir "$data" --demo-user demo:demo-password --print-config \
  >"$scratch/service.json" 2>"$scratch/service.log" &
service_pid=$!
for _ in $(seq 1 300); do
  if [ -s "$scratch/service.json" ] || ! kill -0 "$service_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ ! -s "$scratch/service.json" ]; then
  # Once it has ended, what it said is shown here only, not again as an unclean end.
  if ! kill -0 "$service_pid" 2>/dev/null; then
    wait "$service_pid" 2>/dev/null || true
    service_pid=""
  fi
  echo "The stand-in service did not start (is port $port free? set MORVI_DEMO_PORT):" >&2
  tail -n 20 "$scratch/service.log" >&2 || true
  exit 1
fi
export MORVI_CONFIG="$scratch/none.json" # nothing from a file: everything comes from here
MORVI_API_BASE_URL="$(config_value baseUrl)"
MORVI_API_KEY="$(config_value apiKey)"
MORVI_SIGNING_KEY_HEX="$(config_value signingKeyHex)"
MORVI_AD_HOST="$(config_value adHost)"
# The stand-in speaks HTTPS with an authority of its own, kept in its data: the app trusts it
# beside the system's.
MORVI_CA_FILE="$(config_value caFile)"
export MORVI_API_BASE_URL MORVI_API_KEY MORVI_SIGNING_KEY_HEX MORVI_AD_HOST MORVI_CA_FILE
export MORVI_SHARE_HOST="${MORVI_SHARE_HOST:-https://share.morvi.invalid}"
export MORVI_KEYCHAIN_SERVICE="${MORVI_KEYCHAIN_SERVICE:-morvi.comic.demo}"
echo "Stand-in service on $MORVI_API_BASE_URL, its data in $data; sign in as demo / demo-password."

status=0
"$@" || status=$?
exit "$status"
