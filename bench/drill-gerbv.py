#!/usr/bin/env python3
"""Hole positions of the shared drill test data, as this program reads them and as gerbv does.

Runs the drill walk of shell_tests with PRADELIX_DRILL_HITS set (each file's hits in inches), has
gerbv write its own reading of each file (`gerbv -x drill`, Excellon inch 2.4 with trailing
zeros), and prints per file the hits of both, how many of this program's hits have one of gerbv's
within the tolerance, and whether the file states its number format.

    bench/drill-gerbv.py [build folder] [--tolerance 0.0005]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(os.environ.get("PRADELIX_SHARED_TESTDATA", Path(__file__).resolve().parent.parent.parent / "shared" / "testdata"))


def gerbv_hits(path, work):
    out = Path(work) / "gerbv.drl"
    if out.exists():
        out.unlink()
    r = subprocess.run(["gerbv", "-x", "drill", "-o", str(out), str(path)], capture_output=True, timeout=120)
    if r.returncode != 0 or not out.exists():
        return None
    hits, x, y = [], None, None
    for line in out.read_text(errors="replace").splitlines():
        m = re.fullmatch(r"(?:X(-?\d+))?(?:Y(-?\d+))?", line.strip())
        if not m or not (m.group(1) or m.group(2)):
            continue
        if m.group(1):
            x = int(m.group(1)) / 1e4
        if m.group(2):
            y = int(m.group(2)) / 1e4
        if x is not None and y is not None:
            hits.append((x, y))
    return hits


def states_format(path):
    head = Path(path).read_bytes()[:65536].decode("latin-1")
    # What comes before the first coordinate, as the sniffer reads it: a "%" does not end it.
    first = re.search(r"^[XY]", head, re.M)
    header = head[: first.start()] if first else head[:4000]
    if re.search(r";\s*FILE_FORMAT\s*=\s*\d:\d|;\s*FORMAT\s*=\s*\{\d:\d", head):
        return "comment"
    if re.search(r"^(INCH|METRIC|M71|M72)", header, re.M):
        return "units"
    return ""


def matched(ours, theirs, tol):
    grid = {}
    for x, y in theirs:
        grid.setdefault((round(x / tol), round(y / tol)), []).append((x, y))
    n, worst = 0, 0.0
    for x, y in ours:
        gx, gy = round(x / tol), round(y / tol)
        best = None
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for tx, ty in grid.get((gx + dx, gy + dy), []):
                    d = max(abs(tx - x), abs(ty - y))
                    if best is None or d < best:
                        best = d
        if best is not None and best <= tol:
            n += 1
            worst = max(worst, best)
    return n, worst


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--tolerance", type=float, default=0.0005)
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as work:
        hits_dir = Path(work) / "hits"
        hits_dir.mkdir()
        env = dict(os.environ, PRADELIX_DRILL_HITS=str(hits_dir))
        subprocess.run([str(Path(a.build) / "bin" / "shell_tests"), "--gtest_filter=DrillTestdataTest.*"], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        rows, agree, stated = [], 0, 0
        for f in sorted(hits_dir.iterdir()):
            rel = f.name[: -len(".hits")].replace("~", "/")
            src = ROOT / "drill" / rel
            ours = [tuple(map(float, l.split())) for l in f.read_text().splitlines() if l.strip()]
            theirs = gerbv_hits(src, work)
            kind = states_format(src)
            if theirs is None:
                rows.append((rel, kind, len(ours), "-", "-", "-"))
                continue
            n, worst = matched(ours, theirs, a.tolerance)
            same = n == len(ours) == len(theirs)
            if kind:
                stated += 1
                agree += same
            rows.append((rel, kind, len(ours), len(theirs), n, "%.5f" % worst if n else "-"))
        print("%-72s %-8s %6s %6s %6s %8s" % ("file", "states", "ours", "gerbv", "agree", "worst in"))
        for r in rows:
            print("%-72s %-8s %6s %6s %6s %8s" % r)
        print("\nfiles that state their format: %d, all hits within %.4f in of gerbv's: %d" % (stated, a.tolerance, agree))


if __name__ == "__main__":
    sys.exit(main())
