#!/usr/bin/env python3
"""Writes a CAM350 database of n NC records for the open benchmark (bench/run.sh cam350-nc).

usage: cam350_nc_gen.py <records> <file>

A top layer, a drill layer and a rout layer with two numbered tool tables (20 drill tools, 5 mill
tools) and a mill tab, then the records in blocks of 1000: half of them hits of one drill path,
a quarter mill slots, a quarter mill paths of a plunge, a cut, an arc, a tab and an extraction, on
a grid of 1000 columns (coordinates in fifths of a database unit, as CAM350 writes them)."""
import sys


def main():
    n, path = int(sys.argv[1]), sys.argv[2]
    with open(path, "w", newline="\r\n") as f:
        f.write("*STATUSB MODE 1\nDATABASE 1\nVERSION 1\nDBVERSION 7.5\nUNIT 0\nRESOLUTION 1000\n")
        f.write("*LAYERSWID3\n0 TOP 0 0 0 0 0 -1\n1 DRILL 9 8 8 0 0 1\n2 ROUT 10 4 4 0 0 2\n*END_LAYERS\n")
        f.write("*NC_TOOL_TBLS2\nNC_TOOL_TBL2 1 3 0 Drills\n")
        for t in range(1, 21):
            f.write("NC_TOOL2 %d %d 3 %d 0 0 0 0 0 0 0 0 0 2\n" % (100 + t, t, 25400 * t))
        f.write("END_NC_TOOL_TBL2\nNC_TOOL_TBL2 2 2 0 Routs\n")
        for t in range(1, 6):
            f.write("NC_TOOL2 %d %d 2 %d 0 0 0 0 0 0 0 0 0 4\n" % (200 + t, t, 254000 * t))
        f.write("END_NC_TOOL_TBL2\n*END_NC_TOOL_TBLS2\n")
        f.write("*MILL_TABS\nMILL_TAB 1 2 0 254000 0 3 63500 63500 12700 90 254000 Tab\n*END_MILL_TABS\n")
        step = 127000
        for start in range(0, n, 1000):
            count = min(1000, n - start)
            f.write("*NC_PATHS\nPLATED_DRILL_PATH 1 %d 0 0 0 1 0 0\nNC_LOCS\n" % (101 + (start // 1000) % 20))
            rest = []
            for i in range(start, start + count):
                x, y = (i % 1000) * step, (i // 1000) * step
                kind = i % 4
                if kind < 2:
                    f.write("NC_LOC HIT %d %d\n" % (x, y))
                elif kind == 2:
                    rest.append("MILL_SLOT 2 %d 0 0 0 1 0 0 %d %d %d %d\n" % (201 + i % 5, x, y, x + step // 2, y))
                else:
                    s = step // 2
                    rest.append("MILL_PATH 2 %d 0 1 -1 1 0 0\nNC_LOC PLUNGE %d %d\nNC_LOC POINT %d %d\n"
                                "NC_LOC ARC %d %d %d %d 0 1\nNC_LOC TAB %d %d 1\nNC_LOC EXTRACT %d %d\nEND_NC_LOCS\n"
                                % (201 + i % 5, x, y, x + s, y, x + s, y + s, x + s, y + s // 2, x, y + s, x, y))
            f.write("END_NC_LOCS\n")
            f.writelines(rest)
            f.write("*END_NC_PATHS\n")


if __name__ == "__main__":
    main()
