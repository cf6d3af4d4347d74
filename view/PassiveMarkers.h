// The marks the view puts on the resistor flashes of passive layers: an ohms sign over every
// marked flash and an outline round every linked one, each switched per layer. They are drawn at
// the point the flash is drawn at, so copies of a placement or a step and repeat get their own.
#pragma once

#include "core/TPt.h"

class CDbItem;
class CDrawPort;
class CLayer;

// Half the smaller aperture side must reach this many whole pixels before the sign shows.
constexpr int kOhmsSymbolMinPixels = 8;

// Both marks the layer's switches ask for; nothing on a layer that is not passive or has no
// record of its own.
void DrawPassiveMarkers(CDrawPort& dc, CLayer& layer, const CDbItem& flash, const TPt<int>& location);
// The sign in the background colour; false when the flash is too small on screen or has no
// aperture.
bool DrawOhmsSymbol(CDrawPort& dc, const CDbItem& flash, const TPt<int>& location);
// The box round the flash and both its bars in colour 0; false unless both bars are there.
bool DrawPassiveOutline(CDrawPort& dc, const CDbItem& flash, const TPt<int>& location);
