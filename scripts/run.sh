#!/usr/bin/env bash
# Sets up and builds (scripts/setup.sh), then opens the window on the folder given, if any.
# Usage: scripts/run.sh [FOLDER/]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" "$here/build" >&2
if [ -x "$here/build/src/app/trevik" ]; then
  exec "$here/build/src/app/trevik" "$@"
fi
exec "$here/build/src/cli/trevik-list" "$@"
