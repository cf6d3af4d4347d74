#!/usr/bin/env python3
"""Writes a CAM350 database of n item records for the open benchmark (bench/run.sh cam350).

usage: cam350_gen.py <records> <file> [parts]

Four layers and four apertures, then the records in turn: a two-point line, an arc, a circle, a
four-corner polygon with one void and a pad, on a grid of 1000 columns (coordinates in fifths of a
database unit, as CAM350 writes them). With "parts" each pad record is a placed component of two
pins instead, and a DRC error block lists one trace-to-trace entry per ten records, each naming
the line record it follows and the line before it."""
import sys


def main():
    n, path = int(sys.argv[1]), sys.argv[2]
    parts = len(sys.argv) > 3 and sys.argv[3] == "parts"
    lines = []
    with open(path, "w", newline="\r\n") as f:
        f.write("*STATUSB MODE 1\nDATABASE 1\nVERSION 1\nDBVERSION 7.5\nUNIT 0\nRESOLUTION 1000\n")
        f.write("*LAYERSWID2\n0 TOP 0 0 0 0 0\n1 BOTTOM 3 2 2 0 0\n2 SILK 7 6 6 0 0\n3 OUTLINE 6 14 14 0 0\n*END_LAYERS\n")
        f.write("*APERTURES2 4\n10 Round d:50800\n11 Round d:25400\n12 Square s:127000\n13 Oblong w:254000 h:127000\n"
                "*END_APERTURES\n")
        step = 127000
        for i in range(n):
            x, y = (i % 1000) * step, (i // 1000) * step
            kind = i % 5
            if i % 1000 == 0:
                f.write("LAYER %d\nAPERID %d\n" % ((i // 1000) % 3, i % 2))
            if kind == 0:
                f.write("LINE 2 %d %d %d %d 1\n" % (x, y, x + step // 2, y))
                lines.append(((i // 1000) % 3, x, y))
            elif kind == 1:
                f.write("ARC %d %d %d %d %d %d 0 1\n" % (x, y, x + step // 4, y, x, y + step // 4))
            elif kind == 2:
                f.write("CIRC %d %d %d 1\n" % (x, y, step // 8))
            elif kind == 4 and parts:
                f.write("*CMP U%d\nLOC %d %d\nANGLE 90\nFLIP %d\n*PINS2 2\n"
                        "0 0 1 -1 1 2 0 N%d\n%d 0 2 -1 1 2 0 N%d\n*END_PINS\n*END_CMP\n"
                        % (i, x, y, 2 * (i // 5 % 2), i, step // 4, i))
            elif kind == 4:
                f.write("*PADS 1\n%d %d %d 2 1\n*END_PADS\n" % (x, y, (i // 1000) % 3))
            else:
                s = step // 2
                f.write("POLYGON 4 %d %d %d %d %d %d %d %d 1\nPOLYTYPE 0\nPOLYVOIDS\n"
                        "POLYGON 4 %d %d %d %d %d %d %d %d 0\nENDPOLYVOIDS\n"
                        % (x, y, x + s, y, x + s, y + s, x, y + s,
                           x + s // 4, y + s // 4, x + s // 2, y + s // 4, x + s // 2, y + s // 2, x + s // 4, y + s // 2))
        if parts:
            f.write("*DRC_ERRORS\n")
            for k in range(1, len(lines), 2):
                for a, b in ((lines[k], lines[k - 1]),):
                    f.write("*DRC_ERROR\nDRC_POINT1 %d %d\nDRC_POINT2 %d %d\nDRC_TOL 5000\nDRC_DIST 2500\n"
                            "DRC_TYPE 4\n" % (a[1], a[2], b[1], b[2]))
                    for lyr, x, y in (a, b):
                        f.write("*DRC_ERROBJ\nDRC_OBJ_LYR %d\nDRC_OBJ_TYPE 1\n*DRC_ERROBJ_PTR1\nAPERID 0\n"
                                "LINE 2 %d %d %d %d\n*END_DRC_ERROBJ_PTR1\n*END_DRC_ERROBJ\n"
                                % (lyr, x, y, x + step // 2, y))
                    f.write("*END_DRC_ERROR\n")
            f.write("*END_DRC_ERRORS\n")


if __name__ == "__main__":
    main()
