#!/usr/bin/env bash
# Every script in scripts/ and .ci/, and the app, answer --help and -h with their usage (naming
# every MORVI_* variable they read) and do nothing else; an option they do not take is refused by
# name, again before anything is installed, built or started. The app also answers --version.
# "Nothing else" is watched by programs of the same names as those the scripts start (package
# tools, the build, X servers, buses, the keyring) put ahead on PATH, by build and home folders
# that must stay absent or empty, and, for the app, by an X platform with no display to open.
#   bash help.sh <source root> <morvi-comic>
set -euo pipefail
root="$1" app="$2"
work="$(mktemp -d /tmp/morvi-help-test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/tripwires"
for tool in apt-get sudo dpkg-query cmake ninja ccache cpack lintian clang clang++ Xvnc Xvfb vncpasswd xauth \
  dbus-daemon dbus-run-session dbus-launch dbus-send gnome-keyring-daemon taskset; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$work/tripped" >"$work/tripwires/$tool"
  chmod +x "$work/tripwires/$tool"
done

# Runs one command in a sandbox; `out`, `err` and `status` hold what it did.
run() {
  rm -rf "$work/sandbox" "$work/tripped"
  mkdir -p "$work/sandbox/home" "$work/sandbox/config" "$work/sandbox/data" "$work/sandbox/cache"
  local builds="$work/sandbox/build-folder"
  status=0
  (cd "$work/sandbox/home" && env -i PATH="$work/tripwires:$PATH" LANG=C.UTF-8 HOME="$work/sandbox/home" \
    XDG_CONFIG_HOME="$work/sandbox/config" XDG_DATA_HOME="$work/sandbox/data" XDG_CACHE_HOME="$work/sandbox/cache" \
    MORVI_BUILD_DIR="$builds" MORVI_BENCH_BUILD_DIR="$builds" MORVI_FUZZ_BUILD_DIR="$builds" \
    MORVI_SANITIZE_BUILD_DIR="$builds" CCACHE_DIR="$work/sandbox/ccache" QT_QPA_PLATFORM=xcb \
    timeout 60 "$@" >"$work/out" 2>"$work/err") || status=$?
  out="$(cat "$work/out")" err="$(cat "$work/err")"
}

# What the last run must not have done, whatever it answered.
nothing_done() {
  local what="$1"
  [ ! -s "$work/tripped" ] || fail "$what started: $(tr '\n' ';' <"$work/tripped")"
  [ ! -e "$work/sandbox/build-folder" ] || fail "$what made a build folder"
  [ ! -e "$work/sandbox/ccache" ] || fail "$what made a compiler cache"
  local made
  made="$(find "$work/sandbox/home" "$work/sandbox/config" "$work/sandbox/data" "$work/sandbox/cache" -mindepth 1 | head -n 3)"
  [ -z "$made" ] || fail "$what wrote into the home folders: $made"
}

commands=()
for script in "$root"/scripts/*.sh "$root"/scripts/*.py "$root"/.ci/run; do
  case "$script" in
    *.py) commands+=("python3 $script") ;;
    *) commands+=("bash $script") ;;
  esac
done
[ "${#commands[@]}" -ge 15 ] || fail "found only ${#commands[@]} scripts in $root"

for command in "${commands[@]}"; do
  script="${command#* }" name="${command#* $root/}"
  for help in --help -h; do
    run $command "$help"
    [ "$status" = 0 ] || fail "$name $help ended with $status: $err"
    grep -qiE '^usage: ' <<<"$out" || fail "$name $help printed no usage: $out"
    [ -z "$err" ] || fail "$name $help said on stderr: $err"
    grep -qE -- "(^|[ ,])$help([ ,]|$)" <<<"$out" || fail "$name $help does not list $help among its options"
    nothing_done "$name $help"
  done
  run $command --help
  for variable in $(grep -oE '\$\{?MORVI_[A-Z0-9_]+' "$script" | tr -d '${' | sort -u); do
    grep -qw "$variable" <<<"$out" || fail "$name reads $variable, which its --help does not name"
  done
  run $command --no-such-option
  [ "$status" != 0 ] || fail "$name took --no-such-option"
  grep -q -- "--no-such-option" <<<"$err" || fail "$name did not name the option it refused: $err"
  nothing_done "$name --no-such-option"
done

# The app: no window, bus or network for any of these (with no display to open, a window would
# have ended it with Qt's own error).
readme_settings="$(grep -oE '^\| `[a-z_]+` \| `MORVI_[A-Z_]+`' "$root/README.md" | grep -oE 'MORVI_[A-Z_]+')"
[ -n "$readme_settings" ] || fail "no settings table found in the README"
for help in --help -h; do
  run "$app" "$help"
  [ "$status" = 0 ] || fail "morvi-comic $help ended with $status: $err"
  grep -qE '^Usage: morvi-comic' <<<"$out" || fail "morvi-comic $help printed no usage: $out"
  [ -z "$err" ] || fail "morvi-comic $help said on stderr: $err"
  for variable in MORVI_CONFIG $readme_settings; do
    grep -qw "$variable" <<<"$out" || fail "morvi-comic $help does not name $variable"
  done
  nothing_done "morvi-comic $help"
done
run "$app" --version
[ "$status" = 0 ] && grep -qxE 'morvi-comic [0-9]+\.[0-9]+\.[0-9]+' <<<"$out" && [ -z "$err" ] \
  || fail "morvi-comic --version answered ($status) '$out' '$err'"
nothing_done "morvi-comic --version"
for refused in --no-such-option no-such-argument; do
  run "$app" "$refused"
  [ "$status" = 2 ] || fail "morvi-comic $refused ended with $status, not 2: $err"
  grep -q -- "$refused" <<<"$err" || fail "morvi-comic $refused did not name what it refused: $err"
  nothing_done "morvi-comic $refused"
done

[ "$failures" = 0 ] || exit 1
echo "PASS (${#commands[@]} scripts and the app)"
