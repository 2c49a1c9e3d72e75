#!/usr/bin/env bash
# Measures how soon a sorted run ends after SIGTERM once it holds a given amount of memory: the cancel must not wait for what the run holds.
#
# Usage: bench/cancel_held.sh [options]
#   --held "MB..."   the resident sizes to signal at (default "300 1000 2000")
#   --samples N      signals per size (default 5)
#   --at "S..."      signal at these moments (seconds after the start) instead of at sizes: with --levels 18 a
#                    run of some 5 million entries, whose moments after its walk fall in the sort (the resident
#                    size and the number of threads at the moment are printed: the sort's keys are made on
#                    every core)
#   --levels N       levels of the maze of links that the run walks (default 20: some 2^20 paths of 20 files)
#   --list PATH      the trevik-list to measure instead of the build's (an older one, to compare with)
# The run is `trevik-list -q -s -S -b out/list MAZE/0/`, where every level links to the next twice, so the list
# grows for as long as the run is let go on. Once its resident memory reaches the size, it gets SIGTERM; the
# time is from the signal to the process's end (which includes the system taking back its memory: about 0.1 s a
# GB on the machine this was written on). SIGKILL at the same sizes gives that floor: the system's own end of the
# process, with nothing of the program's. Each sample checks the exit status (143, 137) and that out/ holds only
# the older list.
# The build folder is $TREVIK_BUILD_DIR or build/; it is built with $TREVIK_JOBS (default 6) jobs.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TREVIK_BUILD_DIR:-$here/build}"
held="300 1000 2000" samples=5 levels=20 other_list="" moments=""
while (($#)); do
  case "$1" in
    --held) held="$2" ;;
    --samples) samples="$2" ;;
    --levels) levels="$2" ;;
    --at) moments="$2" ;;
    --list) other_list="$(realpath "$2")" ;;
    *) echo "cancel_held.sh: unknown option $1 (see the head of this script)" >&2; exit 2 ;;
  esac
  shift 2
done
[ -f "$build/CMakeCache.txt" ] || "$here/scripts/setup.sh" "$build"
cmake --build "$build" -j "${TREVIK_JOBS:-6}" --target trevik-list >/dev/null
list="${other_list:-$build/src/cli/trevik-list}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for ((l = 0; l <= levels; ++l)); do
  mkdir -p "$work/maze/$l"
  for ((f = 0; f < 20; ++f)); do : >"$work/maze/$l/f$f"; done
  if ((l < levels)); then ln -s "../$((l + 1))" "$work/maze/$l/a"; ln -s "../$((l + 1))" "$work/maze/$l/b"; fi
done
older="the older list"$'\r'
now_ns() { date +%s%N; }
rss_mb() { awk '/^VmRSS/ { print int($2 / 1024) }' "/proc/$1/status" 2>/dev/null; }
summary() {
  sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "no samples"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.0f ms, largest %.0f ms (%d samples)\n", m, v[NR], NR }'
}

failures=0
if [ -n "$moments" ]; then
  echo "machine: $(nproc) cores, $(uname -sr); trevik-list: $list; a maze of $levels levels"
  for at in $moments; do
    for ((k = 0; k < samples; ++k)); do
      rm -rf "$work/out" && mkdir "$work/out" && printf '%s\n' "$older" >"$work/out/list.txt"
      "$list" -q -s -S -b "$work/out/list" "$work/maze/0/" 2>"$work/err" &
      pid=$!
      sleep "$at"
      reached=$(rss_mb "$pid") || reached=""
      threads=$( (ls "/proc/$pid/task" 2>/dev/null || true) | wc -l)
      signalled=$(now_ns)
      kill -s TERM "$pid" 2>/dev/null || true
      wait "$pid" && status=0 || status=$?
      ms=$(awk -v ns=$(( $(now_ns) - signalled )) 'BEGIN { printf "%.1f", ns / 1e6 }')
      verdict=ok
      if [ "$status" -eq 0 ]; then verdict="left out: the run had ended"
      elif [ "$status" -ne 143 ]; then verdict="exit $status: $(head -c 200 "$work/err")"; failures=$((failures + 1))
      elif [ "$(ls -A "$work/out")" != list.txt ] || [ "$(cat "$work/out/list.txt")" != "$older" ]; then
        verdict="the older list did not survive alone"; failures=$((failures + 1))
      fi
      printf 'SIGTERM at %s s (%s MB, %s threads): ended %s ms after it (%s)\n' "$at" "${reached:-?}" "$threads" "$ms" "$verdict"
    done
  done
  echo "samples that failed their checks: $failures"
  [ "$failures" -eq 0 ]
  exit
fi
echo "machine: $(nproc) cores, $(uname -sr), $(awk '/MemAvailable/ { print int($2 / 1048576) }' /proc/meminfo) GB available; trevik-list: $list"
for mb in $held; do
 for signal in TERM KILL; do
  : >"$work/times"
  for ((k = 0; k < samples; ++k)); do
    rm -rf "$work/out" && mkdir "$work/out" && printf '%s\n' "$older" >"$work/out/list.txt"
    "$list" -q -s -S -b "$work/out/list" "$work/maze/0/" 2>"$work/err" &
    pid=$!
    reached=""
    while reached=$(rss_mb "$pid") && [ -n "$reached" ] && [ "$reached" -lt "$mb" ]; do sleep 0.005; done
    signalled=$(now_ns)
    kill -s "$signal" "$pid" 2>/dev/null || true
    wait "$pid" && status=0 || status=$?
    ms=$(awk -v ns=$(( $(now_ns) - signalled )) 'BEGIN { printf "%.1f", ns / 1e6 }')
    verdict=ok
    if [ -z "$reached" ]; then verdict="left out: the run ended before it held $mb MB"
    elif [ "$status" -ne "$([ "$signal" = TERM ] && echo 143 || echo 137)" ]; then
      verdict="exit $status: $(head -c 200 "$work/err")"
    elif [ "$(ls -A "$work/out")" != list.txt ] || [ "$(cat "$work/out/list.txt")" != "$older" ]; then
      verdict="the older list did not survive alone: $(ls -A "$work/out" | tr '\n' ' ')"
    fi
    case "$verdict" in ok) echo "$ms" >>"$work/times" ;; left*) ;; *) failures=$((failures + 1)) ;; esac
    printf 'SIG%s at %5s MB held: ended %s ms after it (%s)\n' "$signal" "${reached:-?}" "$ms" "$verdict"
  done
  echo "SIG$signal, $mb MB held: $(summary <"$work/times")"
 done
done
echo "samples that failed their checks: $failures"
[ "$failures" -eq 0 ]
