#!/usr/bin/env bash
# Cross-builds Trevik for Windows with MinGW-w64 and runs its tests under Wine (the window's on an Xvfb display), once
# under code page 1252 and once under 932.
# Usage: scripts/test-windows.sh [BUILD_DIR [extra cmake arguments...]]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$here/build-windows}")"
shift || true
jobs="${TREVIK_JOBS:-$(nproc)}"

# The window's tests need an X server for Wine, a font with Japanese in it, and one that has both Japanese and
# a true backslash for the paths (IPA draws U+005C as "¥", Noto CJK as "\").
"$here/scripts/install-packages.sh" cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine wine64 locales \
  xvfb fonts-ipafont-gothic fonts-noto-cjk

source "$here/scripts/windows-env.sh"
make_japanese_locale
build_windows "$here" "$build" "$jobs" "$@"

start_display
status=0
# Every test that had to run again, so that one that passes only now and then
# is seen at the end of the log and not hidden by its second run.
reran=()
for run in "1252 C.UTF-8" "932 ja_JP.UTF-8"; do
  set -- $run
  # A prefix of its own for each code page, its services started in that
  # locale, as a Japanese Windows is booted in Japanese: in the prefix the
  # other pass had booted, every window test under 932 took some 20 s
  # instead of under one.
  LC_ALL="$2" start_wine "$build/wineprefix-$1"
  echo "== the tests under Wine, code page $1 (LC_ALL=$2)"
  if ! LC_ALL="$2" TREVIK_EXPECTED_CODE_PAGE="$1" ctest --test-dir "$build" --output-on-failure -j "$jobs"; then
    # Now and then Wine fails to start a test program at all (it fails in a
    # hundredth of a second with no output); the failed ones run once more,
    # and that second run decides.
    failed_log="$build/Testing/Temporary/LastTestsFailed.log"
    first=()
    [ -f "$failed_log" ] && mapfile -t first < <(cut -d: -f2- "$failed_log")
    echo "== running the failed tests once more, code page $1"
    again=""
    if ! LC_ALL="$2" TREVIK_EXPECTED_CODE_PAGE="$1" \
      ctest --test-dir "$build" --output-on-failure --rerun-failed; then
      status=1
      [ -f "$failed_log" ] && again="$(cut -d: -f2- "$failed_log")"
    fi
    for name in "${first[@]}"; do
      if grep -qxF -- "$name" <<<"$again"; then
        reran+=("code page $1: $name (failed again)")
      else
        reran+=("code page $1: $name (passed only when run again)")
      fi
    done
  fi
done
if ((${#reran[@]})); then
  echo "== tests that failed and were run again:"
  printf '  %s\n' "${reran[@]}"
fi
exit "$status"
