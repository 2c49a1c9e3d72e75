#!/usr/bin/env bash
# Opens the table trevik-list writes in LibreOffice Calc without a display and checks every cell: names exact,
# no formula, sizes numbers, times dates.
# Usage: scripts/check-table-in-spreadsheet.sh [BUILD_DIR]   (installs libreoffice-calc-nogui when it is missing)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
list="$build/src/cli/trevik-list"
[ -x "$list" ] || { echo "no $list: build first (scripts/setup.sh)" >&2; exit 1; }

"$here/scripts/install-packages.sh" libreoffice-calc-nogui python3

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Names a spreadsheet would evaluate, split or show as mojibake unless the table keeps them text.
names=("plain.txt" "=1+1" '=HYPERLINK("http:\\example.com","x")' "@SUM(A1)" "-2" "+3" "日本語の名前.txt"
       'a,b "quoted"' $'two\nlines' "0123" "sub/日本/中.txt")
for i in "${!names[@]}"; do
  mkdir -p "$(dirname "$work/in/${names[$i]}")"
  head -c "$((i * 1000 + 1))" /dev/zero >"$work/in/${names[$i]}"
done
export TZ=JST-9
"$list" -q -s -r --csv --csv-english -b "$work/table" "$work/in/"
# In a Japanese locale the header and the kinds are Japanese.
LC_ALL=ja_JP.UTF-8 "$list" -q -s -r --csv -b "$work/japanese" "$work/in/"
# 44 comma, 34 quotation mark, 76 UTF-8, from row 1, standard columns, the default language, quoted cells
# taken as text, special numbers (dates) detected.
HOME="$work/home" timeout 300 soffice --headless --infilter=CSV:44,34,76,1,,0,true,true \
  --convert-to xlsx --outdir "$work" "$work/table.csv" "$work/japanese.csv" >"$work/soffice.log" 2>&1 || {
  cat "$work/soffice.log" >&2
  exit 1
}
python3 - "$work" "${names[@]}" <<'PY'
import os, re, sys, time, zipfile, datetime
work, names = sys.argv[1], sys.argv[2:]
book = zipfile.ZipFile(os.path.join(work, "table.xlsx"))
ns = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
import xml.etree.ElementTree as ET
shared = ["".join(t.text or "" for t in si.iter(ns + "t")) for si in ET.fromstring(book.read("xl/sharedStrings.xml"))]
sheet = ET.fromstring(book.read("xl/worksheets/sheet1.xml"))
styles = ET.fromstring(book.read("xl/styles.xml"))
formats = {int(f.get("numFmtId")): f.get("formatCode") for f in styles.iter(ns + "numFmt")}
xfs = [int(x.get("numFmtId", 0)) for x in styles.find(ns + "cellXfs")]
failures = []
rows = []
for row in sheet.iter(ns + "row"):
    cells = {}
    for c in row.iter(ns + "c"):
        column = re.match(r"[A-Z]+", c.get("r")).group(0)
        if c.find(ns + "f") is not None:
            failures.append(f"{c.get('r')}: evaluated as a formula")
        v = c.find(ns + "v")
        value = None if v is None else v.text
        kind = c.get("t", "n")
        if kind == "s":
            value = shared[int(value)]
        cells[column] = (kind, value, xfs[int(c.get("s", 0))])
    rows.append(cells)
header = [rows[0].get(col, ("", ""))[1] for col in "ABCDEFG"]
if header != ["path", "name", "folder", "kind", "size", "modified", "created"]:
    failures.append(f"header {header}")
by_name = {}
for cells in rows[1:]:
    by_name[cells.get("A", ("", ""))[1]] = cells
epoch = datetime.datetime(1899, 12, 30)
for name in names:
    shown = "'" + name if name[0] in "=+-@" else name
    cells = by_name.get(shown)
    if cells is None:
        failures.append(f"no row for {name!r} (rows: {list(by_name)})")
        continue
    # Every text cell is text, exactly the name (the guard's ' shown in front where it was set).
    for col, want in (("A", shown), ("B", shown.rsplit("/", 1)[-1] if "/" not in name else os.path.basename(name))):
        kind, value, _ = cells.get(col, ("", None, 0))
        if kind not in ("s", "str", "inlineStr") or value != want:
            failures.append(f"{name!r} {col}: {kind} {value!r}, want text {want!r}")
    path = os.path.join(work, "in", name)
    st = os.lstat(path)
    kind, value, _ = cells.get("E", ("", None, 0))
    if kind != "n" or value is None or float(value) != st.st_size:
        failures.append(f"{name!r} size: {kind} {value!r}, want the number {st.st_size}")
    kind, value, fmt = cells.get("F", ("", None, 0))
    local = datetime.datetime(*time.localtime(int(st.st_mtime))[:6])
    serial = (local - epoch).total_seconds() / 86400
    code = formats.get(fmt, "")
    if kind != "n" or value is None or abs(float(value) - serial) > 1 / 86400 or not re.search(r"[yY]", code):
        failures.append(f"{name!r} modified: {kind} {value!r} format {code!r}, want the date {local}")
japanese = zipfile.ZipFile(os.path.join(work, "japanese.xlsx"))
texts = ["".join(t.text or "" for t in si.iter(ns + "t")) for si in ET.fromstring(japanese.read("xl/sharedStrings.xml"))]
for word in ["パス", "名前", "フォルダ", "種類", "サイズ", "更新日時", "作成日時", "ファイル", "日本語の名前.txt"]:
    if word not in texts:
        failures.append(f"Japanese table: no cell {word!r}")
for failure in failures:
    print("FAILED:", failure)
print(f"{len(rows) - 1} rows checked, {len(failures)} failures")
sys.exit(1 if failures else 0)
PY
