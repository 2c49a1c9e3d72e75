# Sourced by the Windows scripts: build_windows cross-builds; make_japanese_locale makes the locale that code
# page 932 needs; start_display gives Wine an X server of its own; start_wine PREFIX makes a fresh Wine prefix with
# its server running, and stop_wine_servers stops every one of them (start_wine makes it the exit trap).

# build_windows SOURCE BUILD JOBS [cmake arguments...] [-- targets...]: configures and builds the Windows build
# with MinGW-w64, GoogleTest for it built first when missing.
build_windows() {
  local here="$1" build="$2" jobs="$3"
  shift 3
  local toolchain="$here/cmake/toolchains/mingw-w64-x86_64.cmake"
  local cmake_args=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  for target in "$@"; do targets+=(--target "$target"); done
  # GoogleTest built once per GoogleTest and compiler version, outside the build
  # folder, so that a fresh clone (as in CI) finds it ready.
  local version gtest
  version="$(dpkg-query -W -f='${Version}' googletest)-$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"
  gtest="${TREVIK_WINDOWS_GTEST_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/trevik/googletest-mingw-$version}"
  if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    echo "Building GoogleTest for Windows into $gtest"
    rm -rf "$gtest.partial" "$build/googletest-build"
    cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest.partial" >/dev/null
    cmake --build "$build/googletest-build" -j "$jobs"
    cmake --install "$build/googletest-build" >/dev/null
    # Only a complete install takes the name, so a build cut short is never taken for one.
    mkdir -p "$(dirname "$gtest")"
    mv "$gtest.partial" "$gtest"
  fi
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGTest_DIR="$gtest/lib/cmake/GTest" \
    -DTREVIK_WERROR=ON "${cmake_args[@]}"
  cmake --build "$build" -j "$jobs" "${targets[@]}"
}

# Wine takes code page 932 only from a Japanese glibc locale that exists; made here when missing, from the
# package locales that the caller installs.
make_japanese_locale() {
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    echo "Making the glibc locale ja_JP.UTF-8"
    source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
    as_root localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  fi
}

# An X server for the windows of the tests and of the pictures (Xvfb, on a display number that is free). Called
# before start_wine: Wine's desktop takes the display it finds when the prefix boots.
start_display() {
  local number_file
  number_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  TREVIK_XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$number_file" ]; then
    echo "Xvfb did not start" >&2
    rm -f "$number_file"
    kill "$TREVIK_XVFB_PID" 2>/dev/null || true
    return 1
  fi
  DISPLAY=":$(head -n 1 "$number_file")"
  export DISPLAY TREVIK_XVFB_PID
  rm -f "$number_file"
  trap 'kill "$TREVIK_XVFB_PID" 2>/dev/null || true' EXIT
}

start_wine() {
  # Wine takes an absolute prefix only.
  WINEPREFIX="$(realpath -m "$1")"
  export WINEPREFIX WINEDEBUG=-all
  # No Mono or Gecko: nothing here needs them, and their installers would ask.
  # No menu builder: it would copy every shortcut an install makes into the
  # host's menus (.desktop and .menu files, icons under ~/.local/share), which
  # no uninstall takes back.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
  mkdir -p "$WINEPREFIX"
  # The server and the services that wineboot starts would otherwise hold
  # every test's output open, and ctest would wait 5-7 s for each test.
  # Booted once: the first program in a new prefix boots it by itself, so
  # "wineboot -i" would boot it a second time and leave two service managers
  # answering the one pipe. A program that reaches the second waits 10 s for a
  # service to start (RpcSs), and the desktop (explorer.exe) that a window
  # test starts whenever Wine has closed the last one (a second after its last
  # window: between window tests on a busy machine) waits twice, some 20 s.
  wineserver -p >/dev/null 2>&1
  wineboot -u >/dev/null 2>&1
  # A program that crashes ends with the crash's report on its error output, where the log shows it, instead of
  # waiting on a crash dialog that nobody will close (the test would hang until ctest's timeout).
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  if [ -n "${TREVIK_XVFB_PID:-}" ]; then
    # No window manager runs on that display, and Wine would wait two seconds
    # for one each time a window goes away: its windows are unmanaged there.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  fi
  TREVIK_WINE_PREFIXES+=("$WINEPREFIX")
  trap 'stop_wine_servers; [ -z "${TREVIK_XVFB_PID:-}" ] || kill "$TREVIK_XVFB_PID" 2>/dev/null || true' EXIT
}

# Stops the server of every prefix that start_wine booted, the earlier ones too: each is kept running (-p) and
# would outlive the script.
TREVIK_WINE_PREFIXES=()
stop_wine_servers() {
  local prefix
  for prefix in "${TREVIK_WINE_PREFIXES[@]}"; do
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  done
}
