# Sourced by the window's tests that need a real X server: start_xvfb WORK starts Xvfb on a free display, its log
# in WORK, and sets DISPLAY and xvfb (its process, for the caller's clean-up); it fails, showing the log, when the
# server does not come up.
start_xvfb() {
  local work="$1"
  # Xvfb picks a free display and writes its number once it accepts clients.
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$work/display")"
}
