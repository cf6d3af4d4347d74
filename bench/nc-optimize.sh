#!/bin/sh
# The NC optimiser on the five real drill programs and Wander on generated layers; JSON lines.
# Usage: bench/nc-optimize.sh <build dir> [testdata dir]
set -e
B=${1:-build}
D=${2:-/work/shared/testdata/drill}
for f in altium-limesdr-qpcie-partial/LimeSDR-QPCIe_1v2-RoundHoles.TXT \
         altium-limesdr-mini-panel/LimeSDR_Mini_1v2_Rounded_panel-RoundHoles.TXT \
         gerbv-examples/ekf2/drill0.exc \
         xpedition-minnowboard-turbot/80101_0125_F200_ThruHolePlated.ncd \
         allegro-minnowboard-max/MinnowMax_RevA1_NCDRILL.drl; do
  "$B/bin/nc_optimize_bench" file "$D/$f"
done
for n in 10000 100000 1000000; do
  "$B/bin/nc_optimize_bench" scale $n
done
