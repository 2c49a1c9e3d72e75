#!/usr/bin/env bash
# Builds the project, tests and benchmarks included, with warnings as errors, in each build type with
# each compiler asked for: a warning that only one optimiser or one compiler gives stops it here. Nothing is run.
# Usage: scripts/build-types.sh [COMPILER:TYPE[:programs]...]   (default: gcc and clang, each of Debug,
#        RelWithDebInfo, MinSizeRel and Release); the builds go to build-types/COMPILER-TYPE. With ":programs" a
#        build makes the libraries and the programs alone, without the tests and the benchmark.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builds=("$@")
if ((${#builds[@]} == 0)); then
  for compiler in gcc clang; do
    for type in Debug RelWithDebInfo MinSizeRel Release; do builds+=("$compiler:$type"); done
  done
fi

"$here/scripts/install-packages.sh" clang
for build in "${builds[@]}"; do
  IFS=: read -r compiler type scope <<<"$build"
  parts=()
  case "${scope:-all}" in
    all) ;;
    programs) parts=(-DTREVIK_BUILD_TESTS=OFF -DTREVIK_BUILD_BENCH=OFF) ;;
    *) echo "unknown part '$scope' in '$build': programs, or nothing for everything" >&2; exit 2 ;;
  esac
  case "$compiler" in
    gcc) cc=gcc cxx=g++ ;;
    clang) cc=clang cxx=clang++ ;;
    *) echo "unknown compiler '$compiler' in '$build': gcc or clang" >&2; exit 2 ;;
  esac
  case "$type" in
    Debug | RelWithDebInfo | MinSizeRel | Release) ;;
    *) echo "unknown build type '$type' in '$build'" >&2; exit 2 ;;
  esac
  dir="$here/build-types/$compiler-$type"
  mkdir -p "$dir"
  echo "== $compiler $type${scope:+ ($scope)}"
  if ! CC="$cc" CXX="$cxx" "$here/scripts/setup.sh" "$dir" -DCMAKE_BUILD_TYPE="$type" "${parts[@]}" >"$dir.log" 2>&1; then
    tail -n 200 "$dir.log" >&2
    echo "the $type build with $compiler failed; the whole log is $dir.log" >&2
    exit 1
  fi
done
