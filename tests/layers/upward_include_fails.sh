#!/usr/bin/env bash
# Builds the listing library in a copy of the tree, first as it is and then with an include of the window layer
# planted in it, and passes only when the first build succeeds and the second fails on that include.
# Usage: upward_include_fails.sh SOURCE_DIR CMAKE GENERATOR CXX_COMPILER [CXX_COMPILER_LAUNCHER]
set -euo pipefail
source_dir="$1" cmake="$2" generator="$3" compiler="$4" launcher="${5:-}"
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
  ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"} -DTREVIK_BUILD_TESTS=OFF -DTREVIK_BUILD_BENCH=OFF \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; echo "The copy of the tree does not configure."; exit 1; }
if ! "$cmake" --build "$work/build" --target trevik_listing --parallel "${TREVIK_JOBS:-4}" >"$work/clean.log" 2>&1; then
  tail -n 30 "$work/clean.log"
  echo "The listing library does not build even without the planted include."
  exit 1
fi

# The engine, below the window, asks for the window's form.
planted="$work/tree/src/listing/listing_engine.cpp"
{ head -n 1 "$planted"; echo '#include "window/form.h"'; tail -n +2 "$planted"; } >"$planted.new"
mv "$planted.new" "$planted"
if "$cmake" --build "$work/build" --target trevik_listing --parallel "${TREVIK_JOBS:-4}" >"$work/planted.log" 2>&1; then
  echo "The listing library built with an include of the window layer planted in it."
  exit 1
fi
if ! grep -q 'window/form.h' "$work/planted.log"; then
  tail -n 30 "$work/planted.log"
  echo "The build with the planted include failed, but not on that include."
  exit 1
fi
echo "The build refused the planted include:"
grep -m 1 'window/form.h' "$work/planted.log"
