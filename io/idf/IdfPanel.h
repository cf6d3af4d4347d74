// A manufacturing panel from an IDF panel file: the panel outline, drilled holes with their plane
// and mask clearances, fiducials, panel text regions, V-score lines and the board design placed at
// every placement, in one undo step. The macro language sets the settings and runs it.
#pragma once

#include <string>

class CLayer;
class CLayerTable;

struct tagPANELFROMIDF {
    std::string idfFile;
    std::string boardFile;     // the design file placed at each placement
    int drillLayer = -1;       // 0-based, -1 none
    int planeClearance = 0;    // database units
    int maskClearance = 0;
    bool generateVCuts = true;
    bool deleteRedundantDrills = true;
};

// The session's settings the macro keywords fill.
tagPANELFROMIDF& PanelFromIdfSettings();
// Empty files, no drill layer, the tooling-hole command's current clearances, both switches on.
void ResetPanelFromIdfSettings();

// A drilled hole's tool: 2.6 mm to 200 units above it is the 2.6 mm tool with tolerance 5,000,
// 3.2 mm to 200 above the 3.2 mm tool with tolerance 8,000, any other its own size with 5,000.
struct tagIDFHOLETOOL {
    int size = 0;
    int tolerance = 0;
};
tagIDFHOLETOOL IdfHoleTool(int diameter);

// The settings' layer when valid, else the first unused layer (the table may grow); a layer that
// is not NC must be unused and becomes the NC layer "IDF Drills" with the design's first tool
// table (a new one without any). Null when there is none.
CLayer* GetIdfDrillLayer(CLayerTable& design, int layer);
// The first Border layer of the name (any case), else the first unused layer (the table may grow)
// given the name and the Border type; null when there is none.
CLayer* GetNamedBorderLayer(CLayerTable& design, const char* name);

// True when the panel was built. Empty file names, no drill or profile layer: false, nothing
// changed; a file that does not read: the warning box, false, nothing changed.
bool CreatePanelFromIdf(CLayerTable& design, const tagPANELFROMIDF& settings);
