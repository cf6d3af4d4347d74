#!/usr/bin/env python3
"""The view's drawing speed: a real board layer read and rendered at 1000 dpi beside gerbv, and the
first full view of a generated layer, from memory and from its file.

usage: bench/view.py <view_bench binary> <work folder> [gerber file]
Ours reports its read, render and PNG write apart; gerbv (gerbv -x png -D 1000 -o out.png in.gbr,
an argument vector) is timed from start to exit. Both pictures' shares of non-background pixels
are compared. Then a layer of a million flashes and a million draws is viewed whole into
1920 x 1080 and at 100x zoom, and the reader benchmark's generated layer (gerber_bench gen, next
to the view_bench binary) is read from its file and viewed whole. RUNS (default 3) rounds run
interleaved, ours beside gerbv in each; the medians are printed with the machine's load.
"""
import json, os, statistics, subprocess, sys, time

DEFAULT = os.path.join(os.path.dirname(__file__), "..", "..", "shared", "testdata", "gerber",
                       "allegro-minnowboard-max", "MinnowMax_lyr1_GAF.art")

def run(args, timeout=3600):
    out = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    if out.returncode != 0:
        raise SystemExit(f"{' '.join(args)} failed: {out.stdout} {out.stderr}")
    return json.loads(out.stdout.strip().splitlines()[-1])

def spread(values):
    return f"{statistics.median(values):.0f} ms ({min(values):.0f}-{max(values):.0f})"

def main():
    binary, work = sys.argv[1], sys.argv[2]
    source = sys.argv[3] if len(sys.argv) > 3 else DEFAULT
    runs = max(1, int(os.environ.get("RUNS", "3")))
    os.makedirs(work, exist_ok=True)
    generated = os.path.join(work, "generated.gbr")
    gen = os.path.join(os.path.dirname(binary), "gerber_bench")
    if not os.path.exists(generated) and os.path.exists(gen):
        subprocess.run([gen, "gen", generated, "1"], check=True)
    board = os.path.isfile(source)
    if not board:
        print(f"no {source}: the board layer is left out", file=sys.stderr)
    ours, gerbv, full, opened, loads = [], [], [], [], []
    for _ in range(runs):
        loads.append(os.getloadavg()[0])
        if board:
            ours.append(run([binary, "render", source, "1000", os.path.join(work, "ours.png")]))
            gerbv_png = os.path.join(work, "gerbv.png")
            if os.path.exists(gerbv_png):
                os.remove(gerbv_png)
            try:
                t0 = time.monotonic()
                proc = subprocess.run(["gerbv", "-x", "png", "-D", "1000", "-o", gerbv_png, source],
                                      capture_output=True, timeout=3600, env=dict(os.environ, DISPLAY=""))
                g = {"ms": (time.monotonic() - t0) * 1000, "status": proc.returncode}
                if os.path.exists(gerbv_png):
                    g.update(run([binary, "coverage", gerbv_png]))
                gerbv.append(g)
            except FileNotFoundError:
                print("gerbv is not installed: ours alone", file=sys.stderr)
        full.append(run([binary, "full", "1000000", "1000000"]))
        if os.path.exists(generated):
            opened.append(run([binary, "open", generated]))
    loads.append(os.getloadavg()[0])
    print(json.dumps({"ours": ours, "gerbv": gerbv, "full": full, "open": opened}, indent=1))
    print(f"{os.cpu_count()} cores, load {min(loads):.1f}-{max(loads):.1f}, {runs} interleaved runs, medians (range)")
    if ours:
        o = ours[-1]
        print(f"ours: {o['width']} x {o['height']} px, {o['items']} items, covered {o['coverage']:.4f}")
        print(f"  read {spread([r['read_ms'] for r in ours])}, render {spread([r['render_ms'] for r in ours])}, "
              f"read + render {spread([r['read_ms'] + r['render_ms'] for r in ours])}, "
              f"PNG write {spread([r['png_ms'] for r in ours])}")
    if gerbv:
        g = gerbv[-1]
        line = f"gerbv: {spread([r['ms'] for r in gerbv])} (exit status {g['status']})"
        if "coverage" in g:
            line += f", {g['width']} x {g['height']} px, covered {g['coverage']:.4f}"
        print(line)
        if ours and len(ours) == len(gerbv):
            ratio = [(o["read_ms"] + o["render_ms"]) / g["ms"] for o, g in zip(ours, gerbv)]
            png = [(o["read_ms"] + o["render_ms"] + o["png_ms"]) / g["ms"] for o, g in zip(ours, gerbv)]
            print(f"ratio read+render / gerbv {statistics.median(ratio):.3f} ({min(ratio):.3f}-{max(ratio):.3f}), "
                  f"with the PNG write {statistics.median(png):.3f} ({min(png):.3f}-{max(png):.3f})")
    f = full[-1]
    print(f"full view of {f['items']} items into 1920 x 1080: {spread([r['full_ms'] for r in full])}; "
          f"at 100x zoom {spread([r['zoom100_ms'] for r in full])}")
    if opened:
        o = opened[-1]
        print(f"first full view from the file ({os.path.getsize(generated) / 1e6:.1f} MB, {o['items']} items): "
              f"read {spread([r['read_ms'] for r in opened])} + view {spread([r['view_ms'] for r in opened])} = "
              f"{spread([r['open_ms'] for r in opened])}")
        if all("view_cpu_ms" in r for r in opened):
            print(f"  the view's own processor time {spread([r['view_cpu_ms'] for r in opened])}")

if __name__ == "__main__":
    main()
