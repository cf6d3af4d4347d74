#pragma once
// Extents and drawing helpers shared by the database classes (inside the library only).
#include "core/TRct.h"
#include "core/Transform.h"

class CViewport;

namespace pxdb {
class CDbBase;
class CObjTable;
}  // namespace pxdb

namespace pxdb::detail {

// Widens acc (the empty value to start with) to hold r; an empty r changes nothing.
void Grow(TRct<int>& acc, const TRct<int>& r);
// The extents of any database object, the kinds without extents of their own (polygons,
// primitives, shapes, outlines) included. False when the object has no extents.
bool ExtentsOf(const CDbBase* obj, TRct<int>& out);
// r through the placement (the empty value stays empty).
void Place(const CTransform& placement, TRct<int>& r);
// Draws the object with the placement added to the viewport's transform.
void DrawPlaced(CViewport* viewport, const CTransform& placement, const CDbBase* obj);
// Frees every object of the table once, the properties of its property lists included.
void FreeTableObjects(CObjTable& table);

}  // namespace pxdb::detail
