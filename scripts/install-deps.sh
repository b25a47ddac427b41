#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the app and the tests need.
# Idempotent and quiet when everything is already there. This is the only step that needs root:
# run as root it installs directly, run as a normal user it asks sudo, and only when something is
# missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev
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

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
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
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
