#!/usr/bin/env bash
# Builds the fuzz targets with Clang's libFuzzer and runs them on their seed corpora plus new inputs.
# Usage: scripts/fuzz.sh [UNIT|all [SECONDS [libFuzzer options...]]]
#   scripts/fuzz.sh                    every target for 30 s
#   scripts/fuzz.sh wildcard 1800      the matcher for half an hour
#   scripts/fuzz.sh cpath 600 -jobs=4  four processes at once
# Units: wildcard html_escape code_page cpath cli_options. Environment:
# TREVIK_FUZZ_BUILD (build folder, default build-fuzz), TREVIK_JOBS.
# A crash or a broken invariant fails the run; the log then shows the input
# in hex, and the file that holds it stays in BUILD/fuzz-work/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TREVIK_FUZZ_BUILD:-$here/build-fuzz}"
units=(wildcard html_escape code_page cpath cli_options)
which="${1:-all}"
seconds="${2:-30}"
shift $(($# < 2 ? $# : 2))

if [ "$which" != all ]; then
  if [[ " ${units[*]} " != *" $which "* ]]; then
    echo "No fuzz target '$which'; the units are: ${units[*]}" >&2
    exit 2
  fi
  units=("$which")
fi

"$here/scripts/install-packages.sh" clang libclang-rt-14-dev
TREVIK_BUILD_TARGET=trevik_fuzz "$here/scripts/setup.sh" "$build" -DTREVIK_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTREVIK_BUILD_TESTS=OFF -DTREVIK_BUILD_BENCH=OFF

work="$build/fuzz-work"
failed=()
for unit in "${units[@]}"; do
  # New inputs go to a corpus of the build's own; the seeds in the
  # repository are only read.
  mkdir -p "$work/$unit"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$work/$unit-")
  [ -f "$here/tests/fuzz/$unit.dict" ] && options+=(-dict="$here/tests/fuzz/$unit.dict")
  echo "== fuzzing $unit for ${seconds} s"
  rm -f "$work/$unit"-crash-* "$work/$unit"-timeout-* "$work/$unit"-oom-* "$work/$unit"-leak-*
  if ! "$build/tests/fuzz/${unit}_fuzz" "${options[@]}" "$@" "$work/$unit" "$here/tests/fuzz/corpus/$unit"; then
    failed+=("$unit")
    for input in "$work/$unit"-*; do
      [ -f "$input" ] || continue
      echo "== $unit failed on $input, $(stat -c %s "$input") bytes:"
      od -A d -t x1z -v "$input"
    done
  fi
done

if ((${#failed[@]})); then
  echo "Fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "Fuzzing found no fault in: ${units[*]}"
