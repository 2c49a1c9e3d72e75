#!/usr/bin/env bash
# Installs every Debian package the build and its tests need that is missing, then configures and builds.
# Usage: scripts/setup.sh [BUILD_DIR [extra cmake arguments...]]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
shift || true

source "$here/scripts/common.sh"
# What debian/control's build needs (debhelper aside: only the package's build runs it), and what a
# developer's builds and tests need besides: the compiler, the window manager tests' X server, the
# session and accessibility buses and Debian's Python with pyatspi for the screen reader's test, and
# the share stand-in (tests/support/share_server/), which the tests mount and the benchmark times on.
# TREVIK_SETUP=window (scripts/run.sh) installs only what building and showing the window needs: the
# compiler, CMake and Ninja, Qt, ICU and GLib, and the captions' font.
if [ "${TREVIK_SETUP:-}" = window ]; then
  packages=(g++ cmake ninja-build pkgconf qt6-base-dev libgl-dev libicu-dev libglib2.0-dev fonts-ipafont-gothic
            shared-mime-info)
else
  mapfile -t packages < <(build_depends "$here" | grep -vx debhelper)
  # cpack -G DEB computes the package's dependencies with file and dpkg-dev's dpkg-shlibdeps; without
  # them it makes a package that names none and cannot run.
  packages+=(g++ util-linux xvfb openbox x11-utils dbus-x11 at-spi2-core python3-pyatspi python3-gi libfuse3-dev fuse3
             file dpkg-dev)
fi
"$here/scripts/install-packages.sh" "${packages[@]}"

# The tests list names under locales whose code page is not UTF-8; Debian
# makes none of them until asked. (A test can make one in a scratch folder
# too, but a locale made once here is shared by every run.)
locales_made=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]')
[ "${TREVIK_SETUP:-}" = window ] && locales_made=ja_jp.eucjp$'\n'ja_jp.shiftjis$'\n'en_us.iso88591$'\n'zh_cn.gb18030
for wanted in ja_JP:EUC-JP:ja_jp.eucjp ja_JP:SHIFT_JIS:ja_jp.shiftjis en_US:ISO-8859-1:en_us.iso88591 \
              zh_CN:GB18030:zh_cn.gb18030; do
  IFS=: read -r input charmap listed <<<"$wanted"
  grep -qx "$listed" <<<"$locales_made" && continue
  # Exit status 1 is a warning (Shift_JIS is not ASCII to glibc); the locale is made.
  as_root localedef -i "$input" -f "$charmap" "$input.$charmap" >/dev/null 2>&1 || [ $? -eq 1 ] ||
    echo "Could not make the locale $input.$charmap; the tests will make their own." >&2
done

# Our own builds stop on any warning; a later argument can turn that off.
cmake -S "$here" -B "$build" -G Ninja -DTREVIK_WERROR=ON "$@"
# TREVIK_BUILD_TARGET builds that one target (the fuzz build's) instead of everything.
cmake --build "$build" -j "${TREVIK_JOBS:-$(nproc)}" ${TREVIK_BUILD_TARGET:+--target "$TREVIK_BUILD_TARGET"}
