// Aperture graphics as polygon-library polygons: the primitives one by one, layered with their
// polarity or merged into the copper they leave; and the outlines an aperture keeps of them.

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "apertures/ApShapesImpl.h"
#include "apertures/Aperture.h"
#include "apertures/Graphic.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroShapes.h"

namespace {

// Small primitives vanish below this size (diameter, width), as they do when drawn.
constexpr int kSmallestPrimitive = 10;
// Depth of the merge graph of a graphic, and of the sizing of an outline.
constexpr int kMergeDepth = 3;
constexpr int kSizingDepth = 3;
// A polygon primitive is resolved in a small graph over its box grown by this margin.
constexpr int kResolveMargin = 30;
// Boundaries farther apart than this never meet in a merge (the graph joins what comes
// within 10 and merges nodes within 50).
constexpr int kApartMargin = 100;

using PolyListPtr = std::unique_ptr<CZandroPolyList>;

struct Shift {
    int x = 0;
    int y = 0;
    CZandroPt At(int px, int py) const
    {
        return CZandroPt(static_cast<int>(static_cast<long long>(px) + x),
                         static_cast<int>(static_cast<long long>(py) + y));
    }
};

void AddPolygonContour(CZandroPEdgeList* contour, bool negative, CZandroPolyList& out)
{
    if (!contour)
        return;
    if (contour->IsEmpty()) {
        delete contour;
        return;
    }
    out.Add(new CZandroPoly(contour, negative));
}

// The closed corner list resolved through an edge graph into outlines; corners within the
// library's tolerance become one node and the pieces that vanish in it add nothing.
void AddPolygonPrimitive(const tagADPOLYGON& q, const Shift& o, bool negative, CZandroPolyList& out)
{
    if (q.n < 3 || q.pts.empty())
        return;
    const size_t last = std::min(static_cast<size_t>(q.n), q.pts.size() - 1);
    std::vector<CZandroPt> corners;
    corners.reserve(last + 2);
    for (size_t i = 0; i <= last; ++i)
        corners.push_back(o.At(q.pts[i].x, q.pts[i].y));
    corners.push_back(corners.front());

    CZandroRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (const CZandroPt& c : corners) {
        box.minX = std::min(box.minX, c.x);
        box.minY = std::min(box.minY, c.y);
        box.maxX = std::max(box.maxX, c.x);
        box.maxY = std::max(box.maxY, c.y);
    }
    box.minX = static_cast<int>(std::max<long long>(INT_MIN, static_cast<long long>(box.minX) - kResolveMargin));
    box.minY = static_cast<int>(std::max<long long>(INT_MIN, static_cast<long long>(box.minY) - kResolveMargin));
    box.maxX = static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(box.maxX) + kResolveMargin));
    box.maxY = static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(box.maxY) + kResolveMargin));

    CZandroPolyList graph(2, box);
    CZandroNode* first = graph.FindOrCreateTol(CZandroDPt(corners.front()));
    CZandroNode* current = first;
    for (size_t i = 1; i < corners.size(); ++i) {
        const bool closing = corners[i].x == corners.front().x && corners[i].y == corners.front().y;
        CZandroNode* end = closing ? first : graph.FindOrCreateTol(CZandroDPt(corners[i]));
        if (end != current) {
            graph.AddEdge(new CZandroEdge(current, end, false));
            current = end;
        }
    }
    CZandroPolyList::ContourList loops;
    try {
        graph.BuildPolyLoops(loops, false);
        PolyListPtr resolved(new CZandroPolyList(loops));
        loops.DeleteAll();
        while (CZandroPoly* p = resolved->Pop()) {
            p->SetNeg(negative);
            out.Add(p);
        }
    } catch (...) {
        loops.DeleteAll();
        throw;
    }
}

void AddArcPrimitive(const tagADARC& a, const Shift& o, bool negative, CZandroPolyList& out)
{
    if (a.width <= kSmallestPrimitive)
        return;
    const CZandroPt centre = o.At(a.cx, a.cy);
    if (a.sx == a.ex && a.sy == a.ey && a.sweep != 0) {
        const int half = a.width / 2;
        auto* ring = new CZandroPoly(centre, a.radius + half, a.radius - half);
        if (ring->IsDegenerate()) {
            delete ring;
            return;
        }
        ring->SetNeg(negative);
        out.Add(ring);
        return;
    }
    CZandroPt start = o.At(a.sx, a.sy), end = o.At(a.ex, a.ey);
    if (a.sweep < 0)
        std::swap(start, end);
    AddPolygonContour(MakeRndCCWArcEdges(centre, start, end, a.radius, a.width), negative, out);
}

void AddPrimitive(const tagADPRIM& p, const Shift& o, bool negative, CZandroPolyList& out)
{
    switch (p.type) {
    case ADP_CIRCLE: {
        const auto& c = static_cast<const tagADCIRCLE&>(p);
        if (c.diameter > kSmallestPrimitive)
            AddPolygonContour(new CZandroPEdgeList(c.diameter / 2, o.At(c.x, c.y)), negative, out);
        break;
    }
    case ADP_LINE: {
        const auto& l = static_cast<const tagADLINE&>(p);
        const CZandroPt s = o.At(l.x1, l.y1), e = o.At(l.x2, l.y2);
        AddPolygonContour(l.Code() == ADM_ROUND_ENDS ? MakeLineEdges(s, e, l.width / 2)
                                                     : Make4SidedPolyEdges(s, e, l.width),
                          negative, out);
        break;
    }
    case ADP_POLYGON:
        AddPolygonPrimitive(static_cast<const tagADPOLYGON&>(p), o, negative, out);
        break;
    case ADP_ARC:
        AddArcPrimitive(static_cast<const tagADARC&>(p), o, negative, out);
        break;
    default:
        break;
    }
}

// The polarity code of a primitive: 0 clear, 1 dark, 2 the other one; -1 for none.
int PolarityCode(const tagADPRIM& p) { return p.HasExposure() ? static_cast<const tagADPOLARITY&>(p).exposure : -1; }

bool BoxesNear(const CZandroRect& a, const CZandroRect& b)
{
    const long long m = kApartMargin;
    return (long long)a.minX - m <= b.maxX && (long long)b.minX - m <= a.maxX && (long long)a.minY - m <= b.maxY &&
        (long long)b.minY - m <= a.maxY;
}

// Bounds on the distance from c of every point of the edge (for an arc, of its whole circle).
void RadialRange(const CZandroPEdge& e, double cx, double cy, double& lo, double& hi)
{
    if (e.IsArc()) {
        const double d = std::hypot(e.GetCenter()->x - cx, e.GetCenter()->y - cy), r = e.GetRadius();
        lo = std::max(0.0, std::max(d - r, r - d));
        hi = d + r;
        return;
    }
    const double ax = e.GetStart().x - cx, ay = e.GetStart().y - cy;
    const double bx = e.GetEnd().x - cx, by = e.GetEnd().y - cy;
    hi = std::max(std::hypot(ax, ay), std::hypot(bx, by));
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
    lo = std::hypot(ax + t * dx, ay + t * dy);
}

// Edges of which one is an arc and the other keeps to a ring about its centre well away from
// its circle (concentric circles, whose boxes always overlap).
bool RadiallyApart(const CZandroPEdge& e, const CZandroPEdge& f)
{
    const CZandroPEdge& arc = e.IsArc() ? e : f;
    const CZandroPEdge& other = e.IsArc() ? f : e;
    if (!arc.IsArc())
        return false;
    double lo = 0, hi = 0;
    RadialRange(other, arc.GetCenter()->x, arc.GetCenter()->y, lo, hi);
    const double r = arc.GetRadius();
    return lo - r > kApartMargin || r - hi > kApartMargin;
}

bool ContoursApart(const CZandroPEdgeList& a, const CZandroPEdgeList& b)
{
    if (!BoxesNear(a.BBox(), b.BBox()))
        return true;
    for (auto* i = a.GetFirst(); i; i = a.GetNext(i))
        for (auto* j = b.GetFirst(); j; j = b.GetNext(j)) {
            const CZandroPEdge* e = i->Obj();
            const CZandroPEdge* f = j->Obj();
            if (!BoxesNear(e->BBox(), f->BBox()) || RadiallyApart(*e, *f))
                continue;
            CZandroPt onE, onF;
            if (!(e->DDist(f, onE, onF) > kApartMargin))
                return false;
        }
    return true;
}

template <class Visit>
bool EveryContour(const CZandroPoly& p, Visit visit)
{
    if (p.GetOutline() && !visit(*p.GetOutline()))
        return false;
    for (auto* v = p.GetFirstVoid(); v; v = p.GetNextVoid(v))
        if (v->Obj() && !visit(*v->Obj()))
            return false;
    return true;
}

// True when a merge of p with the run cannot touch p: no boundary of either comes near the
// other, and neither lies in the other's material. Such a polygon stays as it is.
bool ApartFromRun(const CZandroPoly& p, const CZandroPolyList& run, const CZandroRect& runBox)
{
    if (p.IsNeg() || p.IsDegenerate())
        return false;
    if (!BoxesNear(p.BBox(), runBox))
        return true;
    for (auto* n = run.GetFirst(); n; n = run.GetNext(n)) {
        const CZandroPoly& q = *n->Obj();
        if (!BoxesNear(p.BBox(), q.BBox()))
            continue;
        const bool apart = EveryContour(p, [&](const CZandroPEdgeList& a) {
            return EveryContour(q, [&](const CZandroPEdgeList& b) { return ContoursApart(a, b); });
        });
        if (!apart)
            return false;
    }
    // With every boundary apart, each polygon lies wholly in or out of the other's material.
    const CZandroPt inP = p.GetFirstPt();
    for (auto* n = run.GetFirst(); n; n = run.GetNext(n)) {
        const CZandroPoly& q = *n->Obj();
        if (q.IsDegenerate())
            continue;
        const CZandroPt inQ = q.GetFirstPt();
        if (p.PointInPoly(&inQ) || q.PointInPoly(&inP))
            return false;
    }
    return true;
}

// The settled polygons with the run laid on: the polygons the run can reach are merged with
// it, the others kept as they are, so a graphic of many layers (a moire's rings) is not
// re-merged whole at each change of polarity.
PolyListPtr SettleRun(PolyListPtr settled, PolyListPtr run)
{
    if (settled->NumPolys() + run->NumPolys() <= 1) {
        settled->Concatenate(run.get());
        return settled;
    }
    const CZandroRect runBox = CZandroPolyList::ComputeBBox(run->GetList());
    PolyListPtr kept(new CZandroPolyList), reached(new CZandroPolyList);
    while (CZandroPoly* q = settled->Pop()) {
        if (!run->IsEmpty() && ApartFromRun(*q, *run, runBox))
            kept->Add(q);
        else
            reached->Add(q);
    }
    reached->Concatenate(run.get());
    if (!reached->IsEmpty()) {
        PolyListPtr merged(reached->MergePolys(kMergeDepth));
        while (CZandroPoly* q = merged->Pop())
            kept->Add(q);
    }
    return kept;
}

Shift ShiftOf(const TPt<int>* offset) { return offset ? Shift{offset->x, offset->y} : Shift{}; }

}  // namespace

CZandroPolyList* CGraphic::MakePolyList(const TPt<int>* offset, bool merging) const
{
    return merging ? MakeMergedPolyList(offset) : MakeLayeredPolyList(offset);
}

CZandroPolyList* CGraphic::MakeLayeredPolyList(const TPt<int>* offset) const
{
    const Shift o = ShiftOf(offset);
    PolyListPtr out(new CZandroPolyList);
    bool negative = !(m_head && PolarityCode(*m_head) == 1);
    for (const tagADPRIM* p = m_head; p; p = p->next) {
        switch (PolarityCode(*p)) {
        case 0:
            negative = true;
            break;
        case 1:
            negative = false;
            break;
        case 2:
            negative = !negative;
            break;
        default:
            break;
        }
        AddPrimitive(*p, o, negative, *out);
    }
    return out.release();
}

CZandroPolyList* CGraphic::MakeMergedPolyList(const TPt<int>* offset) const
{
    const Shift o = ShiftOf(offset);
    PolyListPtr settled(new CZandroPolyList);
    PolyListPtr run(new CZandroPolyList);
    const tagADPRIM* p = m_head;
    while (p && PolarityCode(*p) != 1)
        p = p->next;
    bool negative = false;
    for (; p; p = p->next) {
        const int code = PolarityCode(*p);
        if ((code == 0 && !negative) || (code == 1 && negative) || code == 2) {
            negative = !negative;
            // What lies below a change of polarity is settled before the next layer goes on.
            settled = SettleRun(std::move(settled), std::move(run));
            run.reset(new CZandroPolyList);
        }
        AddPrimitive(*p, o, negative, *run);
    }
    settled->Concatenate(run.get());
    return settled->MergePolys(kMergeDepth);
}

CZandroPolyList* ApertureToPolyList(CAperture& ap)
{
    CGraphic* g = ap.GetGraphic(true, false);
    if (!g)
        return nullptr;
    // Clear parts drawn transparently cut the aperture's own copper; scratching ones stay layers.
    return g->MakePolyList(nullptr, ap.GetNegDrawMode() == AP_DRAW_TRANSPARENT);
}

CZandroPolyList* SizedApertureOutline(CAperture& ap, double amount)
{
    CZandroPolyList* outline = ap.GetOutline();
    if (!outline || outline->IsEmpty())
        return nullptr;
    return outline->Size(ZRound(amount), kSizingDepth);
}

namespace apshape {

CZandroPolyList* ExposedOutline(CAperture& ap)
{
    CZandroPolyList* outline = ap.GetOutline();
    if (!outline)
        return nullptr;
    PolyListPtr copy(outline->Copy(CZandroPt(0, 0)));
    copy->ExposeVoids();
    return copy.release();
}

CZandroPolyList* SizePolygons(const CZandroPolyList* polys, int distance)
{
    if (!polys || polys->IsEmpty())
        return nullptr;
    return polys->Size(distance, kSizingDepth);
}

}  // namespace apshape
