#!/usr/bin/env bash
# The Debian package as a reader's machine gets it, made from the build that is already there (no
# second build), copied elsewhere: the package is made (CPack, dependencies from dpkg-shlibdeps), lintian finds no
# error, the desktop entry and the AppStream metainfo pass their validators without a word, and the
# package unpacked into a scratch folder holds no path of the build tree. Then the unpacked app is
# started there against the stand-in and signs in to Home in Chinese, read by a screen-reader
# client (installed_app.py), which also checks that its fonts come from the system and that it
# has nothing of the build or source tree open.
#   bash run.sh <build dir> <morvi-service>
set -euo pipefail
build="$(cd "$1" && pwd)" service="$(realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

work="$(mktemp -d /tmp/morvi-package-test.XXXXXX)"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Packaged from a copy of the build made elsewhere (what packaging reads of it), which it may not
# write to, with a document of its own: the package must be the copy's, and neither the copy nor
# the build it came from gets a file (CMake's install scripts name the folder the build was
# configured in and write their list of installed files there).
copy="$work/copied-build"
mkdir -p "$copy/bin"
while IFS= read -r -d '' script; do
  mkdir -p "$copy/$(dirname "$script")"
  cp -p "$build/$script" "$copy/$script"
done < <(cd "$build" && find . -name cmake_install.cmake -not -path './Testing/*' -print0)
cp -p "$build/CMakeCache.txt" "$build/CPackConfig.cmake" "$copy/"
cp -p "$build/bin/morvi-comic" "$copy/bin/"
cp -rp "$build/install-data" "$copy/"
marker="packaged from the copy $work"
printf '\n%s\n' "$marker" >>"$copy/install-data/copyright"
chmod -R a-w "$copy"
touch "$work/before"
bash "$root/scripts/package.sh" --from "$copy" --out "$work/out" >"$work/package.log" 2>&1 \
  || { cat "$work/package.log"; fail "scripts/package.sh did not make a clean package"; }
grep -q "the build folder is only read" "$work/package.log" || fail "package.sh did not say the build folder is only read"
written="$(find "$copy" -newer "$work/before"; find "$build" -maxdepth 1 -newer "$work/before" -name 'install_manifest*')"
[ -z "$written" ] || fail "packaging wrote into the build folder: $written"
chmod -R u+w "$copy"
debs=("$work"/out/*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || fail "expected one package, found: ${debs[*]}"
deb="${debs[0]}"

depends="$(dpkg-deb -f "$deb" Depends)"
# From dpkg-shlibdeps (Qt's libraries with their versions), and the run-time modules it cannot see.
for needed in "libqt6quick6 (>=" "libqt6keychain1 (>=" "qml6-module-qtquick-controls" "fonts-noto-cjk"; do
  grep -qF "$needed" <<<"$depends" || fail "Depends lacks '$needed': $depends"
done
dpkg-deb -c "$deb" | grep -q "usr/bin/morvi-service" && fail "the stand-in is in the package"

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
app="$work/root/usr/bin/morvi-comic"
[ -x "$app" ] || fail "no usr/bin/morvi-comic in the package"
desktop-file-validate "$work/root/usr/share/applications/org.morvi.Comic.desktop" >"$work/desktop.log" 2>&1 || true
[ -s "$work/desktop.log" ] && { cat "$work/desktop.log"; fail "desktop-file-validate has something to say"; }
appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/org.morvi.Comic.metainfo.xml" \
  >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "appstreamcli validate failed"; }
# Nothing from the pedantic checks either, but the capital in the id, which the metainfo says it keeps.
grep -E "^[EWIP]:" "$work/appstream.log" | grep -v "cid-contains-uppercase-letter org.morvi.Comic$" \
  && { cat "$work/appstream.log"; fail "appstreamcli validate has something to say"; }
# The software stores cut a summary after 35 characters.
summary="$(sed -n 's|^ *<summary>\(.*\)</summary>$|\1|p' "$work/root/usr/share/metainfo/org.morvi.Comic.metainfo.xml")"
[ -n "$summary" ] && [ "${#summary}" -le 35 ] || fail "the summary has ${#summary} characters (35 at most): $summary"
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256 512x512; do
  png="$work/root/usr/share/icons/hicolor/$size/apps/org.morvi.Comic.png"
  file -b "$png" | grep -q "PNG image data, ${size/x/ x }," || fail "the $size icon is not a $size PNG: $(file -b "$png")"
done
grep -qF "$marker" "$work/root/usr/share/doc/morvi-comic/copyright" \
  || fail "the package holds the copyright of the build the copy came from, not the copy's"
# Relocatable: no file of the package names the build tree (RPATH, a compiled-in path, a generated
# file that kept one).
if grep -rlF -e "$build" -e "$copy" "$work/root" >"$work/paths.log"; then
  fail "these files name the build tree $build: $(cat "$work/paths.log")"
fi

# The unpacked app, started from the scratch folder, with no path into the build tree.
cd "$work/root"
bash "$root/tests/screenreader/run.sh" "$app" "$service" "$here/installed_app.py" zh-Hans 1180x820
