#!/usr/bin/env python3
"""The ODB++ reader: layers-only reads of the shared test jobs beside `bsdtar -xf` of the archive
plus `wc -l` of every file in it (the least any reader must do); the largest job read whole into
a design domain (EDA data, padstacks, parts, nets) with its peak memory and the time of each
phase; generated features files of 10^4 to 10^6 records, whose read time should grow linearly;
generated jobs of 10^3 to 10^5 nets (10^4 to 10^6 features) read whole, and jobs of 10^3 to 10^5
parts that share one large net, both of which should grow at most as n log n. With open_bench
beside odb_bench, the largest job and the generated ones are also opened as File > Open opens
them (domain, design file, native open).

usage: bench/odb.py <odb_bench binary> <work folder> [testdata folder]
"""
import json, math, os, shutil, subprocess, sys, tempfile, time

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


def design(binary, path, step):
    out = subprocess.run([binary, "design", path, step], capture_output=True, text=True, timeout=3600)
    if out.returncode != 0:
        raise SystemExit(f"our design read failed: {out.stdout} {out.stderr}")
    return json.loads(out.stdout.strip().splitlines()[-1])


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


# The reader's status texts grouped as the table shows them.
PHASES = [("EDA data", ("read eda/data",)), ("features", ("read features",)),
          ("components", ("read components",)), ("padstacks", ("Generating padstacks...",)),
          ("parts", ("Creating top-side components...", "Creating bottom-side components...")),
          ("nets", ("Creating nets...",)), ("outlines", ("Creating outline layers...",)),
          ("verify", ("Verifying...",))]


def phase_ms(run, names):
    return sum(run["phases"].get(n, 0.0) for n in names)


def opened(binary, path):
    opener = os.path.join(os.path.dirname(binary), "open_bench")
    if not os.path.exists(opener):
        return None
    out = subprocess.run([opener, "open", path], capture_output=True, text=True, timeout=3600)
    if out.returncode != 0:
        raise SystemExit(f"our open failed: {out.stdout} {out.stderr}")
    return json.loads(out.stdout.strip().splitlines()[-1])


def design_runs(binary, path, step):
    if not os.path.exists(path):
        print(f"{os.path.basename(path)}: (absent)")
        return
    runs, peers = [], []
    for _ in range(3):
        runs.append(design(binary, path, step))
        peers.append(peer_ms(path))
    ms = median([r["ms"] for r in runs])
    print(f"{'whole design':<24} {'ours ms':>9} {'bsdtar+wc ms':>13} {'ratio':>6} {'objects':>9} {'peak MB':>8}")
    print(f"{os.path.basename(path):<24} {ms:>9.1f} {median(peers):>13.1f} {ms / median(peers):>6.2f} "
          f"{runs[0]['objects']:>9} {max(r['peak_kb'] for r in runs) / 1024:>8.1f}")
    print("  phases (median ms): " + ", ".join(
        f"{label} {median([phase_ms(r, names) for r in runs]):.1f}" for label, names in PHASES))
    opens = [o for o in (opened(binary, path) for _ in range(3)) if o]
    if opens:
        print(f"  to an opened design: {median([o['ms'] for o in opens]):.1f} ms, "
              f"peak {max(o['peak_rss_kb'] for o in opens) / 1024:.1f} MB, {opens[0]['count']} layers")


def growth_runs(binary, work, kind="genjob"):
    label = "nets" if kind == "genjob" else "parts"
    print(f"{label:>7} {'features':>9} {'ours ms':>9} {'us/feature':>10} {'vs n log n':>10} {'peak MB':>8}  "
          + " ".join(f"{label:>10}" for label, _ in PHASES) + f" {'open ms':>9} {'vs n log n':>10} {'open MB':>8}")
    first = None
    first_open = None
    for nets in (10**3, 10**4, 10**5):
        job = os.path.join(work, f"{kind}_{nets}")
        gen = subprocess.run([binary, kind, job, str(nets)], capture_output=True, text=True, check=True)
        features = json.loads(gen.stdout.strip().splitlines()[-1])["features"]
        runs = [design(binary, job, "pcb") for _ in range(3)]
        ms = median([r["ms"] for r in runs])
        nlogn = features * math.log(features)
        # Growth from the job before against n log n: 1.00 is n log n, above 1 faster.
        rel = (ms / first[0]) / (nlogn / first[1]) if first else 1.0
        first = (ms, nlogn)
        line = (f"{nets:>7} {features:>9} {ms:>9.1f} {ms * 1000 / features:>10.2f} {rel:>10.2f} "
                f"{max(r['peak_kb'] for r in runs) / 1024:>8.1f}  "
                + " ".join(f"{median([phase_ms(r, names) for r in runs]):>10.1f}" for _, names in PHASES))
        opens = [o for o in (opened(binary, job) for _ in range(3)) if o]
        if opens:
            open_ms = median([o["ms"] for o in opens])
            open_rel = (open_ms / first_open[0]) / (nlogn / first_open[1]) if first_open else 1.0
            first_open = (open_ms, nlogn)
            line += (f" {open_ms:>9.1f} {open_rel:>10.2f} "
                     f"{max(o['peak_rss_kb'] for o in opens) / 1024:>8.1f}")
        print(line)
        shutil.rmtree(job)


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
    design_runs(binary, os.path.join(data, JOBS[1][0]), JOBS[1][1])
    print()
    growth_runs(binary, work)
    print()
    # The parts share one large net, as a board's ground does: per-pin walks of a net show here.
    growth_runs(binary, work, "genshared")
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
