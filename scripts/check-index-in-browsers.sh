#!/usr/bin/env bash
# The index page in real browsers: the tests of tests/browser/ in headless Chromium (through puppeteer-core on the
# system's Chromium), those of odd names again in Firefox ESR headless as a second engine, and a page drawn by
# Firefox's own screenshot, with no driver between.
# Usage: scripts/check-index-in-browsers.sh [BUILD_DIR]   (installs what is missing: scripts/install-browser-tools.sh)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
list="$build/src/cli/trevik-list"
[ -x "$list" ] || { echo "no $list: build first (scripts/setup.sh)" >&2; exit 1; }
tools="$build/browser-tools"
"$here/scripts/install-browser-tools.sh" "$tools"

# The million entries' tree comes from the benchmark's generator.
bench_tree="$build/bench/trevik-bench-tree"
[ -x "$bench_tree" ] || cmake --build "$build" --target trevik-bench-tree >/dev/null
TREVIK_LIST="$list" TREVIK_BENCH_TREE="$bench_tree" TREVIK_NODE_MODULES="$tools/node_modules" \
  CHROMIUM="$(command -v chromium)" node --test --test-concurrency=1 "$here/tests/browser/"
# The second engine: the same tests of odd names in Firefox ESR, through WebDriver BiDi.
TREVIK_BROWSER=firefox TREVIK_LIST="$list" TREVIK_NODE_MODULES="$tools/node_modules" FIREFOX="$(command -v firefox-esr)" \
  node --test "$here/tests/browser/index_page.test.mjs"

# Firefox: a page of odd names drawn whole, its script run (the rows are there only when it ran under the policy).
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in/sub" "$work/home"
printf a >"$work/in/plain.txt"
printf b >"$work/in/\"><img src=x onerror=alert(1)>"
printf c >"$work/in/sub/日本語.txt"
"$list" -q -s --index -b "$work/list" "$work/in/"
HOME="$work/home" timeout 120 firefox-esr --headless --no-remote --profile "$work/home" --window-size=1000,600 \
  --screenshot "$work/firefox.png" "file://$work/list.index.html" >/dev/null 2>&1 || true
if [ ! -s "$work/firefox.png" ]; then
  echo "Firefox drew no screenshot of the index page" >&2
  exit 1
fi
echo "Firefox drew the index page ($(stat -c %s "$work/firefox.png") bytes of PNG)."
[ -z "${TREVIK_FIREFOX_SHOT:-}" ] || cp "$work/firefox.png" "$TREVIK_FIREFOX_SHOT"
