// Plotter fill: a polygon item, or an aperture's shape at a flash, becomes its outline shrunk by
// half a pen plus horizontal strokes one pen width apart inside it.
#pragma once

#include "core/TPt.h"

class CHpglWriter;
class CDbPoly;
class CGraphic;
class CZandroPolyList;

// The list shrunk by half the pen (database units) and filled; false when nothing was left to
// fill (nothing is written then).
bool PlotFillPolyList(CHpglWriter& writer, const CZandroPolyList& list, int penWidth);
bool PlotFillPolygonItem(CHpglWriter& writer, const CDbPoly& item, int penWidth);
// A custom aperture's graphic at a flash location.
bool HpglFillGraphic(CHpglWriter& writer, const CGraphic& graphic, const TPt<int>& at, int penWidth);
