#!/usr/bin/env bash
# Builds the Debian package of the app, checks it with lintian and prints its path.
#
#   bash scripts/package.sh                      # a release build in build-package/, then its package
#   bash scripts/package.sh --from build         # the package of a build that is already there
#   bash scripts/package.sh --out DIR            # where the package goes (default: DIR/package of the build)
#
# The package's Depends come from the executable (dpkg-shlibdeps), plus Qt's QML modules and the
# fonts that it loads at run time, which no linker sees (cmake/Install.cmake lists and explains them).
# Any lintian error fails the script. Installing it: sudo apt install ./morvi-comic_*.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
from="" out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --from) from="${2:?--from wants a build folder}"; shift 2 ;;
    --out) out="${2:?--out wants a folder}"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/install-deps.sh"
if [ -z "$from" ]; then
  from="${MORVI_BUILD_DIR:-$root/build-package}"
  MORVI_BUILD_DIR="$from" MORVI_BUILD_TYPE=Release MORVI_ASSERTS=OFF bash "$root/scripts/build.sh" \
    -DMORVI_BUILD_TESTS=OFF -DMORVI_BUILD_BENCH=OFF
fi
from="$(cd "$from" && pwd)"
[ -f "$from/CPackConfig.cmake" ] || { echo "$from is not a configured build of this project" >&2; exit 1; }
out="$(mkdir -p "${out:-$from/package}" && cd "${out:-$from/package}" && pwd)"

rm -f "$out"/morvi-comic_*.deb
# CPack installs the build's `app` component into its own staging folder under $out, strips it and
# runs dpkg-shlibdeps on it; the build folder is only read.
cpack --config "$from/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log" >&2; exit 1; }
rm -rf "$out/_CPack_Packages"
deb="$(ls "$out"/morvi-comic_*.deb)"

# Lintian's profile for Debian itself; run as root it says so, which is no finding.
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "$deb"
