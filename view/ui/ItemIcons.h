// The icons of item rows in the lists of the program and its dialogs, 16 by 16 pixels, painted
// once: the aperture shapes (ApertureShapeIconIndex, DcodeIconIndex), the NC tool kinds, a part
// instance and a panel image. Raster polygons and external-net points show
// LayerTypeIcon(kRasterPointIcon).
#pragma once

#include <QIcon>

#include "apertures/ApShapeIcons.h"

constexpr int kNcToolIconCount = 3;

// An index outside the list gives the undefined aperture's icon.
QIcon ApertureShapeIcon(int index);
// 0 drill and mill (any tool), 1 drill, 2 mill; an index outside gives 0.
QIcon NcToolIcon(int index);
QIcon PartInstanceIcon();
QIcon PanelImageIcon();
