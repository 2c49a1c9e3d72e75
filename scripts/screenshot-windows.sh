#!/usr/bin/env bash
# Renders the Windows window to PNG under Wine on an Xvfb display, once under code page 1252 and once under 932:
# collapsed, with the folder picker panel open, and its two kinds of message box (completion, an error naming a path).
# Usage: scripts/screenshot-windows.sh [OUT_DIR]   (default docs/)
# Writes OUT_DIR/window-windows-CP.png, window-windows-CP-open.png, message-windows-CP.png,
# message-windows-CP-error.png and the collapsed window at 96, 120, 144, 168 and 192 DPI,
# window-windows-CP-dpiN.png, for CP 1252 and 932.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${1:-$here/docs}")"
build="$(realpath -m "${TREVIK_WINDOWS_BUILD_DIR:-$here/build-windows}")"
jobs="${TREVIK_JOBS:-$(nproc)}"

"$here/scripts/install-packages.sh" cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine wine64 locales \
  xvfb fonts-ipafont-gothic fonts-noto-cjk imagemagick
source "$here/scripts/windows-env.sh"
make_japanese_locale
build_windows "$here" "$build" "$jobs" -- window_win32_tests >/dev/null

start_display
scratch="$(mktemp -d)"
mkdir -p "$out"
for run in "1252 C.UTF-8" "932 ja_JP.UTF-8"; do
  set -- $run
  LC_ALL="$2" start_wine "$build/picture-wineprefix-$1"
  trap 'wineserver -k >/dev/null 2>&1 || true; kill "$TREVIK_XVFB_PID" 2>/dev/null || true; rm -rf "$scratch"' EXIT
  # A neutral folder for the folder list, the same in every fresh prefix; the
  # fields as the Linux pictures have them, in Windows's form.
  (cd "$WINEPREFIX/drive_c/windows" &&
    LC_ALL="$2" wine "$build/bin/window_win32_tests.exe" --screenshot "$(winepath -w "$scratch/collapsed.bmp")" \
      "$(winepath -w "$scratch/open.bmp")" "$(winepath -w "$scratch/completed.bmp")" \
      "$(winepath -w "$scratch/error.bmp")" 'C:\Users\user\Documents\' 'http://fileserver/share/' \
      'C:\Users\user\Documents\Tovmark')
  # The collapsed window at each density that Windows offers up to 200 %: the text must fit at every one.
  for dpi in 96 120 144 168 192; do
    LC_ALL="$2" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    (cd "$WINEPREFIX/drive_c/windows" &&
      LC_ALL="$2" wine "$build/bin/window_win32_tests.exe" --screenshot "$(winepath -w "$scratch/dpi-$dpi.bmp")" \
        "$(winepath -w "$scratch/unused-open.bmp")" "$(winepath -w "$scratch/unused-completed.bmp")" \
        "$(winepath -w "$scratch/unused-error.bmp")" 'C:\Users\user\Documents\*.*' 'http://fileserver/share/' \
        'C:\Users\user\Documents\Tovmark')
    convert "$scratch/dpi-$dpi.bmp" -strip "$out/window-windows-$1-dpi$dpi.png"
    echo "$out/window-windows-$1-dpi$dpi.png"
  done
  wineserver -k >/dev/null 2>&1 || true
  # No time stamp or other chunk that would change a picture from one run to the next.
  convert "$scratch/collapsed.bmp" -strip "$out/window-windows-$1.png"
  convert "$scratch/open.bmp" -strip "$out/window-windows-$1-open.png"
  convert "$scratch/completed.bmp" -strip "$out/message-windows-$1.png"
  convert "$scratch/error.bmp" -strip "$out/message-windows-$1-error.png"
  for f in window-windows-$1.png window-windows-$1-open.png message-windows-$1.png message-windows-$1-error.png; do
    echo "$out/$f"
  done
done
