// The graphic route from layer data to aperture geometry: the draws and polygon items of a layer
// become the primitives of a CGraphic relative to an origin (text uses it for its outline).
#pragma once

#include "core/TPt.h"

class CApertureList;
class CGraphic;
class ILayerShapes;

// The primitives of the layer's draws and polygon items relative to the origin (with centre, the
// centre of the layer's extents, written back); other kinds are skipped. The caller owns the
// result; null when nothing gave a primitive.
CGraphic* GraphicFromLayer(ILayerShapes& layer, CApertureList& list, TPt<int>& origin, bool centre);
