#!/usr/bin/env python3
"""The IPC-2581 reader's collecting pass beside a bare expat pass (a handler that does nothing) over
the consortium test cases, and over testcase 3 with its layer features' sets replicated 10 and 100
times (the pass should grow in proportion to the file); then testcase 3 built into a design
domain, and generated steps of 20 layers, 10^4 to 10^6 features and 10^4 nets built (the build
should grow at most as n log n).

Last, the same files to an opened design (open_bench beside the first binary: the pass,
the build, the temporary design file and its open by the native reader).

usage: bench/ipc2581.py <ipc2581_bench binary> <shared testdata folder> <work folder>
Each figure is the best of five runs, each run a process of its own (peak RSS is per process).
"""
import json, os, subprocess, sys

def best(binary, mode, path, runs=5, extra=()):
    results = []
    for _ in range(runs):
        out = subprocess.run(["taskset", "-c", "0-3", binary, mode, path, *extra], capture_output=True, text=True,
                             timeout=1800)
        if out.returncode != 0:
            raise SystemExit(f"{mode} {path} failed: {out.stdout} {out.stderr}")
        results.append(json.loads(out.stdout.strip().splitlines()[-1]))
    return min(results, key=lambda r: r["ms"])

def best_open(binary, path, runs=3):
    results = []
    for _ in range(runs):
        out = subprocess.run(["taskset", "-c", "0-3", binary, "open", path], capture_output=True, text=True,
                             timeout=3600, env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
        if out.returncode != 0:
            raise SystemExit(f"open {path} failed: {out.stdout} {out.stderr}")
        results.append(json.loads(out.stdout.strip().splitlines()[-1]))
    return min(results, key=lambda r: r["ms"])

def main():
    binary, data, work = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    cases = os.path.join(data, "ipc2581", "ipc2581-consortium-testcases")
    print(f"{'file':<34} {'MB':>6} {'expat ms':>9} {'pass ms':>8} {'ratio':>6} {'expat RSS MB':>13} {'pass RSS MB':>12}")
    rows = [(name, os.path.join(cases, name)) for name in ("testcase3-revc-full.xml", "testcase11-rdgflx-revc-full.xml")]
    src = rows[0][1]
    for k in (10, 100):
        dst = os.path.join(work, f"testcase3-x{k}.xml")
        subprocess.run([binary, "replicate", src, dst, str(k)], check=True)
        rows.append((f"testcase3 sets x{k}", dst))
    for name, path in rows:
        null = best(binary, "null", path)
        ours = best(binary, "pass", path)
        print(f"{name:<34} {os.path.getsize(path) / 1e6:>6.1f} {null['ms']:>9.1f} {ours['ms']:>8.1f} "
              f"{ours['ms'] / max(null['ms'], 0.001):>6.2f} {null['peak_rss_kb'] / 1024:>13.1f} "
              f"{ours['peak_rss_kb'] / 1024:>12.1f}")

    print()
    print(f"{'step build':<34} {'MB':>6} {'pass ms':>9} {'build ms':>8} {'objects':>9} {'RSS MB':>8}")
    builds = [("testcase3", rows[0][1], "test-3_r2.-17_4")]
    for n in (10**4, 10**5, 10**6):
        dst = os.path.join(work, f"generated-{n}.xml")
        subprocess.run([binary, "generate", dst, "20", str(n), "10000"], check=True)
        builds.append((f"generated {n} features", dst, "gen"))
    for name, path, step in builds:
        ours = best(binary, "pass", path, runs=3)
        built = best(binary, "build", path, runs=3, extra=(step,))
        print(f"{name:<34} {os.path.getsize(path) / 1e6:>6.1f} {ours['ms']:>9.1f} {built['ms']:>8.1f} "
              f"{built['count']:>9} {built['peak_rss_kb'] / 1024:>8.1f}")

    opener = os.path.join(os.path.dirname(binary), "open_bench")
    if not os.path.exists(opener):
        return
    print()
    print(f"{'opened design':<34} {'MB':>6} {'expat ms':>9} {'open ms':>8} {'layers':>7} {'nets':>6} {'RSS MB':>8}")
    for name, path, _ in builds:
        null = best(binary, "null", path, runs=3)
        opened = best_open(opener, path)
        print(f"{name:<34} {os.path.getsize(path) / 1e6:>6.1f} {null['ms']:>9.1f} {opened['ms']:>8.1f} "
              f"{opened['count']:>7} {opened['nets']:>6} {opened['peak_rss_kb'] / 1024:>8.1f}")

if __name__ == "__main__":
    main()
