#!/usr/bin/env bash
# Installs what is missing, builds, and runs the app. Settings come from MORVI_* variables or the
# configuration file; when none are given, a loopback demo configuration is generated.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
bin="${MORVI_BUILD_DIR:-$root/build}/bin"

if [ -z "${MORVI_API_KEY:-}" ]; then
  export MORVI_API_BASE_URL="http://127.0.0.1:8787"
  export MORVI_API_KEY="demo-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  export MORVI_SIGNING_KEY_HEX="$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' | tr '89abcdef' '01234567')"
  export MORVI_SIGNING_KEY_HEX="$(printf '%s' "$MORVI_SIGNING_KEY_HEX" | sed 's/\(.\)\(.\)/\1\2 /g' | awk '{for(i=1;i<=NF;i++){b=strtonum("0x"$i)%94+33; printf "%02x", b}}')"
  export MORVI_KEYCHAIN_SERVICE="morvi.comic.demo"
  export MORVI_AD_HOST="http://127.0.0.1:8788"
  export MORVI_SHARE_HOST="https://share.morvi.invalid"
fi
exec "$bin/morvi-comic" "$@"
