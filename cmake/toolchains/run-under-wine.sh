#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests (the first argument is Wine itself), its standard output and error
# through files of their own. A Windows process that the program starts and that outlives it holds whatever output
# it was given: the desktop's explorer.exe, which the first window starts when no desktop is up (Wine closes an
# unused desktop a second after its last window), stays some 20 s, and a caller that reads a pipe (ctest) would
# wait for it after every window test. The program's own exit, not its last descendant's, so ends the test.
set -uo pipefail
wine="$1"
shift
out="$(mktemp)" && err="$(mktemp)" || exit 125
trap 'rm -f "$out" "$err"' EXIT
trap 'exit 130' INT TERM
"$wine" "$@" >"$out" 2>"$err"
status=$?
cat "$out"
cat "$err" >&2
# Wine's debugger reports a crash and then ends the program with status 0: the report decides.
if grep -q '^wine: Unhandled .*starting debugger' "$err"; then
  echo "run-under-wine.sh: the program crashed (Wine's report above); exit $status taken as a failure" >&2
  [ "$status" -ne 0 ] || status=134
fi
exit "$status"
