#!/usr/bin/env python3
# The table of the files read back by Python's csv module: every odd name byte for byte, sizes and times as stat has them.
import csv
import io
import os
import subprocess
import sys
import tempfile
import time

TREVIK_LIST = sys.argv[1]
GUARDED = ("=", "+", "-", "@", "\t", "\r")
# Names a spreadsheet or a CSV reader could take wrongly, and bytes that are not UTF-8.
NAMES = [
    b"plain.txt", b"two\nlines", b"cr\rin", b"a,b", b'say "hi"', b"=1+1",
    b'=HYPERLINK("http:\\\\example.com","x")', b"@SUM(A1)", b"-2", b"+3", b"\tlead",
    "日本語の名前.txt".encode(), b"bad\xff\xfename", b"'quote",
]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(args, env):
    done = subprocess.run([TREVIK_LIST, *args], env=env, capture_output=True)
    check(done.returncode == 0, f"{args}: exit {done.returncode}: {done.stderr!r}")


def read_table(path):
    data = open(path, "rb").read()
    check(data.startswith(b"\xef\xbb\xbf"), f"{path}: no byte order mark")
    check(data.endswith(b"\r\n"), f"{path}: last row not ended by CR LF")
    text = data[3:].decode("utf-8", errors="surrogateescape")
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    # Every row ends with CR LF: no bare LF between rows outside quotes.
    check(len(text.split("\r\n")) - 1 >= len(rows), f"{path}: rows not ended by CR LF")
    return rows


def unguarded(cell):
    raw = cell.encode("utf-8", errors="surrogateescape")
    if raw.startswith(b"'") and raw[1:2].decode("latin-1") in GUARDED:
        return raw[1:]
    check(not raw[:1].decode("latin-1") in GUARDED, f"cell {raw!r} would be taken as a formula")
    return raw


def local(seconds):
    return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(seconds))


with tempfile.TemporaryDirectory() as work:
    work = work.encode()
    target = os.path.join(work, b"share")
    os.makedirs(os.path.join(target, b"sub"))
    for index, name in enumerate(NAMES):
        with open(os.path.join(target, name), "wb") as f:
            f.write(b"x" * index)
        os.utime(os.path.join(target, name), (1700000000 + index, 1700000000 + index))
    with open(os.path.join(target, b"sub", b"inner.txt"), "wb") as f:
        f.write(b"12345")
    os.symlink(b"nowhere", os.path.join(target, b"dangling"))

    env = dict(os.environ, TZ="JST-9", LC_ALL="C.UTF-8")
    os.environ["TZ"] = "JST-9"
    time.tzset()
    base = os.path.join(work, b"out")
    run(["-s", "-S", "--csv", "--csv-english", "-b", base, target + b"/"], env)
    rows = read_table(base + b".csv")
    check(rows[0] == ["path", "name", "folder", "kind", "size", "modified", "created"], f"header {rows[0]}")
    expected = {}
    for name in NAMES + [b"sub/inner.txt", b"dangling"]:
        path = os.path.join(target, name)
        st = os.lstat(path)
        kind = "link" if os.path.islink(path) else "file"
        expected[path] = (os.path.basename(path), os.path.dirname(path) + b"/", kind,
                          str(st.st_size) if kind == "file" else "", local(st.st_mtime))
    seen = set()
    for row in rows[1:]:
        check(len(row) == 7, f"row {row!r}: {len(row)} cells")
        if len(row) != 7:
            continue
        path = unguarded(row[0])
        seen.add(path)
        if path not in expected:
            failures.append(f"unexpected row {row!r}")
            continue
        name, folder, kind, size, modified = expected[path]
        got = (unguarded(row[1]), unguarded(row[2]), row[3], row[4], row[5])
        check(got == (name, folder, kind, size, modified), f"{path!r}: {got!r} != {(name, folder, kind, size, modified)!r}")
        check(row[6] == "" or len(row[6]) == 19, f"{path!r}: created {row[6]!r}")
    check(seen == set(expected), f"rows missing: {set(expected) - seen!r}")

    # Relative names, a prefix and a replacement: the path cell is the .txt
    # line; a prefix that begins like a formula is guarded with the rest.
    run(["-s", "-r", "--csv", "--txt", "--csv-english", "-P", "=pre:", "-R", "|", "-b", base + b"2", target + b"/"],
        env)
    rows = read_table(base + b"2.csv")
    lines = open(base + b"2.txt", "rb").read()
    for row in rows[1:]:
        cell = row[0].encode("utf-8", errors="surrogateescape")
        check(cell.startswith(b"'=pre:"), f"prefix not guarded: {cell!r}")
        check(cell[1:] + b"\r\n" in lines, f"{cell!r} is not a line of the .txt")
        if row[1] == "inner.txt":
            check(row[2] == "sub|", f"folder of inner.txt: {row[2]!r}")

    # In the code page: no byte order mark (the names' bytes as in the lists).
    run(["--csv", "--csv-ansi", "--csv-english", "-b", base + b"4", target + b"/"], env)
    data = open(base + b"4.csv", "rb").read()
    check(data.startswith(b'"path","name",'), f"table in the code page begins {data[:20]!r}")

    # Folder-only: folders, with no size, each with the files in it and
    # below it and their bytes (no hard links here: os.walk counts alike).
    # A folder list holds full paths, also where the names are relative.
    for extra in ([], ["-r"]):
        run(["-s", "-d", *extra, "--csv", "--csv-english", "-b", base + b"3", target + b"/"], env)
        rows = read_table(base + b"3.csv")
        check(rows[0][-2:] == ["files", "bytes"], f"folder table header {rows[0]}")
        check(len(rows) > 1, "folder-only table is empty")
        for row in rows[1:]:
            check(row[3] == "folder" and row[4] == "", f"{extra}: folder row {row!r}")
            folder = unguarded(row[0]).rstrip(b"/")
            check(row[5] == local(os.lstat(folder).st_mtime), f"{extra}: {folder!r} modified {row[5]!r}")
            files = sizes = 0
            for top, _, names in os.walk(folder):
                for name in names:
                    path = os.path.join(top, name)
                    if not os.path.islink(path):
                        files += 1
                        sizes += os.lstat(path).st_size
            check(row[-2:] == [str(files), str(sizes)], f"{extra}: {folder!r}: totals {row[-2:]} != {[files, sizes]}")

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
