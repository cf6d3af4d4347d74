// The icons of the layer lists: one per layer-type icon index (LayerTypeIconIndex), then the
// composite icon of the export lists and the raster and external-net point icon (also the
// design-wide rows'). 16 by 16 pixels, painted once.
#pragma once

#include <QIcon>

#include "layers/StackupEditorData.h"

constexpr int kLayerTypeIconCount = 20;
constexpr int kCompositeIcon = 20;
static_assert(kRasterPointIcon == kCompositeIcon + 1);

// An index outside the list gives the icon of "any other type".
QIcon LayerTypeIcon(int index);
