#!/usr/bin/env bash
# Lists one generated tree with trevik-list on Linux and trevik-list.exe under Wine, for each option, and compares.
# Usage: scripts/compare-lists.sh [LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]]
# Both builds must exist (scripts/test.sh and scripts/test-windows.sh make them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
linux_build="${1:-$here/build}"
windows_build="${2:-$here/build-windows}"
linux_list="$linux_build/src/cli/trevik-list"
windows_list="$windows_build/bin/trevik-list.exe"
for program in "$linux_list" "$windows_list"; do
  [ -x "$program" ] || { echo "compare-lists: $program is not built" >&2; exit 2; }
done

# Wine to run the one, iconv (libc-bin) to read its lists, and the locale that gives it code page 932.
"$here/scripts/install-packages.sh" wine wine64 locales
# shellcheck source=scripts/windows-env.sh
. "$here/scripts/windows-env.sh"
make_japanese_locale
work="$(mktemp -d /tmp/trevik-compare.XXXXXX)"
start_wine "$windows_build/compare-wineprefix"
trap 'wineserver -k >/dev/null 2>&1 || true; chmod -R u+w "$work"; rm -rf "$work"' EXIT

# The tree: Japanese, hidden, read-only and linked entries, blanks, an empty
# folder, and names that differ only in case.
tree="$work/tree"
mkdir -p "$tree"/{sub/deeper,sub/.cache,"with blank",データ,ro-folder/ro-inner,empty}
for f in a.txt B.TXT readme .hidden.txt 日本語.txt データ/写真.jpg sub/c.txt sub/deeper/d.txt sub/.cache/x.txt \
  "with blank/f g.txt" ro-folder/e.txt ro-file.txt ab.txt a.b.c; do
  printf 'x' >"$tree/$f"
done
chmod 444 "$tree/ro-file.txt"
chmod 555 "$tree/ro-folder/ro-inner" "$tree/ro-folder"
ln -s sub "$tree/link-to-sub"
ln -s a.txt "$tree/link-to-file.txt"

# Wine sees / as the drive Z:, and writes the lists in the code page 932
# under a Japanese locale; both are turned into the Linux forms here.
windows_target="Z:${tree//\//\\}\\"
to_linux() { iconv -f CP932 -t UTF-8 | sed -e 's#Z:\\#\\#g' -e 's#\\#/#g'; }

differences=0
# compare LABEL HOW MAY_ADD OPTION...: HOW is "set" (each system's order within
# a folder) or "exact"; MAY_ADD lists the lines, one a line, that the Windows
# list may hold besides the Linux one, for a difference the README names.
compare() {
  local label="$1" how="$2" may_add="$3"
  shift 3
  mkdir -p "$work/linux" "$work/windows"
  rm -f "$work"/linux/* "$work"/windows/*
  LC_ALL=C.UTF-8 "$linux_list" -q "$@" -b "$work/linux/list" "$tree/" 2>"$work/linux.err" || true
  LC_ALL=ja_JP.UTF-8 wine "$windows_list" -q "$@" -b "Z:${work//\//\\}\\windows\\list" "$windows_target" \
    2>"$work/windows.err" </dev/null || true
  local linux windows
  linux="$(cat "$work/linux/list.txt" 2>/dev/null | tr -d '\r')"
  windows="$(cat "$work/windows/list.txt" 2>/dev/null | tr -d '\r' | to_linux)"
  if [ "$how" = set ]; then
    # Within a folder each system gives the entries in its own order.
    linux="$(sort <<<"$linux")"
    windows="$(sort <<<"$windows")"
  fi
  local added=""
  if [ -n "$may_add" ]; then
    added="$(comm -13 <(echo "$linux") <(echo "$windows") | grep -Fxf <(echo "$may_add") || true)"
    windows="$(comm -23 <(echo "$windows") <(echo "$added"))"
    [ -z "$added" ] || echo "  (known)    $label: the Windows list also holds $(tr '\n' ' ' <<<"$added")"
  fi
  if [ "$linux" = "$windows" ] && [ -n "$linux" ]; then
    printf '  same       %s (%d entries)\n' "$label" "$(wc -l <<<"$linux")"
  else
    printf '  DIFFERENT  %s\n' "$label"
    diff <(echo "$linux") <(echo "$windows") | sed 's/^/      /' || true
    differences=$((differences + 1))
  fi
}

echo "== trevik-list on Linux and trevik-list.exe under Wine (code page 932), one tree, each option"
compare "no option" set ""
compare "--subfolders" set "" -s
compare "--subfolders --relative" set "" -s -r
compare "--subfolders --folders-only" set "" -s -d
compare "--subfolders --relative --sort" exact "" -s -r -S
compare "--subfolders --pattern *.txt" set "" -s -p '*.txt'
compare "--subfolders --pattern *.TXT" set "" -s -p '*.TXT'
compare "--subfolders --pattern ?.txt" set "" -s -p '?.txt'
# By the DOS rules of Windows a "?" before the dot may match nothing.
compare "--subfolders --pattern a?.txt" set "$tree/a.txt" -s -p 'a?.txt'
compare "--subfolders --pattern *" set "" -s -p '*'
compare "--subfolders --relative --replace :" set "" -s -r -R ':'
compare "--subfolders --relative --prefix" set "" -s -r -P 'docs/'
echo "$differences option(s) gave different lists"
[ "$differences" -eq 0 ]
