#!/usr/bin/env bash
# Times the index page of a million entries in headless Chromium (and Firefox ESR): first rows, searches, a folder of 100,000 files
# opened, the heap, and the page's size against the .txt list of the same run; takes its screenshots.
# Usage: bench/index_page.sh [--files N] [--big N] [--shots DIR] [--keep]
#   --files N   entries in all (default 1,000,000), of which --big N (default 100,000) in one folder, "big"
#   --shots DIR where the screenshots go (docs/ for the ones README shows; none by default)
#   --keep      the tree stays in $TMPDIR (default /tmp) for the next run
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
files=1000000 big=100000 shots="" keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files="$2"; shift 2 ;;
    --big) big="$2"; shift 2 ;;
    --shots) shots="$(mkdir -p "$2" && cd "$2" && pwd)"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
build="${TREVIK_BUILD_DIR:-$here/build}"
cmake --build "$build" -j "${TREVIK_JOBS:-6}" --target trevik-list trevik-bench-tree >/dev/null
tools="$build/browser-tools"
"$here/scripts/install-browser-tools.sh" "$tools"

tree="${TMPDIR:-/tmp}/trevik-index-bench-$files-$big"
if [ ! -d "$tree/tree" ]; then
  rm -rf "$tree"
  mkdir -p "$tree"
  # The share's mix of names, sizes and dates (bench/make_tree.cpp), and one folder of many files.
  "$build/bench/trevik-bench-tree" --files $((files - big)) --folders $((files / 20)) --facts "$tree/tree"
  "$build/bench/trevik-bench-tree" --files "$big" --folders 1 --seed 5 --facts "$tree/tree/big"
fi
[ "$keep" -eq 1 ] || trap 'rm -rf "$tree"' EXIT
out="$(mktemp -d)"
trap 'rm -rf "$out"; [ "$keep" -eq 1 ] || rm -rf "$tree"' EXIT

/usr/bin/time -f '%e %M' -o "$out/time" "$build/src/cli/trevik-list" -q -s --txt --index -b "$out/list" "$tree/tree/"
read -r seconds peak <"$out/time"
txt=$(stat -c %s "$out/list.txt")
page=$(stat -c %s "$out/list.index.html")
echo "trevik-list --txt --index: $seconds s, peak $((peak / 1024)) MiB"
echo "page $page bytes, .txt $txt bytes: $(awk -v p="$page" -v t="$txt" 'BEGIN { printf "%.2f", p / t }') x the .txt"
TREVIK_NODE_MODULES="$tools/node_modules" FIREFOX="$(command -v firefox-esr)" \
  node "$here/bench/index_page_measure.mjs" "$out/list.index.html" big $shots
