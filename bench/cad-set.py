#!/usr/bin/env python3
"""Makes the cross-format set: the same real boards written by Debian's EDA tools in several formats.

Run by hand (not part of the test suite):
    bench/cad-set.py OUTDIR [--only kicad|pcbrnd] [--boards NAME,...] [--no-gencad]

Needs Debian's kicad, kicad-demos, pcb-rnd, pcb-common, xvfb and xdotool:
    apt-get install -y --no-install-recommends kicad kicad-demos pcb-rnd pcb-common xvfb xdotool

One folder per board under OUTDIR:
  kicad-<board>/   KiCad 6 demo boards (kicad-demos), written by pcbnew: gerber/, drill/ (PTH, NPTH),
                   board.d356 (IPC-D-356), board-pos.csv (position file), board.cad (GenCAD) and
                   board.emn/board.emp (IDF 3), both from the board editor under Xvfb,
                   gerber-gencad/ (the copper without zones and arc tracks, which KiCad's GenCAD
                   leaves out), hpgl/ and hpgl.tsv (each copper layer as HP-GL, filled), layers.tsv
  pcbrnd-<board>/  pcb-rnd 3.0.6 on gEDA pcb's examples (pcb-common), pcb-rnd's own examples and on
                   the KiCad demos read back through KiCad's Specctra DSN export (pcb-rnd cannot read
                   KiCad 6 files; DSN carries parts, pins, tracks and vias, no zones, silk or mask):
                   gerber/, drill/, board.d356, board-xy.txt (centroid), board.asc (PADS ASCII,
                   io_pads), board.dxf (export_dxf), layers.tsv
Each folder has SOURCE.txt (where the board comes from, its licence, the tool that wrote each file).
OUTDIR/READY lists the folders once the first set is there; OUTDIR/log.txt keeps each tool's output.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
KICAD_DEMOS = "/usr/share/kicad/demos"
GEDA_EXAMPLES = "/usr/share/doc/pcb-common/examples"
# where Debian's pcb-rnd packages put the example boards they ship
PCBRND_EXAMPLES = ["/usr/share/doc/pcb-rnd", "/usr/share/doc/pcb-rnd-doc", "/usr/share/pcb-rnd/examples"]
SYS_PYTHON = "/usr/bin/python3"  # Debian's, with the pcbnew module

LOG = None


def log(msg):
    print(msg, flush=True)
    if LOG:
        LOG.write(msg + "\n")
        LOG.flush()


def run(cmd, timeout=600, **kw):
    log("$ " + " ".join(cmd))
    try:
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout, text=True,
                           errors="replace", **kw)
    except subprocess.TimeoutExpired:
        log("  timed out")
        return False
    if p.stdout.strip():
        LOG.write(p.stdout[-4000:] + "\n")
    if p.returncode != 0:
        log("  exit %d: %s" % (p.returncode, p.stdout.strip().splitlines()[-1:] if p.stdout.strip() else ""))
    return p.returncode == 0


def safe(name):
    return re.sub(r"[^A-Za-z0-9_.-]+", "_", name)


def package_version(pkg):
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg], stdout=subprocess.PIPE,
                              text=True).stdout.strip()
    except OSError:
        return "?"


def kicad_boards():
    out = []
    for root, _, files in os.walk(KICAD_DEMOS):
        for f in files:
            if f.endswith(".kicad_pcb"):
                out.append(os.path.join(root, f))
    return sorted(out)


KICAD_SOURCE = """board: {src}
source: Debian package kicad-demos {ver} ({demos}); copyright 1992-2017 KiCad Developers,
licence GPL-2+ (/usr/share/doc/kicad-demos/copyright, "Files: demos/*").
written by: KiCad {kver} (Debian package kicad): pcbnew's Python module plotted gerber/ and drill/,
wrote board.d356 (IPC356D_WRITER) and board-pos.csv (PLACE_FILE_EXPORTER, mm, both sides; KiCad
negates X of bottom-side parts), plotted gerber-gencad/ from a copy without zones and arc
tracks, and hpgl/ (PLOT_FORMAT_HPGL, filled mode, pen 0.0508 mm); the board editor under Xvfb wrote
board.cad (File > Fabrication Outputs > GenCAD, default options) and board.emn, board.emp
(File > Export > IDFv3, default options).
"""


def make_kicad(board, outdir, gencad):
    os.makedirs(outdir, exist_ok=True)
    ok = run([SYS_PYTHON, os.path.join(HERE, "cad_set_kicad.py"), board, outdir])
    with open(os.path.join(outdir, "SOURCE.txt"), "w") as f:
        f.write(KICAD_SOURCE.format(src=os.path.relpath(board, KICAD_DEMOS), ver=package_version("kicad-demos"),
                                    demos=KICAD_DEMOS, kver=package_version("kicad")))
    if ok and gencad:
        export_gencad(board, os.path.join(outdir, "board.cad"))
        export_gencad(board, os.path.join(outdir, "board.emn"), "IDF")
    return ok


# --- GenCAD and IDF from the board editor ---------------------------------------------------------
# KiCad 6 has no command line or Python way to its GenCAD and IDF exporters: the board editor runs
# on a private X screen with a private KiCad home, whose plugin (cad_set_gencad_plugin.py) takes the
# menu entry, confirms the dialog's default options and closes the editor.

GENCAD_HOME = []


def kicad_home():
    if not GENCAD_HOME:
        home = tempfile.mkdtemp(prefix="cadset-home-")
        cfg = os.path.join(home, ".config", "kicad", "6.0")
        os.makedirs(cfg)
        with open(os.path.join(cfg, "fp-lib-table"), "w") as f:
            f.write("(fp_lib_table\n)\n")
        with open(os.path.join(cfg, "sym-lib-table"), "w") as f:
            f.write("(sym_lib_table\n)\n")
        plugins = os.path.join(home, ".local", "share", "kicad", "6.0", "scripting", "plugins")
        os.makedirs(plugins)
        shutil.copy(os.path.join(HERE, "cad_set_gencad_plugin.py"), plugins)
        GENCAD_HOME.append(home)
    return GENCAD_HOME[0]


def answer_first_start(env):
    # a first start asks where the settings go; its default answer is taken (needs xdotool)
    if not shutil.which("xdotool"):
        return
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Configure"], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
    for wid in out:
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], env=env, stderr=subprocess.DEVNULL)
        subprocess.run(["xdotool", "key", "Return"], env=env, stderr=subprocess.DEVNULL)


def export_gencad(board, target, which="GenCAD"):
    if not shutil.which("Xvfb"):
        log("  %s skipped: Xvfb missing (apt-get install xvfb)" % which)
        return False
    home = kicad_home()
    work = tempfile.mkdtemp(prefix="cadset-")
    stem = os.path.splitext(os.path.basename(board))[0]
    local = os.path.join(work, safe(stem) + ".kicad_pcb")
    shutil.copy(board, local)
    for side in (".kicad_pro", ".kicad_prl"):
        if os.path.exists(os.path.splitext(board)[0] + side):
            shutil.copy(os.path.splitext(board)[0] + side, os.path.splitext(local)[0] + side)
    produced = os.path.join(work, os.path.basename(target))
    display = ":%d" % (200 + os.getpid() % 500)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=display, HOME=home, CADSET_GENCAD_OUT=produced, CADSET_EXPORT=which)
    editor = None
    try:
        time.sleep(1.0)
        log("$ pcbnew %s (%s)" % (board, which))
        editor = subprocess.Popen(["pcbnew", local], env=env, cwd=work, stdout=LOG, stderr=LOG)
        end = time.time() + 300
        while time.time() < end and not os.path.exists(produced + ".done") and editor.poll() is None:
            answer_first_start(env)
            time.sleep(1.0)
        try:
            editor.wait(timeout=30)
        except subprocess.TimeoutExpired:
            pass
        if os.path.exists(produced) and os.path.getsize(produced) > 0 and os.path.exists(produced + ".done"):
            shutil.move(produced, target)
            # IDF's library file beside its board file
            library = os.path.splitext(produced)[0] + ".emp"
            if which == "IDF" and os.path.exists(library):
                shutil.move(library, os.path.splitext(target)[0] + ".emp")
            log("  %s written" % which)
            return True
        log("  %s not written" % which)
        return False
    finally:
        if editor and editor.poll() is None:
            editor.kill()
            editor.wait()
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


# --- pcb-rnd ---------------------------------------------------------------------------------------

PCBRND_SOURCE = """board: {src}
source: {origin}
written by: pcb-rnd {ver} (Debian package pcb-rnd): gerber/ (-x gerber), drill/ (-x excellon),
board.d356 (-x IPC-D-356), board-xy.txt (-x XY, mm), board.dxf (-x dxf --poly-fill: polygons filled by hatches),
board.asc (PADS ASCII: SaveTo(LayoutAs, file, pads) in --gui batch).
"""

GERBER_NAME = re.compile(r"\.(top|bottom|intern|global)\.(copper|mask|silk|paste|virtual|boundary)\.([a-z]+)\.?(\d*)\.gbr$")


def pcbrnd_layers(outdir):
    rows = []
    copper = []
    for name in sorted(os.listdir(os.path.join(outdir, "gerber"))):
        m = GERBER_NAME.search(name)
        if not m:
            continue
        loc, kind, _, group = m.groups()
        if kind == "copper":
            copper.append((int(group or 0), name, loc))
        elif kind in ("mask", "silk", "paste"):
            rows.append(("gerber/" + name, name, kind, loc, -1))
        elif kind == "boundary":
            rows.append(("gerber/" + name, name, "edge", "none", -1))
    copper.sort()
    for i, (_, name, loc) in enumerate(copper):
        side = {"top": "top", "bottom": "bottom"}.get(loc, "inner")
        rows.insert(i, ("gerber/" + name, name, "copper", side, i))
    for name in sorted(os.listdir(os.path.join(outdir, "drill"))):
        rows.append(("drill/" + name, name, "drill", "npth" if "unplated" in name else "pth", -1))
    with open(os.path.join(outdir, "layers.tsv"), "w") as f:
        f.write("file\tname\tkind\tside\tcopper_order\n")
        for r in rows:
            f.write("\t".join(str(x) for x in r) + "\n")


def pads_complete(path):
    # io_pads stops mid-file when it crashes, and on some boards ends the file after the decals:
    # a file without its *END* line or without parts is dropped
    try:
        with open(path, "rb") as f:
            text = f.read()
        return b"*END*" in text[-200:] and b"\n*PART*" in text
    except OSError:
        return False


def pcbrnd_batch(board, actions, work):
    # cwd: where pcb-rnd leaves its PCB.<pid>.save after a crash
    run(["pcb-rnd", "--gui", "batch", board], input="".join(a + "\n" for a in actions), cwd=work)


def has_parts(lht):
    # a board pcb-rnd failed to load is saved as its empty default board
    with open(lht, errors="replace") as f:
        return any("ha:subc." in line for line in f)


def make_pcbrnd(board, outdir, origin):
    """Writes every pcb-rnd format of one board; returns False when pcb-rnd cannot load it."""
    work = tempfile.mkdtemp(prefix="cadset-rnd-")
    notes = []
    try:
        loaded = os.path.join(work, "loaded.lht")
        pcbrnd_batch(board, ["SaveTo(LayoutAs, %s, lihata)" % loaded], work)
        if not os.path.exists(loaded) or not has_parts(loaded):
            log("  pcb-rnd cannot load " + board)
            return False
        asc = os.path.join(work, "board.asc")
        pcbrnd_batch(loaded, ["SaveTo(LayoutAs, %s, pads)" % asc], work)
        source = loaded
        if not pads_complete(asc):
            # io_pads crashes on some routed networks (T junctions); without the copper tracks and vias
            # it writes parts, pads and nets. Every file of the folder is then made from that board.
            stripped = os.path.join(work, "stripped.lht")
            asc2 = os.path.join(work, "stripped.asc")
            pcbrnd_batch(loaded, ["query(select, '(@.type == LINE) && (@.layer.type == COPPER)')",
                                  "query(select, '(@.type == ARC) && (@.layer.type == COPPER)')",
                                  "query(select, '@.type == VIA')", "RemoveSelected()",
                                  "SaveTo(LayoutAs, %s, lihata)" % stripped], work)
            if os.path.exists(stripped):
                pcbrnd_batch(stripped, ["SaveTo(LayoutAs, %s, pads)" % asc2], work)
            if pads_complete(asc2):
                source, asc = stripped, asc2
                notes.append("io_pads crashed (SIGSEGV) on the routed board: copper tracks, arcs and vias were "
                             "removed first, and every file here is made from that board")
            else:
                asc = None
                notes.append("no board.asc: io_pads crashed (SIGSEGV) or wrote no *PART* section on this board, also without "
                             "its tracks")
        os.makedirs(os.path.join(outdir, "gerber"), exist_ok=True)
        os.makedirs(os.path.join(outdir, "drill"), exist_ok=True)
        run(["pcb-rnd", "-x", "gerber", "--gerberfile", os.path.join(outdir, "gerber", "board"), source])
        run(["pcb-rnd", "-x", "excellon", "--filename-plated", os.path.join(outdir, "drill", "board-plated.drl"),
             "--filename-unplated", os.path.join(outdir, "drill", "board-unplated.drl"), source])
        run(["pcb-rnd", "-x", "IPC-D-356", "--netlistfile", os.path.join(outdir, "board.d356"), source])
        run(["pcb-rnd", "-x", "XY", "--xyfile", os.path.join(outdir, "board-xy.txt"), "--xy-unit", "mm", source])
        run(["pcb-rnd", "-x", "dxf", "--outfile", os.path.join(outdir, "board.dxf"), "--poly-fill", source])
        if asc:
            shutil.copy(asc, os.path.join(outdir, "board.asc"))
        pcbrnd_layers(outdir)
        with open(os.path.join(outdir, "SOURCE.txt"), "w") as f:
            f.write(PCBRND_SOURCE.format(src=board if not board.startswith(tempfile.gettempdir())
                                         else os.path.basename(board), origin=origin, ver=package_version("pcb-rnd")))
            for n in notes:
                f.write("note: " + n + "\n")
        return True
    finally:
        shutil.rmtree(work, ignore_errors=True)


def pcbrnd_examples(tmp):
    """The example boards of pcb-rnd's packages (lihata or gEDA .pcb, gzipped ones unpacked into tmp),
    each with the package that ships it."""
    import gzip
    out = []
    for top in PCBRND_EXAMPLES:
        for root, _, files in os.walk(top):
            for f in sorted(files):
                path = os.path.join(root, f)
                name = f[:-3] if f.endswith(".gz") else f
                if not name.endswith((".lht", ".pcb")):
                    continue
                try:
                    opener = gzip.open if f.endswith(".gz") else open
                    with opener(path, "rb") as fh:
                        head = fh.read(4000)
                except OSError:
                    continue
                # boards only: not footprints, fonts or configuration trees
                if not (b"ha:pcb-rnd-board-v" in head or re.search(rb"^\s*PCB\s*[\[(]", head, re.M)):
                    continue
                if f.endswith(".gz"):
                    unpacked = os.path.join(tmp, safe(os.path.relpath(path, top))[:-3])
                    with gzip.open(path, "rb") as src, open(unpacked, "wb") as dst:
                        shutil.copyfileobj(src, dst)
                    path = unpacked
                package = subprocess.run(["dpkg-query", "-S", os.path.join(root, f)], stdout=subprocess.PIPE,
                                         stderr=subprocess.DEVNULL, text=True).stdout.split(":")[0] or "pcb-rnd"
                out.append((path, package))
    return out


def write_ready(out):
    boards = sorted(d for d in os.listdir(out) if os.path.isdir(os.path.join(out, d)))
    with open(os.path.join(out, "READY.tmp"), "w") as f:
        f.write("# board folders made by bench/cad-set.py; each has SOURCE.txt and layers.tsv\n")
        for b in boards:
            files = sorted(x for x in os.listdir(os.path.join(out, b)) if x.startswith("board"))
            f.write("%s\t%s\n" % (b, " ".join(files)))
    os.replace(os.path.join(out, "READY.tmp"), os.path.join(out, "READY"))


def main():
    global LOG
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("outdir")
    ap.add_argument("--only", choices=("kicad", "pcbrnd"))
    ap.add_argument("--boards", help="comma-separated board names (file stems) to make")
    ap.add_argument("--no-gencad", action="store_true", help="skip the GenCAD export (needs Xvfb, xdotool)")
    args = ap.parse_args()
    out = os.path.abspath(args.outdir)
    os.makedirs(out, exist_ok=True)
    LOG = open(os.path.join(out, "log.txt"), "a")
    wanted = set(args.boards.split(",")) if args.boards else None

    def take(path):
        return wanted is None or os.path.splitext(os.path.basename(path))[0] in wanted

    if args.only in (None, "kicad"):
        for b in filter(take, kicad_boards()):
            stem = safe(os.path.splitext(os.path.basename(b))[0])
            log("kicad " + stem)
            make_kicad(b, os.path.join(out, "kicad-" + stem), not args.no_gencad)
            write_ready(out)
    if args.only in (None, "pcbrnd"):
        geda = [os.path.join(GEDA_EXAMPLES, f) for f in sorted(os.listdir(GEDA_EXAMPLES)) if f.endswith(".pcb")] \
            if os.path.isdir(GEDA_EXAMPLES) else []
        for b in filter(take, geda):
            stem = safe(os.path.splitext(os.path.basename(b))[0])
            log("pcb-rnd " + stem)
            make_pcbrnd(b, os.path.join(out, "pcbrnd-" + stem),
                        "Debian package pcb-common %s (gEDA pcb's examples); licence GPL-2+ "
                        "(/usr/share/doc/pcb-common/copyright)" % package_version("pcb-common"))
            write_ready(out)
        tmp = tempfile.mkdtemp(prefix="cadset-ex-")
        try:
            for b, package in pcbrnd_examples(tmp):
                if not take(b):
                    continue
                stem = safe(os.path.splitext(os.path.basename(b))[0])
                if os.path.isdir(os.path.join(out, "pcbrnd-" + stem)):
                    stem = "ex-" + stem  # a gEDA example of the same name
                log("pcb-rnd (example) " + stem)
                make_pcbrnd(b, os.path.join(out, "pcbrnd-" + stem),
                            "Debian package %s %s (pcb-rnd's examples, %s); licence GPL-2+ "
                            "(/usr/share/doc/%s/copyright)" % (package, package_version(package),
                                                               os.path.basename(b), package))
                write_ready(out)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
        tmp = tempfile.mkdtemp(prefix="cadset-dsn-")
        try:
            for b in filter(take, kicad_boards()):
                stem = safe(os.path.splitext(os.path.basename(b))[0])
                dsn = os.path.join(tmp, stem + ".dsn")
                code = "import pcbnew,sys; sys.exit(0 if pcbnew.ExportSpecctraDSN(pcbnew.LoadBoard(sys.argv[1]), sys.argv[2]) else 1)"
                if not run([SYS_PYTHON, "-c", code, b, dsn]):
                    continue
                log("pcb-rnd (DSN) " + stem)
                make_pcbrnd(dsn, os.path.join(out, "pcbrnd-" + stem),
                            "KiCad 6 demo %s (Debian package kicad-demos %s, GPL-2+), exported by pcbnew as "
                            "Specctra DSN and read by pcb-rnd's io_dsn" % (os.path.relpath(b, KICAD_DEMOS),
                                                                           package_version("kicad-demos")))
                write_ready(out)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
    write_ready(out)
    for home in GENCAD_HOME:
        shutil.rmtree(home, ignore_errors=True)
    log("done")


if __name__ == "__main__":
    sys.exit(main())
