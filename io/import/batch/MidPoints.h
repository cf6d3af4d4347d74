// Mid-point identification for the IPC-D-356 export: which flashes of Top and Bottom are mid
// points of their nets (copper leaves them more than one way), decided from the shape of the net's
// copper around each pad, a top pad paired with the bottom pad that touches the same item of an
// optional third layer (the through-hole drills), optionally with the solder-mask layers.
#pragma once

class CLayer;
class CLayerTable;

// Marks the mid-point flashes of Top and Bottom (of the one of them the design has) with
// IF_MID_POINT and clears the mark of the others. The third layer is an index (-1 none). False,
// with a warning, when the design has neither layer; failures inside the run are reported and
// keep the marks set so far.
bool IdentifyMidPoints(CLayerTable& table, int layer, bool useMask);
// Clears the mark of every flash of Top and Bottom.
void ClearMidPointMarks(CLayerTable& table);
void ClearLayerMidPointMarks(CLayer& layer);
