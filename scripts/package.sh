#!/usr/bin/env bash
# The packager's build: the Debian source package built by dpkg-buildpackage (its tests included), checked by
# lintian and hardening-check, then the .deb unpacked into a fresh folder and run from there.
# Usage: scripts/package.sh [BUILD_DIR]   (default build-release; the packages are left there)
#        scripts/package.sh --check DIR   checks, unpacks and runs the packages already built into DIR (by
#                                         scripts/package-in-chroot.sh, with the build's compile_commands.json)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
check_only=false
if [ "${1:-}" = "--check" ]; then
  check_only=true
  shift
  [ -n "${1:-}" ] || { echo "--check needs the folder of the built packages" >&2; exit 2; }
fi
build="$(realpath -m "${1:-$here/build-release}")"
cd "$here"

# What builds a Debian package, what checks it, and the Build-Depends of debian/control.
source "$here/scripts/common.sh"
mapfile -t packages < <(build_depends "$here")
"$here/scripts/install-packages.sh" dpkg-dev debhelper build-essential devscripts lintian file git "${packages[@]}"

# The source package and its binary packages built here, the compilations' flags kept beside them.
build_packages() {
  dpkg-checkbuilddeps
  # dpkg-buildpackage writes beside the source tree: the source is copied into the build folder, as the
  # repository holds it, without any build of it.
  local source_dir="$build/source/trevik"
  rm -rf "$build/source" && mkdir -p "$source_dir"
  if git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$here" ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$source_dir"
  else
    tar -C "$here" --exclude='./build*' -cf - . | tar -C "$source_dir" -xf -
  fi
  rm -f "$build"/trevik_* "$build"/trevik-dbgsym_*
  # DEB_BUILD_OPTIONS of the caller (nocheck, say) are kept.
  (cd "$source_dir" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=${TREVIK_JOBS:-$(nproc)}" \
    dpkg-buildpackage -us -uc)
  mv "$build"/source/trevik_* "$build"/source/trevik-dbgsym_* "$build/"
  cp "$source_dir/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)/compile_commands.json" "$build/"
}
if ! $check_only; then build_packages; fi
debs=("$build"/trevik_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ] || ! ls "$build"/trevik-dbgsym_*.deb >/dev/null 2>&1; then
  echo "dpkg-buildpackage made no single package and its -dbgsym: $(ls "$build")" >&2
  exit 1
fi
deb="${debs[0]}"

dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
# The source and both binary packages, through the .changes file.
lintian --fail-on error,warning --info "$build"/trevik_*.changes
# apt must be able to resolve what the package asks for.
apt-get install --simulate -q "$deb" >/dev/null

fresh="$(mktemp -d)"
trap 'rm -rf "$fresh"' EXIT
dpkg -x "$deb" "$fresh/root"
# PIE, stack protector, FORTIFY, RELRO, BIND_NOW and control-flow protection, with two options, each
# for a mark that hardening-check reads from the binary and that these binaries cannot carry; what
# stands behind the mark is checked below from every compilation instead:
#  --nofortify (trevik-list only): hardening-check knows FORTIFY only by a checked call in the binary,
#    and trevik-list has none to make, as each of its fortifiable calls either writes where no size is
#    known (the heap) or is proven in bounds when compiled.
#  --nocfprotection: hardening-check wants the linker's "x86 feature: IBT, SHSTK" note, which the
#    linker gives only when every object has it, and Debian 12's C start files (Scrt1.o, crti.o,
#    crtn.o) have none; the code of both programs is compiled with -fcf-protection all the same.
cf_option=()
[ "$(dpkg-architecture -qDEB_HOST_ARCH)" = amd64 ] && cf_option=(--nocfprotection)
hardening-check "${cf_option[@]}" "$fresh/root/usr/bin/trevik"
hardening-check "${cf_option[@]}" --nofortify "$fresh/root/usr/bin/trevik-list"
commands="$build/compile_commands.json"
wanted=(-D_FORTIFY_SOURCE=3)
[ "$(dpkg-architecture -qDEB_HOST_ARCH)" = amd64 ] && wanted+=(-fcf-protection)
for flag in "${wanted[@]}"; do
  if grep '"command":' "$commands" | grep -v -e "$flag" | grep -q .; then
    echo "some compilations of the package build did not ask for $flag ($commands)" >&2
    exit 1
  fi
  echo "Every compilation of the package build asked for $flag."
done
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
