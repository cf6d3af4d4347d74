// Extents, drawing and freeing helpers shared by the database classes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Viewport.h"
#include "pxdb/DbPainter.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Internal.h"
#include "pxdb/Nets.h"
#include "pxdb/Props.h"

namespace pxdb::detail {

namespace {

// Instances may refer to shapes that hold instances: a cycle in bad data must not recurse
// without end.
constexpr int kMaxDepth = 32;
thread_local int t_depth = 0;

struct DepthGuard {
    bool ok;
    DepthGuard() : ok(t_depth < kMaxDepth) { ++t_depth; }
    ~DepthGuard() { --t_depth; }
};

bool UnionOf(const TList<CDbObj*>& children, TRct<int>& acc)
{
    acc.SetEmpty();
    TRct<int> r;
    for (const CDbObj* c : children)
        if (ExtentsOf(c, r))
            Grow(acc, r);
    return !acc.IsEmptyValue();
}

// The outline of a polygon with arcs as short chords (at most 10 degrees each).
void Outline(const CPolygon& poly, std::vector<TPt<int>>& out)
{
    out.clear();
    const int n = poly.CornerCount();
    std::vector<const CPolyCrn*> crn;
    crn.reserve((std::size_t)n);
    for (auto* node = const_cast<CPolygon&>(poly).GetFirstCrn().GetNode(); node; node = node->next)
        if (node->value)
            crn.push_back(node->value);
    const std::size_t m = crn.size();
    for (std::size_t k = 0; k < m; ++k) {
        const CPolyCrn* c = crn[k];
        if (!c->IsArc()) {
            out.push_back(c->GetLoc());
            continue;
        }
        if (out.empty() || m < 3)
            continue;
        const TPt<int> from = out.back();
        const TPt<int> to = crn[(k + 1) % m]->GetLoc();
        const TPt<int> ctr = c->GetLoc();
        const double r = std::hypot((double)from.x - ctr.x, (double)from.y - ctr.y);
        double a0 = std::atan2((double)from.y - ctr.y, (double)from.x - ctr.x);
        double a1 = std::atan2((double)to.y - ctr.y, (double)to.x - ctr.x);
        double sweep = a1 - a0;
        if (c->IsCW()) {
            if (sweep >= 0)
                sweep -= 2 * M_PI;
        } else if (sweep <= 0) {
            sweep += 2 * M_PI;
        }
        const int steps = std::max(1, (int)std::ceil(std::fabs(sweep) / (M_PI / 18)));
        for (int s = 1; s < steps; ++s) {
            const double a = a0 + sweep * s / steps;
            out.push_back(
                TPt<int>((int)std::lround(ctr.x + r * std::cos(a)), (int)std::lround(ctr.y + r * std::sin(a))));
        }
    }
}

}  // namespace

void Grow(TRct<int>& acc, const TRct<int>& r)
{
    if (r.IsEmpty())
        return;
    if (acc.IsEmptyValue()) {
        acc = r;
        return;
    }
    acc.Set(std::min(acc.x1, r.x1), std::min(acc.y1, r.y1), std::max(acc.x2, r.x2), std::max(acc.y2, r.y2));
}

void Place(const CTransform& placement, TRct<int>& r)
{
    if (r.IsEmptyValue())
        return;
    placement.Transform(r);
}

bool ExtentsOf(const CDbBase* obj, TRct<int>& out)
{
    if (!obj)
        return false;
    DepthGuard guard;
    if (!guard.ok)
        return false;
    // The classes no other class derives from are told by their code: a PADS pad stack holds a
    // pad per layer, and the casts below compare type names across the libraries.
    switch (obj->GetClass()) {
    case DBC_POLYGON:
        return static_cast<const CPolygon*>(obj)->GetBounds(out);
    case DBC_PRIMITIVE:
    case DBC_NETPAD:
    case DBC_SIMPLEHOLE:
    case DBC_PADSTACK:
    case DBC_NET:
        obj->GetExtents(out);
        return !out.IsEmpty();
    default:
        break;
    }
    if (auto* poly = dynamic_cast<const CPolygon*>(obj))
        return poly->GetBounds(out);
    if (auto* shape = dynamic_cast<const CShape*>(obj)) {
        if (!UnionOf(shape->GetChildList(), out)) {
            shape->CPlaceable::GetExtents(out);
            return true;
        }
        Place(shape->GetLoc(), out);
        return true;
    }
    if (auto* outline = dynamic_cast<const COutlineObj*>(obj))
        return UnionOf(outline->GetShapeList(), out);
    if (dynamic_cast<const CPlaceable*>(obj) || dynamic_cast<const CSimpleHole*>(obj) ||
        dynamic_cast<const CPadStack*>(obj) || dynamic_cast<const CNet*>(obj)) {
        obj->GetExtents(out);
        return !out.IsEmpty();
    }
    return false;
}

void DrawPlaced(CViewport* viewport, const CTransform& placement, const CDbBase* obj)
{
    if (!viewport || !obj)
        return;
    DepthGuard guard;
    if (!guard.ok || !viewport->PushTransform())
        return;
    viewport->AddTransform(placement);
    if (auto* poly = dynamic_cast<const CPolygon*>(obj)) {
        std::vector<TPt<int>> pts;
        Outline(*poly, pts);
        for (TPt<int>& p : pts)
            viewport->GetTransform().Transform(p);
        if (pts.size() == 1)
            GetDbPainter().Marker(*viewport, pts[0]);
        else if (!pts.empty())
            GetDbPainter().Polygon(*viewport, pts.data(), (int)pts.size(), poly->IsClosed() && poly->IsPositive());
    } else {
        obj->Draw(viewport);
    }
    viewport->PopTransform();
}

void FreeTableObjects(CObjTable& table)
{
    const long long n = table.GetEntryCount();
    // Properties held by lists alone, each once: gathered, sorted and made unique (a job's
    // millions of them in a node set each cost more than freeing them). The entries keep their
    // object's class: the property lists are found without reaching into every object.
    std::vector<const CDbBase*> extra;
    for (long long k = 0; k < n; ++k) {
        if (table.At(k)->cls != DBC_PROPERTYLIST)
            continue;
        auto* props = static_cast<CPropertyList*>(table.At(k)->obj);
        for (TIter<CUserProp*> it = props->GetFirstProp(); it; it.Next())
            if (*it && !table.Contains(*it))
                extra.push_back(*it);
    }
    std::sort(extra.begin(), extra.end());
    extra.erase(std::unique(extra.begin(), extra.end()), extra.end());
    // Empty every property list first, so no destructor can reach a freed property.
    for (long long k = 0; k < n; ++k)
        if (auto* props = table.At(k)->cls == DBC_PROPERTYLIST ? static_cast<CPropertyList*>(table.At(k)->obj) : nullptr)
            while (props->GetCount() > 0) {
                TIter<CUserProp*> it = props->GetFirstProp();
                it.Remove();
            }
    for (const CDbBase* p : extra)
        delete p;
    for (long long k = 0; k < n; ++k)
        delete table.At(k)->obj;
}

}  // namespace pxdb::detail
