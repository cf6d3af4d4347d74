#!/usr/bin/env python3
"""The bitmap export beside gerbv: a real board layer written as PNG at 1000 dpi and at a resolution
where gerbv holds several hundred megapixels.

usage: bench/bitmap.py <bitmap_bench binary> <work folder> [gerber file] [large dpi]
gerbv runs as `gerbv -x png -D <dpi> -B 0 -o out.png in.gbr` (an argument vector: data extents, no
border), timed from start to exit; its peak memory is the child's ru_maxrss. Ours prints its own
times and peak. The share of pixels whose lit state differs is measured on the two pictures.
"""
import json, os, resource, subprocess, sys, time

DEFAULT = os.path.join(os.path.dirname(__file__), "..", "..", "shared", "testdata", "gerber",
                       "allegro-minnowboard-max", "MinnowMax_lyr1_GAF.art")

def run_json(args):
    out = subprocess.run(args, capture_output=True, text=True, timeout=7200)
    if out.returncode != 0:
        raise SystemExit(f"{' '.join(args)} failed: {out.stdout} {out.stderr}")
    return json.loads(out.stdout.strip().splitlines()[-1])

def gerbv(source, dpi, png):
    if os.path.exists(png):
        os.remove(png)
    t0 = time.monotonic()
    proc = subprocess.Popen(["gerbv", "-x", "png", "-D", str(dpi), "-B", "0", "-o", png, source],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env=dict(os.environ, DISPLAY=""))
    _, status, usage = os.wait4(proc.pid, 0)
    return {"ms": (time.monotonic() - t0) * 1000, "status": status, "peak_kb": usage.ru_maxrss}

def main():
    binary, work = sys.argv[1], sys.argv[2]
    source = sys.argv[3] if len(sys.argv) > 3 else DEFAULT
    large = int(sys.argv[4]) if len(sys.argv) > 4 else 8000
    if not os.path.isfile(source):
        raise SystemExit(f"no {source}")
    os.makedirs(work, exist_ok=True)
    rows = []
    for dpi in (1000, large):
        ours_png = os.path.join(work, f"ours_{dpi}.png")
        gerbv_png = os.path.join(work, f"gerbv_{dpi}.png")
        ours = run_json([binary, "export", source, str(dpi), ours_png])
        theirs = gerbv(source, dpi, gerbv_png)
        diff = run_json([binary, "diff", ours_png, gerbv_png]) if os.path.exists(gerbv_png) else {}
        rows.append({"dpi": dpi, "ours": ours, "gerbv": theirs, "diff": diff})
        for f in (ours_png, gerbv_png):
            if os.path.exists(f) and dpi != 1000:
                os.remove(f)
    print(json.dumps(rows, indent=1))
    for r in rows:
        o, g = r["ours"], r["gerbv"]
        total = o["read_ms"] + o["export_ms"]
        print(f"{r['dpi']} dpi, {o['width']} x {o['height']} px: ours {total:.0f} ms "
              f"(read {o['read_ms']:.0f}, export {o['export_ms']:.0f}, {o['bands']} bands), peak {o['peak_kb'] // 1024} MB; "
              f"gerbv {g['ms']:.0f} ms, peak {g['peak_kb'] // 1024} MB; ratio {total / g['ms']:.3f}; "
              f"differing pixels {r['diff'].get('differ', float('nan')):.4f}")

if __name__ == "__main__":
    main()
