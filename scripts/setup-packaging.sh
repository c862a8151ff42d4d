#!/usr/bin/env bash
# Installs the Debian 12 packages that building and checking Tesmo's Debian package
# and running the display tests need: dpkg-shlibdeps and fakeroot for the package,
# lintian and the desktop and AppStream validators for checking it, weston for the
# Wayland smoke test. Idempotent: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  # building the package (dpkg-shlibdeps works out the dependencies)
  dpkg-dev fakeroot file
  # checking it
  lintian desktop-file-utils appstream
  # display tests: a headless Wayland compositor (Qt's plugin is in qt6-wayland)
  weston qt6-wayland
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup-packaging: installing ${missing[*]}" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
