#!/usr/bin/env bash
# Builds the Debian package of the app, checks it with lintian and prints its path.
#
#   bash scripts/package.sh                      # a release build in build-package/, then its package
#   bash scripts/package.sh --from build         # the package of a build that is already there
#   bash scripts/package.sh --out DIR            # where the package goes
#
# The package's Depends come from the executable (dpkg-shlibdeps), plus Qt's QML modules and the
# fonts that it loads at run time, which no linker sees (cmake/Install.cmake lists and explains them).
# Any lintian error fails the script. Installing it: sudo apt install ./morvi-comic_*.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() {
  cat <<'TEXT'
Usage: bash scripts/package.sh [--from BUILD-FOLDER] [--out FOLDER]

Makes the Debian package of the app, checks it with lintian and prints its path. Without --from
it first installs what is missing and makes a release build in build-package/.

Options:
  --from BUILD-FOLDER  package the build already in that folder (configured and built), which
                       may have been moved or copied from where it was configured: the build
                       folder is only read, nothing is written into it
  --out FOLDER         where the package goes (default: build-package/package without --from,
                       ./package with it)
  -h, --help           show this help and do nothing else

Environment:
  MORVI_BUILD_DIR      the build folder without --from (default: build-package)
  MORVI_JOBS           compilations at once (default: one per core)
TEXT
}

from="" out=""
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --from) from="${2:?--from wants a build folder}"; shift 2 ;;
    --out) out="${2:?--out wants a folder}"; shift 2 ;;
    *) echo "package.sh: unknown argument '$1' (bash scripts/package.sh --help)." >&2; exit 2 ;;
  esac
done

if [ -n "$from" ]; then
  [ -d "$from" ] || { echo "package.sh: no build folder $from" >&2; exit 1; }
  from="$(cd "$from" && pwd)"
  [ -f "$from/CPackConfig.cmake" ] && [ -f "$from/CMakeCache.txt" ] && [ -f "$from/cmake_install.cmake" ] \
    || { echo "$from is not a configured build of this project" >&2; exit 1; }
  [ -x "$from/bin/morvi-comic" ] || { echo "$from holds no app (bin/morvi-comic): build it first" >&2; exit 1; }
  out="${out:-$PWD/package}"
  case "$(realpath -m "$out")/" in
    "$from"/*) echo "package.sh: --out $out is inside the build folder, which is only read: name a folder elsewhere." >&2; exit 2 ;;
  esac
  echo "Packaging the build in $from (the build folder is only read)."
else
  bash "$root/scripts/install-deps.sh"
  from="${MORVI_BUILD_DIR:-$root/build-package}"
  # The C library's checked string and memory functions, as Debian's packages are built
  # (dpkg-buildflags' fortify); the executable's link is hardened by the project itself.
  MORVI_BUILD_DIR="$from" MORVI_BUILD_TYPE=Release MORVI_ASSERTS=OFF bash "$root/scripts/build.sh" \
    -DMORVI_BUILD_TESTS=OFF -DMORVI_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2
  from="$(cd "$from" && pwd)"
  out="${out:-$from/package}"
fi
out="$(mkdir -p "$out" && cd "$out" && pwd)"

# CMake's install scripts name the folder the build was configured in, and write their list of
# installed files there: run as they are, they would package that folder (not a copy of it made
# elsewhere) and leave a file in it that its owner may not be able to replace. A scratch copy of
# the scripts reads every file from the folder named here and keeps its list to itself.
configured="$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$from/CMakeCache.txt")"
[ -n "$configured" ] || { echo "$from/CMakeCache.txt does not say where the build was configured" >&2; exit 1; }
scratch="$(mktemp -d "${TMPDIR:-/tmp}/morvi-package.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
view="$scratch/build"
while IFS= read -r -d '' script; do
  relative="${script#"$from"/}"
  mkdir -p "$view/$(dirname "$relative")"
  # Literal replacements (no pattern characters of sed's own in the paths).
  CONFIGURED="$configured" FROM="$from" VIEW="$view" perl -pe '
    s/\Qinclude("$ENV{CONFIGURED}\E\//include("$ENV{VIEW}\//g;
    s/\Qfile(WRITE "$ENV{CONFIGURED}\E\//file(WRITE "$ENV{VIEW}\//g;
    s/\Q$ENV{CONFIGURED}\E(?=[\/";]|$)/$ENV{FROM}/g;' "$script" >"$view/$relative"
done < <(find "$from" -name cmake_install.cmake -not -path "$from/package/*" -print0)
CONFIGURED="$configured" VIEW="$view" perl -pe 's/\Q$ENV{CONFIGURED}\E(?=[\/";]|$)/$ENV{VIEW}/g' \
  "$from/CPackConfig.cmake" >"$view/CPackConfig.cmake"
[ ! -f "$from/CPackProperties.cmake" ] || cp "$from/CPackProperties.cmake" "$view/"

rm -f "$out"/morvi-comic_*.deb
# CPack installs the build's `app` component into its own staging folder under the scratch
# folder, strips it and runs dpkg-shlibdeps on it.
cpack --config "$view/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log" >&2; exit 1; }
debs=("$scratch"/cpack/morvi-comic_*.deb)
[ -f "${debs[0]}" ] || { cat "$scratch/cpack.log" >&2; echo "CPack made no package" >&2; exit 1; }
deb="$out/$(basename "${debs[0]}")"
cp "${debs[0]}" "$deb"

# Lintian's profile for Debian itself; run as root it says so, which is no finding.
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "$deb"
