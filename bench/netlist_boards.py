#!/usr/bin/env python3
"""The batch job of the board walk test (top and bottom copper, the plated drills, NETLIST GO 0 at
the automatic resolution, the net file saved, a DRC at 5 mil) on real boards of the shared test
data, one process a board: wall time, peak memory, the netlist's share of the log, and a hash of
the net file and of the DRC report (below its heading), so that two builds can be compared for identical results.

usage: bench/netlist_boards.py PROGRAM [BOARD ...]
  PROGRAM  the pradelix binary
  BOARD    a set under gerber/ of the test data (default: the slow boards of the walk)
TESTDATA in the environment names the test data folder (default /work/shared/testdata); KEEP names
a folder that keeps each board's net file, DRC report and log.
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

# set: top copper, bottom copper, plated drill file (as the walk test lists them)
BOARDS = {
    "orcad-pcbeditor-g4-arena": ("TOP.art", "BOTTOM.art", "arena_12-12_v6_L1-L6.drl"),
    "allegro-parallella-paracluster": ("TOP.art", "BOTTOM.art", "PC2230_6-1-4.drl"),
    "allegro-minnowboard-max": ("MinnowMax_lyr1_GAF.art", "MinnowMax_lyr10_GAF.art", "MinnowMax_RevA1_NCDRILL.drl"),
    "kicad8-g4-arena-top": ("arena_top_12-12-F_Cu.gtl", "arena_top_12-12-B_Cu.gbl", "arena_top_12-12-PTH.drl"),
}


def digest(path, body=b""):
    """The file's hash; with body, from the first line that starts with it (the DRC report's
    heading above its units line carries the design and the time of the run)."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return "-"
    if body and (at := data.find(b"\n" + body)) >= 0:
        data = data[at + 1:]
    return hashlib.sha256(data).hexdigest()[:16]


def run(program, root, board):
    top, bottom, drill = BOARDS[board]
    with tempfile.TemporaryDirectory(prefix="netlist-boards-") as folder:
        nets, report = os.path.join(folder, "board.net"), os.path.join(folder, "board drc.txt")
        macro = "\n".join([
            "MACRO Main",
            f'IMPORTGERBER "{root}/gerber/{board}/{bottom}", 2',
            f'IMPORTNC "{root}/drill/{board}/{drill}", 3',
            'LAYERN 1', 'TYPE "Top"', 'END', 'LAYERN 2', 'TYPE "Bottom"', 'END',
            'NETLIST', 'THRUHOLELAYER 3', 'GO 0', 'END',
            'NETLIST', f'OUTFILE "{nets}"', 'GO 1', 'END',
            'DRC', 'PAD2PAD 0.005', 'PAD2TRACE 0.005', 'TRACE2TRACE 0.005', 'MAXERRORS 1000000', 'LAYER 1, 2',
            'DRILLLAYER 3', f'REPFILE "{report}"', 'GO', 'END',
            'EXITAPP', 'ENDMACRO', ""])
        with open(os.path.join(folder, "walk.mac"), "w") as f:
            f.write(macro)
        log = os.path.join(folder, "log.txt")
        start = time.monotonic()
        with open(log, "w") as out:
            child = subprocess.Popen([program, "--batch", f"{root}/gerber/{board}/{top}", "-M", "walk.mac", "-R",
                                      "Main"], cwd=folder, stdout=out, stderr=subprocess.STDOUT)
            _, status, usage = os.wait4(child.pid, 0)
        seconds = time.monotonic() - start
        if os.environ.get("KEEP"):
            for path, ext in ((nets, "net"), (report, "drc.txt"), (log, "log.txt")):
                if os.path.exists(path):
                    shutil.copy(path, os.path.join(os.environ["KEEP"], f"{board}.{ext}"))
        with open(log, errors="replace") as f:
            restarted = "Restarting Netlist Generation" in f.read()
        return {"board": board, "exit": os.waitstatus_to_exitcode(status), "seconds": seconds,
                "peak_MB": usage.ru_maxrss / 1024, "restarted": restarted, "nets": digest(nets),
                "drc": digest(report, b"Units:")}


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    root = os.environ.get("TESTDATA", "/work/shared/testdata")
    boards = sys.argv[2:] or list(BOARDS)
    print("| board | exit | whole job | peak | 16-bit restart | net file | DRC report |")
    print("|---|---|---|---|---|---|---|")
    for board in boards:
        r = run(program, root, board)
        peak = f"{r['peak_MB']:.0f} MB"
        print(f"| {board} | {r['exit']} | {r['seconds']:.1f} s | {peak} | {'yes' if r['restarted'] else 'no'} "
              f"| {r['nets']} | {r['drc']} |", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
