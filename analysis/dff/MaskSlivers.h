// Slivers among polygons, as the design-for-fabrication checks find them: parts narrower than a
// size that an opening (shrink, then grow back) removes. The pad-to-mask fix tests the solder mask
// it leaves with them.
#pragma once

#include <memory>

#include "core/TRct.h"

class CDbPoly;
class CZandroPoly;
class CZandroPolyList;

// The parts of each polygon narrower than twice the half size (the list is not changed); a
// polygon narrow everywhere is kept whole.
std::unique_ptr<CZandroPolyList> FindSlivers(const CZandroPolyList& polygons, int halfSize);
// The mask openings' slivers of mask material: the openings' box grown by twice the size, less the
// openings, then its slivers of the size.
std::unique_ptr<CZandroPolyList> PrepareMaskSlivers(const CZandroPolyList& openings, int size);
// The shape as a polygon item, and its extents grown by its smaller breadth (at most 0.010 inch);
// with useWindow nothing when the shape's box does not meet the window.
std::unique_ptr<CDbPoly> MakeErrorPolygon(const CZandroPoly& shape, bool useWindow, const TRct<int>& window,
                                          TRct<int>& extents);
