#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the editor (and only what it
# needs: not the tests, nor the converter) and starts it.
# Arguments are passed to the editor (a picture path, or "rapo").
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" "$here/build" --target tesmo
exec "$here/build/src/shell/tesmo" "$@"
