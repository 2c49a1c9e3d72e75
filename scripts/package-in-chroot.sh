#!/usr/bin/env bash
# Builds the Debian source package in a fresh minimal Debian 12 chroot that holds only build-essential and the
# Build-Depends of debian/control, as a distribution's build machine would, its tests included; the results (and
# the build's compile_commands.json) are left in OUT_DIR, for scripts/package.sh --check.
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
# /proc, the pseudo terminals and the shared memory's /dev/shm, as a build machine's chroot has them (the
# terminal tests open one; the sort's tests take /dev/shm for a folder in memory), and /dev/fuse where the host
# has it, so that the tests of a slow share mount their stand-in here too (without it they skip, saying so).
mount -t proc proc "$root/proc"
mkdir -p "$root/dev/pts"
mount --bind /dev/pts "$root/dev/pts"
mkdir -p "$root/dev/shm"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
fuse_bound=false
if [ -c /dev/fuse ]; then
  [ -e "$root/dev/fuse" ] || touch "$root/dev/fuse"
  mount --bind /dev/fuse "$root/dev/fuse" && fuse_bound=true
fi
trap 'if $fuse_bound; then umount "$root/dev/fuse"; fi; umount "$root/dev/shm"; umount "$root/dev/pts"; umount "$root/proc"' EXIT

# The source as the repository holds it, nothing of a build.
rm -rf "$root/src" && mkdir -p "$root/src/trevik"
git -C "$here" ls-files -z --cached --others --exclude-standard |
  (cd "$here" && xargs -0 cp --parents -t "$root/src/trevik")

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
in_root apt-get update -q
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends build-essential
in_root env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends /src/trevik
in_root sh -c "cd /src/trevik && DEB_BUILD_OPTIONS=parallel=${TREVIK_JOBS:-$(nproc)} dpkg-buildpackage -us -uc"
rm -f "$out"/trevik_* "$out"/trevik-dbgsym_*
cp "$root"/src/trevik_* "$root"/src/trevik-dbgsym_* "$out/"
# What every compilation asked for, for scripts/package.sh --check.
cp "$root/src/trevik/obj-$(in_root dpkg-architecture -qDEB_HOST_GNU_TYPE)/compile_commands.json" "$out/"
ls -l "$out"
