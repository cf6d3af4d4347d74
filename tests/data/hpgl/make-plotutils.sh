#!/bin/sh
# Writes the two plots of one polyline with GNU plotutils 2.6 (Debian package plotutils, GPL):
# HP-GL, and HP-GL/2 inside PCL 5. No frame, axes or labels (-g 0), so only the line is drawn.
set -e
cd "$(dirname "$0")"
graph -T hpgl -g 0 < plotutils-line.txt > plotutils-line.hpgl
graph -T pcl -g 0 < plotutils-line.txt > plotutils-line.pcl
