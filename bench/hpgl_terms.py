#!/usr/bin/env python3
"""What a KiCad HP-GL plot itself holds that its Gerber has otherwise (run by hand, not by the test suite).

    bench/hpgl_terms.py PLOT GERBER PEN_MM
    bench/hpgl_terms.py --raster PLOT PEN_MM

Reads the plot as KiCad's HP-GL plotter writes it (PU/PD/PA, PM 0 ... PM 2 FP EP, CI and AA, one pen, in
plotter units of 1/40 mm) and the Gerber's apertures, flashes and regions, with no help from the program,
and prints these terms, each what the plot file carries, not what an import of it makes:

- fills not inset: a filled polygon of the plot whose own area is a Gerber region's (within 0.5 %) is that
  region as it is, not inset by the pen's radius as KiCad insets pads and tracks: the edge (EP) with the
  pen lays half the pen's width outside it, its edge length (without the slits of a split polygon, walked
  both ways) times the pen's radius;
- circle radii: a circle of polygon mode stands for a round flash of the Gerber inset by the pen's radius,
  its radius rounded to a whole plotter unit (25 um): with the pen it is pi*((r + pen/2)^2 - (D/2)^2) over
  or under each flash (each circle paired with a flash of the diameter whose inset radius rounds to it);
- region outlines: the Gerber's lines of a round aperture wider than the pen from one corner of its
  regions to another (a polygon drawn with an outline width), which the plot edges with the pen only:
  their length, and that times half the width less the pen's (less than that where the band overlaps
  itself or a pad);
- pen lines: the length of the lines and arcs drawn with the pen outside polygon mode (KiCad's copper text
  and arc tracks), which the Gerber draws as wide as the text or track: the plot lacks that width less
  the pen's along them (printed as a length, the width is not in the plot).

--raster prints the area the plot covers, drawn without the program: its fills, circles, pen edges and
pen lines into one grid (5 um pixels, coarser where that would pass 80 million pixels) and the
pixels counted, so that an import can be checked against the plot as well as against the Gerber.
"""

import json
import math
import re
import sys

UNIT_MM = 0.025
_SPLIT = re.compile(r"(?<=[0-9 ])(P[UDAM]|CI|AA|FP|EP|SP)")


def plot_shapes(path):
    """(fills, circles, pen_line_mm) of a KiCad HP-GL plot: fills as corner lists in plotter units, circles as
    radii of polygon mode, and the length of what the pen draws outside polygon mode."""
    with open(path, errors="replace") as f:
        text = _SPLIT.sub(r";\1", f.read())
    fills, circles, pen_mm = [], [], 0.0
    pos, pen, inpm, cur = (0.0, 0.0), False, False, []
    for ins in (t.strip() for t in text.split(";")):
        m, a = ins[:2].upper(), ins[2:].strip()
        nums = [float(v) for v in re.findall(r"-?\d+(?:\.\d*)?", a)]
        if m in ("PU", "PD", "PA"):
            if m != "PA":
                pen = m == "PD"
            for i in range(0, len(nums) - 1, 2):
                to = (nums[i], nums[i + 1])
                if inpm:
                    cur.append(to)
                elif pen:
                    pen_mm += math.dist(pos, to) * UNIT_MM
                pos = to
        elif m == "PM":
            if a in ("", "0"):
                inpm, cur = True, []
            elif a == "2":
                inpm = False
                if len(cur) >= 3:
                    fills.append(cur)
        elif m == "CI" and nums:
            if inpm:
                circles.append(nums[0])
                cur = []  # the move to the centre starts no polygon
        elif m == "AA" and len(nums) >= 3:
            c, sweep = (nums[0], nums[1]), nums[2]
            r = math.dist(pos, c)
            if not inpm and pen:
                pen_mm += r * math.radians(abs(sweep)) * UNIT_MM
            a0 = math.atan2(pos[1] - c[1], pos[0] - c[0]) + math.radians(sweep)
            pos = (c[0] + r * math.cos(a0), c[1] + r * math.sin(a0))
            if inpm:
                cur.append(pos)
    return fills, circles, pen_mm


def polygon_area(p):
    return abs(sum(p[i][0] * p[(i + 1) % len(p)][1] - p[(i + 1) % len(p)][0] * p[i][1] for i in range(len(p)))) / 2


def edge_without_slits(p):
    edges = [(p[i], p[(i + 1) % len(p)]) for i in range(len(p)) if p[i] != p[(i + 1) % len(p)]]
    both = set(edges)
    return sum(math.dist(a, b) for a, b in edges if (b, a) not in both)


def gerber_shapes(path):
    """(round flash diameters in mm, region areas in mm², round draws as (diameter, start, end) in mm, the
    corners of the regions) of a Gerber file (region edges taken straight)."""
    with open(path, errors="replace") as f:
        text = f.read()
    fmt = re.search(r"%FSLAX(\d)(\d)Y", text)
    scale = 10.0 ** -int(fmt.group(2)) if fmt else 1e-6
    inch = "%MOIN*%" in text
    to_mm = 25.4 if inch else 1.0
    round_ap = {}
    for m in re.finditer(r"%ADD(\d+)C,([\d.]+)", text):
        round_ap[int(m.group(1))] = float(m.group(2)) * to_mm
    flashes, regions, draws, corners = [], [], [], set()
    ap, region, x, y = None, None, 0.0, 0.0
    px, py = 0.0, 0.0
    for line in text.split("*"):
        line = line.strip().lstrip("%").strip()
        if line.startswith("G36"):
            region = []
            continue
        if line.startswith("G37"):
            if region and len(region) >= 3:
                regions.append(polygon_area(region))
            region = None
            continue
        m = re.match(r"^(?:G0?[123])?(?:X(-?\d+))?(?:Y(-?\d+))?(?:I-?\d+)?(?:J-?\d+)?D0?([123])$", line)
        if m and (m.group(1) or m.group(2) or m.group(3) == "3"):
            if m.group(1):
                x = int(m.group(1)) * scale * to_mm
            if m.group(2):
                y = int(m.group(2)) * scale * to_mm
            d = m.group(3)
            start = (px, py) if region is None else None
            px, py = x, y
            if region is not None:
                if d == "2" and region:
                    if len(region) >= 3:
                        regions.append(polygon_area(region))
                    region = []
                region.append((x, y))
                corners.add((round(x, 3), round(y, 3)))
            elif d == "3" and ap in round_ap:
                flashes.append(round_ap[ap])
            elif d == "1" and ap in round_ap:
                draws.append((round_ap[ap], start, (x, y)))
            continue
        m = re.match(r"^(?:G54)?D(\d+)$", line)
        if m and int(m.group(1)) >= 10:
            ap = int(m.group(1))
    return flashes, regions, draws, corners


def terms(plot, gerber, pen_mm):
    fills, circles, pen_line = plot_shapes(plot)
    flashes, regions, draws, corners = gerber_shapes(gerber)
    half = pen_mm / 2
    # fills that are a Gerber region as it is
    left = sorted(regions)
    not_inset = 0.0
    for p in fills:
        a = polygon_area(p) * UNIT_MM ** 2
        if a < 1.0 or not left:
            continue
        best = min(left, key=lambda r: abs(r - a))
        if abs(best - a) <= 0.005 * best:
            left.remove(best)
            not_inset += edge_without_slits(p) * UNIT_MM * half
    # each circle against a flash whose inset radius rounds to it
    by_radius = {}
    for d in flashes:
        by_radius.setdefault(round((d / 2 - half) / UNIT_MM), []).append(d)
    radii = 0.0
    for r in circles:
        pool = by_radius.get(round(r))
        if pool:
            d = pool.pop()
            radii += math.pi * ((r * UNIT_MM + half) ** 2 - (d / 2) ** 2)
    # the Gerber's lines along the edges of its regions (a polygon drawn with an outline width), which the
    # plot edges with the pen only: about half the width less the pen's along them, less where the band
    # overlaps itself or a pad
    outline_mm, outline_mm2 = 0.0, 0.0
    for d, a, b in draws:
        if d > pen_mm and (round(a[0], 3), round(a[1], 3)) in corners and (round(b[0], 3), round(b[1], 3)) in corners:
            outline_mm += math.dist(a, b)
            outline_mm2 -= math.dist(a, b) * (d - pen_mm) / 2
    return {"fills_not_inset_mm2": not_inset, "circle_radii_mm2": radii, "outlines_mm": outline_mm,
            "outlines_mm2": outline_mm2, "pen_lines_mm": pen_line}


def plot_geometry(path, pen_mm):
    """The plot as discs, filled polygons and pen strokes, in plotter units: what FP fills (each closed
    sub-polygon even-odd, a circle of polygon mode as its disc), what EP edges with the pen (each edge a
    stroke with round ends, a circle a ring), and what the pen draws outside polygon mode."""
    with open(path, errors="replace") as f:
        text = _SPLIT.sub(r";\1", f.read())
    pr = pen_mm / UNIT_MM / 2
    polys, discs, strokes = [], [], []
    pos, pen, inpm, buf = (0.0, 0.0), False, False, []

    def arc(p, c, sweep):
        r, a0 = math.dist(p, c), math.atan2(p[1] - c[1], p[0] - c[0])
        n = max(2, int(abs(sweep) / 5) + 1)
        return [(c[0] + r * math.cos(a0 + math.radians(sweep) * k / n), c[1] + r * math.sin(a0 + math.radians(sweep) * k / n))
                for k in range(1, n + 1)]

    for ins in (t.strip() for t in text.split(";")):
        m, a = ins[:2].upper(), ins[2:].strip()
        nums = [float(v) for v in re.findall(r"-?\d+(?:\.\d*)?", a)]
        if m == "PM":
            if a in ("", "0"):
                inpm, buf = True, [pos]
            elif a == "2":
                inpm = False
        elif m in ("FP", "EP") and buf:
            subs, cur = [], [buf[0]]
            for e in buf[1:]:
                if len(e) == 3:  # a circle: a sub-polygon of its own
                    if len(cur) > 2:
                        subs.append(cur)
                    cur = [(e[0], e[1])]
                    discs.append((e[0], e[1], e[2] + (pr if m == "EP" else 0.0)))
                else:
                    cur.append(e)
            if len(cur) > 2:
                subs.append(cur)
            for c in subs:
                if m == "FP":
                    polys.append(c)
                else:
                    strokes += [(c[i], c[(i + 1) % len(c)]) for i in range(len(c))]
        elif m in ("PU", "PD", "PA"):
            if m != "PA":
                pen = m == "PD"
            for i in range(0, len(nums) - 1, 2):
                to = (nums[i], nums[i + 1])
                if inpm:
                    buf.append(to)
                elif pen and to != pos:
                    strokes.append((pos, to))
                pos = to
        elif m == "CI" and nums:
            if inpm:
                buf.append((pos[0], pos[1], nums[0]))
            else:
                discs.append((pos[0], pos[1], nums[0] + pr))
        elif m == "AA" and len(nums) >= 3:
            pts = arc(pos, (nums[0], nums[1]), nums[2])
            if inpm:
                buf += pts
            elif pen:
                strokes += list(zip([pos] + pts[:-1], pts))
            pos = pts[-1]
    return polys, discs, strokes, pr


def plot_raster_mm2(path, pen_mm, max_pixels=80e6, min_pixel_mm=0.005):
    """The area the plot covers, sampled at pixel centres on a grid of at least min_pixel_mm and at most
    max_pixels pixels over the plot's extent: (mm², pixel mm)."""
    polys, discs, strokes, pr = plot_geometry(path, pen_mm)
    xs = [p[0] for c in polys for p in c] + [p[0] for s in strokes for p in s] + [d[0] for d in discs]
    ys = [p[1] for c in polys for p in c] + [p[1] for s in strokes for p in s] + [d[1] for d in discs]
    if not xs:
        return 0.0, min_pixel_mm
    grow = max([d[2] for d in discs] + [pr]) + 1
    x0, y0 = min(xs) - grow, min(ys) - grow
    w_u, h_u = max(xs) + grow - x0, max(ys) + grow - y0
    step = max(min_pixel_mm / UNIT_MM, math.sqrt(w_u * h_u / max_pixels))
    width, height = int(w_u / step) + 1, int(h_u / step) + 1
    rows = [bytearray(width) for _ in range(height)]
    ones = b"\x01" * width

    def span(r, xa, xb):
        a = max(0, math.ceil((xa - x0) / step - 0.5))
        b = min(width, math.ceil((xb - x0) / step - 0.5))
        if b > a:
            rows[r][a:b] = ones[:b - a]

    def row_range(ya, yb):
        return range(max(0, math.floor((ya - y0) / step)), min(height - 1, math.ceil((yb - y0) / step)) + 1)

    def fill(c):
        n = len(c)
        for r in row_range(min(q[1] for q in c), max(q[1] for q in c)):
            yc = y0 + (r + 0.5) * step
            cross = sorted(ax + (yc - ay) * (bx - ax) / (by - ay)
                           for (ax, ay), (bx, by) in ((c[i], c[(i + 1) % n]) for i in range(n)) if (ay <= yc) != (by <= yc))
            for k in range(0, len(cross) - 1, 2):
                span(r, cross[k], cross[k + 1])

    def disc(cx, cy, rad):
        for r in row_range(cy - rad, cy + rad):
            d = rad * rad - (y0 + (r + 0.5) * step - cy) ** 2
            if d >= 0:
                h = math.sqrt(d)
                span(r, cx - h, cx + h)

    for c in polys:
        fill(c)
    for d in discs:
        disc(*d)
    for a, b in strokes:
        disc(a[0], a[1], pr)
        disc(b[0], b[1], pr)
        length = math.dist(a, b)
        if length > 0 and pr > 0:
            nx, ny = -(b[1] - a[1]) / length * pr, (b[0] - a[0]) / length * pr
            fill([(a[0] + nx, a[1] + ny), (b[0] + nx, b[1] + ny), (b[0] - nx, b[1] - ny), (a[0] - nx, a[1] - ny)])
    return sum(r.count(1) for r in rows) * (step * UNIT_MM) ** 2, step * UNIT_MM


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--raster":
        mm2, pixel = plot_raster_mm2(sys.argv[2], float(sys.argv[3]))
        print(json.dumps({"raster_mm2": mm2, "pixel_mm": pixel}))
        return
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    t = terms(sys.argv[1], sys.argv[2], float(sys.argv[3]))
    print("fills not inset %+.2f mm², circle radii %+.2f mm², region outlines %.1f mm (%+.2f mm²), pen lines %.1f mm"
          % (t["fills_not_inset_mm2"], t["circle_radii_mm2"], t["outlines_mm"], t["outlines_mm2"], t["pen_lines_mm"]))


if __name__ == "__main__":
    main()
