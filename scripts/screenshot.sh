#!/usr/bin/env bash
# Renders the window to PNG on the offscreen platform: collapsed, and with the folder picker panel open.
# Usage: scripts/screenshot.sh OUT.png [OUT-open.png]   (the second defaults to OUT-open.png)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: $0 OUT.png [OUT-open.png]" >&2
  exit 2
fi
out="$(realpath -m "$1")"
open="$(realpath -m "${2:-${out%.png}-open.png}")"
build="${TREVIK_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DTREVIK_WERROR=ON >/dev/null
cmake --build "$build" --target window_qt_tests >/dev/null
# A neutral folder for the folder list, the same on every machine.
cd /usr/share
QT_QPA_PLATFORM=offscreen "$build/tests/window_qt_tests" --screenshot "$out" "$open"
echo "$out"
echo "$open"
