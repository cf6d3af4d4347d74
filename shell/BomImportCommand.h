#pragma once
// The assembly data brought in, on the current design: Import BOM (3190), parts identified from
// the IPC-D-356 netlist (3120), the silkscreen (3130) and a centroid list (3140), BOM Comparison
// (3198) and Centroid Comparison (3197).
#include <vector>

#include "assembly/bom/CentroidPart.h"

class CLayerTable;

void RegisterBomImportCommands();

// "Use Centroid File" and the list read through the reader "Centroid": false when the dialog was
// cancelled; else the parts (maybe none).
bool UseCentroidFileOf(CLayerTable& design, std::vector<CCentroidPart>& parts);
