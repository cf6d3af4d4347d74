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

// Decides for each PADS pad whether it reaches a closed polygon of another net on the current
// layer, and if so builds round cutouts that replace it; it also pairs layers of equal use on the
// two sides. BuildNetPolygonLists has to run for a layer before its pads are tested: it indexes
// the nets' polygons on first use, then fills a grid of net rectangles for that layer. AddPadsPad
// asks PadClearances, which gets nearby nets from the grid and measures the pad against their
// flattened outlines. BuildOppositeSideTable likewise has to precede OppositeLayer.
bool Inside(const std::vector<TPt<int>>& poly, double x, double y)
{
    bool in = false;
    // j starts at the last corner, so the closing edge is counted too. For an empty polygon the
    // subtraction wraps, but the loop body never runs.
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
        // Counts the edges crossed by a ray towards larger x; an odd count means inside. Comparing
        // with > at both ends counts a corner lying on the ray only once and skips horizontal
        // edges, so the division is never by zero. In a square from 0 to 10, the point (5,5)
        // crosses only the edge at x 10.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

double SegmentDistance(const TPt<int>& a, const TPt<int>& b, double x, double y)
{
    const double dx = (double)b.x - a.x, dy = (double)b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // t is the foot of the perpendicular along the segment, held between its ends. From (0,0) to
    // (10,0) the point (13,4) gives 1.3, cut to 1, and the distance 5. A segment of zero length
    // takes t 0 and measures to its single point.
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
        // The modulo joins the last corner to the first. A distance equal to d counts, so a pad
        // that just touches the outline qualifies.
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
    // Indexed by layer use, each slot holding the top and bottom layer numbers. Layers count from
    // 1, so 0 means none.
    st.opposite.assign(11, {0, 0});
    pxdb::CPcbDomain& d = *st.domain;
    for (int n = 1; n <= d.GetLayerCount(); ++n) {
        pxdb::CLayer* l = d.GetLayer(n);
        if (!l || l->GetClass() != pxdb::DBC_SINGLELAYER)
            continue;
        const auto& layer = *static_cast<pxdb::CSingleLayer*>(l);
        const int use = FileLayerUseOf(layer);
        // Signal layers are among those left out, so OppositeLayer gives them back unchanged.
        if (use != USE_ASSEMBLY && use != USE_MASK && use != USE_PASTE && use != USE_SILK && use != USE_DRAWING)
            continue;
        int side = FileSurface(layer);
        // A layer whose side the file left open takes the side its name says, as its record's
        // type does (pcb-rnd names its masks top_mask and bottom_mask and gives them no side).
        if (side == SIDE_UNSTATED)
            side = GetImpliedSide(std::string(Str(layer.GetName())).c_str());
        // If several layers share a use and a side, the highest number wins.
        if (side == SIDE_TOP)
            st.opposite[use].first = n;
        else if (side == SIDE_BOTTOM)
            st.opposite[use].second = n;
    }
}

// With a pair {2, 9}, layer 2 gives 9 and 9 gives 2. With {2, 0} there is no counterpart and 2 is
// returned as it is.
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

namespace {

// Runs once per emit state, so polygons added to a net afterwards are not seen. Net numbers start
// at 1: st.nets[k] belongs to slot k + 1, and slot 0 stays unused.
void BuildNetPolygonIndex(CEmitState& st)
{
    st.netPolyIndexBuilt = true;
    st.netBounds.assign(st.nets.size() + 1, {TRct<int>(), nullptr});
    st.closedNetPolys.assign((std::size_t)std::max(0, st.domain->GetLayerCount()) + 1, {});
    for (std::size_t k = 0; k < st.nets.size(); ++k) {
        auto& [rect, first] = st.netBounds[k + 1];
        for (auto it = st.nets[k]->GetFirstPoly(); it; ++it) {
            pxdb::CPolygon* p = *it;
            if (!p)
                continue;
            TRct<int> r;
            // The net's rectangle grows over its polygons on all layers, open ones included, while
            // the lists below take closed ones with more than two corners. It may thus be larger
            // than the net's area on one layer, which suits a coarse first test.
            if (p->GetBounds(r)) {
                if (!first) {
                    rect = r;
                    first = p;
                } else {
                    rect.Set(std::min(rect.x1, r.x1), std::min(rect.y1, r.y1), std::max(rect.x2, r.x2),
                             std::max(rect.y2, r.y2));
                }
            }
            const int l = p->GetLayer();
            if (l >= 1 && (std::size_t)l < st.closedNetPolys.size() && p->IsClosed() && p->CornerCount() > 2)
                st.closedNetPolys[(std::size_t)l].emplace_back((int)k + 1, p);
        }
    }
}

long long CellOf(long long v, long long origin, long long cell, int size)
{
    // Positions beyond the grid fall into its border cells. With origin 100, cell 50 and size 4,
    // 260 gives 3, 400 gives 6 cut to 3, and 20 gives -1 raised to 0. The cell width must not be
    // 0.
    const long long c = (v - origin) / cell;
    return c < 0 ? 0 : c >= size ? size - 1 : c;
}

}  // namespace

// Collects the numbers of the nets whose rectangles may lie within reach of the point. The answer
// can include nets that are too far away, so the caller still has to measure.
void CNetPolyGrid::Near(const TPt<int>& at, long long reach, std::vector<int>& out)
{
    out.clear();
    if (nets.empty())
        return;
    // Each query has its own stamp, which spares clearing seen every time. When the counter wraps
    // to 0, old stamps could match again, so they are wiped and counting restarts at 1.
    if (++query == 0) {
        std::fill(seen.begin(), seen.end(), 0u);
        query = 1;
    }
    auto take = [&](int place) {
        if (seen[(std::size_t)place] != query) {
            seen[(std::size_t)place] = query;
            out.push_back(place);
        }
    };
    // Nets too wide for the cells are candidates in every query, even when the window misses the
    // box.
    for (int place : everywhere)
        take(place);
    const long long x1 = (long long)at.x - reach, x2 = (long long)at.x + reach;
    const long long y1 = (long long)at.y - reach, y2 = (long long)at.y + reach;
    if (x2 >= box.x1 && x1 <= box.x2 && y2 >= box.y1 && y1 <= box.y2) {
        const long long cx1 = CellOf(x1, box.x1, cellW, size), cx2 = CellOf(x2, box.x1, cellW, size);
        const long long cy1 = CellOf(y1, box.y1, cellH, size), cy2 = CellOf(y2, box.y1, cellH, size);
        for (long long cy = cy1; cy <= cy2; ++cy)
            for (long long cx = cx1; cx <= cx2; ++cx)
                for (int place : cells[(std::size_t)(cy * size + cx)])
                    take(place);
    }
    // Sorting by place restores the order of nets before places are exchanged for net numbers.
    // PadClearances depends on that order, because the primitive it measures with can change from
    // one net to the next.
    std::sort(out.begin(), out.end());
    for (int& place : out)
        place = nets[(std::size_t)place];
}

// Replaces the lists and the grid with those of one layer. A layer out of range, or one without
// closed net polygons, leaves the grid's nets empty, and PadClearances then returns false at once.
void BuildNetPolygonLists(CEmitState& st, int layer)
{
    if (!st.netPolyIndexBuilt)
        BuildNetPolygonIndex(st);
    st.netPolys.assign(st.nets.size() + 1, CNetPolyEntry());
    CNetPolyGrid& g = st.netPolyGrid;
    g = CNetPolyGrid();
    if (layer < 1 || (std::size_t)layer >= st.closedNetPolys.size())
        return;
    for (const auto& [k, p] : st.closedNetPolys[(std::size_t)layer]) {
        CNetPolyEntry& e = st.netPolys[(std::size_t)k];
        // True only at a net's first polygon on this layer, so the net enters g.nets once.
        if (e.polys.empty()) {
            e.rect = st.netBounds[(std::size_t)k].first;
            e.first = st.netBounds[(std::size_t)k].second;
            g.nets.push_back(k);
        }
        e.polys.push_back(FlattenOutline(*p));
    }
    if (g.nets.empty())
        return;
    // Starts from a real rectangle; a default one could stretch the box to cover an unrelated
    // point.
    g.box = st.netPolys[(std::size_t)g.nets.front()].rect;
    for (int k : g.nets) {
        const TRct<int>& r = st.netPolys[(std::size_t)k].rect;
        g.box.Set(std::min(g.box.x1, r.x1), std::min(g.box.y1, r.y1), std::max(g.box.x2, r.x2),
                  std::max(g.box.y2, r.y2));
    }
    // Aims at about one cell per net: 10 nets give a 4 by 4 grid. The cap of 128 limits the cells
    // to 16384.
    g.size = std::clamp((int)std::ceil(std::sqrt((double)g.nets.size())), 1, 128);
    // The added 1 keeps the far edge in the last cell: a span of 100 over 4 cells gives a width of
    // 26, and 100 / 26 is 3.
    g.cellW = std::max(1LL, ((long long)g.box.x2 - g.box.x1) / g.size + 1);
    g.cellH = std::max(1LL, ((long long)g.box.y2 - g.box.y1) / g.size + 1);
    g.cells.assign((std::size_t)g.size * (std::size_t)g.size, {});
    g.seen.assign(g.nets.size(), 0u);
    const long long quarter = std::max(1LL, (long long)g.size * g.size / 4);
    for (std::size_t place = 0; place < g.nets.size(); ++place) {
        const TRct<int>& r = st.netPolys[(std::size_t)g.nets[place]].rect;
        const long long cx1 = CellOf(r.x1, g.box.x1, g.cellW, g.size), cx2 = CellOf(r.x2, g.box.x1, g.cellW, g.size);
        const long long cy1 = CellOf(r.y1, g.box.y1, g.cellH, g.size), cy2 = CellOf(r.y2, g.box.y1, g.cellH, g.size);
        // A net covering more than a quarter of the cells is listed once in everywhere instead of
        // in each cell.
        if (g.size > 1 && (cx2 - cx1 + 1) * (cy2 - cy1 + 1) > quarter) {
            g.everywhere.push_back((int)place);
            continue;
        }
        for (long long cy = cy1; cy <= cy2; ++cy)
            for (long long cx = cx1; cx <= cx2; ++cx)
                g.cells[(std::size_t)(cy * g.size + cx)].push_back((int)place);
    }
}

// True means the pad is to be replaced by the cutouts in out, one for each net whose plane it
// reaches; false means it is drawn as a pad.
bool PadClearances(CEmitState& st, pxdb::CPrimitive& pad, int net, std::vector<CAntipad>& out)
{
    out.clear();
    if (st.netPolyGrid.nets.empty())
        return false;
    // The pad's centre, carried through the current transform stack.
    const TPt<int> at = st.stack.Apply(TPt<int>(0, 0));
    const pxdb::CPrimitive* p = &pad;
    // The nets near enough for the widest of the pad's primitives that may stand for it.
    long long reach = pad.GetWidth() / 2;
    for (pxdb::CPrimitive* alt : pad.GetAlternatePrimitives())
        if (alt)
            reach = std::max<long long>(reach, alt->GetWidth() / 2);
    if (const pxdb::CPrimitive* thermal = pad.GetAlternateThermal())
        reach = std::max<long long>(reach, thermal->GetWidth() / 2);
    std::vector<int>& near = st.nearNets;
    st.netPolyGrid.Near(at, reach, near);
    for (const int k : near) {
        const std::size_t i = (std::size_t)k;
        const CNetPolyEntry& e = st.netPolys[i];
        if ((int)i == net || e.polys.empty())
            continue;
        const long long r = p->GetWidth() / 2;
        // The rectangle is tested first because it is cheap; the outlines are measured only if it
        // is within the radius.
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
        // The outline is spelled out with arc corners below, so it is not marked as a circle.
        poly->SetField(pxdb::PropId::Circle, false);
        poly->SetLayer(st.currentLayer);
        // Drawn as the plane it is cut out of.
        pxdb::VARIABLE owner;
        if (e.first && e.first->Do(pxdb::DoAction::Get, pxdb::PropId::Context, owner) && owner.obj)
            poly->Do(pxdb::DoAction::Set, pxdb::PropId::Context, owner);
        const int x = at.x, y = at.y, ri = (int)r;
        // The corners flagged true hold the centre of an arc, the others its ends. For radius 10
        // at (0,0) they run (-10,0), centre, (10,0), centre, (-10,0).
        for (const auto& [c, arc] : {std::pair{TPt<int>(x - ri, y), false}, std::pair{TPt<int>(x, y), true},
                                     std::pair{TPt<int>(x + ri, y), false}, std::pair{TPt<int>(x, y), true},
                                     std::pair{TPt<int>(x - ri, y), false}}) {
            auto corner = std::make_unique<pxdb::CPolyCrn>(c, arc, false);
            poly->AddCorner(corner.get());
            // The polygon has only the raw pointer; the emit state takes ownership. Moving the
            // unique_ptr does not move the corner, so the pointer stays good.
            st.derivedObjects.push_back(std::move(corner));
        }
        // Must come before the move below, after which poly is null.
        out.push_back({(int)i, poly.get()});
        st.derivedObjects.push_back(std::move(poly));
    }
    return !out.empty();
}

// For PADS, a primitive with clearances is not added to the list; its cutouts are appended to
// antipads for the caller to write. Everything else goes to AddObject.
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
