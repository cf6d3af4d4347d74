#!/usr/bin/env python3
"""The Gerber reader against gerbv on one generated RS-274-X layer, at full and quarter size, and
our peak memory a primitive at 10^6 and 10^5 primitives.

usage: bench/gerber.py <gerber_bench binary> <work folder>
Each read runs in its own process. Ours reports its own read time, the CPU time of the reading
thread (the lexer threads beside it cut and scan the blocks) and peak memory: from the process's
start, after the empty design's layers are made and after the read (the read's own memory is the
last less the second); gerbv
(gerbv -x rs274x -o out.gbr in.gbr, an argument vector) is timed from start to exit, its output
checked for blocks, and its exit status reported (it may crash on exit after writing).
"""
import json, os, resource, subprocess, sys, time

def run_ours(binary, path):
    out = subprocess.run([binary, "read", path], capture_output=True, text=True, timeout=3600)
    if out.returncode != 0:
        raise SystemExit(f"our read failed: {out.stdout} {out.stderr}")
    return json.loads(out.stdout.strip().splitlines()[-1])

def run_gerbv(path, work):
    target = os.path.join(work, "gerbv_out.gbr")
    if os.path.exists(target):
        os.remove(target)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.monotonic()
    proc = subprocess.run(["gerbv", "-x", "rs274x", "-o", target, path], capture_output=True, timeout=7200,
                          env=dict(os.environ, DISPLAY=""))
    ms = (time.monotonic() - t0) * 1000
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    blocks = 0
    if os.path.exists(target):
        with open(target, "rb") as f:
            # By chunks: the script stays small beside the reads it measures.
            for chunk in iter(lambda: f.read(1 << 20), b""):
                blocks += chunk.count(b"*")
    return {"ms": ms, "status": proc.returncode, "peak_kb": after.ru_maxrss, "output_blocks": blocks,
            "cpu_s": (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)}

def main():
    binary, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    results = {}
    for name, scale in (("full", 1.0), ("quarter", 0.25), ("1e6", 0.4717), ("1e5", 0.047)):
        path = os.path.join(work, f"gerber_{name}.gbr")
        subprocess.run([binary, "gen", path, str(scale)], check=True)
        size_mb = os.path.getsize(path) / 1e6
        ours = run_ours(binary, path)
        row = {"size_MB": round(size_mb, 1), "ours": ours}
        if name == "full":
            row["gerbv"] = run_gerbv(path, work)
        results[name] = row
    full, quarter = results["full"], results["quarter"]
    ours = full["ours"]
    per_item = (ours["peak_kb"] - ours["peak_kb_design"]) * 1024 / max(ours["items"], 1)
    print(json.dumps(results, indent=1))
    g = full["gerbv"]
    print(f"file {full['size_MB']} MB, {ours['items']} primitives")
    print(f"ours {ours['ms']:.0f} ms (reading thread's CPU {ours['reader_cpu_ms']:.0f} ms), gerbv {g['ms']:.0f} ms"
          f" (exit status {g['status']}, {g['output_blocks']} blocks written), ratio {ours['ms'] / g['ms']:.3f}")
    print(f"our peak memory per primitive {per_item:.0f} bytes; gerbv peak {g['peak_kb'] / 1024:.0f} MB"
          f" ({g['peak_kb'] * 1024 / max(ours['items'], 1):.0f} bytes per primitive)")
    for name in ("1e6", "1e5"):
        r = results[name]["ours"]
        n = max(r["items"], 1)
        print(f"our peak memory at {r['items']} primitives: {(r['peak_kb'] - r['peak_kb_design']) * 1024 / n:.0f} bytes"
              f" a primitive for the read, {(r['peak_kb'] - r['peak_kb_before']) * 1024 / n:.0f} with the empty design")
    print(f"load {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    print(f"ours at a quarter size {quarter['ours']['ms']:.0f} ms ({quarter['ours']['items']} primitives;"
          f" full / quarter = {ours['ms'] / quarter['ours']['ms']:.2f})")

if __name__ == "__main__":
    main()
