// The clearance holes a GenCAD import's copper planes lack: each plane polygon the writer marked
// with its clearance ("^PlaneSpacing") gets a void around every flash of another net inside it.
#pragma once

class CApertureList;
class CLayerTable;

// The default clearance of a plane whose clearance was not given: 0.002 inch.
inline constexpr int kDefaultPlaneClearance = 5080;

// Cuts the anti-pads into the table's marked plane polygons and removes the marks. A plane without
// a clearance value asks once for one ("GenCAD plane clearance not specified."); Cancel takes the
// default.
void GenCADGenerateAntiPads(CLayerTable& table, CApertureList& apertures);
