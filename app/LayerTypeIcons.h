// The icons of the layer lists: one per layer-type icon index (LayerTypeIconIndex), then the
// composite icon of the export lists. 16 by 16 pixels, painted once.
#pragma once

#include <QIcon>

constexpr int kLayerTypeIconCount = 20;
constexpr int kCompositeIcon = 20;

// An index outside the list gives the icon of "any other type".
QIcon LayerTypeIcon(int index);
