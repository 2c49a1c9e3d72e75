#!/usr/bin/env bash
# Installs what the index page's browser tests need: Debian's Chromium and Firefox ESR, Node.js, and the npm packages
# of tests/browser/package.json (puppeteer-core, which drives the system's Chromium) into DIR/node_modules.
# Usage: scripts/install-browser-tools.sh DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:?usage: scripts/install-browser-tools.sh DIR}"
packages=(chromium firefox-esr)
# A machine that has a Node.js of its own (20 or later) keeps it; otherwise Debian's.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
"$here/scripts/install-packages.sh" "${packages[@]}"
mkdir -p "$dir"
# Installed anew only when the package list changed; no lock file, so that no registry's address is kept.
if ! cmp -s "$here/tests/browser/package.json" "$dir/package.json" || [ ! -d "$dir/node_modules/puppeteer-core" ]; then
  cp "$here/tests/browser/package.json" "$dir/package.json"
  (cd "$dir" && npm install --no-package-lock --no-audit --no-fund --loglevel=error)
fi
