#!/usr/bin/env python3
"""Parts of each board found from its Gerber copper with the library its GenCAD brought.

Run by hand on a set that bench/cad-set.py made:
    bench/cad_fpl_check.py SETDIR --program build/bin/pradelix [--out DIR] [--markdown FILE]

For each board folder with board.cad, board-pos.csv and gerber/ (the KiCad half of the set), two
`pradelix --batch` runs: the first opens the GenCAD file and saves its footprint library as .fpl;
the second reads the board's top and bottom copper Gerber as the Top and Bottom layers, loads that
.fpl (MERGE no), runs PARTIDBYLIB (tolerance 0.001 inch, no two-pin check) and writes IPC-2581,
whose components are compared with the position file. An entry is right when a part of the same
footprint lies on its side and the box of its pad centres, grown by 0.3 mm, holds the entry's point
(KiCad's position file negates x of bottom parts), its angle off the file's by one constant per
footprint and side (the difference most of its entries share; on the bottom the sum, as the
program's angle turns the mirrored footprint); half a turn off that constant counts right and is
listed apart (a footprint that looks the same turned by half a turn).
"""
import argparse
import csv
import math
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

# the box of a part's pad centres grown by this much on every side holds its entry's point
BOX_MM = 0.3


def layers_of(board):
    top = bottom = None
    with open(os.path.join(board, "layers.tsv")) as f:
        for row in csv.DictReader(f, delimiter="\t"):
            if row["kind"] != "copper":
                continue
            if row["side"] == "top" and top is None:
                top = row["file"]
            elif row["side"] == "bottom" and bottom is None:
                bottom = row["file"]
    return top, bottom


def run(program, args, cwd, log, customs):
    # a settings file of the run's own, so that the user's settings neither count nor change
    settings = os.path.join(cwd, "settings.ini")
    with open(settings, "w") as f:
        f.write("[Part Identification]\nCheck Customs Vs Intrinsics=%d\n" % (1 if customs else 0))
    env = dict(os.environ, PRADELIX_SETTINGS=settings, PRADELIX_HEADLESS="1")
    p = subprocess.run([program, "--batch"] + args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       text=True, errors="replace", timeout=900, env=env)
    with open(log, "w") as f:
        f.write(p.stdout)
    return p.returncode, p.stdout


def positions(path):
    out = []
    with open(path, newline="", encoding="utf-8", errors="replace") as f:
        for row in csv.DictReader(f):
            bottom = row["Side"].strip() == "bottom"
            x = float(row["PosX"])
            out.append({"ref": row["Ref"], "package": row["Package"], "x": -x if bottom else x,
                        "y": float(row["PosY"]), "rot": float(row["Rot"]) % 360.0, "bottom": bottom})
    return out


def components(path, bottom_layer):
    """Each component with its pads' places: the package's pins turned, mirrored and moved by the
    component's transform."""
    root = ET.parse(path).getroot()
    local = lambda e: e.tag.rsplit("}", 1)[-1]
    pins = {}
    for pkg in root.iter():
        if local(pkg) != "Package":
            continue
        places = []
        for pin in pkg:
            if local(pin) == "Pin":
                loc = next((e for e in pin if local(e) == "Location"), None)
                if loc is not None:
                    places.append((float(loc.get("x", 0)), float(loc.get("y", 0))))
        pins[pkg.get("name")] = places
    out = []
    for c in root.iter():
        if local(c) != "Component":
            continue
        loc = next((e for e in c if local(e) == "Location"), None)
        xf = next((e for e in c if local(e) == "Xform"), None)
        if loc is None:
            continue
        rot = float(xf.get("rotation", 0)) if xf is not None else 0.0
        mirror = xf is not None and xf.get("mirror") == "true"
        x0, y0 = float(loc.get("x", 0)), float(loc.get("y", 0))
        ca, sa = math.cos(math.radians(rot)), math.sin(math.radians(rot))
        pads = []
        for px, py in pins.get(c.get("packageRef"), []) or [(0.0, 0.0)]:
            # turned, then mirrored in x (as the program places a mirrored part)
            qx, qy = px * ca - py * sa, px * sa + py * ca
            pads.append((x0 - qx if mirror else x0 + qx, y0 + qy))
        # KiCad's GenCAD names a footprint's further shapes (another pad set, a flipped copy) with
        # "_0", "_1", ... after the footprint's name, which the position file does not
        package = re.sub(r"_[0-9]+$", "", c.get("packageRef", "").split(":", 1)[-1])
        out.append({"package": package, "x": x0, "y": y0, "rot": rot % 360.0, "pads": pads,
                    "bottom": c.get("layerRef") == bottom_layer})
    return out


def holds(part, x, y):
    xs = [p[0] for p in part["pads"]]
    ys = [p[1] for p in part["pads"]]
    return min(xs) - BOX_MM <= x <= max(xs) + BOX_MM and min(ys) - BOX_MM <= y <= max(ys) + BOX_MM


def check(board, program, work, customs):
    name = os.path.basename(board)
    top, bottom = layers_of(board)
    os.makedirs(work, exist_ok=True)
    fpl = os.path.join(work, "library.fpl")
    xml = os.path.join(work, "parts.xml")
    for f in (fpl, xml):
        if os.path.exists(f):
            os.remove(f)
    with open(os.path.join(work, "library.mac"), "w") as f:
        f.write('MACRO Main\nOPEN "%s"\nSAVEFOOTPRINTLIBRARY "%s"\nEXITAPP\nENDMACRO\n' %
                (os.path.join(board, "board.cad"), fpl))
    code, _ = run(program, ["-M", "library.mac", "-R", "Main"], work, os.path.join(work, "library.log"), customs)
    if code != 0 or not os.path.exists(fpl):
        return {"board": name, "error": "the GenCAD open or the library save failed (exit %d)" % code}
    macro = ["MACRO Main"]
    if bottom:
        macro.append('IMPORTGERBER "%s", 2' % os.path.join(board, bottom))
    macro += ["LAYERN 1", 'TYPE "Top"', "END"]
    if bottom:
        macro += ["LAYERN 2", 'TYPE "Bottom"', "END"]
    macro += ["LOADFOOTPRINTLIBRARY", 'NAME "%s"' % fpl, "MERGE $$NO", "FOOTPRINT_CONFLICTS 0", "DEVICE_CONFLICTS 0",
              "GO", "END", "PARTIDBYLIB", "TOLERANCE 0.001", "RUN2PIN $$NO", "GO", "END", "EXPORTIPC2581",
              'FILE "%s"' % xml, "UNITS $$MM", "GO", "END", "EXITAPP", "ENDMACRO"]
    with open(os.path.join(work, "identify.mac"), "w") as f:
        f.write("\n".join(macro) + "\n")
    code, log = run(program, [os.path.join(board, top), "-M", "identify.mac", "-R", "Main"], work,
                    os.path.join(work, "identify.log"), customs)
    if code != 0 or not os.path.exists(xml):
        return {"board": name, "error": "the identification run failed (exit %d)" % code}
    bottom_layer = os.path.splitext(os.path.basename(bottom))[0] if bottom else None
    parts = components(xml, bottom_layer)
    entries = positions(os.path.join(board, "board-pos.csv"))
    used = set()
    right = 0
    misses = []
    half_turns = []
    found = []
    for e in entries:
        held = [i for i, p in enumerate(parts) if p["bottom"] == e["bottom"] and holds(p, e["x"], e["y"])]
        same = [i for i in held if parts[i]["package"] == e["package"]]
        best = min(same or held, key=lambda i: math.hypot(parts[i]["x"] - e["x"], parts[i]["y"] - e["y"]),
                   default=None)
        if best is None or not same:
            misses.append("%s (%s%s)" % (e["ref"], e["package"],
                                         "" if best is None else ", found as " + parts[best]["package"]))
            if best is not None:
                used.add(best)
            continue
        used.add(best)
        # a bottom part's angle turns its mirrored footprint, against the file's: the sum is the
        # footprint's constant there
        rot = parts[best]["rot"]
        diff = round(((rot + e["rot"]) if e["bottom"] else (rot - e["rot"])) % 360.0, 1) % 360.0
        found.append((e, diff))
    # the constant of a footprint and side: the difference most of its entries share, a half turn
    # folded onto it
    votes = {}
    for e, diff in found:
        votes.setdefault((e["package"], e["bottom"]), []).append(diff % 180.0)
    for e, diff in found:
        v = votes[(e["package"], e["bottom"])]
        constant = max(sorted(set(v)), key=v.count)
        if abs(diff % 180.0 - constant) > 0.05:
            misses.append("%s (%s, angle %.1f)" % (e["ref"], e["package"], (diff - constant) % 360.0))
            continue
        firsts = [d for f, d in found if (f["package"], f["bottom"]) == (e["package"], e["bottom"])
                  and abs(d % 180.0 - constant) <= 0.05]
        if abs(diff - max(sorted(set(firsts)), key=firsts.count)) > 0.05:
            half_turns.append("%s (%s)" % (e["ref"], e["package"]))
        right += 1
    return {"board": name, "entries": len(entries), "right": right, "parts": len(parts),
            "extra": len(parts) - len(used), "footprints": sum(1 for line in open(fpl, errors="replace")
                                                                if line.strip() == "$FootPrint"),
            "misses": misses, "half_turns": half_turns, "summary": next((l.split(": ", 1)[-1] for l in log.splitlines()
                                               if "Part Identification :" in l), "")}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("setdir")
    ap.add_argument("--program", required=True)
    ap.add_argument("--out", default="build-bench/cad-fpl")
    ap.add_argument("--markdown")
    ap.add_argument("--customs", action="store_true", help='with "Check Customs Vs Intrinsics" set')
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    rows = []
    for b in sorted(os.listdir(args.setdir)):
        board = os.path.join(args.setdir, b)
        if not all(os.path.exists(os.path.join(board, f)) for f in ("board.cad", "board-pos.csv", "layers.tsv")):
            continue
        r = check(board, program, os.path.abspath(os.path.join(args.out, b)), args.customs)
        rows.append(r)
        if "error" in r:
            print("%s: %s" % (b, r["error"]), flush=True)
        else:
            print("%s: %d of %d right, %d parts (%d extra), %d footprints; missed: %s; half a turn off: %s" %
                  (b, r["right"], r["entries"], r["parts"], r["extra"], r["footprints"], " ".join(r["misses"]),
                   " ".join(r["half_turns"])), flush=True)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write("| board | footprints | entries | right | of which half a turn off | parts made | no entry |\n"
                    "|---|---|---|---|---|---|---|\n")
            for r in rows:
                if "error" in r:
                    f.write("| %s | %s | | | | | |\n" % (r["board"], r["error"]))
                else:
                    f.write("| %s | %d | %d | %d | %d | %d | %d |\n" % (r["board"], r["footprints"], r["entries"],
                                                                      r["right"], len(r["half_turns"]), r["parts"],
                                                                      r["extra"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
