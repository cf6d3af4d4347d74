#!/usr/bin/env python3
"""Every Gerber and drill file of the shared test data drawn by the program and by gerbv over the
same window, picture against picture; and the round trip: gerbv's picture of what the program's
writer wrote against gerbv's picture of the original.

usage: bench/gerbv_compare.py <window_render binary> <program_gerber_write binary> <work folder>
       [test data folder]
Runs by hand (bench/run.sh gerbv), not in CI. The window is the layer's extents as the program
reads them with a small margin; gerbv draws it with `gerbv -x png -D <dpi> -B 0 -O <x>x<y>
-W <w>x<h>`, white on black. Both pictures are thresholded to one bit; a pixel counts as
mismatched only when the other picture has no lit pixel within one pixel, and the share is the
mismatched pixels over the pixels lit in either. A layer agrees when the share is within 1 %; two
blank pictures are no agreement but "nothing to compare" (a layer neither side draws, or a read
that lost everything on both sides), counted apart. The round trip writes the file through the
program's own chain (program_gerber_write: the file opened as the program opens it, then
File > Export > Gerber's writer), so what the open does to the design is written too.
JOBS sets the files drawn side by side (default 4); ONLY a substring of the files to take; KIND
"gerber" or "drill" takes that set alone;
REPORT_ONLY prints the tables again from the work folder's results.json.
"""
import concurrent.futures, json, os, re, subprocess, sys

# Files where gerbv draws wrong and the program right, with the reason; listed, not hidden.
GERBV_WRONG = {
    "gerbv-unit-inputs/test-aperture-macro-params.gbr":
        "gerbv caps aperture-macro parameters at 102",
    "misc-edge-cases-gerbonara/therm_1.gbr":
        "gerbv toggles overlapping primitives in clear macro flashes",
    "gerbv-unit-inputs/test-image-justify-1.gbx":
        "gerbv's %IJ measures the image with a whole aperture beyond each end: half an aperture too far",
}
# Files that are no whole Gerber file, so that each side's picture is a guess; listed, still counted.
NOT_WHOLE = {
    "gerbv-unit-inputs/include-file-1.gbx": "a fragment for %IF, without format or apertures",
    "gerbv-examples/ekf/l1.off": "no header: neither format nor apertures stated",
    "misc-edge-cases-gerbonara/test_syntax_error.gbr": "draws with an undefined aperture (D99) on purpose",
}
# The folder of the standard's examples by section, as the test data names it.
BY_SECTION = "gerber-sp" "ec-examples-by-section"
# Files outside the standard where each side draws its own guess; listed, still counted.
NOT_WHOLE.update({
    "gerbv-unit-inputs/test-circular-interpolation-1.gbx":
        "single-quadrant arcs whose end lies off their circle: each side bends them its own way",
    BY_SECTION + "/4.10.4.7/source.grb":
        "a region arc whose end lies far off its circle: each side closes the contour its own way",
    "gerbv-unit-inputs/test-aperture-rectangle-1.gbx":
        "arcs stroked with a rectangle and a draw with a rectangle with a hole, which the standard does not "
        "let stroke: gerbv gives the arcs square ends, the program sweeps the rectangle and rounds the draw's ends "
        "(the writer writes that draw as the region of the program's round stroke)",
})
# Files the program reads by a rule of its own that gerbv does not follow; listed, still counted.
KNOWN = {
    "gerbv-unit-inputs/test-aperture-polygon-flash-1.gbx":
        "a polygon with a square hole (P,0.040X10X25X0.025X0.025, a hole the standard no longer allows): the "
        "program keeps the hole square to the axes, gerbv turns it with the polygon's 25 degrees",
    "gerbv-unit-inputs/test-layer-scale-factor-1.gbx":
        "%SFA2B1: independent X/Y scaling is refused (\"Scaling disabled.\"), gerbv scales each axis",
    "gerbv-unit-inputs/test-layer-knockout-2.gbx":
        "%KOCK0.5: the border knock-out clears the layer's extents after its last item; gerbv drops the "
        "dark area, the standard puts the knock-out beneath the objects that follow",
}
# Drill files: where gerbv reads or draws wrong and the program right, with the reason.
GERBV_WRONG.update({
    "altium-limesdr-mini-panel/LimeSDR_Mini_1v2_Rounded_panel-RoundHoles.TXT":
        "METRIC,LZ with ;FILE_FORMAT=4:4: gerbv right-aligns the numbers that drop trailing zeros",
    "altium-limesdr-qpcie-partial/LimeSDR-QPCIe_1v2-RoundHoles.TXT":
        "METRIC,LZ with ;FILE_FORMAT=4:4: gerbv right-aligns the numbers that drop trailing zeros",
    "gerbv-unit-inputs/LimeSDR-QPCIe_1v2-RoundHoles.drl":
        "METRIC,LZ with ;FILE_FORMAT=4:4: gerbv right-aligns the numbers that drop trailing zeros",
    "gerbv-examples/protel-pnp/SE_SG_IF_V2.TXT":
        "INCH,LZ with ;FILE_FORMAT=2:3: gerbv right-aligns the numbers that drop trailing zeros",
    "gerbv-unit-inputs/test-drill-trailing-zero-suppression.exc":
        "M71 after the header, trailing zeros dropped: gerbv right-aligns the short numbers",
    "easyeda-tracespace-issue/Gerber_Drill_PTH.DRL":
        "INCH,LZ with ;FILE_FORMAT=2:4: gerbv puts the holes a hundred times too far, off the board's layers",
    "easyeda-tracespace-issue/Gerber_Drill_NPTH.DRL":
        "INCH,LZ with ;FILE_FORMAT=2:4: gerbv puts the holes a hundred times too far, off the board's layers",
    "designspark8-hotpi/HotPi - Drill Data - [Through Hole].drl":
        "INCH with eight-digit numbers that keep every zero: gerbv reads 2.4 and puts the holes ten times "
        "too far; the board's layers show the program's reading",
    "designspark8-hotpi/HotPi - Drill Data - [Through Hole] (Unplated).drl":
        "INCH with eight-digit numbers that keep every zero: gerbv reads 2.4 and puts the holes ten times "
        "too far; the board's layers show the program's reading",
    "orcad-pcbeditor-g4-arena/arena_12-12_v6_L1-L6.drl":
        "METRIC without digits, which Excellon's default and the program read as 3.3: gerbv puts the holes ten "
        "times too near the origin; the share stays small only because a 139.7 mm tool at the origin covers them",
    "gerbv-examples/ekf2/drill20.exc": "gerbv refuses the tool 0 definition (T0C0.006) and draws its holes with "
        "a size of its own",
    "gerbv-examples/ekf2/drill30.exc": "gerbv refuses the tool 0 definition (T0C0.006) and draws its holes with "
        "a size of its own",
})
# Round trips where gerbv draws the written file wrong, with the reason.
ROUND_TRIP_GERBV_WRONG = {
    "gerbv-unit-inputs/test-image-justify-1.gbx":
        "gerbv's %IJ puts the original's image half an aperture off; the written file places the image "
        "where the program reads it, without %IJ",
}
# Drill files that state no number format: read alone, each side guesses its digits (the program
# by the largest board, as the sniffer does); opened with the set's Gerber layers, the program
# takes the reading that fits them (the drill walk of shell_tests checks that).
NOT_STATED = {
    "allegro-minnowboard-max/MinnowMax_RevA1_NCDRILL.drl",
    "allegro172-adi-08_057494d/ncdrill-1-4.drl",
    "gerbv-examples/orcad/thruhole.tap",
    "pads-osu-rover-amp/Drill.drl",
    "pads-osu-rover-amp/TRHoles.drl",
    "pads95-parallella-pararf/drl01.drl",
}
NOT_WHOLE["misc-edge-cases-gerbonara/test_syntax_error.exc"] = "drills with an undefined tool (T99) on purpose"
# Rout mode: gerbv draws no path of G00 with M15/M16 and G01 moves.
ROUT = re.compile(r"^(M15|G01X|G01Y|G00X|G00Y)", re.M)
GERBV_WRONG_PATTERNS = [
    # (substring of the file's path, reason)
    (BY_SECTION + "/4.9.6/", "gerbv reads no aperture blocks (%AB): it draws a block's objects where it is defined "
     "and flashes nothing"),
    (BY_SECTION + "/4.11.4/", "gerbv reads no aperture blocks (%AB): it draws a block's objects where it is defined "
     "and flashes nothing"),
]
SKIP_EXT = {".zip", ".gbrjob", ".rep", ".REP", ".apr", ".txt", ".md", ".pdf", ".png", ".jpg", ".html",
            ".json", ".csv", ".xml", ".xln_rep", ".lst", ".Whl", ".gap", ".dri"}
LIMIT = 1.0  # per cent
BLANK = "nothing to compare"  # both pictures blank
ROUND_TRIP_EXACT = 0.01  # per cent: a round trip this close is taken as exact
MAX_SIDE = 6000  # pixels of the longer side
MAX_DPI = 1000


def run_json(args, timeout=600, env=None):
    try:
        out = subprocess.run(args, capture_output=True, text=True, timeout=timeout, env=env)
    except (subprocess.TimeoutExpired, OSError):
        return None
    if out.returncode != 0:
        return None
    lines = out.stdout.strip().splitlines()
    try:
        return json.loads(lines[-1]) if lines else None
    except ValueError:
        return None


NEGATIVE = re.compile(r"%IPNEG")


def gerbv_png(path, dpi, x, y, w, h, png, timeout=600):
    if os.path.exists(png):
        os.remove(png)
    # gerbv cuts the picture's size in pixels down, the program rounds it: a window of whole pixels
    # that comes out a hair short would lose gerbv its top row, and every row of its picture would
    # then stand one row above the program's. A quarter pixel more gives both the same size.
    w, h = w + 0.25 / dpi, h + 0.25 / dpi
    args = ["gerbv", "-x", "png", "-D", f"{dpi}", "-B", "0", "-O", f"{x:.6f}x{y:.6f}", "-W", f"{w:.6f}x{h:.6f}",
            "-b", "#000000", "-f", "#FFFFFFFF", "-o", png, path]
    try:
        subprocess.run(args, capture_output=True, timeout=timeout, env=dict(os.environ, DISPLAY=""))
    except subprocess.TimeoutExpired:
        return False
    return os.path.exists(png)


def negative_image(path):
    try:
        with open(path, "r", errors="replace") as f:
            return NEGATIVE.search(f.read()) is not None
    except OSError:
        return False


def compare_one(job):
    render, writer, work, root, kind, rel = job
    path = os.path.join(root, kind, rel)
    tag = (kind + "/" + rel).replace("/", "_").replace(" ", "_")
    result = {"set": kind + "/" + rel.split("/")[0], "file": rel, "kind": kind}
    e = run_json([render, "extents", kind, path])
    if not e:
        result["status"] = "not read"
        return result
    w0, h0 = e["x2"] - e["x1"], e["y2"] - e["y1"]
    margin = max(0.02, 0.02 * max(w0, h0))
    # A negative image darkens an unbounded plane: the program bounds it by the layer's extents
    # grown by "IPNEG Grow Amount", gerbv by its window. Drawn over the program's dark box alone,
    # both pictures show what the features cleared and not where each side ends the plane.
    if kind == "gerber" and negative_image(path):
        margin = 0
        result["negative"] = True
    x, y, w, h = e["x1"] - margin, e["y1"] - margin, w0 + 2 * margin, h0 + 2 * margin
    dpi = max(25, min(MAX_DPI, int(MAX_SIDE / max(w, h))))
    # The window in whole pixels, so both sides cut it alike.
    w, h = round(w * dpi) / dpi, round(h * dpi) / dpi
    ours = os.path.join(work, tag + ".ours.png")
    peer = os.path.join(work, tag + ".gerbv.png")
    if not run_json([render, "render", kind, path, str(dpi), f"{x:.6f}", f"{y:.6f}", f"{w:.6f}", f"{h:.6f}", ours]):
        result["status"] = "render failed"
        return result
    if not gerbv_png(path, dpi, x, y, w, h, peer):
        result["status"] = "gerbv failed"
        return result
    c = run_json([render, "compare", ours, peer])
    if not c:
        result["status"] = "compare failed"
        return result
    # Two blank pictures agree on nothing: neither side drew the layer.
    if c["lit_a"] == 0 and c["lit_b"] == 0:
        result.update(status=BLANK, dpi=dpi)
    else:
        result.update(status="compared", share=100 * c["share"], dpi=dpi, lit_ours=c["lit_a"], lit_gerbv=c["lit_b"])
    if kind == "gerber":
        written = os.path.join(work, tag + ".written.gbr")
        back = os.path.join(work, tag + ".written.png")
        if os.path.exists(written):
            os.remove(written)
        # The program's start-up reads and writes its settings: a home of the work folder's own.
        home = os.path.join(work, "home")
        os.makedirs(home, exist_ok=True)
        w_out = run_json([writer, path, written], env=dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                                                           XDG_DATA_HOME=os.path.join(home, "data")))
        if w_out and w_out.get("written") == 1 and gerbv_png(written, dpi, x, y, w, h, back):
            rt = run_json([render, "compare", back, peer])
            if rt and rt["lit_a"] == 0 and rt["lit_b"] == 0:
                result["round_trip_status"] = BLANK
            elif rt:
                result["round_trip"] = 100 * rt["share"]
        else:
            result["round_trip_status"] = "not written" if not (w_out and w_out.get("written") == 1) else "gerbv failed"
    for name in (ours, peer):
        if os.path.exists(name) and result.get("share", 0) <= LIMIT:
            os.remove(name)
    return result


ZERO_SIZE = re.compile(r"%ADD\d+C,0*\.?0*\*%")
MACRO_PARAM = re.compile(r"\$(\d{3,})")
TRAILING = re.compile(r"%FST")


def note(r, root):
    """What makes both pictures differ without either side being wrong, when it is known."""
    if r["file"] in NOT_WHOLE:
        return NOT_WHOLE[r["file"]]
    if r["file"] in KNOWN:
        return KNOWN[r["file"]]
    if r["kind"] == "drill" and r["file"] in NOT_STATED:
        return "no number format stated: read alone, each side guesses its digits"
    try:
        with open(os.path.join(root, r["kind"], r["file"]), "r", errors="replace") as f:
            text = f.read()
    except OSError:
        return ""
    if NEGATIVE.search(text):
        return "negative image: compared over the program's dark box alone"
    return ""


def reason(r, root):
    """Why gerbv's picture of a file above the limit is wrong and ours right, when it is known."""
    key = r["file"]
    if key in GERBV_WRONG:
        return GERBV_WRONG[key]
    for part, why in GERBV_WRONG_PATTERNS:
        if part in key:
            return why
    try:
        with open(os.path.join(root, r["kind"], key), "r", errors="replace") as f:
            text = f.read()
    except OSError:
        return ""
    if r["kind"] == "drill" and ROUT.search(text):
        return "gerbv draws no rout paths (G00, M15, G01 and M16)"
    if ZERO_SIZE.search(text):
        return "gerbv draws zero-size apertures, which the standard gives no image"
    if any(int(n) > 102 for n in MACRO_PARAM.findall(text)):
        return "gerbv caps aperture-macro parameters at 102"
    # Not when both read the file alike, which the exact round trip shows.
    if TRAILING.search(text) and not drawing_only(r):
        return "trailing zeros omitted: gerbv right-aligns short numbers (check by hand)"
    return ""


def drawing_only(r):
    """gerbv's picture of the file the writer wrote is that of the original: what the reader took is
    what gerbv takes, and the pictures differ only in how each side draws it (thin strokes, edges)."""
    return r["kind"] == "gerber" and r.get("round_trip", 100.0) <= ROUND_TRIP_EXACT


def main():
    render, writer, work = sys.argv[1], sys.argv[2], sys.argv[3]
    root = sys.argv[4] if len(sys.argv) > 4 else os.path.join(os.path.dirname(__file__), "..", "..", "shared",
                                                                  "testdata")
    os.makedirs(work, exist_ok=True)
    only = os.environ.get("ONLY", "")
    jobs = []
    for kind in ("gerber", "drill"):
        if os.environ.get("KIND", kind) != kind:
            continue
        base = os.path.join(root, kind)
        for folder, _, names in sorted(os.walk(base)):
            for n in sorted(names):
                if os.path.splitext(n)[1] in SKIP_EXT or n.startswith("README"):
                    continue
                rel = os.path.relpath(os.path.join(folder, n), base)
                if only and only not in rel:
                    continue
                jobs.append((render, writer, work, root, kind, rel))
    saved = os.path.join(work, "results.json")
    if os.environ.get("REPORT_ONLY"):
        with open(saved) as f:
            results = json.load(f)
    else:
        with concurrent.futures.ThreadPoolExecutor(int(os.environ.get("JOBS", "4"))) as pool:
            results = list(pool.map(compare_one, jobs))
        with open(saved, "w") as f:
            json.dump(results, f, indent=1)

    sets = {}
    for r in results:
        sets.setdefault(r["set"], []).append(r)
    print(f"{'set':44} {'files':>5} {'cmp':>4} {'<=1%':>5} {'worst %':>8} {'rt cmp':>6} {'rt<=1%':>6}")
    for name in sorted(sets):
        rs = sets[name]
        cmp = [r for r in rs if r["status"] == "compared"]
        ok = [r for r in cmp if r["share"] <= LIMIT]
        rt = [r for r in cmp if "round_trip" in r]
        rt_ok = [r for r in rt if r["round_trip"] <= LIMIT]
        worst = max((r["share"] for r in cmp), default=0)
        print(f"{name:44} {len(rs):5} {len(cmp):4} {len(ok):5} {worst:8.2f} {len(rt):6} {len(rt_ok):6}")
    for kind in ("gerber", "drill"):
        cmp = [r for r in results if r["kind"] == kind and r["status"] == "compared"]
        ok = [r for r in cmp if r["share"] <= LIMIT]
        line = f"{kind}: {len(ok)} of {len(cmp)} layers within {LIMIT:g} %"
        if cmp:
            line += f" ({100 * len(ok) / len(cmp):.1f} %)"
        rt = [r for r in cmp if "round_trip" in r]
        if kind == "gerber":
            rt_ok = [r for r in rt if r["round_trip"] <= LIMIT]
            line += f"; round trip {len(rt_ok)} of {len(rt)}"
            if rt:
                line += f" ({100 * len(rt_ok) / len(rt):.1f} %)"
        print(line)
    print("\nworst layers (share of mismatched pixels, %):")
    cmp = sorted((r for r in results if r["status"] == "compared"), key=lambda r: -r["share"])
    for r in cmp:
        if r["share"] <= LIMIT:
            break
        why = reason(r, root)
        whole = note(r, root)
        drawn = " [drawing only: the round trip is exact]" if not why and not whole and drawing_only(r) else ""
        print(f"  {r['share']:7.2f}  {r['kind']}/{r['file']}" + (f"  [gerbv wrong: {why}]" if why else "") +
              (f"  [input: {whole}]" if whole else "") + drawn)
    for kind in ("gerber", "drill"):
        above = [r for r in cmp if r["share"] > LIMIT and r["kind"] == kind]
        explained = [r for r in above if reason(r, root) and "check by hand" not in reason(r, root)]
        unsure = [r for r in above if "check by hand" in reason(r, root)]
        inputs = [r for r in above if not reason(r, root) and note(r, root)]
        drawing = [r for r in above if not reason(r, root) and not note(r, root) and drawing_only(r)]
        print(f"{kind} layers above {LIMIT:g} %: {len(above)}, of them gerbv's fault by the list: {len(explained)}, "
              f"to check by hand: {len(unsure)}, the input's: {len(inputs)}, drawing only: {len(drawing)}")
    print("\nworst round trips (gerbv's picture of the written file against the original's, %):")
    rts = sorted((r for r in results if "round_trip" in r), key=lambda r: -r["round_trip"])
    for r in rts:
        if r["round_trip"] <= LIMIT:
            break
        whole = note(r, root)
        why = ROUND_TRIP_GERBV_WRONG.get(r["file"], "") or next(
            (w for part, w in GERBV_WRONG_PATTERNS if part in r["file"]), "")
        print(f"  {r['round_trip']:7.2f}  {r['kind']}/{r['file']}" + (f"  [gerbv wrong: {why}]" if why else "") +
              (f"  [input: {whole}]" if whole else ""))
    rt_missing = [r for r in results if r.get("round_trip_status")]
    print(f"\nround trips not compared: {len(rt_missing)} files (" +
          ", ".join(f"{s}: {sum(1 for r in rt_missing if r['round_trip_status'] == s)}"
                    for s in sorted({r['round_trip_status'] for r in rt_missing})) + ")")
    for r in rt_missing:
        if r["round_trip_status"] == "not written":
            print(f"  not written: {r['kind']}/{r['file']}")
    missing = [r for r in results if r["status"] != "compared"]
    print(f"\nnot compared: {len(missing)} files (" +
          ", ".join(f"{s}: {sum(1 for r in missing if r['status'] == s)}"
                    for s in sorted({r['status'] for r in missing})) + ")")


if __name__ == "__main__":
    main()
