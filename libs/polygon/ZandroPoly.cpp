/*
 * Builds polygons from circles, rectangles, tracks, arcs or point arrays, and feeds their contours
 * to the edge graph that the boolean operations work on. A polygon owns its outline and voids:
 * copying duplicates them, assignment empties the source, and the destructor deletes them. Several
 * constructors drop a contour that tests bad, so a constructed polygon can have a null outline,
 * which later code has to check for.
 */
#include "libs/polygon/ZandroPoly.h"

#include <cmath>
#include <vector>

#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroShapes.h"

#include "libs/polygon/ZandroFail.h"

ZANDRO_POOL_DEFINE(CZandroPoly, 1000)
ZANDRO_POOL_DEFINE(CZandroPolyList, 500)

CZandroPoly::CZandroPoly(const CZandroPt& centre, int radius, int innerRadius)
    : m_pOutline(new CZandroPEdgeList(radius, centre))
{
    if (innerRadius >= 11) {
        CZandroPEdgeList* inner = new CZandroPEdgeList(innerRadius, centre);
        inner->Reverse();
        m_Voids.Add(inner);
    }
}

CZandroPoly::CZandroPoly(const CZandroPoly& o)
{
    if (o.m_pOutline)
        m_pOutline = o.m_pOutline->Copy(CZandroPt(0, 0));
    for (auto* v = o.m_Voids.GetStart(); v; v = o.m_Voids.GetNext(v))
        m_Voids.Add(v->Obj()->Copy(CZandroPt(0, 0)));
}

namespace {
// Takes ownership of c: a bad contour is deleted here, so callers must keep only the returned
// pointer.
CZandroPEdgeList* GoodOrNull(CZandroPEdgeList* c)
{
    if (c && c->IsBad()) {
        delete c;
        return nullptr;
    }
    return c;
}
}  // namespace

CZandroPoly::CZandroPoly(const CZandroRect& r)
{
    const CZandroPt pts[4] = {{r.minX, r.minY}, {r.maxX, r.minY}, {r.maxX, r.maxY}, {r.minX, r.maxY}};
    m_pOutline = GoodOrNull(new CZandroPEdgeList(pts, 4));
}

CZandroPoly::CZandroPoly(const CZandroPt* pts, int count) { m_pOutline = GoodOrNull(new CZandroPEdgeList(pts, count)); }

CZandroPoly::CZandroPoly(const CZandroPt& start, const CZandroPt& end, int width)
{
    m_pOutline = GoodOrNull(MakeLineEdges(start, end, width / 2));
}

CZandroPoly::CZandroPoly(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, bool cw, int width)
{
    const int hw = width / 2;
    // Widened to long long because the difference of two far-apart int coordinates could overflow.
    if (std::abs((long long)s.x - e.x) <= 10 && std::abs((long long)s.y - e.y) <= 10) {
        const int r = c.Dist(s);
        m_pOutline = new CZandroPEdgeList(r + hw, c);
        // Radius 100 with width 60 gives an outer circle of 130 and a void of 70; radius 40 leaves
        // an inner radius of 10, so the result is a solid disc.
        if (r - hw >= 11) {
            CZandroPEdgeList* v = new CZandroPEdgeList(r - hw, c);
            v->Reverse();
            m_Voids.Add(v);
        }
        return;
    }
    // The builder only sweeps counter-clockwise, so a clockwise arc is passed with its ends
    // swapped: s to e clockwise covers the same points as e to s counter-clockwise.
    m_pOutline =
        GoodOrNull(cw ? MakeRndCCWArcEdges(c, e, s, c.Dist(s), width) : MakeRndCCWArcEdges(c, s, e, c.Dist(s), width));
}

CZandroPoly::CZandroPoly(const CZandroPt& c, int width, int height, double angle)
{
    const int hw = width / 2, hh = height / 2;
    CZandroPt pts[4] = {{hw, hh}, {-hw, hh}, {-hw, -hh}, {hw, -hh}};
    if (std::fabs(angle) > kZandroEps)
        RotatePtArray(pts, 4, angle);
    for (auto& p : pts)
        p += c;
    // A negative width or height turns the corner order clockwise, which shows as a negative area;
    // reversing restores the outline's winding.
    CZandroPEdgeList* o = new CZandroPEdgeList(pts, 4);
    if (o->Area() < 0.0)
        o->Reverse();
    m_pOutline = GoodOrNull(o);
}

CZandroPoly& CZandroPoly::operator=(CZandroPoly& o)
{
    // Without this test, self-assignment would delete the very outline it is about to take.
    if (this == &o)
        return *this;
    delete m_pOutline;
    m_Voids.DeleteAll();
    m_pOutline = o.ReleaseOutline();
    m_Voids += o.m_Voids;
    m_bNegative = o.m_bNegative;
    m_nNet = o.m_nNet;
    m_dScratch = o.m_dScratch;
    return *this;
}

CZandroPoly::~CZandroPoly()
{
    delete m_pOutline;
    m_Voids.DeleteAll();
}

CZandroRect CZandroPoly::BBox() const
{
    if (m_pOutline)
        return m_pOutline->BBox();
    // With no outline the box stays imploded; voids are not consulted.
    CZandroRect r;
    r.SetImploded();
    return r;
}

void CZandroPoly::AddToGraph(CZandroEdgeTree* tree) const
{
    if (!tree)
        return;
    CZandroNodeTree* nodes = tree->GetRoot()->GetNodeTree();
    if (!nodes)
        ZandroFail();
    auto feed = [&](const CZandroPEdgeList* c) {
        if (!c)
            return;
        for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
            const CZandroPEdge* pe = n->Obj();
            // Ends are looked up with a tolerance, so contours that nearly meet share a node.
            CZandroNode* a = nodes->FindOrCreateTol(CZandroDPt(pe->GetStart()));
            CZandroNode* b = nodes->FindOrCreateTol(CZandroDPt(pe->GetEnd()));
            if (!a || !b)
                ZandroFail();
            // Must come before the a == b test: a full circle starts and ends on one node and
            // would otherwise be dropped.
            if (pe->IsArc() && pe->IsSweepGr180()) {
                // Arcs beyond a half turn enter the graph as two pieces.
                CZandroNode* m = nodes->FindOrCreateTol(CZandroDPt(pe->MidPoint()));
                if (!m)
                    ZandroFail();
                const CZandroDPt ctr(*pe->GetCenter());
                const bool cw = m_bNegative ? !pe->IsCW() : pe->IsCW();
                // Reversal needs both the ends and the sweep flipped: counter-clockwise a, m, b
                // becomes clockwise b, m, a.
                if (m_bNegative) {
                    if (m != b)
                        tree->AddEdge(new CZandroEdge(b, m, ctr, true, cw));
                    if (a != m)
                        tree->AddEdge(new CZandroEdge(m, a, ctr, true, cw));
                } else {
                    if (a != m)
                        tree->AddEdge(new CZandroEdge(a, m, ctr, true, cw));
                    if (m != b)
                        tree->AddEdge(new CZandroEdge(m, b, ctr, true, cw));
                }
                continue;
            }
            // An edge whose ends fell on the same node has no length left in the graph.
            if (a == b)
                continue;
            tree->AddEdge(new CZandroEdge(pe, a, b, m_bNegative));
        }
    };
    feed(m_pOutline);
    for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v))
        feed(v->Obj());
}
