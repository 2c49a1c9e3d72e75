#!/usr/bin/env bash
# Installs every Debian package the build needs that is missing, then configures and builds.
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
)
# shellcheck source=scripts/install-missing.sh
. "$here/scripts/install-missing.sh"
install_missing "${packages[@]}"

cmake -S "$here" -B "$build" -G Ninja "$@"
cmake --build "$build" -j "${TREVIK_JOBS:-$(nproc)}"
