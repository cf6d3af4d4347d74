// Which CAD layers (class/subclass) belong to which layer of the design, for the cross-probe link:
// built from the CAD side's film records, by defaults from the layer types, or by hand; kept in
// the design file's "$CrossProbe" section.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/parts/CrossProbe.h"

class CLayerTable;

struct tagCROSSPROBEMAPENTRY {
    uint32_t layerId = 0;
    bool visible = false;  // the poll's working flag; never saved
    std::vector<std::string> cadLayers;
    bool operator==(const tagCROSSPROBEMAPENTRY& o) const { return layerId == o.layerId && cadLayers == o.cadLayers; }
};
using CrossProbeLayerMap = std::vector<tagCROSSPROBEMAPENTRY>;

// The design's map: a session value, emptied for a new design.
CrossProbeLayerMap& DesignCrossProbeMap();

// True unless some entry whose layer exists has a CAD layer name.
bool CrossProbeLayerMapIsEmpty(const CrossProbeLayerMap& map, const CLayerTable& design);
// One entry per layer in use, in layer order, with the names of the film records of its name.
CrossProbeLayerMap CrossProbeAutoMap(const CLayerTable& design, const std::vector<tagCROSSPROBEFILM>& films);
// One entry without names per layer in use ("Clear").
CrossProbeLayerMap CrossProbeClearedMap(const CLayerTable& design);
// One entry per layer in use with the names "ETCH", "PIN", "VIA CLASS", "DRC ERROR CLASS" over
// "/TOP", "/BOTTOM" or "/<layer name>" (inner and plane layers) that the CAD side listed.
CrossProbeLayerMap CrossProbeDefaultMap(const CLayerTable& design, const std::vector<std::string>& cadLayers);

// The section's body: for each entry whose layer exists "\t$LayerMap\t%x", its names in quotes
// after two tabs, "\t$End" (lines end with LF).
std::string WriteCrossProbeLayerMap(const CrossProbeLayerMap& map, const CLayerTable& design);
// The lines after "$CrossProbe" through its "$End"; names may be bare or quoted.
CrossProbeLayerMap ReadCrossProbeLayerMap(std::string_view body);
