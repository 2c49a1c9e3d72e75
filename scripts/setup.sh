#!/usr/bin/env bash
# Installs every Debian package the build needs that is missing, then configures and builds.
# Usage: scripts/setup.sh [BUILD_DIR [extra cmake arguments...]]
# Environment: TREVIK_JOBS (parallel jobs), TREVIK_EXTRA_PACKAGES, TREVIK_BUILD_TARGET.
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
# Callers that need more (the fuzz build: Clang) name it here.
read -r -a extra <<<"${TREVIK_EXTRA_PACKAGES:-}"
packages+=("${extra[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "These packages are missing: ${missing[*]}" >&2
      echo "Installing them needs root: run this script as root, or install sudo first." >&2
      exit 1
    fi
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests of names in a code page other than UTF-8 run in this locale; they
# make one of their own when it is missing, so failing here is no error.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.eucjp'; then
  as_root=""
  [ "$(id -u)" -eq 0 ] || as_root="$(command -v sudo || true)"
  if [ "$(id -u)" -eq 0 ] || [ -n "$as_root" ]; then
    $as_root localedef -i ja_JP -f EUC-JP ja_JP.EUC-JP ||
      echo "Could not make the locale ja_JP.EUC-JP; the tests will make their own." >&2
  fi
fi

cmake -S "$here" -B "$build" -G Ninja "$@"
# TREVIK_BUILD_TARGET builds one target instead of everything.
cmake --build "$build" -j "${TREVIK_JOBS:-$(nproc)}" ${TREVIK_BUILD_TARGET:+--target "$TREVIK_BUILD_TARGET"}
