// Joining a layer's connected draws and arcs into polylines, optionally only its selected items.
#pragma once

#include "layers/Layer.h"

// As CLayer::BuildPolylines; with selectedOnly only selected items join. Returns the share of
// the layer's items (per cent) that the joins removed.
double BuildLayerPolylines(CLayer& layer, int tolerance, bool acrossDCodes, bool selectedOnly,
                           const LayerProgress& progress, int range);
