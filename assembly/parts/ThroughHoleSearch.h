// The drill hits and opposite pads of through-hole parts, found by window: while a run lives,
// each layer's items are indexed once instead of walked for every part (a design of 10^5 parts).
#pragma once

#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;
class CLayer;
class CLayerTable;

// While one lives (nested ones share the first), the indexes built for layers are kept; the
// layers must not change meanwhile. Without one every call indexes the layer for itself.
class CThroughHoleRun {
public:
    CThroughHoleRun();
    ~CThroughHoleRun();
    CThroughHoleRun(const CThroughHoleRun&) = delete;
    CThroughHoleRun& operator=(const CThroughHoleRun&) = delete;
};

// The NC layer with the most drill hits and slots meeting the box, the first of equals; a layer
// without any is passed over. Null when no NC layer holds one.
CLayer* DrillLayerForBox(CLayerTable& design, const TRct<int>& box);

// Of the layer's drill hits and slots (drills) or flashes, the one whose centre lies nearest to
// the point among those whose extents meet the square of that side centred on it (the first of
// equals in layer order); null when none.
CDbItem* NearestItemInSquare(CLayer& layer, bool drills, const TPt<int>& point, int size);
