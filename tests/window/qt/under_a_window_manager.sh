#!/usr/bin/env bash
# Runs the window's placement tests on a real X server (Xvfb) with a real window manager (openbox),
# whose frame arrives only after the window is shown. Skips (77) when either is missing.
# Usage: under_a_window_manager.sh TEST_BINARY GTEST_FILTER
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/x_server.sh"
binary="$1"
filter="$2"
for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed" >&2
    exit 77
  fi
done
work="$(mktemp -d)"
cleanup() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" || exit 1
# A home of its own for the window manager and the window alike: nothing of a test may land in the user's home.
export HOME="$work"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
# The window manager owns the screen's selection once it manages windows.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
QT_QPA_PLATFORM=xcb "$binary" --gtest_filter="$filter"
