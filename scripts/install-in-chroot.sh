#!/usr/bin/env bash
# Installs each Debian package given, as a user would with apt, in a fresh minimal Debian 12 chroot that holds
# nothing else (no build dependency, no font, no display), then runs both programs there: each must find every
# library it needs, trevik-list must list a folder, and the window program must answer --help and --version and
# say in one line that there is no display. Between two packages the first is purged with what it brought.
# Needs root and Debian's mirror; the fresh system is downloaded once, into OUT_DIR/minbase.tar.
# Usage: scripts/install-in-chroot.sh OUT_DIR DEB...
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 2 ]; then
  echo "Usage: scripts/install-in-chroot.sh OUT_DIR DEB..." >&2
  exit 2
fi
out="$(realpath -m "$1")"
shift
if [ "$(id -u)" -ne 0 ]; then
  echo "A chroot needs root: run this script as root." >&2
  exit 1
fi
source "$here/scripts/common.sh"
mkdir -p "$out"
root="$out/install-root"
rm -rf "$root"
minimal_chroot "$root" "$out/minbase.tar"
mount_chroot_pseudo "$root"
trap 'umount_chroot_pseudo "$root"; rm -rf "$root"' EXIT

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
in_root apt-get update -q >/dev/null

failed=0
fail() {
  echo "install-in-chroot: $deb: $*" >&2
  failed=1
}
for deb in "$@"; do
  echo "== $deb"
  cp "$deb" "$root/tmp/trevik.deb"
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends /tmp/trevik.deb >/dev/null
  for program in trevik trevik-list; do
    missing=$(in_root ldd "/usr/bin/$program" | grep 'not found' || true)
    [ -z "$missing" ] || fail "$program lacks libraries: $missing"
  done
  version=$(in_root trevik-list --version) || fail "trevik-list --version failed"
  echo "$version"
  mkdir -p "$root/tmp/in/sub"
  : >"$root/tmp/in/a.txt"
  : >"$root/tmp/in/sub/b.txt"
  in_root trevik-list -s -r -q -b /tmp/list /tmp/in/ || fail "trevik-list could not list /tmp/in/"
  [ "$(tr -d '\r' <"$root/tmp/list.txt" 2>/dev/null | sort | tr '\n' ' ')" = "a.txt sub/b.txt " ] ||
    fail "trevik-list made a wrong list: $(cat "$root/tmp/list.txt" 2>/dev/null)"
  [ "$(in_root trevik --version)" = "${version/trevik-list/trevik}" ] || fail "trevik --version does not give the version"
  in_root trevik --help | grep -q '^Usage: trevik ' || fail "trevik --help gives no help"
  said=$(in_root trevik /tmp/in/ 2>&1) && fail "trevik opened without a display"
  status=$?
  [ "$status" -eq 1 ] || fail "trevik without a display exited $status, not 1"
  [ "$(printf '%s\n' "$said" | wc -l)" -eq 1 ] || fail "trevik without a display said more than one line: $said"
  echo "$said"
  in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q --autoremove trevik >/dev/null
  rm -rf "$root/tmp/in" "$root/tmp/list.txt" "$root/tmp/trevik.deb"
done
[ "$failed" -eq 0 ] && echo "Every package installed in a fresh system, and both programs ran there."
exit "$failed"
