#!/usr/bin/env bash
# Installs every Debian package the build and its tests need that is missing, then configures and builds.
# Usage: scripts/setup.sh [BUILD_DIR [extra cmake arguments...]]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
shift || true

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libicu-dev libglib2.0-dev shared-mime-info
  libgtest-dev libgmock-dev
  fonts-ipafont-gothic util-linux locales
  # The tests of the installed files: man's formatter, bash's completion, the validators.
  groff-base bash-completion desktop-file-utils appstream
  xvfb openbox x11-utils
)
"$here/scripts/install-packages.sh" "${packages[@]}"

# Our own builds stop on any warning; a later argument can turn that off.
cmake -S "$here" -B "$build" -G Ninja -DTREVIK_WERROR=ON "$@"
cmake --build "$build" -j "${TREVIK_JOBS:-$(nproc)}"
