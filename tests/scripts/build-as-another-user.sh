#!/usr/bin/env bash
# scripts/build.sh as a user who is not root, on a machine where root has built (as CI does before
# the tests): the shared compiler cache is root's and refuses that user's writes. From a fresh
# clone of that user's own, with one source file changed as a developer would, one library
# builds: unchanged files come from root's cache, the changed one is compiled, and nothing is
# written into root's cache. Before, every file the cache did not hold failed with "Permission
# denied".
#   bash build-as-another-user.sh <source root>
set -euo pipefail
root="$1"
shared=/var/cache/morvi-ccache
user=nobody
[ "$(id -u)" = 0 ] || { echo "SKIP: only root can build as another user here"; exit 77; }
[ -n "$(ls -A "$shared" 2>/dev/null)" ] || { echo "FAIL: root's build left nothing in $shared"; exit 1; }

work="$(mktemp -d /tmp/morvi-other-user.XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  tail -n 40 "$work/build.out" 2>/dev/null || true
  exit 1
}
chmod 755 "$work"
git clone -q "$root" "$work/clone"
# A change of the user's own: that file cannot come from root's cache.
echo "namespace { [[maybe_unused]] constexpr int aLocalChange = 1; }" >>"$work/clone/MorviKit/Core/Json.cpp"
mkdir -p "$work/home"
chown -R "$user:" "$work/clone" "$work/home"
touch "$work/stamp"

status=0
setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
  env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 HOME="$work/home" \
    MORVI_BUILD_TARGET=MorviKit MORVI_JOBS=2 CCACHE_LOGFILE="$work/home/ccache.log" \
    bash "$work/clone/scripts/build.sh" -DMORVI_BUILD_APP=OFF -DMORVI_BUILD_TESTS=OFF \
  >"$work/build.out" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the build ended with $status"
grep -q "Permission denied" "$work/build.out" && fail "the build met 'Permission denied'"
[ -f "$work/clone/build/MorviKit/libMorviKit.a" ] || fail "no library built"

hits="$(grep -c "Result: local_storage_hit" "$work/home/ccache.log" || true)"
misses="$(grep -c "Result: cache_miss" "$work/home/ccache.log" || true)"
echo "compiler cache: $hits hits, $misses misses"
[ "$misses" -ge 1 ] || fail "the changed file was not compiled"
[ "$hits" -ge "$misses" ] || fail "root's cache gave too few hits ($hits hits, $misses misses)"
[ -z "$(find "$shared" -newer "$work/stamp" -user "$user" -print -quit)" ] || fail "the user wrote into root's cache"
echo "PASS"
