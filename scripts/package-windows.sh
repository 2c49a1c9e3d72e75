#!/usr/bin/env bash
# Makes the Windows packages from a Windows build: the MSI installers (wixl), one for every user of the machine
# and one for the installing user alone, and the portable zip, each holding the stripped programs, README and
# LICENSE.
# Usage: scripts/package-windows.sh BUILD_DIR OUT_DIR [VERSION]
#   VERSION (default: the project's) is the MSI's product version; another one makes an MSI of the same files
#   that installs as that version, as the upgrade test needs.
# Writes OUT_DIR/trevik-VERSION-x64.msi, OUT_DIR/trevik-VERSION-x64-user.msi and OUT_DIR/trevik-VERSION-win64.zip
# and prints their paths.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR [VERSION]" >&2
  exit 2
fi
build="$(realpath -m "$1")"
out="$(realpath -m "$2")"
"$here/scripts/install-packages.sh" wixl cmake

project_version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
if [ -z "$project_version" ]; then
  echo "$build is not a configured build: no project version in its CMakeCache.txt" >&2
  exit 1
fi
version="${3:-$project_version}"
if ! [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "the version '$version' is not MAJOR.MINOR.PATCH, which an MSI's upgrade rule compares" >&2
  exit 1
fi
icon="$build/packaging/windows/trevik.ico"
stage="$build/package-stage"
mkdir -p "$out"
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
for f in trevik.exe trevik-list.exe README.txt LICENSE.txt; do
  [ -f "$stage/$f" ] || { echo "the install put no $f into $stage" >&2; exit 1; }
done
[ -f "$icon" ] || { echo "the build has no icon file $icon" >&2; exit 1; }

msi="$out/trevik-$version-x64.msi"
user_msi="$out/trevik-$version-x64-user.msi"
# wixl takes its sources relative to the folder it runs in.
wixroom="$build/package-wixl"
rm -rf "$wixroom"
mkdir -p "$wixroom"
cp "$stage"/* "$icon" "$wixroom/"
# One package for every user of the machine (an administrator installs it), one for the user who installs it.
for scope in perMachine perUser; do
  target="$msi"
  [ "$scope" = perUser ] && target="$user_msi"
  (cd "$wixroom" && wixl -a x64 -D Version="$version" -D StageDir=. -D IconFile=trevik.ico -D Scope="$scope" \
    -o "$target.partial" "$here/packaging/windows/trevik.wxs")
  mv "$target.partial" "$target"
done
rm -rf "$wixroom"

# The zip from the same install rules (stripped by CPack too).
zip="$out/trevik-$version-win64.zip"
(cd "$build" && cpack -G ZIP -D CPACK_PACKAGE_FILE_NAME="trevik-$version-win64" -B "$build/cpack" >/dev/null)
mv "$build/cpack/trevik-$version-win64.zip" "$zip"
echo "$msi"
echo "$user_msi"
echo "$zip"
