#!/usr/bin/env python3
"""The cross-format check over a set made by bench/cad-set.py (run by hand, not by the test suite).

    bench/cad_check.py SETDIR [--build build-bench] [--out DIR] [--markdown FILE] [--boards a,b]

Each CAD file of each board folder (board.cad GenCAD, board.asc PADS ASCII; ODB++ and IPC-2581 where
a generator wrote them) is opened by build/bin/cad_check in a process of its own and compared with
the board's IPC-D-356 (nets, pin by pin), Gerber copper (XOR area against the bound), position file
(parts) and the CAD file's own layer records (layer types). Prints a table per format and the worst
boards; --out keeps each run's JSON and the picture of each board's worst copper layer; --markdown
writes the tables for docs/benchmarks.md.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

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
    args = ap.parse_args()
    exe = os.path.join(args.build, "bin", "cad_check")
    if not os.path.exists(exe):
        sys.exit("no %s: configure with -DPRADELIX_BENCH=ON and build cad_check" % exe)
    if args.out:
        args.out = os.path.abspath(args.out)
        os.makedirs(args.out, exist_ok=True)
    wanted = set(args.boards.split(",")) if args.boards else None
    boards = sorted(d for d in os.listdir(args.setdir)
                    if os.path.isfile(os.path.join(args.setdir, d, "layers.tsv")) and (not wanted or d in wanted))
    results = {}
    for fmt, name in FORMATS:
        for b in boards:
            cad = os.path.join(args.setdir, b, name)
            if os.path.exists(cad):
                r = run_one(exe, fmt, cad, os.path.join(args.setdir, b), args.out)
                results.setdefault(fmt, []).append(r)
                s = summary(r)
                print("%-12s %-40s %s" % (fmt, b, json.dumps({k: v for k, v in s.items() if k != "board"})),
                      flush=True)
    text = []
    for fmt, _ in FORMATS:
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
    print("\n".join(text))
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write("\n".join(text) + "\n")
    if args.out:
        with open(os.path.join(args.out, "results.json"), "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
