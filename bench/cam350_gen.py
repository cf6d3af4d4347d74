#!/usr/bin/env python3
"""Writes a CAM350 database of n item records for the open benchmark (bench/run.sh cam350).

usage: cam350_gen.py <records> <file>

Four layers and four apertures, then the records in turn: a two-point line, an arc, a circle, a
four-corner polygon with one void and a pad, on a grid of 1000 columns (coordinates in fifths of a
database unit, as CAM350 writes them)."""
import sys


def main():
    n, path = int(sys.argv[1]), sys.argv[2]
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
            elif kind == 1:
                f.write("ARC %d %d %d %d %d %d 0 1\n" % (x, y, x + step // 4, y, x, y + step // 4))
            elif kind == 2:
                f.write("CIRC %d %d %d 1\n" % (x, y, step // 8))
            elif kind == 4:
                f.write("*PADS 1\n%d %d %d 2 1\n*END_PADS\n" % (x, y, (i // 1000) % 3))
            else:
                s = step // 2
                f.write("POLYGON 4 %d %d %d %d %d %d %d %d 1\nPOLYTYPE 0\nPOLYVOIDS\n"
                        "POLYGON 4 %d %d %d %d %d %d %d %d 0\nENDPOLYVOIDS\n"
                        % (x, y, x + s, y, x + s, y + s, x, y + s,
                           x + s // 4, y + s // 4, x + s // 2, y + s // 4, x + s // 2, y + s // 2, x + s // 4, y + s // 2))


if __name__ == "__main__":
    main()
