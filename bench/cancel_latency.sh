#!/usr/bin/env bash
# Measures how soon a run on the share stand-in ends once cancelled at random moments of its walk: Ctrl-C and SIGTERM to trevik-list, "中止" in the window.
#
# Usage: bench/cancel_latency.sh [options]
#   --delays "MS..."   the delays of a request to measure at (default "1 200"), a fraction allowed
#   --samples N        signals per delay and kind: SIGINT, SIGTERM and the window's press (default 20)
#   --files N, --folders N
#                      the share's tree (default 20000 files in 2000 folders, fan-out 6, depth 6, seed 13)
#   --tree-dir DIR     where the tree is kept (default: $TMPDIR or /tmp)
#   --seed N           the seed of the random moments (default 1)
#   --kinds "KINDS"    which cancels to measure, of SIGINT, SIGTERM and window (default all three)
#   --list PATH        the trevik-list to measure instead of the build's (an older one, to compare with)
# Every sample mounts the share afresh, nothing cached (every lookup a round trip), runs
# `trevik-list -s --lst --htm --txt` (or the window with all three outputs) into a folder that holds an
# older list, and cancels it at a moment drawn uniformly from 20 ms to 60 % of an uncancelled run
# (at most 3 s in); a run that has ended by then is left out, and said so. For trevik-list the time is from the signal to the process's end, which includes
# the requests its workers still have in flight; for the window, from the press to the run's return to
# "終了" (the window stays open). Each sample checks the exit status, that nothing was written and that
# the older list is intact (a moment that falls after the walk, while the lists are written, keeps the
# .lst and .htm finished before it, as a cancel does, and is named so). Prints every sample, then the median, the 90th percentile and the largest.
# The build folder is $TREVIK_BUILD_DIR or build/; it is built with $TREVIK_JOBS (default 6) jobs.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TREVIK_BUILD_DIR:-$here/build}"

delays="1 200" samples=20 files=20000 folders=2000 tree_dir="${TMPDIR:-/tmp}" seed=1
kinds="SIGINT SIGTERM window" other_list=""
while (($#)); do
  case "$1" in
    --delays) delays="$2" ;;
    --samples) samples="$2" ;;
    --files) files="$2" ;;
    --folders) folders="$2" ;;
    --tree-dir) tree_dir="$2" ;;
    --seed) seed="$2" ;;
    --kinds) kinds="$2" ;;
    --list) other_list="$(realpath "$2")" ;;
    *) echo "cancel_latency.sh: unknown option $1 (see the head of this script)" >&2; exit 2 ;;
  esac
  shift 2
done
export QT_QPA_PLATFORM=offscreen

"$here/scripts/install-packages.sh" libfuse3-dev fuse3 pkg-config util-linux
[ -f "$build/CMakeCache.txt" ] || "$here/scripts/setup.sh" "$build"
# A build configured before libfuse3 was there looks for it again.
grep -q '^FUSE3_FOUND:INTERNAL=1' "$build/CMakeCache.txt" || cmake "$build" >/dev/null
cmake --build "$build" -j "${TREVIK_JOBS:-6}" --target trevik-list trevik-bench-tree trevik-bench-window \
  trevik-share-stand-in >/dev/null
list="${other_list:-$build/src/cli/trevik-list}"
window="$build/bench/trevik-bench-window"
server="$build/tests/support/share_server/trevik-share-stand-in"

work="$(mktemp -d)"
mnt="$work/share"
cleanup() {
  # Lazily: the workers of a cancelled run may still wait for their last answers.
  mountpoint -q "$mnt" 2>/dev/null && fusermount3 -u -z "$mnt"
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$mnt"

if [ ! -c /dev/fuse ]; then echo "cancel_latency.sh: left out: there is no /dev/fuse"; exit 0; fi
command -v fusermount3 >/dev/null || { echo "cancel_latency.sh: left out: fusermount3 is missing"; exit 0; }
tree="$tree_dir/trevik-bench-share-tree-$files-$folders-6-6-13"
if [ ! -e "$tree.done" ]; then
  rm -rf "$tree"
  "$build/bench/trevik-bench-tree" --files "$files" --folders "$folders" --fanout 6 --depth 6 --seed 13 "$tree" >/dev/null
  touch "$tree.done"
fi
if ! "$server" --delay-us 0 "$tree" "$mnt" 2>"$work/mount.err"; then
  echo "cancel_latency.sh: left out: FUSE cannot mount here: $(head -1 "$work/mount.err")"
  exit 0
fi
fusermount3 -u "$mnt"

now_ns() { date +%s%N; }
mount_share() { "$server" --delay-us "$1" --keep 0 "$tree" "$mnt"; }
unmount_share() { fusermount3 -u -z "$mnt"; }
# A fresh output folder with an older list in it.
older="the older list"$'\r'
fresh_out() {
  rm -rf "$work/out"
  mkdir "$work/out"
  printf '%s\n' "$older" >"$work/out/list.txt"
}
# The older list is intact and nothing else is there, but the lists that a cancel while writing (the
# .txt last) let the run finish before it.
kept_older() {
  [ "$(cat "$work/out/list.txt")" = "$older" ] || return 1
  local name
  for name in $(ls -A "$work/out"); do
    case "$name" in list.txt | list.lst | list.htm) ;; *) return 1 ;; esac
  done
}
# The median, the 90th percentile and the largest of the numbers on standard input.
summary() {
  sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "no samples"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    p = v[int(0.9 * NR + 0.999)]
    printf "median %.0f ms, 90th percentile %.0f ms, largest %.0f ms (%d samples)\n", m, p, v[NR], NR }'
}

RANDOM=$seed
failures=0
echo "machine: $(nproc) cores, $(uname -sr); tree: $files files in $folders folders; trevik-list: $list"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for delay in $delays; do
  delay_us=$(awk -v ms="$delay" 'BEGIN { printf "%d", ms * 1000 }')
  # How long an uncancelled run takes, to draw the moments from; runs longer than 3.75 s are not waited for.
  mount_share "$delay_us"
  fresh_out
  start=$(now_ns)
  timeout 3.75 "$list" -q -s -b "$work/out/list" --lst --htm --txt "$mnt/" || true
  whole_ms=$(( ($(now_ns) - start) / 1000000 ))
  unmount_share
  most_ms=$(( whole_ms * 6 / 10 < 3000 ? whole_ms * 6 / 10 : 3000 ))
  echo
  echo "== $delay ms a request: an uncancelled run takes ${whole_ms} ms$([ "$whole_ms" -ge 3700 ] && echo " or more"); moments drawn from 20 to $most_ms ms"
  for kind in $kinds; do
    : >"$work/$kind.times"
    for ((k = 0; k < samples; ++k)); do
      moment_ms=$(( RANDOM * 32768 + RANDOM ))
      # Not before the first 20 ms: the signals are caught from then on.
      moment_ms=$(( most_ms > 20 ? 20 + moment_ms % (most_ms - 20) : 20 ))
      mount_share "$delay_us"
      fresh_out
      if [ "$kind" = window ]; then
        line=$("$window" --all --cancel-after "$moment_ms" "$mnt/" "$work/out/list" 2>"$work/err") && status=0 || status=$?
        ms=$(cut -d' ' -f1 <<<"$line")
        expected=0
        [ "$status" -eq 3 ] && early=yes || early=""
      else
        "$list" -q -s -b "$work/out/list" --lst --htm --txt "$mnt/" 2>"$work/err" &
        pid=$!
        sleep "$(awk -v ms="$moment_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
        signalled=$(now_ns)
        kill -s "${kind#SIG}" "$pid" 2>/dev/null && early="" || early=yes
        wait "$pid" && status=0 || status=$?
        ms=$(awk -v ns=$(( $(now_ns) - signalled )) 'BEGIN { printf "%.1f", ns / 1e6 }')
        [ "$kind" = SIGINT ] && expected=130 || expected=143
        # A run that ended whole came past its last turn before the signal (it may still have been
        # there to take the signal, not yet reaped).
        [ "$status" -eq 0 ] && early=yes
      fi
      verdict=ok
      [ -e "$work/out/list.lst" ] && verdict="ok, while writing: the lists finished before it stay"
      if [ -n "$early" ]; then verdict="left out: the run had ended before it"
      elif [ "$status" -ne "$expected" ]; then verdict="exit $status, not $expected: $(head -c 200 "$work/err")"
      elif ! kept_older; then verdict="the older list did not survive: $(ls -A "$work/out" | tr '\n' ' ')"
      fi
      unmount_share
      case "$verdict" in ok*) echo "$ms" >>"$work/$kind.times" ;; left*) ;; *) failures=$((failures + 1)) ;; esac
      printf '%s at %5d ms: ended %s ms after it (%s)\n' "$kind" "$moment_ms" "$ms" "$verdict"
    done
    echo "$kind, $delay ms a request: $(summary <"$work/$kind.times")"
  done
done
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg); samples that failed their checks: $failures"
[ "$failures" -eq 0 ]
