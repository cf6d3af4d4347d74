"""Plots one KiCad 6 board through pcbnew: Gerber, Excellon, IPC-D-356, position file.

Run by cad-set.py under Debian's /usr/bin/python3 (the one with pcbnew):
    cad_set_kicad.py BOARD.kicad_pcb OUTDIR
Writes OUTDIR/gerber/*.gbr, OUTDIR/drill/*.drl, OUTDIR/board.d356, OUTDIR/board-pos.csv and
OUTDIR/layers.tsv (each plotted layer: file, KiCad layer name, kind, side, copper order), and
OUTDIR/gerber-gencad/ (the copper layers again as KiCad's GenCAD export carries them: the board's
zones and arc tracks removed first), and OUTDIR/hpgl/*.plt (each copper layer plotted as HP-GL in
filled mode with a pen of 0.0508 mm) with OUTDIR/hpgl.tsv (plot, the same layer's Gerber, KiCad
layer name, the pen).
"""
import os
import subprocess
import sys
import tempfile

import pcbnew


def layer_kind(board, layer):
    if pcbnew.IsCopperLayer(layer):
        return "copper"
    name = pcbnew.LayerName(layer)  # canonical name, e.g. F.Mask
    return {
        "F.Mask": "mask", "B.Mask": "mask",
        "F.Silkscreen": "silk", "B.Silkscreen": "silk",
        "F.Paste": "paste", "B.Paste": "paste",
        "Edge.Cuts": "edge",
    }.get(name)


def layer_side(board, layer, order, count):
    if pcbnew.IsCopperLayer(layer):
        if order == 0:
            return "top"
        if order == count - 1:
            return "bottom"
        return "inner"
    name = pcbnew.LayerName(layer)
    if name.startswith("F."):
        return "top"
    if name.startswith("B."):
        return "bottom"
    return "none"


def plot_controller(board, folder, fmt):
    """A plot controller writing into the folder (made) in the format, at the board's own origin."""
    os.makedirs(folder, exist_ok=True)
    pc = pcbnew.PLOT_CONTROLLER(board)
    po = pc.GetPlotOptions()
    po.SetOutputDirectory(folder)
    po.SetFormat(fmt)
    po.SetPlotFrameRef(False)
    po.SetUseAuxOrigin(False)
    return pc, po


def plot_gerbers(board, outdir, folder="gerber", copper_only=False):
    gdir = os.path.join(outdir, folder)
    pc, po = plot_controller(board, gdir, pcbnew.PLOT_FORMAT_GERBER)
    po.SetUseGerberX2format(True)
    po.SetUseGerberAttributes(True)
    po.SetIncludeGerberNetlistInfo(False)
    po.SetCreateGerberJobFile(False)
    po.SetSubtractMaskFromSilk(False)
    po.SetUseGerberProtelExtensions(False)
    po.SetExcludeEdgeLayer(True)
    po.SetSkipPlotNPTH_Pads(False)
    po.SetDrillMarksType(pcbnew.PCB_PLOT_PARAMS.NO_DRILL_SHAPE)
    po.SetMirror(False)
    po.SetScale(1)
    po.SetAutoScale(False)

    copper = list(board.GetEnabledLayers().CuStack())
    count = len(copper)
    rows = []
    for layer in board.GetEnabledLayers().Seq():
        kind = layer_kind(board, layer)
        if kind is None or (copper_only and kind != "copper"):
            continue
        order = copper.index(layer) if kind == "copper" else -1
        canonical = pcbnew.LayerName(layer)
        suffix = canonical.replace(".", "_")
        pc.SetLayer(layer)
        pc.OpenPlotfile(suffix, pcbnew.PLOT_FORMAT_GERBER, board.GetLayerName(layer))
        pc.PlotLayer()
        path = pc.GetPlotFileName()
        pc.ClosePlot()
        rows.append((os.path.relpath(path, outdir), board.GetLayerName(layer), kind,
                     layer_side(board, layer, order, count), order))
    return rows


def plot_drill(board, outdir):
    ddir = os.path.join(outdir, "drill")
    os.makedirs(ddir, exist_ok=True)
    writer = pcbnew.EXCELLON_WRITER(board)
    writer.SetOptions(False, False, pcbnew.wxPoint(0, 0), False)  # mirror, minimal header, offset, merge NPTH
    writer.SetFormat(True, pcbnew.EXCELLON_WRITER.DECIMAL_FORMAT, 3, 3)
    writer.SetRouteModeForOvalHoles(True)
    writer.CreateDrillandMapFilesSet(ddir, True, False)
    rows = []
    for name in sorted(os.listdir(ddir)):
        if name.endswith(".drl"):
            side = "npth" if "NPTH" in name else "pth"
            rows.append((os.path.join("drill", name), name, "drill", side, -1))
    return rows


HPGL_PEN_MM = 0.0508  # 2 mil


def plot_hpgl(board, outdir):
    # the Gerber of each layer, by the KiCad layer name layers.tsv gives it
    gerber = {}
    with open(os.path.join(outdir, "layers.tsv")) as f:
        f.readline()
        for line in f:
            r = line.rstrip("\n").split("\t")
            if len(r) >= 3 and r[2] == "copper":
                gerber[r[1]] = r[0]
    hdir = os.path.join(outdir, "hpgl")
    pc, po = plot_controller(board, hdir, pcbnew.PLOT_FORMAT_HPGL)
    po.SetExcludeEdgeLayer(True)
    po.SetSkipPlotNPTH_Pads(False)
    po.SetDrillMarksType(pcbnew.PCB_PLOT_PARAMS.NO_DRILL_SHAPE)
    po.SetMirror(False)
    po.SetScale(1)
    po.SetAutoScale(False)
    po.SetPlotMode(getattr(pcbnew, "FILLED", 1))
    # A pen thinner than every track and pad: KiCad draws what is narrower than its pen as a single
    # pen stroke (a 0.254 mm pen widens 0.15 mm tracks), and insets wider shapes by its radius.
    # KiCad 6 takes the pen in mils (its default 15), later versions in mm.
    mils = po.GetHPGLPenDiameter() > 1.0
    po.SetHPGLPenDiameter(HPGL_PEN_MM / 0.0254 if mils else HPGL_PEN_MM)
    po.SetHPGLPenNum(1)
    rows = []
    for layer in board.GetEnabledLayers().CuStack():
        name = board.GetLayerName(layer)
        if name not in gerber:
            continue
        pc.SetLayer(layer)
        pc.OpenPlotfile(pcbnew.LayerName(layer).replace(".", "_"), pcbnew.PLOT_FORMAT_HPGL, name)
        pc.PlotLayer()
        path = pc.GetPlotFileName()
        pc.ClosePlot()
        rows.append((os.path.relpath(path, outdir), gerber[name], name))
    with open(os.path.join(outdir, "hpgl.tsv"), "w") as f:
        f.write("plot\tgerber\tname\tpen_mm\n")
        for r in rows:
            f.write("\t".join(r + (str(HPGL_PEN_MM),)) + "\n")


def plot_gencad_copper(board_path, outdir):
    # KiCad 6's GenCAD export writes no zones and no arc tracks: its copper is this plot's. A copy
    # of the board saved without them is plotted by a process of its own (pcbnew's Python loses a
    # second board's plot options).
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, os.path.basename(board_path))
        subprocess.run([sys.executable, os.path.abspath(__file__), board_path, copy, "--strip"], check=True)
        subprocess.run([sys.executable, os.path.abspath(__file__), copy, outdir, "--plot-gencad-copper"], check=True)


def main():
    board_path, outdir = sys.argv[1], sys.argv[2]
    if "--only-gencad-copper" in sys.argv:
        plot_gencad_copper(board_path, outdir)
        return
    if "--strip" in sys.argv:
        board = pcbnew.LoadBoard(board_path)
        # both lists taken before anything is removed (pcbnew's Python loses the item types after)
        arcs = [t for t in board.GetTracks() if t.GetClass() == "PCB_ARC"]
        zones = list(board.Zones())
        for item in arcs + zones:
            board.Remove(item)
        pcbnew.SaveBoard(outdir, board)
        return
    if "--plot-hpgl" in sys.argv:
        plot_hpgl(pcbnew.LoadBoard(board_path), outdir)
        return
    if "--plot-gencad-copper" in sys.argv:
        plot_gerbers(pcbnew.LoadBoard(board_path), outdir, "gerber-gencad", True)
        return
    os.makedirs(outdir, exist_ok=True)
    board = pcbnew.LoadBoard(board_path)
    rows = plot_gerbers(board, outdir) + plot_drill(board, outdir)

    pcbnew.IPC356D_WRITER(board).Write(os.path.join(outdir, "board.d356"))

    # mm, every part (SMD and through-hole), both sides in one CSV, board origin
    place = pcbnew.PLACE_FILE_EXPORTER(board, True, False, False, True, True, True, False)
    with open(os.path.join(outdir, "board-pos.csv"), "w") as f:
        f.write(place.GenPositionData())

    with open(os.path.join(outdir, "layers.tsv"), "w") as f:
        f.write("file\tname\tkind\tside\tcopper_order\n")
        for r in rows:
            f.write("\t".join(str(x) for x in r) + "\n")
    plot_gencad_copper(board_path, outdir)
    # a process of its own, as the GenCAD copper: one board's plot options per process
    subprocess.run([sys.executable, os.path.abspath(__file__), board_path, outdir, "--plot-hpgl"], check=False)


if __name__ == "__main__":
    main()
