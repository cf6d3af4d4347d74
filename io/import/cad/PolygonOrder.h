#pragma once
// The ODB++ reader's polygon-order function: the polygons of one surface resolved by the program's
// polygon library into islands, each followed by its own holes.
#include "core/TList.h"

namespace pxdb {
class CPolygon;
}

// The polygons (islands and holes, in any order) are replaced by their resolution: each outline,
// then its holes (hole flag set); degenerate ones are dropped. With expose the holes are opened
// to the outside first. The given polygons and their corners are deleted; the new ones are the
// caller's. When the library fails the list stays as it was and the result is false.
bool OrderSurfacePolygons(TList<pxdb::CPolygon*>& polygons, bool expose);
