#!/usr/bin/env python3
"""The DXF import against ezdxf on drawings ezdxf wrote (10^4 to 10^6 entities) and on the
MinnowBoard FAB drawing of the shared test data.

usage: bench/dxf.py <dxf_import_bench binary> <work folder> [counts ...]
The drawings mix lines, arcs, circles, bulged LWPOLYLINEs and inserts of a small block; each is
written once by ezdxf (Debian's python3-ezdxf, run by /usr/bin/python3). Ours runs in its own
process and reports the import's time and its peak resident size; ezdxf's `readfile` and a walk
of the model space run in a process of their own, timed within it, with its peak. The growth
column divides each time by n log n of the smallest run: at most about 1 when the import grows no
faster than n log n.
"""
import json, math, os, subprocess, sys

PYTHON = "/usr/bin/python3"  # the interpreter Debian's ezdxf is installed for

WRITE = r'''
import random, sys, ezdxf
n, path = int(sys.argv[1]), sys.argv[2]
doc = ezdxf.new("R2000")
doc.layers.add("EDGE", color=1)
doc.layers.add("PADS", color=3)
block = doc.blocks.new(name="PAD")
block.add_circle((0, 0), 0.03)
block.add_line((-0.05, 0), (0.05, 0))
msp = doc.modelspace()
rng = random.Random(7)
for i in range(n):
    x, y = rng.uniform(0, 20), rng.uniform(0, 20)
    k = i % 10
    if k < 4:
        msp.add_line((x, y), (x + 0.2, y + 0.1), dxfattribs={"layer": "EDGE"})
    elif k < 6:
        msp.add_circle((x, y), 0.02, dxfattribs={"layer": "PADS"})
    elif k < 7:
        msp.add_arc((x, y), 0.1, 0, 135, dxfattribs={"layer": "EDGE"})
    elif k < 9:
        msp.add_lwpolyline([(x, y, 0, 0, 0.5), (x + 0.1, y, 0, 0, 0), (x + 0.1, y + 0.1, 0, 0, -0.3),
                            (x, y + 0.1, 0, 0, 0)], format="xyseb", close=True, dxfattribs={"layer": "EDGE"})
    else:
        msp.add_blockref("PAD", (x, y), dxfattribs={"layer": "PADS"})
doc.saveas(path)
'''

READ = r'''
import json, resource, sys, time, ezdxf
t0 = time.monotonic()
doc = ezdxf.readfile(sys.argv[1])
n = 0
for e in doc.modelspace():
    n += 1
ms = (time.monotonic() - t0) * 1000
print(json.dumps({"ms": ms, "entities": n, "peak_kb": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}))
'''

def ours(binary, path, scale):
    out = subprocess.run([binary, "run", path, str(scale)], capture_output=True, text=True, timeout=7200)
    if out.returncode != 0:
        raise SystemExit(f"our import failed: {out.stdout} {out.stderr}")
    return json.loads(out.stdout.strip().splitlines()[-1])

def theirs(path):
    out = subprocess.run([PYTHON, "-c", READ, path], capture_output=True, text=True, timeout=7200, check=True)
    return json.loads(out.stdout.strip().splitlines()[-1])

def main():
    binary, work = sys.argv[1], sys.argv[2]
    counts = [int(c) for c in sys.argv[3:]] or [10000, 100000, 1000000]
    os.makedirs(work, exist_ok=True)
    rows = []
    fab = os.path.join(os.environ.get("PRADELIX_SHARED_TESTDATA", "../shared/testdata"),
                       "dxf/allegro-minnowboard-max/MinnowMax_RevA1_FAB.dxf")
    if os.path.exists(fab):
        rows.append(("MinnowMax_RevA1_FAB.dxf", None, ours(binary, fab, 0.001), theirs(fab)))
    for n in counts:
        path = os.path.join(work, f"drawing_{n}.dxf")
        if not os.path.exists(path):
            subprocess.run([PYTHON, "-c", WRITE, str(n), path], check=True)
        rows.append((f"ezdxf, {n:,} entities", n, ours(binary, path, 1.0), theirs(path)))
    print(json.dumps([{"file": r[0], "ours": r[2], "ezdxf": r[3]} for r in rows], indent=1))
    base = next(((r[1], r[2]["ms"]) for r in rows if r[1]), None)
    print("| drawing | MB | items made | ours ms | ours peak MB | ezdxf read+walk ms | ezdxf peak MB | ours / ezdxf | growth vs n log n |")
    print("|---|---|---|---|---|---|---|---|---|")
    for name, n, o, e in rows:
        path = fab if n is None else os.path.join(work, f"drawing_{n}.dxf")
        growth = ""
        if n and base:
            growth = f"{(o['ms'] / base[1]) / ((n * math.log(n)) / (base[0] * math.log(base[0]))):.2f}"
        print(f"| {name} | {os.path.getsize(path) / 1e6:.1f} | {o['items']:,} | {o['ms']:.0f} | {o['peak_kb'] / 1024:.0f} |"
              f" {e['ms']:.0f} | {e['peak_kb'] / 1024:.0f} | {o['ms'] / e['ms']:.3f} | {growth} |")
    print(f"load {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")

if __name__ == "__main__":
    main()
