// The view's item drawing for the netlist bitmap: a layer or one item drawn solid and undecorated,
// copper white and clear items black, into the bitmap's label raster; the view's drawing state is
// put back on every exit.
#pragma once

#include "netlist/extract/NetlistBitmap.h"

INetlistBitmapDraw& ViewNetlistBitmapDraw();
