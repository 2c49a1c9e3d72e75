#!/usr/bin/env bash
# Renders the Windows window to PNG under Wine on an Xvfb display: collapsed, and with the folder picker panel open.
# Usage: scripts/screenshot-windows.sh OUT.png [OUT-open.png]   (the second defaults to OUT-open.png)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: $0 OUT.png [OUT-open.png]" >&2
  exit 2
fi
out="$(realpath -m "$1")"
open="$(realpath -m "${2:-${out%.png}-open.png}")"
build="$(realpath -m "${TREVIK_WINDOWS_BUILD_DIR:-$here/build-windows}")"
jobs="${TREVIK_JOBS:-$(nproc)}"

"$here/scripts/install-packages.sh" cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine wine64 \
  xvfb fonts-ipafont-gothic imagemagick
source "$here/scripts/windows-env.sh"
build_windows "$here" "$build" "$jobs" -- window_win32_tests >/dev/null

start_display
start_wine "$build/picture-wineprefix"
scratch="$(mktemp -d)"
trap 'wineserver -k >/dev/null 2>&1 || true; kill "$TREVIK_XVFB_PID" 2>/dev/null || true; rm -rf "$scratch"' EXIT
# A neutral folder for the folder list, the same in every fresh prefix; the
# fields as the Linux pictures have them, in Windows's form.
cd "$WINEPREFIX/drive_c/windows"
wine "$build/bin/window_win32_tests.exe" --screenshot "$(winepath -w "$scratch/collapsed.bmp")" \
  "$(winepath -w "$scratch/open.bmp")" 'C:\Users\user\Documents\' 'http://fileserver/share/' \
  'C:\Users\user\Documents\Tovmark'
# No time stamp or other chunk that would change a picture from one run to the next.
convert "$scratch/collapsed.bmp" -strip "$out"
convert "$scratch/open.bmp" -strip "$open"
echo "$out"
echo "$open"
