#!/usr/bin/env python3
"""The board-like layer cases of zandro_bench, interleaved: every round runs each case at one
thread and at all cores once, each run in a process of its own (so that its peak is its own);
medians over the rounds, with the load average before each run, each side's processor time and
the hash of our result (the same bytes give the same hash). Where zandro_bench has Clipper 2, its
time, processor time and peak are printed beside Clipper 1's and the ratio is to Clipper 2's time;
CLIPPER1=0 in the environment leaves Clipper 1 out.

usage: bench/board.py BIN [ROUNDS] [CASE_REGEX ...]
  BIN        the zandro_bench binary
  ROUNDS     rounds (default 3)
  CASE_REGEX cases (default: the union at 10^4 and 2 x 10^5 shapes)
ALL_THREADS in the environment sets the threads of "all cores" (default 0: one per core), for a
run confined to some cores (taskset).
"""
import json
import os
import statistics
import subprocess
import sys


def run(binary, case, threads):
    env = dict(os.environ, THREADS=str(threads))
    load = os.getloadavg()[0]
    out = subprocess.run([binary, f"--benchmark_filter=^{case}/iterations", "--benchmark_format=json"],
                         env=env, capture_output=True, text=True, check=False)
    if out.returncode != 0:
        return None
    for b in json.loads(out.stdout)["benchmarks"]:
        if "error_message" in b:
            print(f"{case}: {b['error_message']}", file=sys.stderr)
            return None
        keys = ("ours_ms", "clipper_ms", "ours_cpu_ms", "clipper_cpu_ms", "peak_MB", "clipper_peak_MB", "threads",
                "edges", "area_rel_diff", "hash", "clipper2_ms", "clipper2_cpu_ms", "clipper2_peak_MB")
        return {k: b.get(k, 0.0) for k in keys} | {"load": load}
    return None


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    cases = sys.argv[3:] or ["BM_BoardUnion/0/10000", "BM_BoardUnion/0/200000"]
    results = {}
    for r in range(rounds):
        for case in cases:
            for threads in (1, int(os.environ.get("ALL_THREADS", "0"))):
                res = run(binary, case, threads)
                if res:
                    results.setdefault((case, threads), []).append(res)
                    print(f"round {r + 1} {case} threads={res['threads']:.0f} ours {res['ours_ms']:.0f} ms "
                          f"(cpu {res['ours_cpu_ms']:.0f}) clipper {res['clipper_ms']:.0f} ms "
                          f"(cpu {res['clipper_cpu_ms']:.0f}) clipper2 {res['clipper2_ms']:.0f} ms "
                          f"(cpu {res['clipper2_cpu_ms']:.0f}) peak {res['peak_MB']:.0f} / "
                          f"{res['clipper_peak_MB']:.0f} / {res['clipper2_peak_MB']:.0f} MB "
                          f"ratio2 {res['ours_ms'] / res['clipper2_ms'] if res['clipper2_ms'] else 0:.2f} "
                          f"load {res['load']:.1f} hash {res['hash']:.0f}", flush=True)
    print(f"\n{'case':34s} {'threads':>7s} {'ours ms':>9s} {'clip1 ms':>9s} {'clip2 ms':>9s} {'ratio2':>6s} "
          f"{'(runs)':>11s} {'ours cpu':>9s} {'clip2 cpu':>9s} {'peak MB':>8s} {'clip1 MB':>8s} {'clip2 MB':>8s} "
          f"{'load':>9s} runs")
    for (case, threads), rs in results.items():
        med = lambda k: statistics.median(x[k] for x in rs)
        loads = [x["load"] for x in rs]
        runs = [x["ours_ms"] / x["clipper2_ms"] for x in rs if x["clipper2_ms"]] or [0.0]
        ref = med("clipper2_ms") or med("clipper_ms")
        print(f"{case:34s} {med('threads'):7.0f} {med('ours_ms'):9.0f} {med('clipper_ms'):9.0f} "
              f"{med('clipper2_ms'):9.0f} {med('ours_ms') / ref:6.2f} {min(runs):5.2f}-{max(runs):<5.2f} "
              f"{med('ours_cpu_ms'):9.0f} {med('clipper2_cpu_ms'):9.0f} "
              f"{med('peak_MB'):8.0f} {med('clipper_peak_MB'):8.0f} {med('clipper2_peak_MB'):8.0f} "
              f"{min(loads):4.0f}-{max(loads):<4.0f} {len(rs)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
