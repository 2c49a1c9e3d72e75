#!/usr/bin/env bash
# Times trevik-list and the window against find, fd and find | sort -f on one generated tree, alternating them in one run; prints medians, ratios and memory peaks, warm and cold.
#
# Usage: bench/compare.sh [options]
#   --runs N          rounds on the warm tree (default 7); each round runs every command once, in turn
#   --cold-runs N     rounds on a cold cache (default 3; 0 leaves the cold part out)
#   --files N, --folders N, --fanout N, --depth N, --seed N
#                     the tree (default 500000 files in 25000 folders, fan-out 6, depth 6, seed 13)
#   --tree-dir DIR    where generated trees and images are kept (default: $TMPDIR or /tmp)
#   --baseline DIR    also time the trevik-list (and trevik-bench-window) found in DIR, as "today"
#   --locale NAME     LC_ALL for every command, the sorts above all (default: LC_ALL, else LANG, else C.UTF-8)
#   --only "LABELS"   time only these commands (labels as printed, blank-separated)
#   --share MS        time on the share stand-in instead (tests/support/share_server/share_server.cpp: every request answered after MS
#                     milliseconds, a fraction allowed), in its two client modes, mounted afresh for every run;
#                     the local parts run too only with --with-local
#   --share-runs N    rounds on the share (default 3); --share-files N, --share-folders N shape its tree
#                     (default 20000 files in 2000 folders, fan-out 6, depth 6, seed 13)
#   --huge COUNTS     time on the stand-in's seeded tree instead, for each count of files (blank- or comma-separated,
#                     k and M allowed: "1M,10M,30M"): no file on disk, every name computed from its path; rows find,
#                     txt, sorted, all3 and all3-sorted, with their peak resident memory, each run on a fresh mount;
#                     the local parts run too only with --with-local
#   --huge-runs N     rounds of each count (default 1); --huge-delay MS, the stand-in's delay a request (default 0);
#                     --huge-keep S, how long the kernel keeps names and attributes (default 3600);
#                     --huge-width N, --huge-depth N, --huge-per-folder N shape it (default 10, 6, 200)
# The build folder is $TREVIK_BUILD_DIR or build/; it is built with $TREVIK_JOBS (default 6) jobs.
# The cold part needs root, losetup, unshare and mkfs.ext4; it is left out, saying why, when one is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TREVIK_BUILD_DIR:-$here/build}"

runs=7 cold_runs=3 files=500000 folders=25000 fanout=6 depth=6 seed=13
tree_dir="${TMPDIR:-/tmp}" baseline="" locale_name="${LC_ALL:-${LANG:-C.UTF-8}}" only_labels=""
share_ms="" share_runs=3 share_files=20000 share_folders=2000 with_local=""
huge="" huge_runs=1 huge_delay=0 huge_keep=3600 huge_width=10 huge_depth=6 huge_per_folder=200
while (($#)); do
  case "$1" in
    --huge) huge="$2" ;;
    --huge-runs) huge_runs="$2" ;;
    --huge-delay) huge_delay="$2" ;;
    --huge-keep) huge_keep="$2" ;;
    --huge-width) huge_width="$2" ;;
    --huge-depth) huge_depth="$2" ;;
    --huge-per-folder) huge_per_folder="$2" ;;
    --share) share_ms="$2" ;;
    --share-runs) share_runs="$2" ;;
    --share-files) share_files="$2" ;;
    --share-folders) share_folders="$2" ;;
    --with-local) with_local=yes; shift; continue ;;
    --runs) runs="$2" ;;
    --cold-runs) cold_runs="$2" ;;
    --files) files="$2" ;;
    --folders) folders="$2" ;;
    --fanout) fanout="$2" ;;
    --depth) depth="$2" ;;
    --seed) seed="$2" ;;
    --tree-dir) tree_dir="$2" ;;
    --baseline) baseline="$(cd "$2" && pwd)" ;;
    --locale) locale_name="$2" ;;
    --only) only_labels="$2" ;;
    *) echo "compare.sh: unknown option $1 (see the head of this script)" >&2; exit 2 ;;
  esac
  shift 2
done
export LC_ALL="$locale_name"
export QT_QPA_PLATFORM=offscreen

# The peak memory comes from GNU time, the peer from fd, the cold cache from
# an ext4 image on a loop device.
"$here/scripts/install-packages.sh" time fd-find e2fsprogs util-linux mount
# The share stand-in is built on libfuse3 and mounted with its fusermount3.
{ [ -n "$share_ms" ] || [ -n "$huge" ]; } && "$here/scripts/install-packages.sh" libfuse3-dev fuse3 pkg-config
# A fresh clone has no build yet: the project's own set-up makes one.
[ -f "$build/CMakeCache.txt" ] || "$here/scripts/setup.sh" "$build"
if [ -n "$share_ms" ] || [ -n "$huge" ]; then
  # A build configured before libfuse3 was there looks for it again.
  grep -q '^FUSE3_FOUND:INTERNAL=1' "$build/CMakeCache.txt" || cmake "$build" >/dev/null
fi
share_target=""
{ [ -n "$share_ms" ] || [ -n "$huge" ]; } && grep -q '^FUSE3_FOUND:INTERNAL=1' "$build/CMakeCache.txt" &&
  share_target=trevik-share-stand-in
cmake --build "$build" -j "${TREVIK_JOBS:-6}" --target trevik-list trevik-bench-tree trevik-bench-window $share_target >/dev/null
list="$build/src/cli/trevik-list"
window="$build/bench/trevik-bench-window"
fd="$(command -v fdfind || command -v fd || true)"

work="$(mktemp -d)"
cleanup() {
  # A share left mounted by an interrupted run is let go before its folder goes.
  for m in "$work/share" "$work/huge"; do
    [ -d "$m" ] && mountpoint -q "$m" && fusermount3 -u -z "$m"
  done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# One tree, made once for its parameters and kept in $tree_dir.
make_tree() {
  local dir="$1"
  shift
  if [ ! -e "$dir.done" ]; then
    rm -rf "$dir"
    "$build/bench/trevik-bench-tree" "$@" "$dir" >/dev/null
    touch "$dir.done"
  fi
}

params="$files-$folders-$fanout-$depth-$seed"
tree="$tree_dir/trevik-bench-tree-$params"
if { [ -z "$share_ms" ] && [ -z "$huge" ]; } || [ -n "$with_local" ]; then
  make_tree "$tree" --files "$files" --folders "$folders" --fanout "$fanout" --depth "$depth" --seed "$seed"
fi

# One measured run: "SECONDS KIB" of the command's wall time and peak resident memory.
timed() {
  local mem="$work/mem" t0 t1
  t0=$(date +%s%N)
  if ! /usr/bin/time -f %M -o "$mem" sh -c "$1" </dev/null; then
    echo "compare.sh: this command failed: $1" >&2
    [ -s "$work/window.err" ] && cat "$work/window.err" >&2
    exit 1
  fi
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000 )) $(tail -1 "$mem")" | awk '{ printf "%.4f %d\n", $1 / 1e6, $2 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

labels=() refs=() commands=()
add() { labels+=("$1"); refs+=("$2"); commands+=("$3"); }

out="$work/out"
mkdir -p "$out"
T="$tree/"
add find "" "exec find '$tree' -type f > '$out/find'"
[ -n "$fd" ] && add fd "" "exec '$fd' -u -t f . '$tree' > '$out/fd'"
add find-sort "" "find '$tree' -type f | sort -f > '$out/find-sort'"
add txt find "exec '$list' -q -s -b '$out/txt' --txt '$T'"
has_jobs=""
"$list" --help 2>&1 | grep -q -- --jobs && has_jobs=yes
[ -n "$has_jobs" ] && add txt-jobs1 find "exec '$list' -q -s --jobs 1 -b '$out/txt-jobs1' --txt '$T'"
add all3 find "exec '$list' -q -s -b '$out/all3' --lst --htm --txt '$T'"
add sorted find-sort "exec '$list' -q -s -S -b '$out/sorted' --txt '$T'"
# The table of the files against find's own facts of each file (its date formatting is slower still, so
# the seconds since 1970 stand in for it).
add find-printf "" "exec find '$tree' -type f -printf '%p\\t%s\\t%T@\\n' > '$out/find-printf'"
"$list" --help 2>&1 | grep -q -- --csv && add csv find-printf "exec '$list' -q -s -b '$out/csv' --csv '$T'"
# The table of the folders with the files and bytes below each, against du's apparent sizes of every folder.
add du "" "exec du --apparent-size -b '$tree' > '$out/du'"
"$list" --help 2>&1 | grep -q -- --csv && add csv-folders du "exec '$list' -q -s -d -b '$out/csv-folders' --csv '$T'"
add window txt "exec '$window' '$T' '$out/window' > '$work/window.out' 2> '$work/window.err'"
if [ -n "$baseline" ]; then
  add today-txt find "exec '$baseline/trevik-list' -q -s -b '$out/today-txt' --txt '$T'"
  [ -n "$has_jobs" ] && add today-txt-jobs1 find "exec '$baseline/trevik-list' -q -s --jobs 1 -b '$out/today-txt-jobs1' --txt '$T'"
  add today-all3 find "exec '$baseline/trevik-list' -q -s -b '$out/today-all3' --lst --htm --txt '$T'"
  add today-sorted find-sort "exec '$baseline/trevik-list' -q -s -S -b '$out/today-sorted' --txt '$T'"
  "$baseline/trevik-list" --help 2>&1 | grep -q -- --csv &&
    add today-csv find-printf "exec '$baseline/trevik-list' -q -s -b '$out/today-csv' --csv '$T'"
  "$baseline/trevik-list" --help 2>&1 | grep -q -- --csv &&
    add today-csv-folders du "exec '$baseline/trevik-list' -q -s -d -b '$out/today-csv-folders' --csv '$T'"
  [ -x "$baseline/trevik-bench-window" ] &&
    add today-window today-txt "exec '$baseline/trevik-bench-window' '$T' '$out/today-window' > '$work/window.out' 2> '$work/window.err'"
fi

# Appends "SECONDS KIB" per run of each command to $work/PREFIX.LABEL; window runs also log their own line.
# Each round starts one command further on, so that no command always runs
# right after the same other one (on a cold cache above all).
run_rounds() {
  local prefix="$1" rounds="$2" runner="$3" r k i n=${#labels[@]}
  for ((r = 0; r < rounds; r++)); do
    for ((k = 0; k < n; k++)); do
      i=$(((r + k) % n))
      if [ -n "$only_labels" ] && [[ " $only_labels " != *" ${labels[$i]} "* ]]; then continue; fi
      # The label's own files only: "txt" is a prefix of "txt-jobs1".
      rm -f "$out/${labels[$i]}" "$out/${labels[$i]}".*
      "$runner" "${commands[$i]}" >>"$work/$prefix.${labels[$i]}"
      case "${labels[$i]}" in *window) cat "$work/window.out" >>"$work/$prefix.${labels[$i]}.own" ;; esac
    done
  done
}

report() {
  local prefix="$1" i label ref t m
  declare -A med=()
  for i in "${!labels[@]}"; do
    label="${labels[$i]}"
    [ -s "$work/$prefix.$label" ] || continue
    if [ -s "$work/$prefix.$label.own" ]; then
      # The window's own time, from the press of "開始" to the completion message.
      med[$label]=$(awk '{ print $1 }' "$work/$prefix.$label.own" | median)
    else
      med[$label]=$(awk '{ print $1 }' "$work/$prefix.$label" | median)
    fi
  done
  printf '%-14s %9s %9s %9s %-10s %8s %10s\n' command median min max "ratio to" ratio "peak MiB"
  for i in "${!labels[@]}"; do
    label="${labels[$i]}" ref="${refs[$i]}"
    [ -n "${med[$label]:-}" ] || continue
    read -r t_min t_max < <(awk '{ print $1 }' "$work/$prefix.$label" | sort -g | awk 'NR == 1 { a = $1 } { b = $1 } END { print a, b }')
    if [ -s "$work/$prefix.$label.own" ]; then
      read -r t_min t_max < <(awk '{ print $1 }' "$work/$prefix.$label.own" | sort -g | awk 'NR == 1 { a = $1 } { b = $1 } END { print a, b }')
    fi
    m=$(awk '{ print $2 }' "$work/$prefix.$label" | median)
    if [ -n "$ref" ] && [ -n "${med[$ref]:-}" ]; then
      ratio=$(awk -v a="${med[$label]}" -v b="${med[$ref]}" 'BEGIN { printf "%.2f", a / b }')
    else
      ref="" ratio=""
    fi
    printf '%-14s %9.3f %9.3f %9.3f %-10s %8s %10.1f\n' "$label" "${med[$label]}" "$t_min" "$t_max" "$ref" "$ratio" \
      "$(awk -v k="$m" 'BEGIN { print k / 1024 }')"
  done
  for label in window today-window; do
    [ -s "$work/$prefix.$label.own" ] || continue
    echo "$label: longest gap between two event-loop turns $(awk '{ print $2 }' "$work/$prefix.$label.own" | sort -g | tail -1) ms" \
      "(median of runs $(awk '{ print $2 }' "$work/$prefix.$label.own" | median) ms), turns per run $(awk '{ print $3 }' "$work/$prefix.$label.own" | median)," \
      "then the message box's own first turn $(awk '{ print $4 }' "$work/$prefix.$label.own" | median) ms"
  done
  if [ -n "${med[fd]:-}" ] && [ -n "${med[txt]:-}" ]; then
    echo "txt / fd: $(awk -v a="${med[txt]}" -v b="${med[fd]}" 'BEGIN { printf "%.2f", a / b }')"
  fi
  if [ -n "${med[txt-jobs1]:-}" ] && [ -n "${med[today-txt-jobs1]:-}" ]; then
    echo "txt-jobs1 / today-txt-jobs1: $(awk -v a="${med[txt-jobs1]}" -v b="${med[today-txt-jobs1]}" 'BEGIN { printf "%.2f", a / b }')"
  fi
  if [ -n "${med[txt]:-}" ] && [ -n "${med[today-txt]:-}" ]; then
    echo "txt / today-txt: $(awk -v a="${med[txt]}" -v b="${med[today-txt]}" 'BEGIN { printf "%.2f", a / b }')"
  fi
}

echo "machine: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')), $(uname -sr)"
echo "locale: LC_ALL=$LC_ALL; fd: ${fd:-not installed}"

# Why the stand-in cannot be mounted here, or nothing.
stand_in_missing() {
  if [ ! -c /dev/fuse ]; then echo "there is no /dev/fuse"
  elif ! command -v fusermount3 >/dev/null; then echo "fusermount3 is missing"
  elif [ ! -x "$1" ]; then echo "the stand-in was not built (libfuse3-dev is missing)"
  fi
}
# Why the mount that the function $1 makes at $2 is refused here, or nothing; a mount made is let go at once.
mount_refused() {
  if "$1" 2>"$work/mount.err"; then fusermount3 -u "$2"
  else echo "FUSE cannot mount here: $(head -1 "$work/mount.err")"
  fi
}
# One run of the command $3 timed on a fresh mount that the function $1 makes at $2; the mount and the
# unmount are outside the timed part.
timed_on_mount() {
  "$1" || { echo "compare.sh: the stand-in would not mount" >&2; exit 1; }
  timed "$3"
  fusermount3 -u "$2"
}

# The seeded tree: the stand-in computes every name from its path, so a tree of tens of millions of files
# costs neither disk nor a table; mounted afresh for every run, outside the timed part.
if [ -n "$huge" ]; then
  server="$build/tests/support/share_server/trevik-share-stand-in" mnt="$work/huge"
  mkdir -p "$mnt"
  huge_skip="$(stand_in_missing "$server")"
  delay_us=$(awk -v ms="$huge_delay" 'BEGIN { printf "%d", ms * 1000 }')
  huge_mount() {
    "$server" --delay-us "$delay_us" --keep "$huge_keep" --synthetic "$huge_files" --width "$huge_width" \
      --depth "$huge_depth" --per-folder "$huge_per_folder" --seed 13 "$mnt"
  }
  huge_files=1
  [ -n "$huge_skip" ] || huge_skip="$(mount_refused huge_mount "$mnt")"
  echo
  if [ -n "$huge_skip" ]; then
    echo "== seeded tree: left out ($huge_skip)"
  else
    huge_timed() { timed_on_mount huge_mount "$mnt" "$1"; }
    saved_labels=("${labels[@]}") saved_refs=("${refs[@]}") saved_commands=("${commands[@]}")
    H="$mnt/"
    labels=() refs=() commands=()
    add find "" "exec find '$mnt' -type f > '$out/find'"
    add txt find "exec '$list' -q -s -b '$out/txt' --txt '$H'"
    add sorted txt "exec '$list' -q -s -S -b '$out/sorted' --txt '$H'"
    add all3 txt "exec '$list' -q -s -b '$out/all3' --lst --htm --txt '$H'"
    add all3-sorted sorted "exec '$list' -q -s -S -b '$out/all3-sorted' --lst --htm --txt '$H'"
    for huge_files in ${huge//,/ }; do
      case "$huge_files" in
        *[kK]) huge_files=$((${huge_files%?} * 1000)) ;;
        *M) huge_files=$((${huge_files%M} * 1000000)) ;;
      esac
      echo "== seeded tree of $huge_files files ($huge_per_folder a folder, width $huge_width, depth $huge_depth)," \
        "$huge_delay ms a request, answers kept $huge_keep s; $huge_runs rounds; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
      rm -f "$work"/huge"$huge_files".*
      run_rounds "huge$huge_files" "$huge_runs" huge_timed
      echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
      report "huge$huge_files"
      for label in txt sorted all3 all3-sorted; do
        [ -e "$out/$label.txt" ] || continue
        n=$(wc -l <"$out/$label.txt")
        [ "$n" -eq "$huge_files" ] && v="as asked" || v="NOT the $huge_files asked"
        echo "$label: $n lines ($v), .txt $(awk -v b="$(stat -c %s "$out/$label.txt")" 'BEGIN { printf "%.1f MiB", b / 1048576 }')"
      done
      [ -e "$out/find" ] && echo "find: $(wc -l <"$out/find") files"
      # The sorted list holds the unsorted one's lines, each once: compared in the bytes' order.
      if [ -e "$out/txt.txt" ] && [ -e "$out/sorted.txt" ]; then
        cmp -s <(LC_ALL=C sort -S 25% -T "$work" "$out/txt.txt") <(LC_ALL=C sort -S 25% -T "$work" "$out/sorted.txt") &&
          echo "sorted and txt lists: the same lines" || echo "sorted and txt lists: NOT the same lines"
      fi
      for label in all3 all3-sorted; do
        ref=txt
        [ "$label" = all3-sorted ] && ref=sorted
        [ -e "$out/$label.txt" ] && [ -e "$out/$ref.txt" ] || continue
        cmp -s "$out/$ref.txt" "$out/$label.txt" && echo "$ref and $label lists: identical" || echo "$ref and $label lists: DIFFER"
      done
      # The lists of one count are not kept for the next: at 30 million the three outputs are some 10 GB.
      rm -f "$out"/*
      echo
    done
    labels=("${saved_labels[@]}") refs=("${saved_refs[@]}") commands=("${saved_commands[@]}")
  fi
  [ -n "$with_local" ] || [ -n "$share_ms" ] || exit 0
fi

# The share: the stand-in shows its tree read-only at $work/share, every request answered after the
# delay, mounted afresh for every run (the mount and the unmount are not timed), in two client modes.
if [ -n "$share_ms" ]; then
  server="$build/tests/support/share_server/trevik-share-stand-in" mnt="$work/share"
  delay_us=$(awk -v ms="$share_ms" 'BEGIN { printf "%d", ms * 1000 }')
  share_skip="$(stand_in_missing "$server")"
  share_tree="$tree_dir/trevik-bench-share-tree-$share_files-$share_folders-6-6-13"
  mkdir -p "$mnt"
  share_mount() { "$server" --delay-us "$delay_us" --keep "$share_keep" "$share_tree" "$mnt"; }
  share_keep=0
  if [ -z "$share_skip" ]; then
    make_tree "$share_tree" --files "$share_files" --folders "$share_folders" --fanout 6 --depth 6 --seed 13
    share_skip="$(mount_refused share_mount "$mnt")"
  fi
  echo
  if [ -n "$share_skip" ]; then
    echo "== share: left out ($share_skip)"
  else
    share_timed() { timed_on_mount share_mount "$mnt" "$1"; }
    saved_labels=("${labels[@]}") saved_refs=("${refs[@]}") saved_commands=("${commands[@]}")
    S="$mnt/"
    labels=() refs=() commands=()
    add find "" "exec find '$mnt' -type f > '$out/find'"
    [ -n "$fd" ] && add fd "" "exec '$fd' -u -t f . '$mnt' > '$out/fd'"
    add txt fd "exec '$list' -q -s -b '$out/txt' --txt '$S'"
    add txt-jobs1 txt "exec '$list' -q -s --jobs 1 -b '$out/txt-jobs1' --txt '$S'"
    add all3 fd "exec '$list' -q -s -b '$out/all3' --lst --htm --txt '$S'"
    "$list" --help 2>&1 | grep -q -- --csv && add csv txt "exec '$list' -q -s -b '$out/csv' --csv '$S'"
    "$list" --help 2>&1 | grep -q -- --csv && add csv-folders txt "exec '$list' -q -s -d -b '$out/csv-folders' --csv '$S'"
    [ -n "$baseline" ] && "$baseline/trevik-list" --help 2>&1 | grep -q -- --csv &&
      add today-csv-folders txt "exec '$baseline/trevik-list' -q -s -d -b '$out/today-csv-folders' --csv '$S'"
    [ -n "$baseline" ] && add today-txt fd "exec '$baseline/trevik-list' -q -s -b '$out/today-txt' --txt '$S'"
    for share_keep in 0 30; do
      case $share_keep in
        0) mode="nothing cached (every lookup a round trip)" ;;
        *) mode="answers kept ${share_keep} s" ;;
      esac
      echo "== share, $share_ms ms a request, $mode; $share_files files in $share_folders folders; $share_runs rounds; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
      run_rounds "share$share_keep" "$share_runs" share_timed
      echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
      report "share$share_keep"
      [ -e "$out/find" ] && echo "lines: find $(wc -l <"$out/find"), trevik-list $(wc -l <"$out/txt.txt")"
      for label in txt-jobs1 all3 today-txt; do
        [ -e "$out/$label.txt" ] || continue
        cmp -s "$out/txt.txt" "$out/$label.txt" && echo "txt and $label lists: identical" || echo "txt and $label lists: DIFFER"
      done
      [ -e "$out/csv-folders.csv" ] && [ -e "$out/today-csv-folders.csv" ] && { cmp -s "$out/csv-folders.csv" "$out/today-csv-folders.csv" && echo "csv-folders and today-csv-folders tables: identical" || echo "csv-folders and today-csv-folders tables: DIFFER"; }
      echo
    done
    labels=("${saved_labels[@]}") refs=("${saved_refs[@]}") commands=("${saved_commands[@]}")
  fi
  [ -n "$with_local" ] || exit 0
fi
echo "tree: $tree ($files files, $folders folders, fan-out $fanout, depth $depth, seed $seed)"

find "$tree" -type f >/dev/null  # warm the cache
find "$tree" -type f >/dev/null
echo
echo "== warm cache, $runs rounds; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
run_rounds warm "$runs" timed
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
txt_bytes=$(stat -c %s "$out/txt.txt" 2>/dev/null || echo 0)
report warm
awk -v b="$txt_bytes" 'BEGIN { printf ".txt size: %.1f MiB; memory targets: unsorted <= %.1f MiB, sorted <= %.1f MiB\n", b / 1048576, b / 1048576 + 20, 2 * b / 1048576 + 20 }'
[ -e "$out/find" ] && echo "lines: find $(wc -l <"$out/find"), trevik-list $(wc -l <"$out/txt.txt")"
for label in txt-jobs1 all3 today-txt; do
  [ -e "$out/$label.txt" ] || continue
  cmp -s "$out/txt.txt" "$out/$label.txt" && echo "txt and $label lists: identical" || echo "txt and $label lists: DIFFER"
done
[ -e "$out/today-sorted.txt" ] && { cmp -s "$out/sorted.txt" "$out/today-sorted.txt" && echo "sorted and today-sorted lists: identical" || echo "sorted and today-sorted lists: DIFFER"; }
[ -e "$out/csv-folders.csv" ] && [ -e "$out/today-csv-folders.csv" ] && { cmp -s "$out/csv-folders.csv" "$out/today-csv-folders.csv" && echo "csv-folders and today-csv-folders tables: identical" || echo "csv-folders and today-csv-folders tables: DIFFER"; }

# The cold cache: an ext4 image on a loop device with direct I/O, mounted afresh for every run, so
# that neither the image's pages nor the file system's caches survive from one run to the next.
cold_skip=""
if ((cold_runs == 0)); then cold_skip="not asked for"
elif [ "$(id -u)" -ne 0 ]; then cold_skip="needs root for losetup and mount"
else
  for tool in losetup unshare mkfs.ext4 mount umount; do
    command -v "$tool" >/dev/null || cold_skip="$tool is missing"
  done
fi
if [ -z "$cold_skip" ]; then
  image="$tree_dir/trevik-bench-cold-$params.img"
  mnt="$work/mnt"
  mkdir -p "$mnt"
  if [ ! -e "$image.done" ]; then
    rm -f "$image"
    truncate -s 4G "$image"
    mkfs.ext4 -q -F -N $((files + folders + 1000)) "$image"
    unshare -m sh -c "mount -o loop '$image' '$mnt' && '$build/bench/trevik-bench-tree' --files $files --folders $folders \
      --fanout $fanout --depth $depth --seed $seed '$mnt/tree' >/dev/null; s=\$?; umount '$mnt'; exit \$s" || cold_skip="the image could not be filled"
    [ -z "$cold_skip" ] && touch "$image.done"
  fi
fi
if [ -z "$cold_skip" ] && ! unshare -m sh -c "L=\$(losetup --direct-io=on -f --show '$image') || exit 1
    mount -o ro \$L '$mnt' && umount '$mnt'; s=\$?; losetup -d \$L; exit \$s" 2>/dev/null; then
  cold_skip="this machine cannot loop-mount an image"
fi
echo
if [ -n "$cold_skip" ]; then
  echo "== cold cache: left out ($cold_skip)"
  exit 0
fi

cold_timed() {
  # The mount and the detach are outside the timed part.
  unshare -m bash -c '
    set -e
    L=$(losetup --direct-io=on -f --show "$1"); mount -o ro "$L" "$2"
    t0=$(date +%s%N); /usr/bin/time -f %M -o "$3/mem" sh -c "$4" </dev/null; t1=$(date +%s%N)
    umount "$2"; losetup -d "$L"
    awk -v t=$(( (t1 - t0) / 1000 )) -v m="$(tail -1 "$3/mem")" "BEGIN { printf \"%.4f %d\\n\", t / 1e6, m }"
  ' cold "$image" "$mnt" "$work" "$1"
}
ctree="$mnt/tree"
labels=() refs=() commands=()
add find "" "exec find '$ctree' -type f > '$out/find'"
[ -n "$fd" ] && add fd "" "exec '$fd' -u -t f . '$ctree' > '$out/fd'"
add txt find "exec '$list' -q -s -b '$out/txt' --txt '$ctree/'"
[ -n "$has_jobs" ] && add txt-jobs1 find "exec '$list' -q -s --jobs 1 -b '$out/txt-jobs1' --txt '$ctree/'"
[ -n "$baseline" ] && add today-txt find "exec '$baseline/trevik-list' -q -s -b '$out/today-txt' --txt '$ctree/'"
[ -n "$baseline" ] && [ -n "$has_jobs" ] &&
  add today-txt-jobs1 find "exec '$baseline/trevik-list' -q -s --jobs 1 -b '$out/today-txt-jobs1' --txt '$ctree/'"
echo "== cold cache (loop-mounted ext4 image, direct I/O, mounted afresh per run), $cold_runs rounds; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
run_rounds cold "$cold_runs" cold_timed
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
report cold
