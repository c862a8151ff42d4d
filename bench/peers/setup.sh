#!/usr/bin/env bash
# Installs the peer tools the benchmark kit compares against, and the floors'
# tools. Kept apart from the project's own set-up: nothing here is needed to
# build or test Tesmo.
set -euo pipefail

PACKAGES=(
  imagemagick            # convert-im6.q16
  python3-pil            # Pillow, run with /usr/bin/python3
  libvips-tools          # vipsthumbnail
  libjpeg-turbo-progs    # djpeg, the JPEG floor
  time                   # /usr/bin/time -v for peak memory
  valgrind               # callgrind, for instruction counts
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "bench setup: installing ${missing[*]}" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
