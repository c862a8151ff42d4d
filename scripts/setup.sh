#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Tesmo needs.
# Idempotent: packages already present are skipped, and apt is asked nothing when
# nothing is missing.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libpng-dev libjpeg62-turbo-dev
  # Qt's own texts in the user's language (dialog buttons, file dialogs)
  qt6-translations-l10n
  # run time: platform plugins and a font with Japanese glyphs
  qt6-wayland libqt6svg6 fonts-ipafont-gothic fonts-ipafont-mincho
  # tests
  googletest libgtest-dev libgmock-dev
  xvfb xauth xdotool x11-utils xclip imagemagick python3-pil
  # syntax check of the Windows-only sources
  g++-mingw-w64-x86-64
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
