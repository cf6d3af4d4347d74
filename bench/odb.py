#!/usr/bin/env python3
"""The ODB++ reader: layers-only reads of the shared test jobs beside `bsdtar -xf` of the archive
plus `wc -l` of every file in it (the least any reader must do), and generated features files of
10^4 to 10^6 records, whose read time should grow linearly.

usage: bench/odb.py <odb_bench binary> <work folder> [testdata folder]
"""
import json, os, shutil, subprocess, sys, tempfile, time

JOBS = [("allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip", "stp"),
        ("allegro-parallella-buddy/buddy_odb_rev1.zip", "stp"),
        ("cam-export-jaseg-fab3000/2340080a_p2.tgz", "EDIT")]


def peer_ms(archive):
    work = tempfile.mkdtemp(prefix="odbpeer")
    try:
        t0 = time.monotonic()
        subprocess.run(["bsdtar", "-xf", archive, "-C", work], check=True)
        files = [os.path.join(d, f) for d, _, fs in os.walk(work) for f in fs]
        for i in range(0, len(files), 500):
            subprocess.run(["wc", "-l"] + files[i:i + 500], check=True, capture_output=True)
        return (time.monotonic() - t0) * 1000
    finally:
        shutil.rmtree(work)


def main():
    binary, work = sys.argv[1], sys.argv[2]
    data = sys.argv[3] if len(sys.argv) > 3 else os.path.join(os.path.dirname(__file__), "../../shared/testdata/odb")
    os.makedirs(work, exist_ok=True)
    print(f"{'job':<42} {'ours ms':>9} {'bsdtar+wc ms':>13} {'ratio':>6}")
    for rel, step in JOBS:
        path = os.path.join(data, rel)
        if not os.path.exists(path):
            print(f"{rel:<42} (absent)")
            continue
        best, peer = None, None
        for _ in range(3):
            out = subprocess.run([binary, "job", path, step], capture_output=True, text=True, timeout=600)
            if out.returncode != 0:
                raise SystemExit(f"our read failed: {out.stdout} {out.stderr}")
            ms = json.loads(out.stdout.strip().splitlines()[-1])["ms"]
            best = ms if best is None else min(best, ms)
            p = peer_ms(path)
            peer = p if peer is None else min(peer, p)
        print(f"{os.path.basename(rel):<42} {best:>9.1f} {peer:>13.1f} {best / peer:>6.2f}")
    print()
    print(f"{'records':>9} {'MB':>6} {'ours ms':>9} {'ns/record':>10} {'wc -l ms':>9}")
    for records in (10**4, 10**5, 10**6):
        path = os.path.join(work, f"features_{records}")
        subprocess.run([binary, "gen", path, str(records)], check=True)
        out = subprocess.run([binary, "run", path], capture_output=True, text=True, timeout=3600)
        if out.returncode != 0:
            raise SystemExit(f"our run failed: {out.stdout} {out.stderr}")
        ours = json.loads(out.stdout.strip().splitlines()[-1])
        t0 = time.monotonic()
        subprocess.run(["wc", "-l", path], check=True, capture_output=True)
        wc_ms = (time.monotonic() - t0) * 1000
        print(f"{ours['features']:>9} {os.path.getsize(path) / 1e6:>6.1f} {ours['ms']:>9.1f} "
              f"{ours['ms'] * 1e6 / ours['features']:>10.0f} {wc_ms:>9.1f}")


if __name__ == "__main__":
    main()
