#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need, on Debian 12 and Debian 13.
# Idempotent and quiet when everything is already there. This is the only step that needs root:
# run as root it installs directly, run as a normal user it asks sudo, and only when something is
# missing.
set -euo pipefail

usage() {
  cat <<'TEXT'
Usage: bash scripts/install-deps.sh

Installs the Debian packages that the build, the app and the tests need and that are missing:
directly as root, through sudo as a normal user, and only when something is missing. Says nothing
when everything is there.

Options:
  -h, --help    show this help and do nothing else
TEXT
}
case "${1:-}" in
  "") ;;
  -h|--help) usage; exit 0 ;;
  *) echo "install-deps.sh: unknown argument '$1' (bash scripts/install-deps.sh --help)." >&2; exit 2 ;;
esac

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-declarative-dev qt6-declarative-dev-tools
  qt6-multimedia-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-5compat-dev qt6-svg-dev libqt6svg6
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml qml6-module-qtqml-workerscript
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qml6-module-qtmultimedia qml6-module-qt5compat-graphicaleffects
  qml6-module-qtquick-shapes qml6-module-qttest qml6-module-qtqml-models qml6-module-qt-labs-platform
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-dev
  libxcb1-dev libicu-dev libsimdjson-dev libsqlite3-dev libcpp-httplib-dev libssl-dev
  libqt6sql6-sqlite
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  dbus dbus-x11 gnome-keyring libsecret-tools
  xvfb at-spi2-core python3-pyatspi orca speech-dispatcher
  libgl1-mesa-dri libegl1 fonts-dejavu-core fonts-noto-cjk fonts-noto-color-emoji fonts-inter
  ffmpeg curl python3
  desktop-file-utils appstream lintian dpkg-dev file gzip
  tigervnc-standalone-server tigervnc-tools xauth x11-xserver-utils python3-cryptography
)

# Packages that only some releases have, taken where the release provides them: Debian 13 moved
# Qt's SVG image plugin out of libqt6svg6 into qt6-svg-plugins.
WHERE_PROVIDED=(qt6-svg-plugins)

# One dpkg-query for every package (one per package took 12-20 s on a busy machine). It names each
# package it knows with its state; one it does not know at all it leaves out (and says so on
# stderr), so whatever is not listed as installed is missing.
declare -A have=()
while read -r name state; do
  [ "$state" != "installed" ] || have["${name%%:*}"]=1
done < <(dpkg-query -W -f='${binary:Package} ${db:Status-Status}\n' "${PACKAGES[@]}" "${WHERE_PROVIDED[@]}" 2>/dev/null || true)
installed() { [ -n "${have[$1]:-}" ]; }
# Reads apt's whole answer before matching it: `grep -q` would stop reading at the first match and,
# under pipefail, the writer's broken pipe would turn a yes into a no.
provided() { [[ "$(LC_ALL=C apt-cache policy "$1" 2>/dev/null)" =~ Candidate:\ [^\(] ]]; }

missing=()
for p in "${PACKAGES[@]}"; do
  installed "$p" || missing+=("$p")
done
for p in "${WHERE_PROVIDED[@]}"; do
  if ! installed "$p" && provided "$p"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing ${#missing[@]} missing package(s): ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Installing packages needs root: run this as root once, or install sudo." >&2
    exit 1
  fi
  as_root=(sudo DEBIAN_FRONTEND=noninteractive)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
# Asked again now that the package lists are fresh: a system that never fetched them knew of none.
for p in "${WHERE_PROVIDED[@]}"; do
  if ! installed "$p" && provided "$p" && [[ " ${missing[*]} " != *" $p "* ]]; then
    missing+=("$p")
  fi
done
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
