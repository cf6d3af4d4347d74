// PADS plane clearances: a pad inside another net's plane is written as a round clearance cut
// out of that plane instead of a pad; and the other side's layer of a mirrored PADS part.
#include <algorithm>
#include <cmath>
#include <string>

#include "libs/writer/EmitState.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/Domain.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"

namespace kelvane {
namespace {

bool Inside(const std::vector<TPt<int>>& poly, double x, double y)
{
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

double SegmentDistance(const TPt<int>& a, const TPt<int>& b, double x, double y)
{
    const double dx = (double)b.x - a.x, dy = (double)b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - x, a.y + t * dy - y);
}

// Whether the point lies within the distance of any of the filled polygons (inside counts 0).
bool WithinDistance(const std::vector<std::vector<TPt<int>>>& polys, const TPt<int>& p, double d)
{
    for (const auto& poly : polys) {
        if (poly.size() < 3)
            continue;
        if (Inside(poly, p.x, p.y))
            return true;
        for (std::size_t i = 0; i < poly.size(); ++i)
            if (SegmentDistance(poly[i], poly[(i + 1) % poly.size()], p.x, p.y) <= d)
                return true;
    }
    return false;
}

bool PositivePad(const pxdb::CPrimitive& p) { return p.IsPositive(); }

}  // namespace

void BuildOppositeSideTable(CEmitState& st)
{
    st.opposite.assign(11, {0, 0});
    pxdb::CPcbDomain& d = *st.domain;
    for (int n = 1; n <= d.GetLayerCount(); ++n) {
        pxdb::CLayer* l = d.GetLayer(n);
        if (!l || l->GetClass() != pxdb::DBC_SINGLELAYER)
            continue;
        const auto& layer = *static_cast<pxdb::CSingleLayer*>(l);
        const int use = FileLayerUseOf(layer);
        if (use != USE_ASSEMBLY && use != USE_MASK && use != USE_PASTE && use != USE_SILK && use != USE_DRAWING)
            continue;
        int side = FileSurface(layer);
        // A layer whose side the file left open takes the side its name says, as its record's
        // type does (pcb-rnd names its masks top_mask and bottom_mask and gives them no side).
        if (side == SIDE_UNSTATED)
            side = GetImpliedSide(std::string(Str(layer.GetName())).c_str());
        if (side == SIDE_TOP)
            st.opposite[use].first = n;
        else if (side == SIDE_BOTTOM)
            st.opposite[use].second = n;
    }
}

int OppositeLayer(const CEmitState& st, int layer)
{
    for (const auto& [top, bottom] : st.opposite) {
        if (top && layer == top && bottom)
            return bottom;
        if (bottom && layer == bottom && top)
            return top;
    }
    return layer;
}

void BuildNetPolygonLists(CEmitState& st, int layer)
{
    st.netPolys.assign(st.nets.size() + 1, CNetPolyEntry());
    for (std::size_t k = 0; k < st.nets.size(); ++k) {
        CNetPolyEntry& e = st.netPolys[k + 1];
        bool any = false;
        for (auto it = st.nets[k]->GetFirstPoly(); it; ++it) {
            pxdb::CPolygon* p = *it;
            if (!p)
                continue;
            TRct<int> r;
            if (p->GetBounds(r)) {
                if (!any) {
                    e.rect = r;
                    e.first = p;
                } else {
                    e.rect.Set(std::min(e.rect.x1, r.x1), std::min(e.rect.y1, r.y1), std::max(e.rect.x2, r.x2),
                               std::max(e.rect.y2, r.y2));
                }
                any = true;
            }
            if (p->GetLayer() == layer && p->IsClosed() && p->CornerCount() > 2)
                e.polys.push_back(FlattenOutline(*p));
        }
        if (e.polys.empty())
            e = CNetPolyEntry();
    }
}

bool PadClearances(CEmitState& st, pxdb::CPrimitive& pad, int net, std::vector<CAntipad>& out)
{
    out.clear();
    const TPt<int> at = st.stack.Apply(TPt<int>(0, 0));
    const pxdb::CPrimitive* p = &pad;
    for (std::size_t i = 1; i < st.netPolys.size(); ++i) {
        const CNetPolyEntry& e = st.netPolys[i];
        if ((int)i == net || e.polys.empty())
            continue;
        const long long r = p->GetWidth() / 2;
        if (at.x < (long long)e.rect.x1 - r || at.x > (long long)e.rect.x2 + r || at.y < (long long)e.rect.y1 - r ||
            at.y > (long long)e.rect.y2 + r || !WithinDistance(e.polys, at, (double)r))
            continue;
        // A dark pad whose alternates are dark too and that has no thermal stands in the plane as
        // it is; the primitive examined last stands for the pad at the nets that follow.
        bool clear = !PositivePad(*p);
        if (!clear) {
            for (pxdb::CPrimitive* alt : const_cast<pxdb::CPrimitive*>(p)->GetAlternatePrimitives())
                if (alt) {
                    p = alt;
                    if (!PositivePad(*alt)) {
                        clear = true;
                        break;
                    }
                }
            if (!clear && pad.GetAlternateThermal()) {
                p = pad.GetAlternateThermal();
                clear = true;
            }
        }
        if (!clear)
            continue;
        // A full circle of radius r as two counter-clockwise half arcs.
        auto poly = std::make_unique<pxdb::CPolygon>(StringId("antipad"));
        poly->SetField(pxdb::PropId::Closed, true);
        poly->SetField(pxdb::PropId::Cutout, true);
        poly->SetField(pxdb::PropId::Circle, false);
        poly->SetLayer(st.currentLayer);
        // Drawn as the plane it is cut out of.
        pxdb::VARIABLE owner;
        if (e.first && e.first->Do(pxdb::DoAction::Get, pxdb::PropId::Context, owner) && owner.obj)
            poly->Do(pxdb::DoAction::Set, pxdb::PropId::Context, owner);
        const int x = at.x, y = at.y, ri = (int)r;
        for (const auto& [c, arc] : {std::pair{TPt<int>(x - ri, y), false}, std::pair{TPt<int>(x, y), true},
                                     std::pair{TPt<int>(x + ri, y), false}, std::pair{TPt<int>(x, y), true},
                                     std::pair{TPt<int>(x - ri, y), false}}) {
            auto corner = std::make_unique<pxdb::CPolyCrn>(c, arc, false);
            poly->AddCorner(corner.get());
            st.derivedObjects.push_back(std::move(corner));
        }
        out.push_back({(int)i, poly.get()});
        st.derivedObjects.push_back(std::move(poly));
    }
    return !out.empty();
}

void AddPadsPad(CEmitState& st, std::vector<CAntipad>& antipads, FeatureList& list, pxdb::CDbObj& obj, int net,
                bool pathMode, bool forceFill)
{
    if (st.format == SF_PADS && obj.GetClass() == pxdb::DBC_PRIMITIVE) {
        std::vector<CAntipad> found;
        if (PadClearances(st, static_cast<pxdb::CPrimitive&>(obj), net, found)) {
            antipads.insert(antipads.end(), found.begin(), found.end());
            return;
        }
    }
    AddObject(st, list, obj, net, pathMode, forceFill);
}

}  // namespace kelvane
