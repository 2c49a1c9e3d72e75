#!/usr/bin/env bash
# Tests the Windows packages under Wine, in a fresh prefix: the MSI installs silently (files, Start-menu shortcut,
# uninstall entry, the folder context menu), its trevik-list.exe lists a tree, a newer MSI replaces an older one
# and a rebuilt one of the same version the installed one, the user's MSI keeps to the user's folders and keys,
# the context-menu feature can be left out, uninstalling leaves no file and no key; the zip unpacks and runs;
# nothing of it reaches the host's home.
# Usage: scripts/test-windows-packages.sh [BUILD_DIR]   (a Windows build, default build-windows; built when missing)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$here/build-windows}")"
jobs="${TREVIK_JOBS:-$(nproc)}"

"$here/scripts/install-packages.sh" cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine wine64 wixl unzip \
  qt6-base-dev
source "$here/scripts/windows-env.sh"
build_windows "$here" "$build" "$jobs" -- trevik trevik-list >/dev/null

scratch="$(mktemp -d)"
packages="$scratch/packages"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
# The same files as an older version, for the upgrade.
"$here/scripts/package-windows.sh" "$build" "$packages" 0.0.1 >/dev/null
"$here/scripts/package-windows.sh" "$build" "$packages" >/dev/null
# The same version built again: a package of its own, with a product code of its own.
"$here/scripts/package-windows.sh" "$build" "$scratch/rebuilt" >/dev/null
new_msi="$packages/trevik-$version-x64.msi"
old_msi="$packages/trevik-0.0.1-x64.msi"
rebuilt_msi="$scratch/rebuilt/trevik-$version-x64.msi"
user_msi="$packages/trevik-$version-x64-user.msi"
rebuilt_user_msi="$scratch/rebuilt/trevik-$version-x64-user.msi"
zip="$packages/trevik-$version-win64.zip"

# What the host's home holds before Wine runs: an install must put nothing there (Wine's menu builder would
# add menu entries and icons for the shortcut). Caches that other tools fill meanwhile, and this source and
# build tree should they lie inside the home, are not looked at.
home_files() {
  find "$HOME" \( -path "$HOME/.cache" -o -path "$HOME/.ccache" -o -path "$HOME/.npm" -o -path "$here" -o \
    -path "$build" \) -prune -o -print 2>/dev/null | sort
}
home_before="$(home_files)"

start_wine "$build/packages-wineprefix"
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
program_files="$WINEPREFIX/drive_c/Program Files/Trevik"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
context_keys=('HKLM\Software\Classes\Directory\shell\Trevik' 'HKLM\Software\Classes\Directory\Background\shell\Trevik')

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }
msiexec_quiet() {
  local status=0
  wine msiexec "$@" /qn >/dev/null 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "msiexec $* exited with $status"
}
# The uninstall entries whose DisplayName is Trevik, each as its key's values: the machine's, or with an
# argument those under that key (the user's).
trevik_entries() {
  wine reg query "${1:-$uninstall_key}" /s 2>/dev/null | tr -d '\r' |
    awk '/^HKEY_/ { if (block ~ /DisplayName +REG_SZ +Trevik\n/) printf "%s", block; block = $0 "\n"; next }
         { block = block $0 "\n" }
         END { if (block ~ /DisplayName +REG_SZ +Trevik\n/) printf "%s", block }'
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
shortcuts() { find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs*' -name 'Trevik.lnk' 2>/dev/null; }
# Lists a small tree with trevik-list.exe at the Windows path $1 and compares the list.
lists_a_tree() {
  local program="$1" what="$2" tree="$scratch/tree-$RANDOM"
  mkdir -p "$tree/in/sub" "$tree/out"
  echo a >"$tree/in/a.txt"
  echo b >"$tree/in/sub/b.txt"
  local status=0
  wine "$program" -q -s -r -S -b "$(winepath -w "$tree/out/list")" "$(winepath -w "$tree/in")\\" \
    >"$scratch/list.out" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    fail "$what: trevik-list.exe exited with $status: $(cat "$scratch/list.out")"
  elif [ "$(cat "$tree/out/list.txt" 2>/dev/null)" != $'a.txt\r\nsub\\b.txt\r' ]; then
    fail "$what: the list is not the tree's: $(od -c "$tree/out/list.txt" 2>&1 | head -5)"
  else
    ok "$what lists a tree"
  fi
}

echo "== the MSI, installed silently"
msiexec_quiet /i "$(winepath -w "$new_msi")"
for f in trevik.exe trevik-list.exe README.txt LICENSE.txt; do
  [ -f "$program_files/$f" ] || fail "no $f in Program Files\\Trevik"
done
# Stripped: the installed programs are the stripped files of the install rules, far below the build's.
for f in trevik.exe trevik-list.exe; do
  size=$(stat -c %s "$program_files/$f" 2>/dev/null || echo 0)
  built=$(stat -c %s "$build/bin/$f")
  [ "$size" -gt 0 ] && [ "$size" -lt $((built / 4)) ] || fail "$f is $size bytes installed, $built built: not stripped"
done
[ -n "$(shortcuts)" ] || fail "no Trevik.lnk under a Start Menu\\Programs"
entries="$(trevik_entries)"
grep -Eq "DisplayVersion +REG_SZ +$version\$" <<<"$entries" || fail "the uninstall entry has no DisplayVersion $version: $entries"
grep -Eq 'Publisher +REG_SZ +The Trevik developers$' <<<"$entries" || fail "the uninstall entry names no publisher: $entries"
# Windows Installer keeps the entry's icon with the product.
icon="$(wine reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null | tr -d '\r' |
  sed -n 's/^ *ProductIcon *REG_SZ *//p' | grep -i 'trevik.ico' | head -n 1)"
{ [ -n "$icon" ] && [ -f "$(winepath -u "$icon")" ]; } || fail "the product has no icon file: '$icon'"
for key in "${context_keys[@]}"; do
  command="$(wine reg query "$key\\command" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')"
  [ "$command" = '"C:\Program Files\Trevik\trevik.exe" "%V"' ] || fail "$key\\command is '$command'"
done
[ "$failures" -eq 0 ] && ok "installed: files, shortcut, uninstall entry with its icon, context menu"
lists_a_tree 'C:\Program Files\Trevik\trevik-list.exe' "the installed program"

echo "== uninstalled"
msiexec_quiet /x "$(winepath -w "$new_msi")"
before=$failures
[ ! -e "$program_files" ] || fail "Program Files\\Trevik is left: $(ls -A "$program_files")"
[ -z "$(shortcuts)" ] || fail "the shortcut is left: $(shortcuts)"
[ -z "$(trevik_entries)" ] || fail "the uninstall entry is left"
for key in "${context_keys[@]}"; do
  ! key_exists "$key" || fail "$key is left"
done
[ "$failures" -eq "$before" ] && ok "no file and no key left"

echo "== an older version, then the newer one over it"
msiexec_quiet /i "$(winepath -w "$old_msi")"
grep -Eq 'DisplayVersion +REG_SZ +0.0.1$' <<<"$(trevik_entries)" || fail "the older version did not install"
msiexec_quiet /i "$(winepath -w "$new_msi")"
entries="$(trevik_entries)"
count=$(grep -c '^HKEY_' <<<"$entries" || true)
before=$failures
[ "$count" -eq 1 ] || fail "$count uninstall entries after the upgrade, not 1: $entries"
grep -Eq "DisplayVersion +REG_SZ +$version\$" <<<"$entries" || fail "the upgrade left version: $entries"
[ "$failures" -eq "$before" ] && ok "the newer version replaced the older one"
lists_a_tree 'C:\Program Files\Trevik\trevik-list.exe' "the upgraded program"
msiexec_quiet /x "$(winepath -w "$new_msi")"
[ -z "$(trevik_entries)" ] && [ ! -e "$program_files" ] || fail "the upgraded version did not uninstall cleanly"

echo "== the same version rebuilt, over the installed one"
msiexec_quiet /i "$(winepath -w "$new_msi")"
msiexec_quiet /i "$(winepath -w "$rebuilt_msi")"
entries="$(trevik_entries)"
count=$(grep -c '^HKEY_' <<<"$entries" || true)
if [ "$count" -eq 1 ]; then
  ok "a rebuilt package of the same version replaced the installed one"
else
  fail "$count uninstall entries after installing a rebuilt package of the same version, not 1: $entries"
fi
lists_a_tree 'C:\Program Files\Trevik\trevik-list.exe' "the rebuilt program"
msiexec_quiet /x "$(winepath -w "$rebuilt_msi")"
[ -z "$(trevik_entries)" ] && [ ! -e "$program_files" ] || fail "the rebuilt version did not uninstall cleanly"

echo "== the user's package"
user_uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
user_context_keys=('HKCU\Software\Classes\Directory\shell\Trevik' 'HKCU\Software\Classes\Directory\Background\shell\Trevik')
msiexec_quiet /i "$(winepath -w "$user_msi")"
before=$failures
user_programs="$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")/Programs/Trevik"
for f in trevik.exe trevik-list.exe README.txt LICENSE.txt; do
  [ -f "$user_programs/$f" ] || fail "no $f in the user's Programs\\Trevik ($user_programs)"
done
[ ! -e "$program_files" ] || fail "the user's package wrote into Program Files"
# Windows keeps a per-user product's uninstall entry under HKCU; Wine 8 writes it under HKLM. Either way
# there is one.
user_entries() { trevik_entries "$user_uninstall_key"; trevik_entries; }
entries="$(user_entries)"
count=$(grep -c '^HKEY_' <<<"$entries" || true)
[ "$count" -eq 1 ] || fail "$count uninstall entries after the user's package, not 1: $entries"
grep -Eq "DisplayVersion +REG_SZ +$version\$" <<<"$entries" || fail "no uninstall entry of version $version: $entries"
for key in "${context_keys[@]}"; do
  ! key_exists "$key" || fail "the user's package wrote $key"
done
for key in "${user_context_keys[@]}"; do
  command="$(wine reg query "$key\\command" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')"
  [ "$command" = "\"$(winepath -w "$user_programs")\\trevik.exe\" \"%V\"" ] || fail "$key\\command is '$command'"
done
[ "$failures" -eq "$before" ] && ok "the user's package installs into the user's folders and keys alone"
lists_a_tree "$(winepath -w "$user_programs/trevik-list.exe")" "the user's program"
msiexec_quiet /i "$(winepath -w "$rebuilt_user_msi")"
count=$(grep -c '^HKEY_' <<<"$(user_entries)" || true)
[ "$count" -eq 1 ] || fail "$count uninstall entries of the user's package after a rebuilt one, not 1"
msiexec_quiet /x "$(winepath -w "$rebuilt_user_msi")"
before=$failures
[ ! -e "$user_programs" ] || fail "the user's Programs\\Trevik is left: $(ls -A "$user_programs")"
[ -z "$(user_entries)" ] || fail "the user's uninstall entry is left"
for key in "${user_context_keys[@]}"; do
  ! key_exists "$key" || fail "$key is left"
done
[ "$failures" -eq "$before" ] && ok "the user's package leaves no file and no key"

echo "== without the context menu"
msiexec_quiet /i "$(winepath -w "$new_msi")" ADDLOCAL=Trevik
before=$failures
[ -f "$program_files/trevik.exe" ] || fail "the programs did not install without the context menu"
for key in "${context_keys[@]}"; do
  ! key_exists "$key" || fail "$key is there though the feature was left out"
done
[ "$failures" -eq "$before" ] && ok "the context menu is a feature of its own"
msiexec_quiet /x "$(winepath -w "$new_msi")"

echo "== the zip"
unzip -q "$zip" -d "$scratch/unzipped"
portable="$scratch/unzipped/trevik-$version-win64"
before=$failures
for f in trevik.exe trevik-list.exe README.txt LICENSE.txt; do
  [ -f "$portable/$f" ] || fail "the zip has no trevik-$version-win64/$f: $(cd "$scratch/unzipped" && find . | head)"
done
[ "$(stat -c %s "$portable/trevik-list.exe")" -lt $(($(stat -c %s "$build/bin/trevik-list.exe") / 4)) ] ||
  fail "the zip's trevik-list.exe is not stripped"
[ "$failures" -eq "$before" ] && ok "the zip holds the stripped programs, README and LICENSE"
lists_a_tree "$(winepath -w "$portable/trevik-list.exe")" "the unzipped program"

echo "== the host's home"
home_changes="$(diff <(echo "$home_before") <(home_files) || true)"
if [ -n "$home_changes" ]; then
  fail "Wine changed the host's home $HOME: $(head -n 20 <<<"$home_changes")"
else
  ok "the host's home is as it was"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the Windows packages failed" >&2
  exit 1
fi
echo "All checks of the Windows packages passed."
