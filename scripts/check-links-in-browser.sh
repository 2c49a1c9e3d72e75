#!/usr/bin/env bash
# Opens the page trevik-list writes in headless Chromium and checks that every link leads to its file.
# Usage: scripts/check-links-in-browser.sh [BUILD_DIR]   (installs chromium when it is missing)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
list="$build/src/cli/trevik-list"
[ -x "$list" ] || { echo "no $list: build first (scripts/setup.sh)" >&2; exit 1; }

"$here/scripts/install-packages.sh" chromium

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Names a browser gets wrong unless only their own bytes are encoded: blanks, "#", "%", UTF-8,
# bytes that are not UTF-8 (EUC-JP, a stray 0xFF), a backslash of the name's own, a sub-folder.
names=("sub/b.txt" "a b#c%.txt" "日本語.txt" 'odd\name' $'bad\xffname' $'\xc6\xfc\xcb\xdc.txt')
for i in "${!names[@]}"; do
  mkdir -p "$(dirname "$work/in/${names[$i]}")"
  printf 'file-%s-reached' "$i" >"$work/in/${names[$i]}"
done

# A home of its own: the browser keeps its profile, caches and crash reports there, never in the user's.
mkdir -p "$work/home"
browse() {
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    timeout 60 chromium --headless --no-sandbox --disable-gpu --dump-dom "$1" 2>/dev/null
}
# The links of a page as the browser resolves them, one per line.
resolved_links() {
  { cat "$1"
    echo '<pre id="out"></pre><script>document.getElementById("out").textContent ='
    echo '[...document.querySelectorAll("a")].map(a => a.href).join("\n");</script>'
  } >"$1.check.htm"
  browse "file://$1.check.htm" | sed -n '/<pre id="out">/,/<\/pre>/p' | sed -e 's/<pre id="out">//' -e 's/<\/pre>.*//'
}

failed=0
# A page of file: links: each must open its file, and every file must be reached once.
"$list" -q -s -r -R / -P "file://$work/in/" --htm -b "$work/local" "$work/in/"
mapfile -t local_links < <(resolved_links "$work/local.htm")
reached=""
for link in "${local_links[@]}"; do
  reached+="$(browse "$link" | grep -o 'file-[0-9]*-reached' || echo "nothing-at:$link")"$'\n'
done
expected=""
for i in "${!names[@]}"; do expected+="file-$i-reached"$'\n'; done
if [ "$(sort <<<"$reached")" != "$(sort <<<"$expected")" ]; then
  echo "file: links do not each lead to their file:"$'\n'"$reached" >&2
  failed=1
fi

# A Windows user's share, the separator replaced by "\": the browser must read the same path.
"$list" -q -s -r -R '\' -P '\\server\share\' --htm -b "$work/share" "$work/in/"
mapfile -t share_links < <(resolved_links "$work/share.htm")
for k in "${!local_links[@]}"; do
  want="file://server/share/${local_links[$k]#"file://$work/in/"}"
  if [ "${share_links[$k]:-}" != "$want" ]; then
    echo "share link $k: the browser reads ${share_links[$k]:-nothing}, not $want" >&2
    failed=1
  fi
done
[ "${#share_links[@]}" -eq "${#names[@]}" ] || { echo "the share page has ${#share_links[@]} links" >&2; failed=1; }

[ "$failed" -eq 0 ] && echo "Every link of both pages leads where its text says (${#names[@]} names)."
exit "$failed"
