#!/usr/bin/env bash
# Installs what the window needs (scripts/setup.sh with TREVIK_SETUP=window), builds the window program alone, then
# opens it on the folder given, if any. It needs a display: without one it says so and stops at once.
# Usage: scripts/run.sh [FOLDER/]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Nothing is installed or built for a window that cannot be shown; a platform asked for by name
# (QT_QPA_PLATFORM=offscreen, vnc) needs no display of the desktop's.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display to open the window on (DISPLAY, WAYLAND_DISPLAY); scripts/test.sh builds trevik-list, which lists without one" >&2
  exit 1
fi
# A build of its own, without the tests and the benchmarks, which scripts/test.sh builds in build/.
TREVIK_SETUP=window TREVIK_BUILD_TARGET=trevik "$here/scripts/setup.sh" "$here/build-window" \
  -DTREVIK_BUILD_TESTS=OFF -DTREVIK_BUILD_BENCH=OFF >&2
exec "$here/build-window/src/app/trevik" "$@"
