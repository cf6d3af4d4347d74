#include "io/odb/read/OdbBottomPackages.h"

#include <set>

#include "core/StringTable.h"
#include "core/Transform.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Parts.h"
#include "pxdb/Props.h"

namespace {

bool CarriesImplicitMirror(const pxdb::CFootprint& fp)
{
    const pxdb::CPropertyList* list = fp.GetUserPropList();
    const STRID mark = StringPresent("^ImplicitMirror");
    return list && mark && list->FindProp(mark);
}

// x -> -x, corner by corner, exactly as the reader negated it (arc bits as they are).
void NegateX(pxdb::CPolygon& polygon)
{
    for (auto it = polygon.GetFirstCrn(); it; ++it)
        if (pxdb::CPolyCrn* c = *it) {
            TPt<int> p = c->GetLoc();
            p.x = -p.x;
            c->SetLoc(p);
        }
    polygon.ResetExtents();
}

// A pin's placement seen through the mirror in x on both sides: its origin mirrored and its turn
// the other way; its own mirror flags stay.
void NegateX(CTransform& t)
{
    t.SetOrigin(-t.GetX(), t.GetY());
    const int a = t.GetAngle();
    t.SetAngle(a == 0 ? 0 : CTransform::FULL_CIRCLE - a);
}

void ToTopView(pxdb::CFootprint& fp)
{
    for (auto it = fp.GetFirstFootprintPin(); it; ++it)
        if (*it)
            NegateX((*it)->GetLoc());
    for (auto it = fp.GetFirstShape(); it; ++it)
        if (*it && (*it)->GetClass() == pxdb::DBC_POLYGON)
            NegateX(*static_cast<pxdb::CPolygon*>(*it));
    for (auto it = fp.GetFirstAssemblyPolygon(); it; ++it)
        if (*it)
            NegateX(**it);
    for (auto it = fp.GetFirstSilkPolygon(); it; ++it)
        if (*it)
            NegateX(**it);
    for (auto it = fp.GetFirstAssemblyMarking(); it; ++it) {
        (*it).location.x = -(*it).location.x;
        NegateX((*it).placement);
    }
    for (auto it = fp.GetFirstSilkMarking(); it; ++it) {
        (*it).location.x = -(*it).location.x;
        NegateX((*it).placement);
    }
}

// The placement t followed after the mirror in x: p -> t(-p.x, p.y). With rotation before mirror
// that is the other mirror in x and the opposite turn; with mirror first the turn stays.
void PlaceAfterMirror(CTransform& t)
{
    t.SetMirrorX(!t.GetMirrorX());
    if (!CTransform::GetMirrorFirst()) {
        const int a = t.GetAngle();
        t.SetAngle(a == 0 ? 0 : CTransform::FULL_CIRCLE - a);
    }
}

}  // namespace

int PlaceBottomPackagesAsSeenFromTop(pxdb::CPcbDomain& domain)
{
    std::set<pxdb::CFootprint*> converted;
    pxdb::CLinearFilter comps(&domain, pxdb::DBC_COMP);
    for (comps.Rewind(); ++comps;) {
        auto* comp = static_cast<pxdb::CComp*>(comps.Get());
        pxdb::CFootprint* fp = comp ? comp->GetFootprint() : nullptr;
        if (!fp || !CarriesImplicitMirror(*fp))
            continue;
        if (converted.insert(fp).second)
            ToTopView(*fp);
        PlaceAfterMirror(comp->GetLoc());
    }
    return static_cast<int>(converted.size());
}
