#!/usr/bin/env bash
# Starts the window on an X server (Xvfb) with a session bus and the desktop's accessibility bus, and reads it as a
# screen reader does (screen_reader.py). Skips (77), saying why, when a piece is not installed: scripts/setup.sh
# installs them all.
# Usage: screen_reader.sh TABLE_PROGRAM TREVIK_PROGRAM
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/x_server.sh"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
launcher=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb dbus-launch "$launcher"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed" >&2
    exit 77
  fi
done
# Debian's own Python, which has pyatspi; another python3 first on PATH may not.
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "skipped: /usr/bin/python3 has no pyatspi (python3-pyatspi)" >&2
  exit 77
fi
work="$(mktemp -d)"
cleanup() {
  [ -n "${bus:-}" ] && kill "$bus" 2>/dev/null
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" || exit 1
# A home of its own: dbus-launch keeps each bus's address under ~/.dbus/, and nothing of a test may land in the
# user's home.
export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
eval "$(dbus-launch --sh-syntax)"
"$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
bus=$!
# The accessibility bus is up once the X root window carries its address.
for _ in $(seq 100); do
  xprop -root AT_SPI_BUS 2>/dev/null | grep -q '=' && break
  sleep 0.1
done
/usr/bin/python3 "$here/screen_reader.py" "$@"
