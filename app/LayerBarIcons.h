// The Layer Bar's row icons, 16 by 16 pixels, painted once: the layer list's type icons with the
// unused-layer icon after them, the D-code shapes, the NC tool kinds, the mill tabs and the step
// thickness.
#pragma once

#include <QIcon>

#include "shell/ViewSwitches.h"
#include "view/ui/ItemIcons.h"

constexpr int kDcodeIconCount = kApertureShapeIconCount;
constexpr int kMillTabIconCount = 5;

// The icon of a row's index in the list's icon set; an index outside it gives the set's first.
QIcon LayerBarIcon(tagLAYERBARLIST::IconSet set, int index);
