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

bash "$(dirname "$0")/../../scripts/install-packages.sh" bench-setup "${PACKAGES[@]}"
