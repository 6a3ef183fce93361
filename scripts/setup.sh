#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12. Installs nothing when all is present.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config clang-14 libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-svg-dev
  libgl-dev libvulkan-dev
  libplist-dev libxkbcommon-dev xkb-data
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libmuparser-dev libeigen3-dev
  xvfb xauth fonts-noto-color-emoji fonts-dejavu-core dbus dbus-x11
  xdotool openbox trayer scrot openssl wmctrl x11-utils clang-format xterm
  nodejs katex
  fonts-stix
  fonts-wqy-microhei
  cmark
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-randr0-dev libxcb-xinput-dev libxcb-xtest0-dev libxcb-composite0-dev libxcb-damage0-dev libxcb-xfixes0-dev
  qt6-webengine-dev qt6-image-formats-plugins libplist-utils
  zsh libxml2-utils qt6-webchannel-dev qt6-webengine-dev-tools
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us espeak-ng ffmpeg qt6-multimedia-dev imagemagick pulseaudio pulseaudio-utils
  xclip python3-dbusmock libglib2.0-bin libglib2.0-dev gvfs
  libxcb-xkb-dev x11-xkb-utils
  libicu-dev zlib1g-dev
  at-spi2-core libatspi2.0-dev pcmanfm-qt mousepad lxterminal featherpad
  stress-ng gdb
  python3 universal-ctags
  pulseaudio pulseaudio-utils libpulse-dev
  locales
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The Russian locale: the tests check that numbers read and write alike under its decimal comma.
if ! locale -a 2>/dev/null | grep -qx 'ru_RU.utf8'; then
  echo "setup: generating the ru_RU.UTF-8 locale"
  grep -qx 'ru_RU.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'ru_RU.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
