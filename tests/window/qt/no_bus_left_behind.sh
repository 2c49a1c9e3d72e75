#!/usr/bin/env bash
# Starts the window program on a real X server (Xvfb) as a user without a session bus, lets its window come up, ends
# it, and checks that no D-Bus process it caused is left: without care, D-Bus "autolaunches" a dbus-daemon through
# the X display for Qt's accessibility, and that daemon outlives the window. Skips (77) when Xvfb is missing.
# Usage: no_bus_left_behind.sh TREVIK_BINARY
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/x_server.sh"
binary="$1"
for tool in Xvfb xwininfo pgrep; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed" >&2
    exit 77
  fi
done
work="$(mktemp -d)"
# Every process started for this run carries the mark in its environment, which is how the check tells them from
# the buses of others on this machine.
mark="trevik-no-bus-$$-$RANDOM"
# The processes of this run that belong to D-Bus, one "pid command" a line.
buses_of_this_run() {
  local pid
  for pid in $(pgrep -f 'dbus-daemon|dbus-launch|at-spi'); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "TREVIK_RUN_MARK=$mark"; then
      echo "$pid $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"
    fi
  done
}
cleanup() {
  [ -n "${window:-}" ] && kill "$window" 2>/dev/null
  local pid
  for pid in $(buses_of_this_run | cut -d' ' -f1); do kill "$pid" 2>/dev/null; done
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" || exit 1
mkdir -p "$work/home"
# A user's environment without a session bus: no DBUS_SESSION_BUS_ADDRESS, no XDG_RUNTIME_DIR.
env -i PATH=/usr/bin:/bin HOME="$work/home" DISPLAY="$DISPLAY" TREVIK_RUN_MARK="$mark" \
  "$binary" "$work/" >"$work/trevik.log" 2>&1 &
window=$!
shown=no
for _ in $(seq 300); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Trevik"'; then
    shown=yes
    break
  fi
  kill -0 "$window" 2>/dev/null || break
  sleep 0.1
done
if [ "$shown" != yes ]; then
  echo "the window did not come up:" >&2
  cat "$work/trevik.log" >&2
  exit 1
fi
# A round trip through the window's own event loop: by then it has made every connection of its start.
xwininfo -root -tree >/dev/null
during=$(buses_of_this_run)
kill "$window"
wait "$window" 2>/dev/null
window=
after=$(buses_of_this_run)
status=0
if [ -n "$during" ]; then
  echo "D-Bus processes started for the window:" >&2
  echo "$during" >&2
  status=1
fi
if [ -n "$after" ]; then
  echo "D-Bus processes left behind by the window:" >&2
  echo "$after" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "no D-Bus process started or left behind"
exit "$status"
