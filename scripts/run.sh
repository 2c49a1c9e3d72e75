#!/usr/bin/env bash
# Sets up (scripts/setup.sh) and builds the window program alone, then opens it on the folder given, if any.
# Usage: scripts/run.sh [FOLDER/]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The tests and the benchmarks are built by scripts/test.sh; the window needs neither.
TREVIK_BUILD_TARGET=trevik "$here/scripts/setup.sh" "$here/build" >&2
exec "$here/build/src/app/trevik" "$@"
