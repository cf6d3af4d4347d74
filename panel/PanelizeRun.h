// Panelize of the standard panel: the data found in a window copied into the panel's grid of
// images, optionally centred in the film box and vented.
#pragma once

#include "core/TRct.h"

class CLayerTable;

// Copies the data in the window (visible layers other than Passive Add and External Net) to every
// image but the first, as one undo step "Panelize Standard". False with a warning when the panel
// has no images or the window holds no data, and when the user refuses the origin change.
bool PanelizeStandardWindow(CLayerTable& design, TRct<int> window);
