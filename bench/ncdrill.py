#!/usr/bin/env python3
"""The NC reader and writer against gerbv on one generated Excellon program.

usage: bench/ncdrill.py <ncdrill_bench binary> <work folder>
Ours reads the program and writes it back (its own times); gerbv (gerbv -x drill -o out.drl in.drl,
an argument vector) is timed from start to exit. Without gerbv installed only ours is run.
"""
import json, os, shutil, subprocess, sys, time

def main():
    binary, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, "drill.drl")
    subprocess.run([binary, "gen", path, "1"], check=True)
    out = subprocess.run([binary, "run", path, os.path.join(work, "ours_out.drl")], capture_output=True, text=True,
                         timeout=3600)
    if out.returncode != 0:
        raise SystemExit(f"our run failed: {out.stdout} {out.stderr}")
    ours = json.loads(out.stdout.strip().splitlines()[-1])
    print(f"file {os.path.getsize(path) / 1e6:.1f} MB, {ours['items']} items")
    print(f"ours: read {ours['read_ms']:.0f} ms, write {ours['write_ms']:.0f} ms, total {ours['ms']:.0f} ms")
    if not shutil.which("gerbv"):
        print("gerbv is not installed: no comparison (Debian package gerbv)")
        return
    target = os.path.join(work, "gerbv_out.drl")
    t0 = time.monotonic()
    proc = subprocess.run(["gerbv", "-x", "drill", "-o", target, path], capture_output=True, timeout=7200,
                          env=dict(os.environ, DISPLAY=""))
    ms = (time.monotonic() - t0) * 1000
    print(f"gerbv: {ms:.0f} ms (exit status {proc.returncode})")
    print(f"ratio ours / gerbv {ours['ms'] / ms:.3f} (goal: at most 0.1)")

if __name__ == "__main__":
    main()
