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
  # paste reads the X11 clipboard over a connection of its own
  libxcb1-dev
  # Qt's own texts in the user's language (dialog buttons, file dialogs)
  qt6-translations-l10n
  # run time: platform plugins and a font with Japanese glyphs
  qt6-wayland libqt6svg6 fonts-ipafont-gothic fonts-ipafont-mincho
  # run time: the desktop's opener for the help page and the maker's page
  xdg-utils
  # tests
  googletest libgtest-dev libgmock-dev
  xvfb xauth xdotool x11-utils xclip imagemagick python3-pil
  # bench/startup.sh: its stopwatch (bench/first_frame) and a session bus
  libx11-dev libxdamage-dev dbus-daemon
  # Windows: every source's syntax check and the cross-built Qt-free tests,
  # run under wine
  g++-mingw-w64-x86-64
  # saved icons checked with the desktops' readers and with Windows' own icon
  # loader (a cross-built program run under wine)
  python3-gi gir1.2-gdkpixbuf-2.0 g++-mingw-w64-x86-64-posix wine64
  # the short fuzz run: clang's libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  # function names in a sanitizer's report (llvm-symbolizer): clang is
  # installed without the packages it recommends, which would bring it
  llvm-14
  # the Debian package and its checks, the headless Wayland compositor
  dpkg-dev fakeroot file lintian desktop-file-utils appstream weston
  # the accessibility test: a private session bus, the AT-SPI registry and its
  # Python client; the manual-page checks (man -l, lexgrog)
  dbus at-spi2-core python3-pyatspi man-db
  # the help button's opener, also declared by the package
  xdg-utils
  # --- the Windows build and its checks under wine (scripts/build-windows.sh,
  # tests/wine): MinGW-w64's C and C++ compilers of the posix thread model
  # (scripts/windows-toolchain.sh builds Qt with them), and the Japanese
  # locale's source, from which the wine tests make a UTF-8 locale of their own
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix locales
  # --- end of the Windows block
)

bash "$(dirname "$0")/install-packages.sh" setup "${PACKAGES[@]}"
