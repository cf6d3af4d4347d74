// The import dialog's "Map Sequentially..." step after its settings dialog: the map takes the
// design layers from the first one on, with the warnings the user sees.
#pragma once

#include "appsvc/DxfLayerMap.h"

// False, with the warning "There are no DXF layers to map", for an empty map. A first layer of 0
// changes nothing. A destination clamped to the last of layerCount layers is told once.
bool MapDxfLayersSequentially(tagDXFLAYERMAP& map, int firstLayer, bool includeLayer0, int layerCount);
