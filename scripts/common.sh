# Sourced by the scripts: the one rule for commands that need root, and the Build-Depends of debian/control.

# as_root COMMAND...: runs COMMAND as root: directly when this is root, through sudo otherwise; fails with a
# message that names COMMAND, and status 126 (as a command that cannot run), when there is no sudo to ask.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "This needs root: $*" >&2
    echo "Run the script as root, or install sudo first." >&2
    return 126
  fi
}

# build_depends SOURCE_DIR: the packages that debian/control's Build-Depends names, one a line, without their
# versions (debhelper-compat, which only debhelper provides, as debhelper).
build_depends() {
  sed -n '/^Build-Depends:/,/^[A-Z]/p' "$1/debian/control" | sed '1s/^Build-Depends://; /^[A-Z]/d' |
    tr ',' '\n' | sed 's/([^)]*)//g; s/^[[:space:]]*//; s/[[:space:]]*$//; s/^debhelper-compat$/debhelper/' |
    grep -v '^$'
}

# minimal_chroot ROOT [CACHE_TAR]: a minimal Debian 12 system (debootstrap --variant=minbase) in ROOT, unless ROOT
# holds one already; with CACHE_TAR, made from that archive of a fresh one, which is written the first time, so that
# later runs download nothing. Needs root and Debian's mirror (TREVIK_DEBIAN_MIRROR).
minimal_chroot() {
  local root="$1" cache="${2:-}"
  local mirror="${TREVIK_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
  [ -x "$root/usr/bin/apt-get" ] && return 0
  "$(dirname "${BASH_SOURCE[0]}")/install-packages.sh" debootstrap
  mkdir -p "$root"
  if [ -n "$cache" ] && [ -s "$cache" ]; then
    tar -C "$root" -xf "$cache"
    return 0
  fi
  debootstrap --variant=minbase bookworm "$root" "$mirror"
  if [ -n "$cache" ]; then
    tar -C "$root" -cf "$cache.part" . && mv "$cache.part" "$cache"
  fi
}

# mount_chroot_pseudo ROOT: /proc and the pseudo terminals in ROOT, as a build machine's chroot has them;
# umount_chroot_pseudo ROOT takes them away again.
mount_chroot_pseudo() {
  mount -t proc proc "$1/proc"
  mkdir -p "$1/dev/pts"
  mount --bind /dev/pts "$1/dev/pts"
}
umount_chroot_pseudo() {
  umount "$1/dev/pts" 2>/dev/null || true
  umount "$1/proc" 2>/dev/null || true
}
