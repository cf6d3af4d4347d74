// The paste layer report's view of a loaded design: every layer's flashes as report pads, its
// paste layers, names and visibility, the step area each paste pad lies in and its thickness,
// and what the report asks of apertures, through the design's aperture list. Pads bound to a pin
// of a part whose device is known carry that device, the part's rotation and the pin, and so make
// footprint rows.
#pragma once

#include <vector>

#include "stencil/report/PasteLayerReport.h"

class CLayerTable;
class CDbItem;
class CDevice;
class CFootPrint;

struct PasteReportDesignData {
    std::vector<std::vector<ReportPad>> Pads;  // by layer
    std::vector<std::vector<CDbItem*>> Items;  // the flash each pad came from, by layer
    PasteReportDesign Design;
    // Devices of the design's parts, numbered as the pads' Device; their footprints and pins.
    std::vector<const CDevice*> Devices;
    std::vector<const CFootPrint*> Footprints;
    std::vector<std::vector<FootprintPin>> Pins;
};

// Filled from the table (the paste flashes first take the step areas' marks); the data must stay
// where it is while a report uses it (the design's layers point into Pads, its device look-ups
// into Devices).
void LoadPasteReportDesign(CLayerTable& table, PasteReportDesignData& out);
