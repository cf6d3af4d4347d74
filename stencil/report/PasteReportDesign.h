// The paste layer report's view of a loaded design: every layer's flashes as report pads, its
// paste layers, names and visibility, the step area each paste pad lies in and its thickness,
// and what the report asks of apertures, through the design's aperture list. Parts are not
// looked at here: every pad makes a D-code row.
#pragma once

#include <vector>

#include "stencil/report/PasteLayerReport.h"

class CLayerTable;
class CDbItem;

struct PasteReportDesignData {
    std::vector<std::vector<ReportPad>> Pads;  // by layer
    std::vector<std::vector<CDbItem*>> Items;  // the flash each pad came from, by layer
    PasteReportDesign Design;
};

// Filled from the table (the paste flashes first take the step areas' marks); the data must stay
// where it is while a report uses it (the design's layers point into Pads).
void LoadPasteReportDesign(CLayerTable& table, PasteReportDesignData& out);
