#!/usr/bin/env bash
# Sorts the share stand-in's seeded tree of each count of files once, and prints the time, the peak resident memory and the peak temporary space of the sorted runs.
#
# Usage: bench/sorted_runs.sh COUNT...   (e.g. 1000000 10000000 30000000)
# The build folder is $TREVIK_BUILD_DIR or build/ (built already, with the stand-in); the runs go to $TMPDIR (or
# /tmp) as trevik-list puts them there, the list beside them in a folder of its own, removed afterwards. The peak
# resident memory is read from /proc/PID/status (VmHWM), the temporary space is the sum of the sizes of the files
# without a name that the run holds (/proc/PID/fd) outside the lists' folder, both sampled every 0.2 s.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TREVIK_BUILD_DIR:-$here/build}"
server="$build/tests/support/share_server/trevik-share-stand-in"
list="$build/src/cli/trevik-list"
if [ ! -x "$server" ] || [ ! -x "$list" ]; then echo "build the stand-in and trevik-list in $build first" >&2; exit 2; fi
for n in "$@"; do
  mnt=$(mktemp -d "${TMPDIR:-/tmp}/trevik-sorted-mnt.XXXXXX")
  out=$(mktemp -d "${TMPDIR:-/tmp}/trevik-sorted-out.XXXXXX")
  "$server" --delay-us 0 --keep 3600 --synthetic "$n" --width 10 --depth 6 --per-folder 200 --seed 13 "$mnt" &
  srv=$!
  for _ in $(seq 100); do mountpoint -q "$mnt" && break; sleep 0.1; done
  start=$(date +%s.%N)
  "$list" -q -s -S --txt -b "$out/list" "$mnt/" &
  pid=$!
  peak_tmp=0 hwm=0
  while kill -0 "$pid" 2>/dev/null; do
    sum=0
    for f in /proc/"$pid"/fd/*; do
      target=$(readlink "$f" 2>/dev/null) || continue
      # The lists' own temporary files, beside them, are not the sort's.
      case "$target" in "$out/"*) continue ;; *"(deleted)") sum=$((sum + $(stat -L -c %s "$f" 2>/dev/null || echo 0))) ;; esac
    done
    [ "$sum" -gt "$peak_tmp" ] && peak_tmp=$sum
    now=$(awk '/VmHWM/ { print $2 }' /proc/"$pid"/status 2>/dev/null)
    [ -n "$now" ] && hwm=$now
    sleep 0.2
  done
  wait "$pid"
  status=$?
  end=$(date +%s.%N)
  bytes=$(stat -c %s "$out/list.txt" 2>/dev/null || echo 0)
  awk -v n="$n" -v s="$status" -v t="$(echo "$end - $start" | bc)" -v m="$hwm" -v p="$peak_tmp" -v b="$bytes" \
    -v lines="$(wc -l <"$out/list.txt" 2>/dev/null || echo 0)" 'BEGIN {
      printf "%d files: exit %d, %.2f s, peak %.1f MiB, temporary %.1f MiB (%.2f x the .txt of %.1f MiB), %d lines\n",
        n, s, t, m / 1024, p / 1048576, b ? p / b : 0, b / 1048576, lines }'
  rm -rf "$out"
  fusermount3 -u "$mnt" 2>/dev/null || umount "$mnt"
  kill "$srv" 2>/dev/null
  wait "$srv" 2>/dev/null
  rmdir "$mnt"
done
