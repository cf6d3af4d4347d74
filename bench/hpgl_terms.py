#!/usr/bin/env python3
"""What a KiCad HP-GL plot itself holds that its Gerber has otherwise (run by hand, not by the test suite).

    bench/hpgl_terms.py PLOT GERBER PEN_MM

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
"""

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


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    t = terms(sys.argv[1], sys.argv[2], float(sys.argv[3]))
    print("fills not inset %+.2f mm², circle radii %+.2f mm², region outlines %.1f mm (%+.2f mm²), pen lines %.1f mm"
          % (t["fills_not_inset_mm2"], t["circle_radii_mm2"], t["outlines_mm"], t["outlines_mm2"], t["pen_lines_mm"]))


if __name__ == "__main__":
    main()
