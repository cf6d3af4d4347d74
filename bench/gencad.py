#!/usr/bin/env python3
"""The GenCAD reader and importer on generated files of 10^4 to 10^6 lines, with `wc -l` of each
file beside it.

usage: bench/gencad.py <gencad_bench binary> <work folder>
Each file is read by ours, imported into a design and written as a design file, as the program's
import does (the time of each apart, and the peak RSS of the process), and counted by wc -l (timed
from start to exit), so that the growth of all can be compared in one run: per line, each step
should stay flat or grow as log n at most.
"""
import json, os, subprocess, sys, time

def main():
    binary, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    print(f"{'lines':>9} {'MB':>6} {'read ms':>9} {'ns/line':>8} {'import ms':>10} {'ns/line':>8} "
          f"{'write ms':>9} {'ns/line':>8} {'RSS MB':>7} {'wc -l ms':>9}")
    for lines in (10**4, 10**5, 10**6):
        path = os.path.join(work, f"board_{lines}.cad")
        subprocess.run([binary, "gen", path, str(lines)], check=True)
        out = subprocess.run([binary, "run", path], capture_output=True, text=True, timeout=3600)
        if out.returncode != 0:
            raise SystemExit(f"our run failed: {out.stdout} {out.stderr}")
        ours = json.loads(out.stdout.strip().splitlines()[-1])
        t0 = time.monotonic()
        subprocess.run(["wc", "-l", path], check=True, capture_output=True)
        wc_ms = (time.monotonic() - t0) * 1000
        print(f"{ours['lines']:>9} {os.path.getsize(path) / 1e6:>6.1f} {ours['ms']:>9.1f} "
              f"{ours['ms'] * 1e6 / ours['lines']:>8.0f} {ours['import_ms']:>10.1f} "
              f"{ours['import_ms'] * 1e6 / ours['lines']:>8.0f} {ours['write_ms']:>9.1f} "
              f"{ours['write_ms'] * 1e6 / ours['lines']:>8.0f} {ours['peak_rss_mb']:>7.1f} {wc_ms:>9.1f}")

if __name__ == "__main__":
    main()
