// CZandroPoly: measures, queries, transforms, feeding, fills, distances and the operations
// of one polygon that run the boolean resolution. A polygon without an outline (a drill or
// a disc of radius 0) is valid everywhere and behaves as empty.
#include <cfloat>
#include <cmath>
#include <memory>

#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroFail.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroNodeTree.h"
#include "libs/polygon/ZandroPoly.h"

namespace {}

void CZandroPoly::ClearVoidSelected()
{
    for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v))
        v->Obj()->SetSelected(false);
}

// An empty list, or one holding only empty contours, leaves the rectangle imploded, so a caller
// has to rule that out before it uses the bounds. Size does so by returning early when it has no
// contours.
CZandroRect CZandroPoly::GetBBox(const TZandroList<CZandroPEdgeList*>& contours)
{
    CZandroRect r;
    r.SetImploded();
    for (auto* n = contours.GetStart(); n; n = contours.GetNext(n))
        if (!n->Obj()->IsEmpty())
            r.Expand(n->Obj()->BBox());
    return r;
}

double CZandroPoly::Area() const
{
    if (!m_pOutline)
        return 0.0;
    // Void areas are added, not subtracted. The total is a net area only as far as a contour's
    // area carries the sign of its winding and voids run opposite to the outline, so the winding
    // must be right before this is called.
    double a = m_pOutline->Area();
    for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v))
        a += v->Obj()->Area();
    return a;
}

double CZandroPoly::Perimeter(bool withVoids) const
{
    if (!m_pOutline)
        return 0.0;
    double l = m_pOutline->Length();
    if (withVoids)
        for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v))
            l += v->Obj()->Length();
    return l;
}

// Looks at the outline alone: a point in the middle of a void still reports as inside here.
// PointInPoly is the test that takes voids into account.
Zandro_SIDE CZandroPoly::PointIn(const CZandroPt& p) const
{
    return m_pOutline ? m_pOutline->PointIn(p, false) : Zandro_OUTSIDE;
}

// Boundaries belong to the polygon. A point on the outline passes because only Zandro_OUTSIDE
// rejects it, and a point on the edge of a void passes because only a strict Zandro_INSIDE of the
// void rejects it. A null pointer gives false.
bool CZandroPoly::PointInPoly(const CZandroPt* p) const
{
    if (!p || !m_pOutline || m_pOutline->PointIn(*p, false) == Zandro_OUTSIDE)
        return false;
    for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v))
        if (v->Obj()->PointIn(*p, true) == Zandro_INSIDE)
            return false;
    return true;
}

// inVoid is written only when a vertex is found, so it holds nothing useful after a false return.
// The outline is searched first and wins if a void has the same vertex.
bool CZandroPoly::FindVertex(const CZandroPt& p, bool& inVoid) const
{
    if (m_pOutline && m_pOutline->FindVertex(p)) {
        inVoid = false;
        return true;
    }
    for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v))
        if (v->Obj()->FindVertex(p)) {
            inVoid = true;
            return true;
        }
    return false;
}

Zandro_ORIENTATION CZandroPoly::Orientation() const
{
    const CZandroRect b = BBox();
    if (b.IsImploded())
        return Zandro_NEITHER;
    // The sides are widened before subtracting so that a box spanning most of the int range does
    // not overflow. The ratio is an integer division: 200 by 100 gives 2 and counts as horizontal,
    // 199 by 100 gives 1 and counts as neither. A box with one side of zero also ends as neither.
    const long long w = (long long)b.maxX - b.minX, h = (long long)b.maxY - b.minY;
    if (h != 0 && w / h >= 2)
        return Zandro_HORIZONTAL;
    if (w != 0 && h / w >= 2)
        return Zandro_VERTICAL;
    return Zandro_NEITHER;
}

bool CZandroPoly::ExtremePoints(const CZandroPt& a, const CZandroPt& b, CZandroPt& p, CZandroPt& q) const
{
    return m_pOutline && m_pOutline->ExtremePoints(a, b, p, q);
}

bool CZandroPoly::Intersection(const CZandroPt& a, const CZandroPt& b, CZandroPt& na, CZandroPt& nb) const
{
    return m_pOutline && m_pOutline->Intersection(a, b, na, nb);
}

bool CZandroPoly::operator==(const CZandroPoly& o) const
{
    if (m_bNegative != o.m_bNegative || NumVoids() != o.NumVoids())
        return false;
    if (!m_pOutline || !o.m_pOutline)
        return true;
    if (!(*m_pOutline == *o.m_pOutline))
        return false;
    // Voids are compared pairwise in list order, so two polygons with the same voids stored in a
    // different order are not equal. The counts were matched above, which means both walks end
    // together.
    for (auto *a = m_Voids.GetStart(), *b = o.m_Voids.GetStart(); a && b;
         a = m_Voids.GetNext(a), b = o.m_Voids.GetNext(b))
        if (!(*a->Obj() == *b->Obj()))
            return false;
    return true;
}

// Hands the contours themselves to the list, not copies. Afterwards this polygon has neither
// outline nor voids, and whoever holds the list has to free them. With reverse set, each contour
// is turned before it is added.
void CZandroPoly::MoveOutlinesToList(TZandroList<CZandroPEdgeList*>& list, bool reverse)
{
    if (m_pOutline) {
        if (reverse)
            m_pOutline->Reverse();
        list.Add(m_pOutline);
        m_pOutline = nullptr;
    }
    while (CZandroPEdgeList* v = m_Voids.PopObj()) {
        if (reverse)
            v->Reverse();
        list.Add(v);
    }
}

namespace {
// Calls fn on the outline first and then on each void. Without an outline nothing is called, not
// even for voids, which is what makes the transforms and feeding methods below do nothing on an
// empty polygon.
template <class Fn>
void EachContour(CZandroPEdgeList* outline, TZandroList<CZandroPEdgeList*>& voids, Fn fn)
{
    if (!outline)
        return;
    fn(outline);
    for (auto* v = voids.GetStart(); v; v = voids.GetNext(v))
        fn(v->Obj());
}
}  // namespace

void CZandroPoly::AddEdgesNoFracture(CZandroEdgeTree* tree)
{
    EachContour(m_pOutline, m_Voids, [&](CZandroPEdgeList* c) { c->AddEdgesNoFracture(tree); });
}

void CZandroPoly::AddFracturedEdges(CZandroEdgeTree* tree)
{
    EachContour(m_pOutline, m_Voids, [&](CZandroPEdgeList* c) { c->AddFracturedEdges(tree, false); });
}

// Feeds the contours with their direction turned. Subtract relies on this: the polygon to remove
// goes in reversed, and the same boundary filter that Size uses then resolves the difference.
void CZandroPoly::AddFracturedEdgesReversed(CZandroEdgeTree* tree)
{
    EachContour(m_pOutline, m_Voids, [&](CZandroPEdgeList* c) { c->AddFracturedEdges(tree, true); });
}

void CZandroPoly::ConvertEdges(CZandroEdgeTree* tree)
{
    EachContour(m_pOutline, m_Voids, [&](CZandroPEdgeList* c) { c->ConvertEdges(tree, false); });
}

void CZandroPoly::ConvertEdgesReversed(CZandroEdgeTree* tree)
{
    EachContour(m_pOutline, m_Voids, [&](CZandroPEdgeList* c) { c->ConvertEdges(tree, true); });
}

// Marks edges of this outline that run along a contour of o within tol. Old marks are cleared
// first, so the marks describe the latest call only. The voids of o are matched too, since this
// outline may lie in a hole of o; the voids of this polygon are not marked.
void CZandroPoly::MarkCommonEdges(const CZandroPoly& o, int tol)
{
    if (!m_pOutline)
        return;
    m_pOutline->ClearMarks();
    if (o.m_pOutline)
        m_pOutline->MarkCommon(*o.m_pOutline, tol);
    for (auto* v = o.m_Voids.GetStart(); v; v = o.m_Voids.GetNext(v))
        m_pOutline->MarkCommon(*v->Obj(), tol);
}

// ---------------------------------------------------------------- derived polygons

CZandroPoly* CZandroPoly::Copy(const CZandroPt& offset) const
{
    // The caller owns the new polygon. The negative flag is carried over here, whereas CopyOutline
    // and Scale leave it as the constructor sets it.
    CZandroPoly* p = new CZandroPoly;
    if (m_pOutline)
        p->m_pOutline = m_pOutline->Copy(offset);
    for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v))
        p->m_Voids.Add(v->Obj()->Copy(offset));
    p->m_bNegative = m_bNegative;
    return p;
}

CZandroPoly* CZandroPoly::CopyOutline() const
{
    CZandroPoly* p = new CZandroPoly;
    if (m_pOutline)
        p->m_pOutline = m_pOutline->Copy(CZandroPt(0, 0));
    return p;
}

// Returns null when there is no outline or the outline cannot be scaled. A void whose scaling
// yields nothing is simply left out, so the result can have fewer voids than the source.
CZandroPoly* CZandroPoly::Scale(const CZandroPt& amount, const CZandroPt& c) const
{
    if (!m_pOutline)
        return nullptr;
    CZandroPEdgeList* o = m_pOutline->Scale(amount, c);
    if (!o)
        return nullptr;
    CZandroPoly* p = new CZandroPoly(o, false);
    for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v))
        if (CZandroPEdgeList* sv = v->Obj()->Scale(amount, c))
            p->m_Voids.Add(sv);
    return p;
}

CZandroPoly* CZandroPoly::Scale(const CZandroPt& amount) const
{
    if (!m_pOutline)
        return nullptr;
    const CZandroRect b = m_pOutline->BBox();
    // The sum is formed in double because minX + maxX can exceed the int range for a polygon far
    // from the origin.
    const CZandroPt c(ZTrunc(((double)b.minX + b.maxX) * 0.5), ZTrunc(((double)b.minY + b.maxY) * 0.5));
    return Scale(amount, c);
}

// Scans the polygon with horizontal lines and returns the stretches that lie inside as edges. The
// tree supplies the crossings. The caller owns both the list and its edges; null means there is
// nothing to draw.
TZandroList<CZandroPEdge*>* CZandroPoly::FillHoriz(int pitch, int minGap, CZandroEdgeTree* tree, bool aligned) const
{
    if (pitch <= 0)
        ZandroFail();  // a step of zero would never end
    if (!m_pOutline || m_pOutline->IsEmpty() || !tree)
        return nullptr;
    auto* result = new TZandroList<CZandroPEdge*>;
    CZandroRect scanBox = tree->GetBox();
    // Each scan line starts and ends 100 units beyond the outline, so the scratch graph needs a
    // margin larger than that to hold its end points.
    scanBox.Expand(200);
    CZandroNodeTree scanNodes(2, scanBox, nullptr, nullptr);
    CZandroEdgeTree scanTree(2, scanBox, nullptr, &scanNodes);
    // The two scratch trees refer to each other: the edge tree takes the node tree when it is
    // built, and the node tree is told of the edge tree here, before any scan line is generated.
    scanNodes.AddEdgeTreePtr(&scanTree);
    const CZandroRect b = m_pOutline->BBox();
    // Starting and ending outside the outline makes the crossings along a line alternate between
    // entering and leaving, which the pairing below depends on.
    const long long x1 = (long long)b.minX - 100, x2 = (long long)b.maxX + 100;
    long long y0;
    if (aligned)
        y0 = b.minY >= 0 ? ((long long)b.minY / pitch + 1) * pitch : ((long long)b.minY / pitch) * pitch;
    else
        y0 = (long long)b.minY + (((long long)b.maxY - b.minY) % pitch) / 2;
    TZandroList<CZandroPt*> pts;
    try {
        for (long long y = y0; y < b.maxY; y += pitch) {
            tree->GenFillLinePtList(scanNodes, scanTree, (int)x1, (int)x2, (int)y, &pts);
            DeleteSmallOffPairs(&pts, minGap);
            for (auto* n = pts.GetStart(); n; n = pts.GetNext(n)) {
                auto* m = pts.GetNext(n);
                if (!m)
                    break;
                result->Add(new CZandroPEdge(*n->Obj(), *m->Obj(), false, false, nullptr));
                // Together with the loop's own step this moves on by two points, so points 0 and 1
                // form one stretch and 2 and 3 the next. A last point without a partner is
                // dropped.
                n = m;
            }
            // The same list serves each scan line, so it must be emptied here; points left over
            // would be paired with those of the next line.
            while (CZandroPt* p = pts.PopObj())
                delete p;
        }
    } catch (...) {
        // The lists hold raw pointers, so an exception from the scan has to free both the points
        // and the edges gathered so far before it is passed on.
        while (CZandroPt* p = pts.PopObj())
            delete p;
        result->DeleteAll();
        delete result;
        throw;
    }
    if (result->IsEmpty()) {
        delete result;
        return nullptr;
    }
    return result;
}

// Starts at the centre of the bounding box and, while that lies outside the polygon or in a void,
// moves halfway towards the first vertex. The result can be a point on or next to that vertex, so
// it is not promised to be strictly inside. Without edges it is (0, 0).
CZandroPt CZandroPoly::GetPtIn() const
{
    if (!m_pOutline || m_pOutline->IsEmpty())
        return CZandroPt(0, 0);
    const CZandroRect b = m_pOutline->BBox();
    CZandroPt c(ZTrunc(((double)b.minX + b.maxX) * 0.5), ZTrunc(((double)b.minY + b.maxY) * 0.5));
    const CZandroPt first = m_pOutline->GetStartPt();
    // Halving the distance to the first vertex reaches it within 64 steps.
    for (int guard = 0; guard < 70; ++guard) {
        if (PointInPoly(&c))
            return c;
        if (std::llabs((long long)c.x - first.x) <= 2 && std::llabs((long long)c.y - first.y) <= 2)
            return c;
        c = SegMidPt(c, first);
    }
    return first;
}

// ---------------------------------------------------------------- transforms

void CZandroPoly::Move(const CZandroPt& p)
{
    EachContour(m_pOutline, m_Voids, [&](CZandroPEdgeList* c) { c->Move(p); });
}

void CZandroPoly::OffSet(const CZandroPt& p)
{
    EachContour(m_pOutline, m_Voids, [&](CZandroPEdgeList* c) { c->OffSet(p); });
}

void CZandroPoly::Rotate(const CZandroPt& c, double angle, bool cw)
{
    EachContour(m_pOutline, m_Voids, [&](CZandroPEdgeList* k) { k->Rotate(c, angle, cw); });
}

void CZandroPoly::Rotate(double angle, bool cw) { Rotate(CZandroPt(0, 0), angle, cw); }

void CZandroPoly::Mirror(bool inXAxis)
{
    EachContour(m_pOutline, m_Voids, [&](CZandroPEdgeList* c) { c->Mirror(inXAxis); });
}

// ---------------------------------------------------------------- distances

double CZandroPoly::ClosestEdge(const CZandroPt& p, CZandroPEdge*& edge) const
{
    return m_pOutline ? m_pOutline->ClosestEdge(p, edge) : kZandroNoDist;
}

double CZandroPoly::ClosestExteriorVtx(const CZandroPt& p, CZandroPt& out) const
{
    return m_pOutline ? m_pOutline->ClosestVtx(p, out) : kZandroNoDist;
}

double CZandroPoly::ClosestExteriorVtx(const CZandroPoly& o, CZandroPt& onThis, CZandroPt& onOther) const
{
    double best = kZandroNoDist;
    if (!m_pOutline || !o.m_pOutline)
        return best;
    bool have = false;
    for (auto* n = m_pOutline->GetStart(); n; n = m_pOutline->GetNext(n)) {
        const CZandroPt& V = n->Obj()->GetStart();
        CZandroPt C;
        const double dv = o.m_pOutline->ClosestVtx(V, C);
        // Distances within 10 of the best count as ties, and the vertex with the larger DDistSq
        // wins, so the choice does not hang on which vertex the outline starts with. A tie
        // replaces the points but not best: after 100, a tie at 95 still returns 100.
        if (have && std::fabs(dv - best) < 10.0) {
            if (V.DDistSq() > onThis.DDistSq()) {
                onThis = V;
                onOther = C;
            }
        } else if (dv < best) {
            best = dv;
            onThis = V;
            onOther = C;
            have = true;
        }
    }
    return best;
}

// Signed distance from p to the polygon. It is positive when p is outside or in a void, 0 within
// 10 units of a contour, and negative when p is inside the material, with out as the nearest
// contour point. Without an outline it is kZandroNoDist and out stays untouched.
double CZandroPoly::DDist(const CZandroPt& p, CZandroPt& out) const
{
    if (!m_pOutline || m_pOutline->IsEmpty())
        return kZandroNoDist;
    CZandroPt q;
    double d = m_pOutline->DDist(p, q);
    if (d <= 10.0) {
        out = p;
        return 0.0;
    }
    if (m_pOutline->PointIn(p, false) == Zandro_OUTSIDE) {
        out = q;
        return d;
    }
    for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v)) {
        CZandroPt qv;
        const double dv = v->Obj()->DDist(p, qv);
        if (dv <= 10.0) {
            out = qv;
            return 0.0;
        }
        // Only a void nearer than anything so far needs the inside test, because a point in a void
        // meets that void's edge before any other contour. With the outline 500 away and a void
        // edge 120 away, the result is 120 if p is in the void and -120 if it is not.
        if (dv < d) {
            q = qv;
            d = dv;
            if (v->Obj()->PointIn(p, true) == Zandro_INSIDE) {
                out = q;
                return dv;
            }
        }
    }
    out = q;
    return -d;
}

double CZandroPoly::DDist(const CZandroPt& a, const CZandroPt& b, CZandroPt& onOutline, CZandroPt& onLine) const
{
    return m_pOutline ? m_pOutline->DDist(a, b, onOutline, onLine) : kZandroNoDist;
}

// Expects both polygons to have an outline, as neither is checked here; DDist and Touching do that
// first. They call it on the polygon whose box lies within the box of o. A positive result is a
// clearance, 0 is contact within 10 units and a negative result is overlap.
double CZandroPoly::DDist2ContainedPoly(const CZandroPoly& o, CZandroPt& onThis, CZandroPt& onOther) const
{
    CZandroPt p, q;
    double d = m_pOutline->DDist(o.m_pOutline, p, q);
    if (d <= 10.0) {
        onThis = onOther = p;
        return 0.0;
    }
    // A box within a box does not mean a contour within a contour: this polygon may sit in a notch
    // of o. If its nearest point is outside the outline of o, the two are apart and the outline
    // distance stands.
    if (o.m_pOutline->PointIn(p, false) == Zandro_OUTSIDE) {
        onThis = p;
        onOther = q;
        return d;
    }
    for (auto* v = o.m_Voids.GetStart(); v; v = o.m_Voids.GetNext(v)) {
        CZandroRect mine = m_pOutline->BBox();
        // A void whose box is already at least d away cannot give a shorter distance, so the
        // costly contour comparison is skipped.
        if (mine.Relation(v->Obj()->BBox()) == Zandro_APART && mine.DDist(v->Obj()->BBox()) >= d)
            continue;
        CZandroPt pv, qv;
        const double dv = m_pOutline->DDist(v->Obj(), pv, qv);
        if (dv <= 10.0) {
            onThis = onOther = pv;
            return 0.0;
        }
        if (dv < d) {
            p = pv;
            q = qv;
            d = dv;
            // This polygon sits in a void of o, so the gap to the edge of the void is a real
            // clearance and is returned as positive.
            if (v->Obj()->PointIn(pv, true) == Zandro_INSIDE) {
                onThis = p;
                onOther = q;
                return dv;
            }
        }
    }
    onThis = p;
    onOther = q;
    return -d;
}

double CZandroPoly::DDist(const CZandroPoly& o, CZandroPt& onThis, CZandroPt& onOther) const
{
    if (!m_pOutline || !o.m_pOutline || m_pOutline->IsEmpty() || o.m_pOutline->IsEmpty())
        return kZandroNoDist;
    CZandroRect mine = m_pOutline->BBox();
    const Zandro_RELATION rel = mine.Relation(o.m_pOutline->BBox());
    if (rel == Zandro_WITHIN)
        return DDist2ContainedPoly(o, onThis, onOther);
    // The roles are swapped, and so are the output points, so that onThis still lies on this
    // polygon.
    if (rel == Zandro_HOLDS)
        return o.DDist2ContainedPoly(*this, onOther, onThis);
    return m_pOutline->DDist(o.m_pOutline, onThis, onOther);
}

// The output points come in the opposite order to DDist: the one on the other polygon first. Only
// the outlines count. The sign is negative when the nearest point of o lies inside this outline.
double CZandroPoly::DDistEdge2Edge(const CZandroPoly& o, CZandroPt& onOther, CZandroPt& onThis) const
{
    if (!m_pOutline || !o.m_pOutline)
        return kZandroNoDist;
    CZandroPt p, q;
    const double d = m_pOutline->DDist(o.m_pOutline, p, q);
    if (d <= 10.0) {
        onThis = onOther = p;
        return 0.0;
    }
    onThis = p;
    onOther = q;
    return m_pOutline->PointIn(q, false) == Zandro_INSIDE ? -d : d;
}

bool CZandroPoly::IsCloserThan(const CZandroPoly& o, int d) const
{
    if (!m_pOutline || !o.m_pOutline)
        return false;
    const CZandroRect a = m_pOutline->BBox(), b = o.m_pOutline->BBox();
    // Cheap rejection by boxes before the exact distance. The sums are widened so that a large d
    // or coordinates near the int limits cannot wrap.
    if ((long long)a.minX > (long long)b.maxX + d || (long long)a.maxX < (long long)b.minX - d ||
        (long long)a.minY > (long long)b.maxY + d || (long long)a.maxY < (long long)b.minY - d)
        return false;
    CZandroPt p, q;
    const double D = DDist(o, p, q);
    // A negative distance means overlap, which counts as closer than any d.
    if (D < 0.0)
        return true;
    return ZRound(D) <= d;
}

// ---------------------------------------------------------------- operations on the resolution

bool CZandroPoly::Equal(const CZandroPoly& o, int tol) const
{
    CZandroPolyList other(o);
    CZandroPolyList* x = other.XOR(this, 3);
    // A null or empty XOR means that no area belongs to just one of the polygons, so the sizing
    // step is not needed.
    bool equal = !x || x->IsEmpty();
    if (!equal) {
        CZandroPolyList* s = x->Size(tol / 2, 6);
        equal = !s || s->IsEmpty();
        delete s;
    }
    delete x;
    return equal;
}

// Works on the signed distances, where overlap is negative. DDist2ContainedPoly returns exactly
// 0.0 for gaps up to 10 units, so the comparison with 0.0 also accepts near contact on those
// paths. Polygons whose boxes are apart never reach the distance code.
bool CZandroPoly::Touching(const CZandroPoly& o) const
{
    if (!m_pOutline || !o.m_pOutline)
        return false;
    CZandroRect a = m_pOutline->BBox();
    const Zandro_RELATION rel = a.Relation(o.m_pOutline->BBox());
    CZandroPt p, q;
    if (rel == Zandro_APART)
        return false;
    if (rel == Zandro_WITHIN)
        return DDist2ContainedPoly(o, p, q) <= 0.0;
    if (rel == Zandro_HOLDS)
        return o.DDist2ContainedPoly(*this, p, q) <= 0.0;
    return m_pOutline->DDist(o.m_pOutline, p, q) <= 0.0;
}

CZandroPolyList* CZandroPoly::ExtractVoids() const
{
    CZandroPolyList* list = new CZandroPolyList;
    for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v)) {
        CZandroPEdgeList* c = v->Obj()->Copy(CZandroPt(0, 0));
        // A void turned into an outline must run the other way. The copy is turned, so the void in
        // this polygon keeps its direction.
        if (c->IsCW())
            c->Reverse();
        list->Add(new CZandroPoly(c, false));
    }
    return list;
}

void CZandroPoly::VoidsToPinHoles(int size, CZandroPolyList& out) const
{
    for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v)) {
        const CZandroRect b = v->Obj()->BBox();
        // Both sides of the box must fit: with size 50, a void of 40 by 60 is passed over. The
        // polygon keeps its voids, and out receives copies.
        if ((long long)b.maxX - b.minX > size || (long long)b.maxY - b.minY > size)
            continue;
        CZandroPEdgeList* c = v->Obj()->Copy(CZandroPt(0, 0));
        if (c->IsCW())
            c->Reverse();
        out.Add(new CZandroPoly(c, false));
    }
}

// Appends new contours to out without clearing it; the caller frees them. The bool tells the
// contour whether it is offset as an outline or as a void. The two distances are separate so that
// either can change without the other.
void CZandroPoly::OffsetBoundaryVoid(int outlineD, int voidD, TZandroList<CZandroPEdgeList*>& out) const
{
    if (!m_pOutline)
        return;
    m_pOutline->Offset(outlineD, false, out);
    for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v))
        v->Obj()->Offset(voidD, true, out);
}

void CZandroPoly::Offset(int d, TZandroList<CZandroPEdgeList*>& out) const { OffsetBoundaryVoid(d, d, out); }

void CZandroPoly::OffsetVoids(int d, TZandroList<CZandroPEdgeList*>& out) const
{
    if (!m_pOutline)
        return;
    // The outline goes in as an unchanged copy, so the list holds a full set of contours that can
    // be freed in the same way.
    out.Add(m_pOutline->Copy(CZandroPt(0, 0)));
    for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v))
        v->Obj()->Offset(d, true, out);
}

// Offsets each contour and resolves the result, since offset contours can cross themselves or each
// other. Returns null when no contour is left, so callers must check; otherwise the caller owns
// the list.
CZandroPolyList* CZandroPoly::Size(int d) const
{
    TZandroList<CZandroPEdgeList*> contours;
    try {
        Offset(d, contours);
    } catch (...) {
        contours.DeleteAll();
        throw;
    }
    if (contours.IsEmpty())
        return nullptr;
    CZandroRect box = GetBBox(contours);
    // The absolute value is taken in long long because negating the smallest int would overflow,
    // and the cap keeps the margin within int.
    box.Expand((int)std::min<long long>(std::llabs((long long)d) + 10, INT_MAX / 4));
    CZandroPolyList* result = new CZandroPolyList(1, box);
    try {
        while (CZandroPEdgeList* c = contours.PopObj()) {
            c->AddFracturedEdges(result->GetEdgeTree(), false);
            delete c;
        }
        result->PolysFromTree(&CZandroPolyList::DeleteNonBoundaryEdges, false);
    } catch (...) {
        // Only contours not yet popped are still in the list; the ones already fed were deleted
        // one by one.
        contours.DeleteAll();
        delete result;
        throw;
    }
    return result;
}

CZandroPolyList* CZandroPoly::OverUnder(int d) const
{
    // The first pass gives a temporary list that is freed when this returns. If nothing survives
    // it, there is nothing to size back and the result is null. UnderOver runs the same two passes
    // with the signs exchanged.
    std::unique_ptr<CZandroPolyList> a(Size(-d));
    if (!a)
        return nullptr;
    return a->Size(d, 6);
}

CZandroPolyList* CZandroPoly::UnderOver(int d) const
{
    std::unique_ptr<CZandroPolyList> a(Size(d));
    if (!a)
        return nullptr;
    return a->Size(-d, 6);
}

// Feeds this polygon forwards and o reversed into one graph and keeps the boundary edges. The
// caller owns the result, which is an empty list rather than null when neither polygon has bounds.
CZandroPolyList* CZandroPoly::Subtract(const CZandroPoly& o) const
{
    CZandroRect box = BBox();
    const CZandroRect ob = o.BBox();
    if (!ob.IsImploded())
        box.Expand(ob);
    if (box.IsImploded())
        return new CZandroPolyList;
    box.Expand(100);
    std::unique_ptr<CZandroPolyList> result(new CZandroPolyList(1, box));
    const_cast<CZandroPoly*>(this)->AddFracturedEdges(result->GetEdgeTree());
    // A polygon whose box does not meet this one cannot take anything away, so its edges are left
    // out. The cast is needed because the feeding methods are not const.
    if (!ob.IsImploded() && BBox().Intersect(ob))
        const_cast<CZandroPoly&>(o).AddFracturedEdgesReversed(result->GetEdgeTree());
    result->PolysFromTree(&CZandroPolyList::DeleteNonBoundaryEdges, false);
    return result.release();
}

CZandroPolyList* CZandroPoly::Subtract(const CZandroPolyList& list) const
{
    CZandroRect box = BBox();
    if (!list.BBox().IsImploded())
        box.Expand(list.BBox());
    if (box.IsImploded())
        return new CZandroPolyList;
    box.Expand(100);
    std::unique_ptr<CZandroPolyList> result(new CZandroPolyList(1, box));
    const_cast<CZandroPoly*>(this)->AddFracturedEdges(result->GetEdgeTree());
    const CZandroRect mine = BBox();
    // All the polygons to remove go into one graph and are resolved once, instead of subtracting
    // them in turn and passing several pieces along.
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n))
        if (!n->Obj()->IsDegenerate() && mine.Intersect(n->Obj()->BBox()))
            n->Obj()->AddFracturedEdgesReversed(result->GetEdgeTree());
    result->PolysFromTree(&CZandroPolyList::DeleteNonBoundaryEdges, false);
    return result.release();
}

CZandroPolyList* CZandroPoly::Intersect(const CZandroPoly& o) const
{
    CZandroRect box = BBox();
    const CZandroRect ob = o.BBox();
    if (!ob.IsImploded())
        box.Expand(ob);
    if (box.IsImploded())
        return new CZandroPolyList;
    box.Expand(100);
    std::unique_ptr<CZandroPolyList> result(new CZandroPolyList(1, box));
    const_cast<CZandroPoly*>(this)->AddFracturedEdges(result->GetEdgeTree());
    // Both polygons go in with the same direction; unlike in Subtract, it is the filter
    // DeleteNonIntersectBoundary that picks out the common area.
    const_cast<CZandroPoly&>(o).AddFracturedEdges(result->GetEdgeTree());
    result->PolysFromTree(&CZandroPolyList::DeleteNonIntersectBoundary, false);
    return result.release();
}

// ---------------------------------------------------------------- clean-up

void CZandroPoly::MergeColinearEdges(int tol)
{
    EachContour(m_pOutline, m_Voids, [&](CZandroPEdgeList* c) { c->MergeColinearEdges(tol); });
}

bool CZandroPoly::Unsegment(int runLength, int tol)
{
    if (!m_pOutline)
        return false;
    bool changed = false;
    // The call stands before changed on purpose. With the operands the other way round, the first
    // contour to change would short-circuit the rest and leave them untreated. UnsegmentCorners
    // does the same.
    EachContour(m_pOutline, m_Voids, [&](CZandroPEdgeList* c) { changed = c->Unsegment(runLength, tol) || changed; });
    return changed;
}

bool CZandroPoly::UnsegmentCorners(int minFacets, int tol)
{
    if (!m_pOutline)
        return false;
    bool changed = false;
    EachContour(m_pOutline, m_Voids,
                [&](CZandroPEdgeList* c) { changed = c->UnsegmentCorners(minFacets, tol) || changed; });
    return changed;
}

CZandroPoly* CZandroPoly::GetRectangle() const
{
    CZandroPEdgeList* r = m_pOutline ? m_pOutline->GetRectangle() : nullptr;
    return r ? new CZandroPoly(r, false) : nullptr;
}

// Stops at the first contour that fails. Contours handled before it have already been through the
// conversion, so after false the polygon may be partly changed. Having no outline counts as
// success.
bool CZandroPoly::RemoveArcs(int radius, int tol)
{
    if (!m_pOutline)
        return true;
    if (!m_pOutline->RemoveArcs(radius, tol))
        return false;
    for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v))
        if (!v->Obj()->RemoveArcs(radius, tol))
            return false;
    return true;
}

bool CZandroPoly::GetRectInfo(CZandroPt& centre, int& width, int& height, double& angle) const
{
    return m_pOutline && !HasVoids() && m_pOutline->GetRectInfo(centre, width, height, angle);
}

// ---------------------------------------------------------------- points inside, panel shape, gaps

CZandroPt CZandroPoly::GetMidPtIn() const
{
    if (!m_pOutline || m_pOutline->IsEmpty())
        return CZandroPt(0, 0);
    CZandroRect box = m_pOutline->BBox();
    box.Expand(200);
    CZandroNodeTree nodes(2, box, nullptr, nullptr);
    CZandroEdgeTree edges(2, box, nullptr, &nodes);
    nodes.AddEdgeTreePtr(&edges);
    // Voids are added along with the outline, so the scan line is also cut at their edges and a
    // stretch across a void is not taken for material.
    const_cast<CZandroPoly*>(this)->AddEdgesNoFracture(&edges);
    const CZandroRect b = m_pOutline->BBox();
    const int y = ZTrunc(((double)b.minY + b.maxY) * 0.5);
    // The ends lie 100 units outside the outline, within the margin of 200 given to the scratch
    // graph. If no usable scan edge can be formed, GetPtIn takes over.
    CZandroNode* a = nodes.FindOrCreateTol(CZandroDPt((double)b.minX - 100, (double)y));
    CZandroNode* z = nodes.FindOrCreateTol(CZandroDPt((double)b.maxX + 100, (double)y));
    if (!a || !z || a == z)
        return GetPtIn();
    // The scan edge joins the scratch graph, which frees it.
    TZandroList<CZandroPt*> pts;
    edges.CreateScanList(new CZandroEdge(a, z), &pts);
    CZandroPt best;
    int bestLen = -1;
    for (auto* n = pts.GetStart(); n; n = pts.GetNext(n)) {
        auto* m = pts.GetNext(n);
        if (!m)
            break;
        const int len = ZRound(n->Obj()->DDist(*m->Obj()));
        if (len > bestLen) {
            bestLen = len;
            // Keeps the middle of the longest inside stretch. Crossings at x = 0, 30, 50 and 120
            // give stretches of 30 and 70, so the point is at x = 85.
            best = n->Obj()->MidPt(*m->Obj());
        }
        n = m;
    }
    while (CZandroPt* p = pts.PopObj())
        delete p;
    return bestLen < 0 ? GetPtIn() : best;
}

CZandroPolyList* CZandroPoly::BuildPanelPoly(const CZandroPt& p1, const CZandroPt& p2) const
{
    if (!m_pOutline || m_pOutline->IsEmpty())
        return new CZandroPolyList;
    // With the two positions this close there is no usable direction between them, so a single
    // copy at p1 stands for the whole shape.
    if (std::llabs((long long)p1.x - p2.x) <= 2 && std::llabs((long long)p1.y - p2.y) <= 2) {
        CZandroPolyList* l = new CZandroPolyList;
        l->Add(Copy(p1));
        return l;
    }
    // Builds the area covered between p1 and p2 from a copy at each end and a four-sided piece
    // that bridges them. tmp holds all of them until the merge, while A and B stay in use here for
    // the distance queries.
    CZandroPolyList tmp;
    CZandroPoly* A = Copy(p1);
    CZandroPoly* B = Copy(p2);
    A->SetNeg(false);
    B->SetNeg(false);
    tmp.Add(A);
    tmp.Add(B);
    const CZandroRect box = m_pOutline->BBox();
    const int L = std::max(box.Width(), box.Height());
    const CZandroPt E1 = ProjEndPt(p2, p1, L), E2 = ProjEndPt(p1, p2, L);
    const CZandroPt Q1 = E1.Rotate(p1, 90.0, true), Q3 = E1.Rotate(p1, 90.0, false);
    const CZandroPt Q2 = E2.Rotate(p2, 90.0, false), Q4 = E2.Rotate(p2, 90.0, true);
    CZandroPt a1, b1, a2, b2, on;
    // The outline point nearest to each flank line becomes a corner of the bridge.
    A->GetOutline()->DDist(Q1, Q2, a1, on);
    B->GetOutline()->DDist(Q1, Q2, b1, on);
    B->GetOutline()->DDist(Q3, Q4, b2, on);
    A->GetOutline()->DDist(Q3, Q4, a2, on);
    // The order runs along one flank and back along the other; any other order would make the
    // sides cross.
    const CZandroPt quad[4] = {a1, b1, b2, a2};
    CZandroPEdgeList* c = new CZandroPEdgeList(quad, 4);
    if (c->IsCW())
        c->Reverse();
    // A bridge that is not a usable contour is dropped, and the merge then works on the two copies
    // alone.
    if (c->IsBad())
        delete c;
    else
        tmp.Add(new CZandroPoly(c, false));
    return tmp.Merge(3);
}

// Finds the closest vertex pair of the two outlines, leaving out those on the side of the known
// gap a-b. out1 lies on this polygon and out2 on o; both stay untouched if no pair qualifies.
void CZandroPoly::Find2ndGap(const CZandroPoly& o, const CZandroPt& a, const CZandroPt& b, CZandroPt& out1,
                             CZandroPt& out2) const
{
    if (!m_pOutline || !o.m_pOutline)
        return;
    const CZandroPt M = a.MidPt(b);
    const CZandroPt O(0, 0);
    // A segment from the origin through the middle of the known gap and well past it. A pair whose
    // connection crosses it belongs to that gap.
    const CZandroPt X = ProjEndPt(O, M, 3.0 * M.DDist());
    double best = DBL_MAX;
    bool have = false;
    for (auto* n = m_pOutline->GetStart(); n; n = m_pOutline->GetNext(n)) {
        const CZandroPt& V = n->Obj()->GetStart();
        CZandroPt C;
        const double dv = o.m_pOutline->ClosestVtx(V, C);
        const bool near = have && std::fabs(dv - best) <= 10.0;
        if (!(dv < best || near))
            continue;
        CZandroPt x1, x2;
        // The crossing test comes before best is updated, so a rejected pair cannot hide a longer
        // one that is valid.
        if (SegXSeg(V, C, O, X, x1, x2) != 0)
            continue;
        if (near) {
            if (V.DDistSq() > out1.DDistSq()) {
                out1 = V;
                out2 = C;
            }
        } else {
            out1 = V;
            out2 = C;
            best = dv;
            have = true;
        }
    }
}

namespace {
// The first run of unmarked edges: its first and last nodes; false when every edge is marked
// or none is.
template <class LNT>
bool UnmarkedRun(CZandroPEdgeList& c, LNT*& first, LNT*& last)
{
    bool anyMarked = false, anyUnmarked = false;
    for (auto* n = c.GetFirst(); n; n = c.GetNext(n))
        (n->Obj()->GetMark() ? anyMarked : anyUnmarked) = true;
    if (!anyMarked || !anyUnmarked)
        return false;
    // The node list has two ends but the contour is closed, so stepping wraps round at both.
    auto next = [&](LNT* n) { return c.GetNext(n) ? c.GetNext(n) : c.GetFirst(); };
    auto prev = [&](LNT* n) { return c.GetPrev(n) ? c.GetPrev(n) : c.GetLast(); };
    first = c.GetFirst();
    if (first->Obj()->GetMark()) {
        while (first->Obj()->GetMark())
            first = next(first);
    } else {
        // The list may start in the middle of a run, so its beginning is looked for backwards.
        // With edges U U M M U, where M is marked, the run starts at the fifth edge and ends at
        // the second. The loops end because both kinds of edge are known to exist.
        while (!prev(first)->Obj()->GetMark())
            first = prev(first);
    }
    last = first;
    while (!next(last)->Obj()->GetMark())
        last = next(last);
    return true;
}
}  // namespace

// Takes this polygon as a pocket beside the copper: edges shared with the copper are marked, and
// the unmarked ones form its opening. Returns true when the pocket is sharp or deep enough for its
// opening. It overwrites the marks of this outline, so it is not const.
bool CZandroPoly::ValidAcidTrap(double ratio, double maxAngle, const CZandroPoly& copper)
{
    if (!m_pOutline || m_pOutline->IsEmpty() || ratio <= 0.0)
        return false;
    MarkCommonEdges(copper, 10);
    CZandroPEdgeList& c = *m_pOutline;
    using LN = CZandroPEdgeList::LN;
    auto next = [&](LN* n) { return c.GetNext(n) ? c.GetNext(n) : c.GetFirst(); };
    if (c.NumEdges() == 3) {
        LN* open = nullptr;
        int unmarked = 0;
        for (LN* n = c.GetFirst(); n; n = c.GetNext(n))
            if (!n->Obj()->GetMark()) {
                open = n;
                ++unmarked;
            }
        if (unmarked != 1)
            return false;
        // In a triangle A-B-C with open edge A-B, the next edge is B-C and its end C is the corner
        // opposite the opening.
        const CZandroPt apex = next(open)->Obj()->GetEnd();
        const double sweep = (open->Obj()->GetStart() - apex).Sweep(open->Obj()->GetEnd() - apex, false);
        // The sweep may go round the outside of the corner, depending on the winding: 310 degrees
        // stands for an interior angle of 50.
        const double interior = std::min(sweep, 360.0 - sweep);
        return interior <= maxAngle + 0.5;
    }
    LN *first = nullptr, *last = nullptr;
    if (!UnmarkedRun(c, first, last))
        return false;
    // A second opening: an unmarked edge between the run's end and its start.
    for (LN* n = next(last); n != first; n = next(n))
        if (!n->Obj()->GetMark())
            return false;
    const CZandroPt m1 = first->Obj()->GetStart(), m2 = last->Obj()->GetEnd();
    // The depth that must be exceeded. An opening 100 wide with ratio 2 gives 50, so one vertex
    // more than 50 from the line m1-m2 is enough. The check on ratio at the top guards this
    // division.
    const double limit = m1.DDist(m2) / ratio;
    int seen = 0;
    for (LN* n = next(last); n != first; n = next(n)) {
        // The first marked edge starts at m2, which lies on the opening itself and has no depth.
        if (++seen == 1)
            continue;
        CZandroPt q;
        if (PtDDSeg(n->Obj()->GetStart(), m1, m2, q) > limit)
            return true;
    }
    return false;
}

bool CZandroPoly::ValidSliver(const CZandroPoly& copper)
{
    if (!m_pOutline || m_pOutline->IsEmpty())
        return false;
    MarkCommonEdges(copper, 10);
    CZandroPEdgeList& c = *m_pOutline;
    using LN = CZandroPEdgeList::LN;
    auto next = [&](LN* n) { return c.GetNext(n) ? c.GetNext(n) : c.GetFirst(); };
    LN *first = nullptr, *last = nullptr;
    if (!UnmarkedRun(c, first, last))
        return false;
    for (LN* n = next(last); n != first; n = next(n))
        if (!n->Obj()->GetMark())
            return true;
    const CZandroPt P1 = first->Obj()->GetStart(), P2 = last->Obj()->GetEnd();
    int marked = 0;
    for (LN* n = next(last); n != first; n = next(n))
        ++marked;
    double best = -1.0;
    CZandroPt S;
    // With several marked edges the tip is looked for among the vertices between them: the one
    // with the largest summed distance to P1 and P2. The first edge is skipped because it starts
    // at P2.
    if (marked > 1) {
        int k = 0;
        for (LN* n = next(last); n != first; n = next(n)) {
            if (++k == 1)
                continue;
            const CZandroPt v = n->Obj()->GetStart();
            const double sum = v.DDist(P1) + v.DDist(P2);
            if (sum > best) {
                best = sum;
                S = v;
            }
        }
        return (P1 - S).Sweep(P2 - S, false) < 40.0;
    }
    // One marked and one unmarked edge leave no vertex apart from P1 and P2, so there is no tip to
    // measure.
    if (first == last)
        return false;
    // With a single marked edge the tip must lie on the open side, so the vertices inside the
    // unmarked run are searched. The end of the last edge is P2 and is left out.
    for (LN* n = first; n != last; n = next(n)) {
        const CZandroPt v = n->Obj()->GetEnd();
        const double sum = v.DDist(P1) + v.DDist(P2);
        if (sum > best) {
            best = sum;
            S = v;
        }
    }
    // The operands are exchanged compared with the marked case because the contour now passes S
    // from P1 to P2. In both cases the sweep goes from the point after S to the point before it.
    return (P2 - S).Sweep(P1 - S, false) < 40.0;
}
