#!/usr/bin/env bash
# Times trevik-list against GNU find on the same tree (warm cache) and prints the ratios of time and of memory to the list's size.
# Usage: bench/walk_vs_find.sh [FOLDER/ [RUNS [extra trevik-list options...]]]   (default /usr/, 5 runs)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
folder="${1:-/usr/}"
runs="${2:-5}"
shift 2 2>/dev/null || shift $# 
build="${TREVIK_BUILD_DIR:-$here/build}"
cmake --build "$build" --target trevik-list >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

best() { sort -n | head -1; }
measure() {  # prints "seconds kilobytes" of the fastest of $runs runs
  for _ in $(seq "$runs"); do /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1; done | sort -n | head -1
}

find "$folder" -mindepth 1 -not -type d >/dev/null  # warm the cache
read -r t_find m_find < <(measure find "$folder" -mindepth 1 -not -type d -printf '%p\r\n')
read -r t_trevik m_trevik < <(measure "$build/src/cli/trevik-list" -q -s -b "$work/list" "$@" "$folder")
list_kb=$(( $(stat -c %s "$work/list.txt") / 1024 ))
entries=$(wc -l < "$work/list.txt")
echo "tree: $folder, $entries entries, list $list_kb KiB"
echo "find:        $t_find s, peak $m_find KiB"
echo "trevik-list: $t_trevik s, peak $m_trevik KiB"
awk -v a="$t_trevik" -v b="$t_find" -v m="$m_trevik" -v l="$list_kb" \
  'BEGIN { printf "time ratio trevik-list/find: %.2f\nmemory peak / list size: %.2f\n", (b > 0 ? a / b : 0), (l > 0 ? m / l : 0) }'
