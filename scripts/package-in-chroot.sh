#!/usr/bin/env bash
# Builds the Debian source package in a fresh minimal Debian 12 chroot that holds only build-essential and the
# Build-Depends of debian/control, as a distribution's build machine would; the results are left in OUT_DIR.
# Needs root (debootstrap, chroot, mounting /proc) and Debian's mirror.
# Usage: scripts/package-in-chroot.sh [OUT_DIR [CHROOT_DIR]]   (defaults build-chroot, OUT_DIR/root)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${1:-$here/build-chroot}")"
root="$(realpath -m "${2:-$out/root}")"
if [ "$(id -u)" -ne 0 ]; then
  echo "A chroot needs root: run this script as root." >&2
  exit 1
fi
source "$here/scripts/common.sh"
"$here/scripts/install-packages.sh" git

mkdir -p "$out"
minimal_chroot "$root"
# The terminal tests open a pseudo terminal.
mount_chroot_pseudo "$root"
trap 'umount_chroot_pseudo "$root"' EXIT

# The source as the repository holds it, nothing of a build.
rm -rf "$root/src" && mkdir -p "$root/src/trevik"
git -C "$here" ls-files -z --cached --others --exclude-standard |
  (cd "$here" && xargs -0 cp --parents -t "$root/src/trevik")

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
in_root apt-get update -q
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends build-essential
in_root env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends /src/trevik
in_root sh -c "cd /src/trevik && DEB_BUILD_OPTIONS=parallel=${TREVIK_JOBS:-$(nproc)} dpkg-buildpackage -us -uc"
cp "$root"/src/trevik_* "$root"/src/trevik-dbgsym_* "$out/"
ls -l "$out"
