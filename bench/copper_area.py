#!/usr/bin/env python3
"""Copper area beside gerbv: each copper layer of the two real boards measured by the program at
2000 dpi and drawn by gerbv as a PNG of the same window at the same resolution; gerbv's lit pixels
(thresholded as bench/gerbv_compare.py does: grey above half) over dpi^2 are its area.

usage: bench/copper_area.py <copper_area_bench> <window_render> <work folder> [test data folder]
Runs by hand (bench/run.sh copper-area), not in CI. Ours: the read and the measuring, timed inside
the process (copper_area_bench prints both); gerbv: `gerbv -x png -D 2000 -B 0 -O x y -W w h`, white
on black, timed from start to exit (its read, drawing and PNG write). A layer agrees when the two
areas differ by at most 1 % of ours.
"""
import json, os, subprocess, sys, time

LAYERS = [
    ("allegro172-adi-08_057494d", "l1_primary.art"),
    ("allegro172-adi-08_057494d", "l2_gnd.art"),
    ("allegro172-adi-08_057494d", "l3_vcc.art"),
    ("allegro172-adi-08_057494d", "l4_secondary.art"),
    ("kicad8-g4-arena-top", "arena_top_12-12-F_Cu.gtl"),
    ("kicad8-g4-arena-top", "arena_top_12-12-B_Cu.gbl"),
]
DPI = 2000
ROUNDS = int(os.environ.get("ROUNDS", "3"))


def run_json(args, timeout=1200):
    out = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    if out.returncode != 0:
        raise SystemExit(f"{' '.join(args)} failed: {out.stdout} {out.stderr}")
    return json.loads(out.stdout.strip().splitlines()[-1])


def gerbv(path, o, png):
    if os.path.exists(png):
        os.remove(png)
    # A quarter pixel more: gerbv cuts the picture's size down (as in bench/gerbv_compare.py).
    w, h = o["w"] + 0.25 / DPI, o["h"] + 0.25 / DPI
    args = ["gerbv", "-x", "png", "-D", str(DPI), "-B", "0", "-O", f"{o['x']:.6f}x{o['y']:.6f}",
            "-W", f"{w:.6f}x{h:.6f}", "-b", "#000000", "-f", "#FFFFFFFF", "-o", png, path]
    t0 = time.monotonic()
    subprocess.run(args, capture_output=True, timeout=1200, env=dict(os.environ, DISPLAY=""))
    ms = (time.monotonic() - t0) * 1000
    if not os.path.exists(png):
        raise SystemExit(f"gerbv wrote no {png}")
    return ms


def main():
    ours_bin, render_bin, work = sys.argv[1], sys.argv[2], sys.argv[3]
    root = sys.argv[4] if len(sys.argv) > 4 else os.path.join(os.path.dirname(__file__), "..", "..", "shared",
                                                             "testdata")
    os.makedirs(work, exist_ok=True)
    rows = []
    for board, name in LAYERS:
        path = os.path.join(root, "gerber", board, name)
        if not os.path.isfile(path):
            print(f"skipped, not there: {path}")
            continue
        png = os.path.join(work, name + ".gerbv.png")
        runs = [run_json([ours_bin, path, str(DPI)]) for _ in range(ROUNDS)]
        o = min(runs, key=lambda r: r["read_ms"] + r["area_ms"])
        gms = min(gerbv(path, o, png) for _ in range(ROUNDS))
        c = run_json([render_bin, "compare", png, png])
        lit = c["lit_a"]
        g_area = lit / (DPI * DPI)
        ours_ms = o["read_ms"] + o["area_ms"]
        rows.append({"board": board, "layer": name, "window_in": [o["w"], o["h"]], "area": o["area"],
                     "gerbv_lit": lit, "gerbv_area": g_area, "diff_pct": 100 * (g_area - o["area"]) / o["area"],
                     "ours_ms": ours_ms, "read_ms": o["read_ms"], "area_ms": o["area_ms"], "peak_kb": o["peak_kb"],
                     "gerbv_ms": gms, "ratio": ours_ms / gms})
        os.remove(png)
    print(json.dumps(rows, indent=1))
    print("| board | layer | window (in) | ours (sq in) | gerbv lit px | gerbv (sq in) | difference | ours ms "
          "(read + area) | gerbv ms | ratio | peak MB |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        print(f"| {r['board']} | {r['layer']} | {r['window_in'][0]:.3f} x {r['window_in'][1]:.3f} | {r['area']:.4f} | "
              f"{r['gerbv_lit']} | {r['gerbv_area']:.4f} | {r['diff_pct']:+.3f} % | {r['ours_ms']:.0f} "
              f"({r['read_ms']:.0f} + {r['area_ms']:.0f}) | {r['gerbv_ms']:.0f} | {r['ratio']:.2f} | "
              f"{r['peak_kb'] // 1024} |")


if __name__ == "__main__":
    main()
