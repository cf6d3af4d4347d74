#!/usr/bin/env python3
"""The cross-format check over a set made by bench/cad-set.py (run by hand, not by the test suite).

    bench/cad_check.py SETDIR [--build build-bench] [--out DIR] [--markdown FILE] [--boards a,b]
                       [--checks cad,hpgl,idf,dxf]

Each CAD file of each board folder (board.cad GenCAD, board.asc PADS ASCII; ODB++ and IPC-2581 where
a generator wrote them) is opened by build/bin/cad_check in a process of its own and compared with
the board's IPC-D-356 (nets, pin by pin), Gerber copper (XOR area against the bound), position file
(parts, and each designator text within its part or 10 mm of its centre), Gerber and drill files
(items at the origin that they do not have) and the CAD file's own layer records (layer types).
Then each board's HP-GL plots (hpgl/) are imported against their Gerbers (area within 1 %) and against
the plot's own area and terms (bench/hpgl_terms.py: what the plot file holds otherwise than the Gerber), its
IDF (board.emn) through Import IDF as its window opens against the file's holes and the Excellon,
and pcb-rnd's DXF (board.dxf) against the Gerber copper. The --extra files have no reference set: their
items at the origin are faults only where the file itself (ODB++ features and components, IPC-2581 layer
features) has nothing centred there. Prints a table per check and the worst
boards; --out keeps each run's JSON and the picture of each board's worst copper layer; --markdown
writes the tables for docs/benchmarks.md.
"""
import argparse
import concurrent.futures
import json
import math
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hpgl_terms  # noqa: E402

FORMATS = [
    # name, file in the board folder, extra cad_check arguments for the KiCad generator
    ("GenCAD", "board.cad"),
    ("PADS ASCII", "board.asc"),
    ("ODB++", "board.tgz"),
    ("IPC-2581", "board.xml"),
]

# the design's layer types (layers/LayerTypes.h)
LT = {"TOP": 0, "INNER": 1, "BOTTOM": 2, "PLANE_NEG": 3, "PLANE_POS": 4, "SILK_TOP": 5, "SILK_BOT": 6,
      "MASK_TOP": 7, "MASK_BOT": 8, "PASTE_TOP": 9, "PASTE_BOT": 10, "BORDER": 11, "NC": 12, "DRAWING": 14}
KIND_TYPES = {
    "copper top": {LT["TOP"]}, "copper inner": {LT["INNER"], LT["PLANE_NEG"], LT["PLANE_POS"]},
    "copper bottom": {LT["BOTTOM"]}, "mask top": {LT["MASK_TOP"]}, "mask bottom": {LT["MASK_BOT"]},
    "silk top": {LT["SILK_TOP"]}, "silk bottom": {LT["SILK_BOT"]}, "paste top": {LT["PASTE_TOP"]},
    "paste bottom": {LT["PASTE_BOT"]}, "drill": {LT["NC"]},
}


def gencad_layers(path):
    """The layer kinds a GenCAD file's records name (LAYER, PAD, TEXT, ... statements), by count."""
    names = set()
    drill = False
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith(("DRAWING", "USER", "REVISION")):
                continue
            for w in re.findall(r"(?<![\w\"])(TOP|BOTTOM|INNER-?\d+|SOLDERMASK_TOP|SOLDERMASK_BOTTOM|SILKSCREEN_TOP|"
                                r"SILKSCREEN_BOTTOM|SOLDERPASTE_TOP|SOLDERPASTE_BOTTOM)(?![\w\"])", line):
                names.add(w)
            f_ = line.split()
            if len(f_) >= 3 and f_[0] == "PADSTACK":
                try:
                    drill = drill or float(f_[2]) > 0
                except ValueError:
                    pass
    return {
        "copper top": int("TOP" in names), "copper bottom": int("BOTTOM" in names),
        "copper inner": len([n for n in names if n.startswith("INNER")]),
        "mask top": int("SOLDERMASK_TOP" in names), "mask bottom": int("SOLDERMASK_BOTTOM" in names),
        "silk top": int("SILKSCREEN_TOP" in names), "silk bottom": int("SILKSCREEN_BOTTOM" in names),
        "paste top": int("SOLDERPASTE_TOP" in names), "paste bottom": int("SOLDERPASTE_BOTTOM" in names),
        "drill": int(drill),
    }


def pads_layers(path):
    """The layer kinds of a PADS ASCII file's *MISC* LAYER records (LAYER_TYPE), and its drill."""
    kinds = {k: 0 for k in KIND_TYPES}
    routing = []
    drill = False
    with open(path, errors="replace") as f:
        text = f.read()
    for m in re.finditer(r"LAYER\s+(\d+)\s*\{(.*?)\n\s*\}", text, re.S):
        body = m.group(2)
        t = re.search(r"LAYER_TYPE\s+(\S+)", body)
        if not t:
            continue
        t = t.group(1)
        if t == "ROUTING" or t == "PLANE" or t == "MIXED":
            routing.append(int(m.group(1)))
        elif t in ("SOLDER_MASK", "PASTE_MASK", "SILK_SCREEN"):
            side = "top" if re.search(r"LAYER_NAME\s+\S*(top|Top|TOP)", body) else "bottom"
            key = {"SOLDER_MASK": "mask", "PASTE_MASK": "paste", "SILK_SCREEN": "silk"}[t]
            kinds[key + " " + side] += 1
    if routing:
        kinds["copper top"] = 1
        kinds["copper bottom"] = int(len(routing) > 1)
        kinds["copper inner"] = max(0, len(routing) - 2)
    # a hole: a round pad's drill on its -2 line, a drill on a PAD line (P or N), a via's drill
    drill = bool(re.search(r"^\s*-2\s+[\d.]+\s+R\s+[\d.]*[1-9]", text, re.M)) or \
        bool(re.search(r"^PAD\s+\S+\s+\d+\s+[PN]\s+[\d.]*[1-9]", text, re.M))
    via = re.search(r"^\*VIA\*.*?\n(.*?)^\*", text, re.S | re.M)
    if via and re.search(r"^\S+\s+[\d.]*[1-9][\d.]*\s+\d+\s*$", via.group(1), re.M):
        drill = True
    kinds["drill"] = int(drill)
    return kinds


def pads_signal_pins(path):
    """The pins a PADS file's *SIGNAL* sections connect (pcb-rnd 3.0.6's io_pads names them for few
    signals or none)."""
    pins = set()
    with open(path, errors="replace") as f:
        inside = False
        for line in f:
            if line.startswith("*SIGNAL*"):
                inside = True
            elif line.startswith("*"):
                inside = False
            elif inside:
                m = re.match(r"\s*(\S+\.\S+)\s+(\S+\.\S+)", line)
                if m:
                    pins.update(m.groups())
    return pins


def pads_empty_pins(path):
    """The placed pins of a PADS file whose pad stack has no pad of any size (pcb-rnd 3.0.6's io_pads
    writes a custom-shaped pad so: size 0, its outline as lines), and all placed pins: the copper of
    the first is not in the file."""
    with open(path, errors="replace") as f:
        lines = f.read().split("\n")

    def section(name):
        out, inside = [], False
        for line in lines:
            if line.startswith("*REMARK*"):
                continue
            if line.startswith("*"):
                inside = line.split()[0] == name
                continue
            if inside and line.strip():
                out.append(line.split())
        return out

    def number(w):
        try:
            return float(w)
        except ValueError:
            return None

    decals = {}  # name -> [pin is empty]
    rows, i = section("*PARTDECAL*"), 0
    while i < len(rows):
        f = rows[i]
        if len(f) < 7 or number(f[1]) is not None or any(number(w) is None for w in f[2:]):
            i += 1
            continue
        name = f[0]
        terminals = []
        i += 1
        while i < len(rows) and not (rows[i][0] == "PAD" and len(rows[i]) == 3):
            if re.match(r"T-?[\d.]", rows[i][0]):
                terminals.append(rows[i][-1] if len(rows[i]) >= 5 else str(len(terminals) + 1))
            i += 1
        stacks = {}
        while i < len(rows) and rows[i][0] == "PAD" and len(rows[i]) == 3:
            pin, count = rows[i][1], int(number(rows[i][2]) or 0)
            sizes = [number(r[1]) or 0.0 for r in rows[i + 1:i + 1 + count] if len(r) > 1]
            stacks[pin] = not any(sizes)
            i += 1 + count
        pins = []
        for k, t in enumerate(terminals):
            # the group for the terminal's pin name, else for its place, else the one for all
            own = stacks[t] if t in stacks else stacks.get(str(k + 1))
            pins.append(own if own is not None else stacks.get("0", True))
        decals[name] = pins
    types = {f[0]: f[1].split(":")[0] for f in section("*PARTTYPE*") if len(f) >= 2 and f[0] != "G" and
             f[0] != "SIGPIN"}
    empty = total = 0
    for f in section("*PART*"):
        if len(f) < 7 or number(f[2]) is None or number(f[3]) is None:
            continue
        kind = f[1]
        decal = kind.split("@", 1)[1] if "@" in kind else types.get(kind)
        pins = decals.get(decal, [])
        empty += sum(pins)
        total += len(pins)
    return empty, total


def expected_layers(fmt, path, board_layers):
    if fmt == "GenCAD":
        exp = gencad_layers(path)
    elif fmt == "PADS ASCII":
        exp = pads_layers(path)
    else:
        # no records read here: the board's Gerber set
        exp = {k: 0 for k in KIND_TYPES}
        for l in board_layers:
            key = "drill" if l["kind"] == "drill" else "%s %s" % (
                l["kind"], "inner" if l["side"] == "inner" else l["side"])
            if key in exp:
                exp[key] = 1 if key == "drill" else exp[key] + 1
    return exp


def read_board_layers(folder):
    rows = []
    with open(os.path.join(folder, "layers.tsv")) as f:
        head = f.readline().rstrip("\n").split("\t")
        for line in f:
            rows.append(dict(zip(head, line.rstrip("\n").split("\t"))))
    return rows


def run_one(exe, fmt, cad, folder, out_dir):
    board = os.path.basename(folder.rstrip("/"))
    args = [exe, cad, folder]
    kicad = board.startswith("kicad-")
    if fmt == "GenCAD" and kicad:
        # KiCad's GenCAD writes no zones and no arc tracks, and numbers inner layers from the bottom
        args += ["--copper", "gerber-gencad", "--inner-reversed"]
    png = None
    if out_dir:
        png = os.path.join(out_dir, "%s-%s.png" % (board, fmt.split()[0].lower()))
        args += ["--png", png]
    # the program's session folder and temporary designs go to a folder of the run's own
    with tempfile.TemporaryDirectory(prefix="cad-check-") as tmp:
        try:
            p = subprocess.run([os.path.abspath(a) if i < 3 else a for i, a in enumerate(args)],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=900, cwd=tmp,
                               env=dict(os.environ, QT_QPA_PLATFORM="offscreen", TMP=tmp))
        except subprocess.TimeoutExpired:
            return {"board": board, "format": fmt, "open": "timeout (900 s)"}
    line = p.stdout.strip().splitlines()[-1:] if p.stdout.strip() else []
    if p.returncode < 0 or not line:
        return {"board": board, "format": fmt, "open": "crashed (signal %d)" % -p.returncode if p.returncode < 0
                else "no result (exit %d)" % p.returncode, "stderr": p.stderr[-400:]}
    r = json.loads(line[0])
    r["board"], r["format"] = board, fmt
    if fmt == "PADS ASCII" and "nets" in r:
        named = len(pads_signal_pins(cad))
        r["nets"]["file_names_pins"] = named
        if not named:
            r["nets"]["file_names_no_pins"] = True
        r["empty_pins"] = pads_empty_pins(cad)
    if png and os.path.exists(png):
        r["png"] = png
    if r.get("open") == "opened":
        r["origin_faults"] = origin_faults(r, folder)
    if "design_layers" in r:
        exp = expected_layers(fmt, cad, read_board_layers(folder))
        found = {k: 0 for k in KIND_TYPES}
        for l in r["design_layers"]:
            for k, types in KIND_TYPES.items():
                if l["type"] in types:
                    found[k] += 1
        found["drill"] = min(found["drill"], 1)
        r["layer_kinds"] = {k: (exp.get(k, 0), found[k]) for k in KIND_TYPES}
    if out_dir:
        with open(os.path.join(out_dir, "%s-%s.json" % (board, fmt.split()[0].lower())), "w") as f:
            json.dump(r, f, indent=1)
    return r


def summary(r):
    s = {"board": r["board"], "open": r.get("open")}
    if r.get("open") != "opened":
        return s
    n = r["nets"]
    s["nets_in_file"] = not n.get("file_names_no_pins", False)
    s["named"] = n.get("file_names_pins")
    s["pins"] = n["pins"]
    s["pins_right"] = n["right"]
    s["pins_wrong"] = n["wrong_net"] + n["nc_on_net"]
    s["pins_missing"] = n["missing"]
    over = [c for c in r["copper"] if c["xor_mm2"] > c["bound_mm2"]]
    s["copper_layers"] = len(r["copper"])
    s["copper_over"] = len(over)
    s["worst_copper"] = max((c["xor_mm2"] / c["bound_mm2"] if c["bound_mm2"] > 0 else 0.0, c["layer"])
                            for c in r["copper"]) if r["copper"] else (0.0, "")
    p = r["parts"]
    s["parts"] = "%d/%d" % (p["imported"], p["expected"])
    s["parts_missing"] = len(p["missing"])
    s["parts_extra"] = len(p["extra"])
    s["parts_placed"] = "%d/%d" % (p["within_0.01mm"], p["matched"])
    wrong = [k for k, (e, f) in r["layer_kinds"].items() if e != f]
    s["layer_kinds_wrong"] = wrong
    s["empty_pins"] = r.get("empty_pins", (0, 0))[0]
    return s


def table(fmt, rows):
    out = ["### %s" % fmt, "",
           "| board | open | pins right / IPC-D-356 pins (wrong net, missing) | copper layers over bound (worst XOR/bound) "
           "| parts imported/expected (missing, extra) | placed within 0.01 mm | layer kinds wrong |",
           "|---|---|---|---|---|---|---|"]
    for s in rows:
        if s["open"] != "opened":
            out.append("| %s | %s | | | | | |" % (s["board"], s["open"]))
            continue
        nets = "%d / %d (%d, %d)" % (s["pins_right"], s["pins"], s["pins_wrong"], s["pins_missing"]) \
            if s["nets_in_file"] else "no pins in the file's nets (%d pads missing)" % s["pins_missing"]
        if s["nets_in_file"] and s.get("named") is not None:
            nets += "; the file's nets name %d pins" % s["named"]
        copper = "%d of %d (%.1f, %s)" % (s["copper_over"], s["copper_layers"], s["worst_copper"][0],
                                          s["worst_copper"][1])
        if s["empty_pins"]:
            copper += "; %d pins have pads of size 0 in the file" % s["empty_pins"]
        out.append("| %s | opened | %s | %s | %s (%d, %d) | %s | %s |" % (
            s["board"], nets, copper, s["parts"], s["parts_missing"],
            s["parts_extra"], s["parts_placed"], ", ".join(s["layer_kinds_wrong"]) or "none"))
    return "\n".join(out)


# --- the reference's items at the origin -----------------------------------------------------------

GERBER_OP = re.compile(r"(?:G0?[123])?(?:X(-?\d+))?(?:Y(-?\d+))?(?:I-?\d+)?(?:J-?\d+)?D0?([123])\*")


def gerber_touches_origin(path):
    """Whether a Gerber file moves, draws or flashes at (0, 0); zero is zero in every coordinate format."""
    x = y = None
    try:
        with open(path, errors="replace") as f:
            text = f.read()
    except OSError:
        return False
    for m in GERBER_OP.finditer(text):
        if m.group(1) is not None:
            x = int(m.group(1))
        if m.group(2) is not None:
            y = int(m.group(2))
        if x == 0 and y == 0:
            return True
    return False


def excellon_hits(path):
    """The round holes of an Excellon file: (x, y, diameter) in mm; slots (G85, route mode) apart, by count."""
    tools, hits, slots = {}, [], 0
    inch, tool, routing = False, None, False
    x = y = 0.0
    try:
        with open(path, errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        return hits, slots
    unit = lambda v: float(v) * (25.4 if inch else 1.0)
    for line in lines:
        line = line.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("INCH"):
            inch = True
        elif line.startswith("METRIC"):
            inch = False
        m = re.match(r"T(\d+)(?:.*?C([\d.]+))?", line)
        if m and not line.startswith("TZ"):
            if m.group(2):
                tools[int(m.group(1))] = unit(m.group(2))
            else:
                tool = int(m.group(1))
            continue
        # a slot in route mode: G00 to its start, M15 plunge, G01 along, M16 up
        if line.startswith(("G00", "M15")):
            routing = True
        if line.startswith(("M16", "M17", "G05")):
            if routing:
                slots += 1
            routing = False
            continue
        mx = re.search(r"X(-?[\d.]+)", line)
        my = re.search(r"Y(-?[\d.]+)", line)
        if not mx and not my:
            continue
        if mx:
            x = unit(mx.group(1)) if "." in mx.group(1) else unit(int(mx.group(1)) / 1000.0)
        if my:
            y = unit(my.group(1)) if "." in my.group(1) else unit(int(my.group(1)) / 1000.0)
        if "G85" in line:
            slots += 1
        elif not routing and line[0] in "XY":
            hits.append((x, y, tools.get(tool, 0.0)))
    return hits, slots


def reference_origin_kinds(folder):
    """The layer kinds whose Gerber or drill file has something at (0, 0)."""
    kinds = set()
    for l in read_board_layers(folder):
        path = os.path.join(folder, l["file"])
        if l["kind"] == "drill":
            if any(abs(x) < 1e-6 and abs(y) < 1e-6 for x, y, _ in excellon_hits(path)[0]):
                kinds.add("drill")
        elif gerber_touches_origin(path):
            kinds.add("edge" if l["kind"] == "edge" else "%s %s" % (l["kind"], l["side"]))
    return kinds


def type_kind(t):
    for k, types in KIND_TYPES.items():
        if t in types:
            return k
    return "edge" if t == LT["BORDER"] else "other"


def origin_faults(r, folder):
    """The design's items at the origin on layers of a kind whose reference has nothing there."""
    ref = reference_origin_kinds(folder)
    out = []
    for o in r.get("origin_items", []):
        kind = type_kind(o["type"])
        if kind not in ref:
            out.append("%s (%s): %s" % (o["layer"], kind, ", ".join("%s %d" % kv for kv in sorted(o["items"].items()))))
    return out


# --- HP-GL, DXF and IDF imports ---------------------------------------------------------------------

def run_import(exe, args, board, what):
    with tempfile.TemporaryDirectory(prefix="cad-check-") as tmp:
        try:
            p = subprocess.run([exe] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=900,
                               cwd=tmp, env=dict(os.environ, QT_QPA_PLATFORM="offscreen", TMP=tmp))
        except subprocess.TimeoutExpired:
            return {"board": board, "format": what, "open": "timeout (900 s)"}
    line = p.stdout.strip().splitlines()[-1:] if p.stdout.strip() else []
    if p.returncode < 0 or not line:
        return {"board": board, "format": what, "open": "crashed (signal %d)" % -p.returncode if p.returncode < 0
                else "no result (exit %d)" % p.returncode, "stderr": p.stderr[-400:]}
    r = json.loads(line[0])
    r["board"], r["format"] = board, what
    r["open"] = r.get("open", "imported")  # a CAD file's open says its own outcome
    return r


def run_hpgl(exe, folder):
    rows, pen = [], []
    with open(os.path.join(folder, "hpgl.tsv")) as f:
        f.readline()
        for line in f:
            r = line.rstrip("\n").split("\t")
            rows.append("%s=%s" % (os.path.join(os.path.abspath(folder), r[0]), r[1]))
            # the pen the plot was made with is the import's first pen, as a user sets it
            if len(r) > 3 and not pen:
                pen = ["--pen-mm", r[3]]
    rows = pen + rows
    r = run_import(exe, ["--hpgl", os.path.abspath(folder)] + rows, os.path.basename(folder), "HP-GL")
    r["origin_faults"] = origin_faults(r, folder)
    # what the plot file itself carries otherwise than the Gerber, read without the program
    pen_mm = float(pen[1]) if pen else 0.0
    for c in r.get("layers", []):
        try:
            c["plot_terms"] = hpgl_terms.terms(c["file"], os.path.join(folder, c["layer"]), pen_mm)
        except (OSError, ValueError) as e:
            c["plot_terms_error"] = str(e)
        # the plot's own area, drawn by a process of its own (it takes a core for up to half a minute)
        try:
            p = subprocess.run([sys.executable, hpgl_terms.__file__, "--raster", c["file"], str(pen_mm)],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=900)
        except subprocess.TimeoutExpired:
            continue
        if p.returncode == 0 and p.stdout.strip():
            c.update(json.loads(p.stdout.strip().splitlines()[-1]))
    return r


def dxf_header(path):
    """The DXF file's units (True for mm, from $INSUNITS; mm when it says nothing) and its layer names."""
    with open(path, errors="replace") as f:
        lines = [l.strip() for l in f.read().splitlines()]
    pairs = list(zip(lines[0::2], lines[1::2]))
    metric, names = True, []
    for i, (code, value) in enumerate(pairs):
        if code == "9" and value == "$INSUNITS" and i + 1 < len(pairs):
            metric = pairs[i + 1][1] != "1"
        if code == "0" and value == "LAYER":
            for c, v in pairs[i + 1:i + 12]:
                if c == "2":
                    names.append(v)
                    break
                if c == "0":
                    break
    return metric, [n for n in dict.fromkeys(names)]


def dxf_copper_pairs(names, board_layers):
    """Each copper Gerber with the DXF layer of its side: by the words of the layer names."""
    def words(n):
        return set(re.findall(r"[a-z]+", n.lower()))
    copper = [n for n in names if not words(n) & {"silk", "mask", "paste", "outline", "boundary", "drill", "doc",
                                                   "assy", "fab", "mech", "route", "virtual", "plated", "unplated",
                                                   "defpoints"}]
    top = [n for n in copper if words(n) & {"top", "component", "front"}]
    bottom = [n for n in copper if words(n) & {"bottom", "bot", "solder", "back"}]
    inner = [n for n in copper if n not in top and n not in bottom and n != "0"]
    pairs = []
    gerbers = sorted((l for l in board_layers if l["kind"] == "copper"), key=lambda l: int(l["copper_order"]))
    inner_g = [l for l in gerbers if l["side"] == "inner"]
    for l in gerbers:
        pick = top[:1] if l["side"] == "top" else bottom[:1] if l["side"] == "bottom" else \
            inner[inner_g.index(l):inner_g.index(l) + 1]
        if pick:
            pairs.append((pick[0], l["file"]))
    return pairs


def dxf_lineweights(path):
    """LINE entities, and those of them that carry a lineweight (group 370) above 0."""
    with open(path, errors="replace") as f:
        lines = [l.strip() for l in f.read().splitlines()]
    pairs = list(zip(lines[0::2], lines[1::2]))
    total = weighted = 0
    inside = False
    for code, value in pairs:
        if code == "0":
            inside = value == "LINE"
            total += inside
        elif inside and code == "370":
            try:
                weighted += int(value) > 0
            except ValueError:
                pass
            inside = False
    return total, weighted


def run_dxf(exe, folder):
    path = os.path.join(folder, "board.dxf")
    metric, names = dxf_header(path)
    pairs = dxf_copper_pairs(names, read_board_layers(folder))
    board = os.path.basename(folder)
    if not pairs:
        return {"board": board, "format": "DXF", "open": "no DXF layer paired with copper", "dxf_layers": names}
    r = run_import(exe, ["--dxf", os.path.abspath(folder), "1" if metric else "0", os.path.abspath(path)] +
                   ["%s=%s" % p for p in pairs], board, "DXF")
    r["dxf_layers"] = names
    r["lines"], r["lines_with_lineweight"] = dxf_lineweights(path)
    r["origin_faults"] = origin_faults(r, folder)
    return r


def idf_holes(path):
    """The drilled holes of an IDF board file: (x, y, diameter, plated, part), mm."""
    import shlex
    with open(path, errors="replace") as f:
        lines = f.read().splitlines()
    scale, holes, inside = 1.0, [], False
    for i, line in enumerate(lines):
        s = line.strip()
        if s.startswith(".HEADER") and i + 2 < len(lines):
            scale = 0.0254 if lines[i + 2].split()[-1:] == ["THOU"] else 1.0
        elif s.startswith(".DRILLED_HOLES"):
            inside = True
        elif s.startswith(".END_DRILLED_HOLES"):
            inside = False
        elif inside and s and not s.startswith("#"):
            try:
                f_ = shlex.split(s)
                holes.append((float(f_[1]) * scale, float(f_[2]) * scale, float(f_[0]) * scale, f_[3] == "PTH",
                              f_[4] if len(f_) > 4 else ""))
            except (ValueError, IndexError):
                pass
    return holes


def match_holes(a, b, shift=(0.0, 0.0), place=0.01, size=0.01):
    """How many holes of a find one of b within the place distance (after the shift), and of those how
    many have its diameter; each hole of b taken once."""
    grid = {}
    for k, (x, y, d) in enumerate(b):
        grid.setdefault((round(x / 0.5), round(y / 0.5)), []).append(k)
    used, by_place, by_size = set(), 0, 0
    for x, y, d in a:
        x, y = x + shift[0], y + shift[1]
        best = None
        for gx in (-1, 0, 1):
            for gy in (-1, 0, 1):
                for k in grid.get((round(x / 0.5) + gx, round(y / 0.5) + gy), []):
                    if k in used:
                        continue
                    bx, by, bd = b[k]
                    dist = math.hypot(bx - x, by - y)
                    if dist <= place and (best is None or (abs(bd - d) <= size, -dist) > best[0]):
                        best = ((abs(bd - d) <= size, -dist), k)
        if best:
            used.add(best[1])
            by_place += 1
            by_size += best[0][0]
    return by_place, by_size


def common_shift(a, b):
    """The shift that lays most holes of a on holes of b of their diameter (to 0.01 mm), by votes of
    the first 40 holes of a."""
    votes = {}
    for x, y, d in a[:40]:
        for bx, by, bd in b:
            if abs(bd - d) <= 0.01:
                key = (round(bx - x, 2), round(by - y, 2))
                votes[key] = votes.get(key, 0) + 1
    return max(votes.items(), key=lambda kv: kv[1])[0] if votes else (0.0, 0.0)


def run_idf(exe, folder):
    emn = os.path.join(folder, "board.emn")
    board = os.path.basename(folder)
    r = run_import(exe, ["--idf", os.path.abspath(folder), os.path.abspath(emn)], board, "IDF")
    file_holes = idf_holes(emn)
    r["file_holes"] = len(file_holes)
    r["file_plated"] = sum(1 for h in file_holes if h[3])
    design = [tuple(h[:3]) for h in r.get("holes", [])]
    fh = [h[:3] for h in file_holes]
    r["by_place"], r["by_place_and_size"] = match_holes(fh, design)
    # plating as the file says: plated holes on plated tools, the others on non-plated ones
    plated = {(round(h[0], 2), round(h[1], 2)): h[3] for h in file_holes}
    r["plating_right"] = sum(1 for h in r.get("holes", []) if (round(h[0], 2), round(h[1], 2)) in plated and
                             h[3] == (1 if plated[(round(h[0], 2), round(h[1], 2))] else 2))
    exc = []
    for l in read_board_layers(folder):
        if l["kind"] == "drill":
            exc += excellon_hits(os.path.join(folder, l["file"]))[0]
    shift = common_shift(fh, exc)
    r["excellon_holes"] = len(exc)
    r["excellon_shift"] = shift
    r["file_in_excellon"] = match_holes(fh, exc, shift)[1]
    r["origin_faults"] = origin_faults(r, folder)
    return r


# --- tables of the new checks -----------------------------------------------------------------------

def log_note(r):
    said = r.get("log", [])
    text = "; ".join(s[:90] for s in said[:2])
    if len(said) > 2:
        text += "; and %d more" % (len(said) - 2)
    if r.get("read_with_losses"):
        text = "read with losses" + ("; " + text if text else "")
    return text.replace("|", "/") or "nothing beyond information"


def designator_table(results):
    out = ["### Designators and items at the origin", "",
           "| format | board | designator texts in place / texts (far, worst mm) | parts with a designator text / "
           "parts | items at the origin that the reference has not | note |", "|---|---|---|---|---|---|"]
    for fmt, _ in FORMATS:
        for r in results.get(fmt, []):
            if r.get("open") != "opened" or "designators" not in r:
                continue
            d = r["designators"]
            note = []
            if d["texts"] == 0:
                note.append("no designator text" + (" (#141 item 5)" if fmt == "GenCAD" else ""))
            if d["far"]:
                note.append("e.g. " + d["far_examples"][0] + (" (#141 item 1)" if fmt == "ODB++" else ""))
            if r["origin_faults"] and fmt == "ODB++":
                note.append("#141 item 2")
            out.append("| %s | %s | %d / %d (%d, %.1f) | %d / %d | %s | %s |" % (
                fmt, r["board"], d["within"], d["texts"], d["far"], d["worst_mm"], d["refs_with_text"], d["refs"],
                "; ".join(r["origin_faults"]) or "none", "; ".join(note)))
    return "\n".join(out)


def area_cells(c):
    g, a = c["gerber_mm2"], c["import_mm2"]
    diff = 100.0 * (a - g) / g if g > 0 else 0.0
    return g, a, diff


HPGL_PLOT_TOLERANCE = 0.2  # % between the import and the raster of the plot: the raster's own sampling


def hpgl_table(rows):
    out = ["### HP-GL plots against Gerber", "",
           "| board | layer | Gerber mm² | HP-GL import mm² | import - Gerber | within 1 % | the plot's raster mm² "
           "(pixel um) | import - plot | the plot's own terms mm² (fills not inset, circle radii, region outlines) "
           "| import - Gerber - terms | within 1 % after them | what the plot draws with the pen only | items | log |",
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for r in rows:
        if r.get("open") != "imported":
            out.append("| %s | | | | | | | | | | | | | %s |" % (r["board"], r.get("open")))
            continue
        for c in r["layers"]:
            g, a, diff = area_cells(c)
            if "raster_mm2" in c:
                plot = c["raster_mm2"]
                raster = "%.2f (%.0f)" % (plot, c["pixel_mm"] * 1000)
                off = 100.0 * (a - plot) / plot if plot > 0 else 0.0
                versus = "%+.2f %%%s" % (off, "" if abs(off) <= HPGL_PLOT_TOLERANCE else " (over %.1f %%)"
                                         % HPGL_PLOT_TOLERANCE)
            else:
                raster, versus = "not drawn", ""
            t = c.get("plot_terms")
            if t:
                sum_terms = t["fills_not_inset_mm2"] + t["circle_radii_mm2"] + t["outlines_mm2"]
                rest = 100.0 * (a - g - sum_terms) / g if g > 0 else 0.0
                terms = "%+.2f, %+.2f, %+.2f" % (t["fills_not_inset_mm2"], t["circle_radii_mm2"], t["outlines_mm2"])
                after = "%+.2f %%" % rest
                after_ok = "yes" if abs(rest) <= 1.0 else "no"
                pen_only = ", ".join(x for x in (
                    "%.1f mm of lines" % t["pen_lines_mm"] if t["pen_lines_mm"] else "",
                    "region outlines %.1f mm" % t["outlines_mm"] if t["outlines_mm"] else "") if x) or "none"
            else:
                terms, after, after_ok, pen_only = c.get("plot_terms_error", "not read"), "", "", ""
            out.append("| %s | %s | %.2f | %.2f | %+.2f %% | %s | %s | %s | %s | %s | %s | %s | %d | %s |" % (
                r["board"], os.path.basename(c["layer"]), g, a, diff, "yes" if abs(diff) <= 1.0 else "no", raster,
                versus, terms, after, after_ok, pen_only, c["items"], log_note(r)))
    return "\n".join(out)


def idf_table(rows):
    out = ["### IDF through Import IDF as its window opens", "",
           "| board | holes row of the window (layer) | holes in the file (plated) | drills on NC layers | by place "
           "| by place and diameter | plated as the file says | the file's holes in the Excellon (of its round holes) "
           "| items at the origin that the reference has not | log |",
           "|---|---|---|---|---|---|---|---|---|---|"]
    for r in rows:
        if r.get("open") != "imported":
            out.append("| %s | | | | | | | | | %s |" % (r["board"], r.get("open")))
            continue
        hole_rows = [w for w in r.get("rows", []) if w["holes"]]
        window = ", ".join("%s (%d)" % (w["layer"], w["count"]) for w in hole_rows) or "no holes row"
        n = r["file_holes"]
        by = "%d / %d" % (r["by_place"], n)
        if r["by_place"] < n:
            by += " (#141 item 7)"
        out.append("| %s | %s | %d (%d) | %d | %s | %d / %d | %d | %d (%d) | %s | %s |" % (
            r["board"], window, n, r["file_plated"], len(r.get("holes", [])), by, r["by_place_and_size"], n,
            r["plating_right"], r["file_in_excellon"], r["excellon_holes"], "; ".join(r["origin_faults"]) or "none",
            log_note(r)))
    return "\n".join(out)


def dxf_table(rows):
    out = ["### pcb-rnd's DXF against Gerber", "",
           "| board | DXF layer | Gerber | Gerber mm² | DXF import mm² | import - Gerber | XOR / bound "
           "| LINEs with a lineweight / LINEs | log |", "|---|---|---|---|---|---|---|---|---|"]
    for r in rows:
        if r.get("open") != "imported":
            out.append("| %s | %s | | | | | | | %s |" % (r["board"], ", ".join(r.get("dxf_layers", [])), r.get("open")))
            continue
        for c in r["layers"]:
            g, a, diff = area_cells(c)
            weights = "%d / %d" % (r["lines_with_lineweight"], r["lines"])
            if r["lines_with_lineweight"] and abs(diff) > 1.0:
                weights += " (#141 item 8)"
            out.append("| %s | %s | %s | %.2f | %.2f | %+.2f %% | %.1f | %s | %s |" % (
                r["board"], c["file"], os.path.basename(c["layer"]), g, a, diff,
                c["xor_mm2"] / c["bound_mm2"] if c["bound_mm2"] > 0 else 0.0, weights, log_note(r)))
    return "\n".join(out)


def run_extra(exe, path):
    """A CAD file without a board folder: opened the same way, its designators against its own parts
    and the items it puts at the origin (no reference to clear them)."""
    with tempfile.TemporaryDirectory(prefix="cad-check-board-") as empty:
        open(os.path.join(empty, "layers.tsv"), "w").write("file\tname\tkind\tside\tcopper_order\n")
        r = run_import(exe, [os.path.abspath(path), empty], os.path.basename(path), "extra")
    split_origin_items(r, path)
    return r


# --- what a file without a reference set holds at the origin itself ---------------------------------

ORIGIN_MM = 0.001  # an item centred this near (0, 0) lies at the origin (the cad_check rule)


def odb_members(path):
    """(name, bytes) of each features and components file of an ODB++ job (folder, zip or tar)."""
    want = re.compile(r"(^|/)steps/[^/]+/layers/[^/]+/(features|components)$")
    if os.path.isdir(path):
        for top, _, names in os.walk(path):
            for n in names:
                full = os.path.join(top, n)
                rel = os.path.relpath(full, path).replace(os.sep, "/")
                if want.search(rel):
                    with open(full, "rb") as f:
                        yield rel, f.read()
    elif zipfile.is_zipfile(path):
        with zipfile.ZipFile(path) as z:
            for n in z.namelist():
                if want.search(n):
                    yield n, z.read(n)
    elif tarfile.is_tarfile(path):
        with tarfile.open(path) as t:
            for m in t:
                if m.isfile() and want.search(m.name):
                    yield m.name, t.extractfile(m).read()


def odb_origin_layers(path):
    """The ODB++ layers (upper case, as the import names them) with a feature or a component of their own
    centred at (0, 0): pads, texts and barcodes by their place, lines by their middle, arcs by their
    middle or centre, surfaces by the middle of their contour's box. Compressed files (.z) are not read."""
    layers = set()
    for name, data in odb_members(path):
        layer = name.split("/")[-2].upper()
        text = data.decode("latin-1").splitlines()
        inch = True
        for line in text[:40]:
            m = re.match(r"\s*(?:U|UNITS\s*=)\s*(MM|INCH)", line, re.I)
            if m:
                inch = m.group(1).upper() == "INCH"
        near = ORIGIN_MM / (25.4 if inch else 1.0)

        def at0(x, y):
            return abs(x) <= near and abs(y) <= near

        contour = []
        for line in text:
            w = line.split(";")[0].split()
            if not w:
                continue
            try:
                v = [float(a) for a in w[1:7] if re.match(r"^-?[\d.]+(e-?\d+)?$", a, re.I)]
                if w[0] in ("P", "T", "B") and len(v) >= 2 and at0(v[0], v[1]):
                    layers.add(layer)
                elif w[0] == "L" and len(v) >= 4 and at0((v[0] + v[2]) / 2, (v[1] + v[3]) / 2):
                    layers.add(layer)
                elif w[0] == "A" and len(v) >= 6 and (at0((v[0] + v[2]) / 2, (v[1] + v[3]) / 2) or at0(v[4], v[5])):
                    layers.add(layer)
                elif w[0] == "CMP" and len(w) >= 4 and at0(float(w[2]), float(w[3])):
                    layers.add(layer)
                elif w[0] in ("OB", "OS", "OC") and len(v) >= 2:
                    contour.append((v[0], v[1]))
                elif w[0] == "SE" and contour:
                    xs, ys = [c[0] for c in contour], [c[1] for c in contour]
                    if at0((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2):
                        layers.add(layer)
                    contour = []
            except ValueError:
                continue
    return layers


def ipc2581_origin_layers(path):
    """The IPC-2581 layers (upper case) whose LayerFeature sets hold a pad, a hole, a fiducial or a primitive
    feature located at (0, 0) in the file's units."""
    root = ET.parse(path).getroot()
    units = next((e.get("units") for e in root.iter() if e.tag.split("}")[-1] == "CadHeader"), "MILLIMETER")
    near = ORIGIN_MM / {"INCH": 25.4, "MICRON": 0.001, "MILS": 0.0254}.get((units or "").upper(), 1.0)

    def tag(e):
        return e.tag.split("}")[-1]

    layers = set()
    for lf in root.iter():
        if tag(lf) != "LayerFeature":
            continue
        name = (lf.get("layerRef") or "").upper()
        for e in lf.iter():
            if tag(e) in ("Hole", "SlotCavity"):
                x, y = e.get("x"), e.get("y")
            elif tag(e) in ("Pad", "Features", "Fiducial"):
                # a feature drawn by lines or contours has them in board coordinates about its Location:
                # only a shape centred at its Location (a primitive) lies where the Location says
                if tag(e) == "Features" and any(tag(d) in ("Line", "Polyline", "Arc", "Outline", "Contour", "Text")
                                                for d in e.iter()):
                    continue
                loc = next((c for c in e if tag(c) == "Location"), None)
                x, y = (loc.get("x"), loc.get("y")) if loc is not None else (None, None)
            else:
                continue
            try:
                if x is not None and abs(float(x)) <= near and abs(float(y)) <= near:
                    layers.add(name)
            except ValueError:
                pass
    return layers


def file_origin_layers(path):
    """The layers on which the file itself has something at the origin; None for a format not read here."""
    low = path.lower()
    try:
        if low.endswith(".xml"):
            return ipc2581_origin_layers(path)
        if low.endswith((".zip", ".tgz", ".tar.gz", ".tar")) or os.path.isdir(path):
            return odb_origin_layers(path)
    except (OSError, ET.ParseError, zipfile.BadZipFile, tarfile.TarError):
        return set()
    return None


def split_origin_items(r, path):
    """The import's items at the origin: those on a layer where the file has a feature of its own at (0, 0),
    and the others (faults: what a reader that lost a place leaves)."""
    own_layers = file_origin_layers(path)
    own, faults = [], []
    for o in r.get("origin_items", []):
        (own if own_layers is not None and o["layer"].upper() in own_layers else faults).append(o)
    r["origin_own"], r["origin_not_in_file"] = own, faults
    r["origin_file_read"] = own_layers is not None


def extra_table(rows):
    out = ["### Designators and items at the origin of CAD files without a reference set", "",
           "| file | open | parts | designator texts in place / texts (far, worst mm) | parts with a designator text "
           "| items at the origin that the file does not hold there (faults) | the file's own items at the origin "
           "| log |", "|---|---|---|---|---|---|---|---|"]

    def listed(items):
        return "; ".join("%s: %s" % (o["layer"], ", ".join("%s %d" % kv for kv in sorted(o["items"].items())))
                         for o in items)

    for r in rows:
        if "designators" not in r:
            out.append("| %s | %s | | | | | | %s |" % (r["board"], r.get("open"), log_note(r)))
            continue
        d = r["designators"]
        odb = r["board"].lower().endswith((".zip", ".tgz", ".tar.gz", ".tar"))
        far = " e.g. " + d["far_examples"][0] + (" (#141 item 1)" if odb else "") if d["far"] else ""
        faults = listed(r.get("origin_not_in_file", r.get("origin_items", [])))
        if faults and not r.get("origin_file_read", False):
            faults += " (the file's features not read)"
        if not d["texts"] and r["board"].lower().endswith(".cad"):
            far += " no designator text (#141 item 5)"
        out.append("| %s | opened | %d | %d / %d (%d, %.1f)%s | %d / %d | %s | %s | %s |" % (
            r["board"], r["parts"]["imported"], d["within"], d["texts"], d["far"], d["worst_mm"], far,
            d["refs_with_text"], d["refs"], faults or "none", listed(r.get("origin_own", [])) or "none",
            log_note(r)))
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("setdir")
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    default_build = os.path.join(root, "build-bench")
    if not os.path.exists(os.path.join(default_build, "bin", "cad_check")):
        default_build = os.path.join(root, "build")
    ap.add_argument("--build", default=default_build, help="the tree with bin/cad_check (build-bench, else build)")
    ap.add_argument("--out")
    ap.add_argument("--markdown")
    ap.add_argument("--boards")
    ap.add_argument("--checks", default="cad,hpgl,idf,dxf", help="which checks run (comma-separated)")
    ap.add_argument("--jobs", type=int, default=1, help="files checked at once, each in a process of its own")
    ap.add_argument("--extra", nargs="*", default=[],
                    help="CAD files (or folders of them) without a board folder: designators and origin items only")
    args = ap.parse_args()
    checks = set(args.checks.split(","))
    exe = os.path.abspath(os.path.join(args.build, "bin", "cad_check"))
    if not os.path.exists(exe):
        sys.exit("no %s: configure with -DPRADELIX_BENCH=ON and build cad_check" % exe)
    if args.out:
        args.out = os.path.abspath(args.out)
        os.makedirs(args.out, exist_ok=True)
    wanted = set(args.boards.split(",")) if args.boards else None
    boards = sorted(d for d in os.listdir(args.setdir)
                    if os.path.isfile(os.path.join(args.setdir, d, "layers.tsv")) and (not wanted or d in wanted))
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs))
    results = {}
    for fmt, name in FORMATS if "cad" in checks else []:
        todo = [b for b in boards if os.path.exists(os.path.join(args.setdir, b, name))]
        done = pool.map(lambda b: run_one(exe, fmt, os.path.join(args.setdir, b, name), os.path.join(args.setdir, b),
                                          args.out), todo)
        for b, r in zip(todo, done):
            results.setdefault(fmt, []).append(r)
            s = summary(r)
            print("%-12s %-40s %s" % (fmt, b, json.dumps({k: v for k, v in s.items() if k != "board"})),
                  flush=True)
    extra = {"HP-GL": [], "IDF": [], "DXF": []}
    for what, name, run, check in (("HP-GL", "hpgl.tsv", run_hpgl, "hpgl"), ("IDF", "board.emn", run_idf, "idf"),
                                   ("DXF", "board.dxf", run_dxf, "dxf")):
        if check not in checks:
            continue
        todo = [b for b in boards if os.path.exists(os.path.join(args.setdir, b, name))]
        done = pool.map(lambda b: run(exe, os.path.join(args.setdir, b)), todo)
        for b, r in zip(todo, done):
            extra[what].append(r)
            print("%-12s %-40s %s" % (what, b, json.dumps({k: v for k, v in r.items() if k not in (
                "holes", "information", "design_layers", "rows")})[:600]), flush=True)
            if args.out:
                with open(os.path.join(args.out, "%s-%s.json" % (b, what.lower().replace("-", ""))), "w") as f:
                    json.dump(r, f, indent=1)
    extras = []
    files = []
    for item in args.extra:
        files += [os.path.join(item, f) for f in sorted(os.listdir(item))] if os.path.isdir(item) else [item]
    for r in pool.map(lambda path: run_extra(exe, path), files):
        extras.append(r)
        print("%-12s %-40s %s" % ("extra", r["board"], json.dumps({k: r.get(k) for k in (
            "open", "designators", "origin_items", "log")})[:600]), flush=True)
    text = []
    for fmt, _ in FORMATS if "cad" in checks else []:
        if fmt not in results:
            text.append("### %s\n\nNo board of the set has a file of this format (neither generator writes it).\n"
                        % fmt)
            continue
        rows = [summary(r) for r in results[fmt]]
        text.append(table(fmt, rows) + "\n")
        opened = [s for s in rows if s["open"] == "opened"]
        netted = [s for s in opened if s["nets_in_file"]]
        worst = sorted((s for s in netted if s["pins_right"] < s["pins"]),
                       key=lambda s: s["pins_right"] / s["pins"])[:3]
        if worst:
            text.append("Worst boards by nets: " + ", ".join(
                "%s (%d of %d pins right)" % (s["board"], s["pins_right"], s["pins"]) for s in worst) + ".")
        elif netted:
            text.append("Nets: every pin right on every board whose file names its pins.")
        worst = sorted(opened, key=lambda s: -s["worst_copper"][0])[:3]
        text.append("Worst boards by copper: " + ", ".join(
            "%s (%s, XOR %.1f times the bound)" % (s["board"], s["worst_copper"][1], s["worst_copper"][0])
            for s in worst) + ".\n")
    # the IPC-D-356 reader, once a board (read into the design its first CAD file made)
    rows = {}
    for fmt, _ in FORMATS:
        for r in results.get(fmt, []):
            if "ipc356_reader" in r and r["board"] not in rows:
                rows[r["board"]] = (fmt, r["ipc356_reader"])
    if rows:
        text.append("### IPC-D-356 reader\n")
        text.append("| board | read into the design of | pins right / pins | on a wrong net | not-connected pins on a net "
                    "| missing |")
        text.append("|---|---|---|---|---|---|")
        for board in sorted(rows):
            fmt, n = rows[board]
            text.append("| %s | %s | %d / %d | %d | %d | %d |" % (board, fmt, n["right"], n["pins"], n["wrong_net"],
                                                                n["nc_on_net"], n["missing"]))
        text.append("")
    if results:
        text.append(designator_table(results) + "\n")
    for what, table_of in (("HP-GL", hpgl_table), ("IDF", idf_table), ("DXF", dxf_table)):
        if extra[what]:
            text.append(table_of(extra[what]) + "\n")
    if extras:
        text.append(extra_table(extras) + "\n")
    print("\n".join(text))
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write("\n".join(text) + "\n")
    if args.out:
        with open(os.path.join(args.out, "results.json"), "w") as f:
            json.dump(dict(results, **{k: v for k, v in extra.items() if v}), f, indent=1)


if __name__ == "__main__":
    main()
