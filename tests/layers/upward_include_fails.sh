#!/usr/bin/env bash
# Builds a copy of the tree, first as it is and then with upward includes planted in it one at a time, and passes only
# when the clean builds succeed and each planted one fails on its include (the listing engine asking for the window's
# form; a test of the base asking for the window, the command line or the tests' support; a test of the run asking
# for the fake window), and when the layer check
# names the include that reaches up by a relative path, which the compiler finds beside the file.
# Usage: upward_include_fails.sh [SOURCE_DIR [CMAKE [GENERATOR [CXX_COMPILER [CXX_COMPILER_LAUNCHER]]]]]
set -euo pipefail
source_dir="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/../..}" && pwd)"
cmake="${2:-cmake}" generator="${3:-Ninja}" compiler="${4:-c++}" launcher="${5:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The whole checkout but its builds and its history, so that whatever the
# configuration reads is there.
mkdir "$work/tree"
for entry in "$source_dir"/* "$source_dir"/.[!.]*; do
  [ -e "$entry" ] || continue
  case "$(basename "$entry")" in build* | obj-* | .git) continue ;; esac
  cp -r "$entry" "$work/tree/"
done
"$cmake" -S "$work/tree" -B "$work/build" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
  ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"} -DTREVIK_BUILD_TESTS=ON -DTREVIK_BUILD_BENCH=OFF \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; echo "The copy of the tree does not configure."; exit 1; }

build() { "$cmake" --build "$work/build" --target "$1" --parallel "${TREVIK_JOBS:-4}" >"$work/build.log" 2>&1; }
for target in trevik_listing base_tests run_tests; do
  if ! build "$target"; then
    tail -n 30 "$work/build.log"
    echo "$target does not build even without a planted include."
    exit 1
  fi
done

# plant FILE HEADER: FILE (of the copy) includes HEADER after its banner line.
plant() {
  cp "$work/tree/$1" "$work/kept"
  { head -n 1 "$work/kept"; echo "#include \"$2\""; tail -n +2 "$work/kept"; } >"$work/tree/$1"
}
unplant() { cp "$work/kept" "$work/tree/$1"; }

failures=0
# refused TARGET FILE HEADER WHY: the build of TARGET with HEADER planted in FILE must fail on that include.
refused() {
  local target="$1" file="$2" header="$3" why="$4"
  plant "$file" "$header"
  if build "$target"; then
    echo "FAIL: $target built with \"$header\" planted in $file ($why)."
    failures=$((failures + 1))
  elif ! grep -q "$header" "$work/build.log"; then
    tail -n 30 "$work/build.log"
    echo "FAIL: the build of $target with \"$header\" planted in $file failed, but not on that include."
    failures=$((failures + 1))
  else
    echo "refused: \"$header\" in $file ($why): $(grep -m 1 "$header" "$work/build.log")"
  fi
  unplant "$file"
}
refused trevik_listing src/listing/listing_engine.cpp window/form.h "the engine, below the window"
refused base_tests tests/base/utf8_test.cpp window/form.h "a test of the base, below the window"
refused base_tests tests/base/utf8_test.cpp cli/cli_options.h "a test of the base, below the command line"
refused base_tests tests/base/utf8_test.cpp support/temp_tree.h "a test of the base, below the tests' support"
refused run_tests tests/run/run_controller_test.cpp support/window/fake_window.h "a test of the run, below the window's floor"

# The compiler looks beside the file first, so this one is the check's to refuse.
plant src/listing/listing_engine.cpp ../run/words.h
if check="$(bash "$work/tree/scripts/check-layers.sh" "$work/tree" 2>&1)"; then
  echo "FAIL: the layer check passed with \"../run/words.h\" planted in the listing engine."
  failures=$((failures + 1))
elif ! grep -q 'listing_engine.cpp:2: .*"../run/words.h"' <<<"$check"; then
  echo "$check"
  echo "FAIL: the layer check failed, but did not name \"../run/words.h\" in the listing engine."
  failures=$((failures + 1))
else
  echo "refused by the layer check: $(grep -m 1 'words.h' <<<"$check")"
fi
unplant src/listing/listing_engine.cpp
[ "$failures" -eq 0 ]
