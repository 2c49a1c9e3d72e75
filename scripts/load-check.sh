#!/usr/bin/env bash
# The load check: the README's test command (scripts/test.sh) run on one core, and on all cores while every core
# is kept busy by a process of its own, RUNS times each (default 3). Passes only when no run has a failing test: a
# test that picks its moment by the clock shows here. Builds once first, so that the runs time the tests alone.
# Usage: scripts/load-check.sh [BUILD_DIR [RUNS]]   (default build, 3; the logs go to BUILD_DIR/load-check/)
#        taskset -c 8,9 scripts/load-check.sh          the same on those cores alone
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$here/build}")"
runs="${2:-3}"
logs="$build/load-check"

"$here/scripts/setup.sh" "$build" >/dev/null
mkdir -p "$logs"

busy=()
stop_busy() {
  local pid
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap stop_busy EXIT

failed_runs=0
# one_run NAME COMMAND...: the README's test command under COMMAND's placement, its log in logs/NAME.log.
one_run() {
  local name="$1" start=$SECONDS status=0
  shift
  "$@" "$here/scripts/test.sh" "$build" >"$logs/$name.log" 2>&1 || status=$?
  local summary
  summary="$(grep -E 'tests passed' "$logs/$name.log" | tail -n 1)"
  printf '%-16s %5d s  %s\n' "$name" $((SECONDS - start)) "${summary:-no summary: exit $status}"
  if ((status)) || [ -z "$summary" ]; then
    failed_runs=$((failed_runs + 1))
    grep -E '^\s*[0-9]+ - .* \((Failed|Timeout|Not Run)\)' "$logs/$name.log" | sed 's/^/    /' || true
  fi
}

# The cores this check may use (all of the machine's, unless it was started under taskset).
mapfile -t cores < <(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | while IFS=- read -r from to; do seq "$from" "${to:-$from}"; done)

# One core: ctest then runs one test at a time, and each test's own threads share that core.
for k in $(seq 1 "$runs"); do
  one_run "one-core-$k" taskset -c "${cores[0]}"
done

# Every core busy: a spinning process pinned to each of those cores, then the suite on all of them.
for core in "${cores[@]}"; do
  taskset -c "$core" sh -c 'while :; do :; done' &
  busy+=($!)
done
for k in $(seq 1 "$runs"); do
  one_run "busy-cores-$k" env
done
stop_busy

if ((failed_runs)); then
  echo "load check: $failed_runs of $((2 * runs)) runs had failing tests (logs in $logs)" >&2
  exit 1
fi
echo "load check: $((2 * runs)) runs (${#cores[@]} cores), no failing test"
