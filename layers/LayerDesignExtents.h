// Where the design lies: a layer's extents with its step-and-repeat copies and the panel
// images that place it, the extents of a whole design and the limits that zooming to it uses.
#pragma once

#include "core/TRct.h"

class CLayer;
class CLayerTable;
struct tagPANEL;

// Layer selectors of GetDesignExtents.
constexpr int kAllLayers = -2;
constexpr int kVisibleLayers = -1;

// The virtual panel a layer's number names: entry n of the design's panels for n from 1 to the
// panel count (entry 0 is the design's own panel, never a virtual one), when that panel is active
// (IsVirtualPanelActive); null otherwise.
// Extents, view and every writer read the layer's copies through this one rule.
const tagPANEL* GetLayerVirtualPanel(const CLayer& layer);
// The layer's virtual panel is active and so repeats it.
bool HasStepAndRepeat(const CLayer& layer);

// The layer's extents with its step-and-repeat copies while the repeat switch is on.
TRct<int> GetLayerExtentsWithRepeats(CLayer* layer);
// The union of the layer's contents as placed by every panel-block instance of its design.
TRct<int> GetBlockInstanceExtents(CLayer* layer);
// Union of the selected layers' extents (a layer number, kAllLayers or kVisibleLayers).
TRct<int> GetDesignExtents(CLayerTable* table, int selector, bool withRepeats);
// The same without repeats but with the repeat switch set to the view's setting meanwhile.
TRct<int> GetDesignExtentsForView(CLayerTable* table, int selector);
// The limits that zooming to the whole design uses, widened to the zoom limit.
TRct<int> CalcDesignLimits(CLayerTable* table);
