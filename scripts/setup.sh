#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Tesmo needs.
# Idempotent: packages already present are skipped, and apt is asked nothing when
# nothing is missing.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libpng-dev libjpeg62-turbo-dev libgif-dev
  # Qt's own texts in the user's language (dialog buttons, file dialogs)
  qt6-translations-l10n
  # run time: platform plugins and a font with Japanese glyphs
  qt6-wayland libqt6svg6 fonts-ipafont-gothic fonts-ipafont-mincho
  # tests
  googletest libgtest-dev libgmock-dev
  xvfb xauth xdotool x11-utils xclip imagemagick python3-pil
  # syntax check of the Windows-only sources
  g++-mingw-w64-x86-64
  # the short fuzz run: clang's libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  # the Debian package and its checks, the headless Wayland compositor
  dpkg-dev fakeroot file lintian desktop-file-utils appstream weston
)

bash "$(dirname "$0")/install-packages.sh" setup "${PACKAGES[@]}"
