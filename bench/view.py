#!/usr/bin/env python3
"""The view's drawing speed: a real board layer read and rendered at 1000 dpi beside gerbv, and the
first full view of a generated layer.

usage: bench/view.py <view_bench binary> <work folder> [gerber file]
Ours reports its read, render and PNG write apart; gerbv (gerbv -x png -D 1000 -o out.png in.gbr,
an argument vector) is timed from start to exit. Both pictures' shares of non-background pixels
are compared. Then a layer of a million flashes and a million draws is viewed whole into
1920 x 1080 and at 100x zoom.
"""
import json, os, subprocess, sys, time

DEFAULT = os.path.join(os.path.dirname(__file__), "..", "..", "shared", "testdata", "gerber",
                       "allegro-minnowboard-max", "MinnowMax_lyr1_GAF.art")

def run(args, timeout=3600):
    out = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    if out.returncode != 0:
        raise SystemExit(f"{' '.join(args)} failed: {out.stdout} {out.stderr}")
    return json.loads(out.stdout.strip().splitlines()[-1])

def main():
    binary, work = sys.argv[1], sys.argv[2]
    source = sys.argv[3] if len(sys.argv) > 3 else DEFAULT
    os.makedirs(work, exist_ok=True)
    results = {}
    if os.path.isfile(source):
        ours_png = os.path.join(work, "ours.png")
        ours = run([binary, "render", source, "1000", ours_png])
        results["ours"] = ours
        gerbv_png = os.path.join(work, "gerbv.png")
        if os.path.exists(gerbv_png):
            os.remove(gerbv_png)
        try:
            t0 = time.monotonic()
            proc = subprocess.run(["gerbv", "-x", "png", "-D", "1000", "-o", gerbv_png, source],
                                  capture_output=True, timeout=3600, env=dict(os.environ, DISPLAY=""))
            gerbv = {"ms": (time.monotonic() - t0) * 1000, "status": proc.returncode}
            if os.path.exists(gerbv_png):
                gerbv.update(run([binary, "coverage", gerbv_png]))
            results["gerbv"] = gerbv
        except FileNotFoundError:
            print("gerbv is not installed: ours alone", file=sys.stderr)
    else:
        print(f"no {source}: the board layer is left out", file=sys.stderr)
    results["full"] = run([binary, "full", "1000000", "1000000"])
    print(json.dumps(results, indent=1))
    if "ours" in results:
        o = results["ours"]
        print(f"ours: read {o['read_ms']:.0f} ms + render {o['render_ms']:.0f} ms = "
              f"{o['read_ms'] + o['render_ms']:.0f} ms ({o['width']} x {o['height']} px, {o['items']} items), "
              f"PNG write {o['png_ms']:.0f} ms, covered {o['coverage']:.4f}")
        g = results.get("gerbv")
        if g:
            line = f"gerbv: {g['ms']:.0f} ms (exit status {g['status']})"
            if "coverage" in g:
                line += f", {g['width']} x {g['height']} px, covered {g['coverage']:.4f}"
            print(line)
            print(f"ratio read+render / gerbv {(o['read_ms'] + o['render_ms']) / g['ms']:.3f}, "
                  f"with the PNG write {(o['read_ms'] + o['render_ms'] + o['png_ms']) / g['ms']:.3f}")
    f = results["full"]
    print(f"full view of {f['items']} items into 1920 x 1080: {f['full_ms']:.0f} ms; at 100x zoom {f['zoom100_ms']:.0f} ms")

if __name__ == "__main__":
    main()
