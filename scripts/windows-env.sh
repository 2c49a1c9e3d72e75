# Sourced by the Windows scripts: start_wine PREFIX makes a fresh Wine prefix with its server running.
start_wine() {
  # Wine takes an absolute prefix only.
  WINEPREFIX="$(realpath -m "$1")"
  export WINEPREFIX WINEDEBUG=-all
  # No Mono or Gecko: nothing here needs them, and their installers would ask.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
  mkdir -p "$WINEPREFIX"
  # The server and the services that wineboot starts would otherwise hold
  # every test's output open, and ctest would wait 5-7 s for each test.
  wineserver -p >/dev/null 2>&1
  wineboot -i >/dev/null 2>&1
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
}
