// Item services kept beside the item kinds: the overlap test, the extents of an item list and the
// fiducial marks of flashes.
#include <algorithm>

#include "appsvc/Env.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemPolygons.h"

namespace {

STRID FiducialPropName()
{
    static const STRID id = StringId("Fiducial");
    return id;
}

// Bounds are inclusive, so boxes that only share an edge (0..10 and 10..20) still meet and go on
// to the polygon test.
bool ServiceRectsMeet(const TRct<int>& a, const TRct<int>& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

}  // namespace

// Disjoint extents settle the answer before any polygon work, leaving regions untouched. A null
// other skips that shortcut and is passed on to the installed operations.
bool CDbItem::Overlaps(const CDbItem* other, CZandroPolyList* regions) const
{
    if (other && !ServiceRectsMeet(GetExtents(), other->GetExtents()))
        return false;
    return ItemPolygons().ItemsOverlap(this, other, regions);
}

TRct<int> ExtentsOfItems(const std::vector<CDbItem*>& items)
{
    bool any = false;
    TRct<int> r(0, 0, 0, 0);
    for (const CDbItem* item : items) {
        if (!item)
            continue;
        const TRct<int> e = item->GetExtents();
        // The first non-null item replaces the zero rectangle instead of being merged with it;
        // otherwise a lone item spanning 5..8 would yield 0..8. With no items the zero rectangle
        // is returned.
        if (!any) {
            r = e;
            any = true;
            continue;
        }
        r.x1 = std::min(r.x1, e.x1);
        r.y1 = std::min(r.y1, e.y1);
        r.x2 = std::max(r.x2, e.x2);
        r.y2 = std::max(r.y2, e.y2);
    }
    return r;
}

void CDbFlash::SetPartFiducial(const char* name)
{
    m_partId = kPartFiducial;
    SetFiducialName(name);
}

void CDbFlash::SetBoardFiducial(const char* name)
{
    m_partId = kBoardFiducial;
    SetFiducialName(name);
}

void CDbFlash::SetFiducialName(const char* name)
{
    // A null name is stored as an empty string, so the property is set either way.
    EnsurePropertyList()->SetString(FiducialPropName(), StringId(name ? name : ""));
    GetEnvironment().FiducialsChanged = true;
}

void CDbFlash::ClearFiducial()
{
    // Keeps a flash that is no fiducial from losing its m_partId to the -1 below.
    if (!IsFiducial())
        return;
    if (CPropertyList* props = GetPropertyList())
        props->Remove(FiducialPropName());
    m_partId = -1;
    GetEnvironment().FiducialsChanged = true;
}

const char* CDbFlash::GetFiducialName() const
{
    if (!IsFiducial())
        return nullptr;
    const CPropertyList* props = GetPropertyList();
    const CUserProp* p = props ? props->Find(FiducialPropName()) : nullptr;
    return p ? StringPtr(p->GetString()) : nullptr;
}
