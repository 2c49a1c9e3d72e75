#!/usr/bin/env bash
# The packager's build: Release with Debian's build flags, every test, then the .deb, checked by lintian
# and run from a fresh folder it was unpacked into.
# Usage: scripts/package.sh [BUILD_DIR]   (default build-release; the package is left there)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$here/build-release}")"
cd "$here"

# dpkg-shlibdeps (dpkg-dev) and file find the package's dependencies.
"$here/scripts/install-packages.sh" dpkg-dev file lintian desktop-file-utils appstream

flags() { dpkg-buildflags --get "$1"; }
scripts/test.sh "$build" -DCMAKE_BUILD_TYPE=Release -DTREVIK_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"

rm -f "$build"/trevik_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/trevik_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "cpack made no single package: ${debs[*]}" >&2
  exit 1
fi
deb="${debs[0]}"

dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
lintian --fail-on error,warning --info "$deb"
# apt must be able to resolve what the package asks for.
apt-get install --simulate -q "$deb" >/dev/null

fresh="$(mktemp -d)"
trap 'rm -rf "$fresh"' EXIT
dpkg -x "$deb" "$fresh/root"
"$fresh/root/usr/bin/trevik-list" --version
"$fresh/root/usr/bin/trevik-list" -s -r -q -b "$fresh/listing" "$here/packaging/"
if ! grep -q 'trevik.desktop' "$fresh/listing.txt"; then
  echo "the unpacked trevik-list made no list of packaging/: $fresh/listing.txt" >&2
  exit 1
fi
echo "The unpacked trevik-list listed $(wc -l <"$fresh/listing.txt") entries."
desktop-file-validate "$fresh/root/usr/share/applications/trevik.desktop"
appstreamcli validate --no-net "$fresh"/root/usr/share/metainfo/*.metainfo.xml
echo "$deb"
