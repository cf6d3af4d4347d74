// Contours: construction, transforms, measures and queries; feeding into the edge graph.
#include <cfloat>
#include <cmath>
#include <vector>

#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroFail.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroNode.h"
#include "libs/polygon/ZandroNodeTree.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPointIn.h"

namespace {
// Compares per axis, not by distance: (0,0) and (2,-2) match although they are about 2.8 apart,
// while (0,0) and (3,0) do not. The subtraction is done in long long so that coordinates at
// opposite ends of the int range cannot overflow.
bool Within2(const CZandroPt& a, const CZandroPt& b)
{
    return std::llabs((long long)a.x - b.x) <= 2 && std::llabs((long long)a.y - b.y) <= 2;
}
}  // namespace

// ---------------------------------------------------------------- construction

CZandroPEdgeList::CZandroPEdgeList(int width, int height)
{
    m_Box.SetImploded();
    const int a = width / 2, b = height / 2;
    // The taller shape gets its round ends at top and bottom. For 100 by 200, a is 50, b is 100
    // and c is 50: a counter-clockwise arc runs from (50,50) to (-50,50) about (0,50), a line goes
    // down to (-50,-50), a second arc runs to (50,-50) about (0,-50), and the last edge leads back
    // to the start. Halves are integer divisions, so an odd size loses one unit.
    if (width <= height) {
        const int c = b - a;
        const CZandroPt c1(0, c), c2(0, -c);
        Add1stEdge(CZandroPt(a, c), CZandroPt(-a, c), true, false, &c1);
        AddEdge(CZandroPt(-a, -c), false, false, nullptr);
        AddEdge(CZandroPt(a, -c), true, false, &c2);
        AddLastEdge(false, false, nullptr);
    } else {
        const int c = a - b;
        const CZandroPt c1(c, 0), c2(-c, 0);
        Add1stEdge(CZandroPt(c, -b), CZandroPt(c, b), true, false, &c1);
        AddEdge(CZandroPt(-c, b), false, false, nullptr);
        AddEdge(CZandroPt(-c, -b), true, false, &c2);
        AddLastEdge(false, false, nullptr);
    }
}

// Copies src with its arcs replaced by chords of step degrees. Lines, and arcs too when step is
// zero or negative, are copied as they are but start unmarked. A null src gives an empty contour.
CZandroPEdgeList::CZandroPEdgeList(const CZandroPEdgeList* src, double step)
{
    m_Box.SetImploded();
    if (!src)
        return;
    for (LN* n = src->GetStart(); n; n = src->GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        if (!e->IsArc() || step <= 0.0) {
            CZandroPEdge* c = new CZandroPEdge(*e);
            c->ClearMark();
            AppendEdge(c);
            continue;
        }
        const double sweep = e->Sweep();
        // prev is the end of the last chord emitted. With a sweep of 90 and a step of 30, the loop
        // emits chords to 30 and 60 degrees and the line after it covers the rest, so the chain
        // finishes exactly on the arc's own end.
        CZandroPt prev = e->GetStart();
        // The number of chords is bounded by 360 / step even for a tiny step.
        for (double k = step; k < sweep; k += step) {
            // Rotates the arc's start by the whole angle k instead of turning prev by one step, so
            // the rounding of one point is not carried into the next.
            const CZandroPt next = e->GetStart().Rotate(*e->GetCenter(), k, e->IsCW());
            // On a small radius neighbouring points can round to the same place. Skipping them
            // without moving prev avoids zero-length chords and leaves no gap.
            if (next.IsAt(prev) || next.IsAt(e->GetEnd()))
                continue;
            AppendEdge(new CZandroPEdge(prev, next, false, false, nullptr));
            prev = next;
        }
        if (!prev.IsAt(e->GetEnd()))
            AppendEdge(new CZandroPEdge(prev, e->GetEnd(), false, false, nullptr));
    }
}

CZandroPEdgeList* CZandroPEdgeList::Copy(const CZandroPt& offset) const
{
    CZandroPEdgeList* c = new CZandroPEdgeList;
    for (LN* n = GetStart(); n; n = GetNext(n))
        c->AppendEdge(n->Obj()->Copy(offset));
    return c;
}

// An edge whose own Scale yields null is left out. If none survives, the empty contour is freed
// and null returned, so callers must test the result; otherwise they own it.
CZandroPEdgeList* CZandroPEdgeList::Scale(const CZandroPt& amount, const CZandroPt& c) const
{
    CZandroPEdgeList* out = new CZandroPEdgeList;
    for (LN* n = GetStart(); n; n = GetNext(n))
        if (CZandroPEdge* e = n->Obj()->Scale(amount, c))
            out->AppendEdge(e);
    if (out->IsEmpty()) {
        delete out;
        return nullptr;
    }
    return out;
}

void CZandroPEdgeList::Add1stEdge(const CZandroEdge* e)
{
    if (!e)
        return;
    const CZandroPt c = e->GetCenterPEPt();
    AppendEdge(new CZandroPEdge(e->GetStartPEPt(), e->GetEndPEPt(), e->IsArc(), e->IsCW(), e->IsArc() ? &c : nullptr));
}

void CZandroPEdgeList::AddEdge(const CZandroEdge* e)
{
    if (!e)
        return;
    // Only the first edge contributes its start point. For later ones just the end is passed on,
    // so edges have to be added in chain order.
    if (IsEmpty()) {
        Add1stEdge(e);
        return;
    }
    const CZandroPt c = e->GetCenterPEPt();
    AddEdge(e->GetEndPEPt(), e->IsArc(), e->IsCW(), e->IsArc() ? &c : nullptr);
}

void CZandroPEdgeList::AddLastEdge(const CZandroEdge* e)
{
    if (!e || IsEmpty())
        return;
    const CZandroPt c = e->GetCenterPEPt();
    AddLastEdge(e->IsArc(), e->IsCW(), e->IsArc() ? &c : nullptr);
}

void CZandroPEdgeList::Insert(CZandroPEdge* e, LN* after)
{
    if (!e || !after)
        return;
    m_Edges.Insert(e, after);
}

void CZandroPEdgeList::DeleteEdge(LN* n)
{
    if (!n)
        return;
    // The edge has to go first, because it is reached through the node. m_Box is not recomputed
    // here and may stay larger than the remaining edges until SetBBox runs.
    delete n->Obj();
    m_Edges.DeleteNode(n);
}

// With several edges, this moves the last end onto the first start. A single arc that returns to
// its start is split into two half circles instead; a single line or an open arc is left alone.
void CZandroPEdgeList::Close()
{
    if (IsEmpty())
        return;
    CZandroPEdge* first = GetFirstEdge();
    CZandroPEdge* last = GetLastEdge();
    if (NumEdges() > 1) {
        last->SetEnd(&first->GetStart());
        return;
    }
    if (!first->IsArc() || !Within2(first->GetStart(), first->GetEnd()))
        return;
    // A radius this small would put the opposite point practically on the start, so no split is
    // made.
    if (Within2(first->GetStart(), *first->GetCenter()))
        return;
    const CZandroPt s = first->GetStart(), c = *first->GetCenter();
    // Mirrors the start through the centre: start (10,0) about (0,0) gives (-10,0). Doubling the
    // centre could leave the int range, hence the long long arithmetic and the saturation.
    const CZandroPt opp(CZandroPt::SatInt(2LL * c.x - s.x), CZandroPt::SatInt(2LL * c.y - s.y));
    first->SetEnd(&opp);
    m_Edges.Add(new CZandroPEdge(opp, s, true, first->IsCW(), &c));
}

void CZandroPEdgeList::SetBBox()
{
    m_Box.SetImploded();
    for (LN* n = GetStart(); n; n = GetNext(n))
        m_Box.Expand(n->Obj()->BBox());
}

// Picks the edge with the smallest start x, then the smallest start y, and makes it the head of
// the list. On equal starts the later edge wins because of the <=. Only start vertices count, so
// an arc bulging further left has no influence, unlike in LeftMost.
void CZandroPEdgeList::SetLowerLeftFirst()
{
    LN* best = nullptr;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        const CZandroPt& p = n->Obj()->GetStart();
        if (!best || p.x < best->Obj()->GetStart().x ||
            (p.x == best->Obj()->GetStart().x && p.y <= best->Obj()->GetStart().y))
            best = n;
    }
    if (best)
        m_Edges.SetHead(best);
}

void CZandroPEdgeList::Move(const CZandroPt& p)
{
    for (LN* n = GetStart(); n; n = GetNext(n))
        n->Obj()->Move(p);
    SetBBox();
}

void CZandroPEdgeList::OffSet(const CZandroPt& p)
{
    for (LN* n = GetStart(); n; n = GetNext(n))
        n->Obj()->OffSet(p);
    // A translation shifts the box by the same amount, so no walk over the edges is needed. An
    // imploded box has no extent to shift and is left as it is.
    if (!m_Box.IsImploded())
        m_Box.OffSet(p);
}

void CZandroPEdgeList::Mirror(bool inXAxis)
{
    for (LN* n = GetStart(); n; n = GetNext(n))
        n->Obj()->Mirror(inXAxis);
    SetBBox();
    // A reflection turns the winding of a contour round, and reversing the edges makes up for it.
    Reverse();
}

void CZandroPEdgeList::Rotate(const CZandroPt& c, double angle, bool cw)
{
    for (LN* n = GetStart(); n; n = GetNext(n))
        n->Obj()->Rotate(c, cw ? -angle : angle);
    // The box is rebuilt from the edges, since turning an axis-parallel box does not give the box
    // of the turned contour.
    SetBBox();
}

void CZandroPEdgeList::Rotate(double angle, bool cw) { Rotate(CZandroPt(0, 0), angle, cw); }

// ---------------------------------------------------------------- measures

bool CZandroPEdgeList::IsClosed() const
{
    if (IsEmpty())
        return false;
    // Tests only the gap between the last and first points, with the tolerance of 2 per axis; gaps
    // between inner edges are not looked at.
    return Within2(GetLastPt(), GetStartPt());
}

double CZandroPEdgeList::Length() const
{
    double l = 0.0;
    for (LN* n = GetStart(); n; n = GetNext(n))
        l += n->Obj()->GetLength(true);
    return l;
}

// One or two edges are decided from the arcs directly, larger contours by the sign of their area,
// where negative means clockwise. Contours without a direction, such as an open single edge or two
// lines, report false.
bool CZandroPEdgeList::IsCW() const
{
    const int n = NumEdges();
    if (n == 0)
        return false;
    const CZandroPEdge* a = GetFirstEdge();
    if (n == 1)
        return a->IsArc() && Within2(a->GetStart(), a->GetEnd()) ? a->IsCW() : false;
    if (n == 2) {
        const CZandroPEdge* b = GetLastEdge();
        if (a->IsArc() != b->IsArc())
            return a->IsArc() ? a->IsCW() : b->IsCW();
        if (!a->IsArc())
            return false;
        if (a->IsCW() == b->IsCW())
            return a->IsCW();
        // Two arcs of opposite direction form a crescent. The outer one, whose box contains the
        // other's, sets the direction; equal boxes enclose nothing that would favour either.
        if (a->BBox() == b->BBox())
            return false;
        return a->BBox().Contains(b->BBox()) ? a->IsCW() : b->IsCW();
    }
    const int sign = AreaSign();
    // Area is consulted only when AreaSign returns 0.
    return sign ? sign < 0 : Area() < 0.0;
}

namespace {
// Winding of the closed contour about p: chords by crossings of the ray to the right of p
// (half-open in y), arcs as their chord plus the circular segment between chord and arc when
// p lies in it. A point on a chord is taken as if moved an infinitesimal step right and up,
// the same convention as the crossing count, so both parts agree. Only edges whose box
// reaches p's row add to it, so any set of edges that holds those gives the same count.
template <class EachEdge>
int Winding(EachEdge eachEdge, const CZandroPt& p)
{
    int wn = 0;
    eachEdge([&](const CZandroPEdge* e) {
        const CZandroPt& a = e->GetStart();
        const CZandroPt& b = e->GetEnd();
        const double ex = (double)b.x - a.x, ey = (double)b.y - a.y;
        // Positive when p lies to the left of a to b. For a=(0,0), b=(0,10), p=(-5,5) it is 50:
        // the edge rises to the right of p, and the count goes up by one.
        double cross = ex * ((double)p.y - a.y) - ey * ((double)p.x - a.x);
        // p is on the chord's line, so the sign is taken for a point moved slightly right, which
        // changes cross by -ey. On a horizontal chord that has no effect, and the move upwards
        // decides through ex.
        if (cross == 0.0)
            cross = ey != 0.0 ? -ey : ex;
        // Including the lower y and excluding the upper one counts a vertex at p's height once.
        // With edges from y 0 to 5 and 5 to 10 and p at y 5, only the second counts. Horizontal
        // chords add nothing.
        if (a.y <= p.y) {
            if (b.y > p.y && cross > 0.0)
                ++wn;
        } else if (b.y <= p.y && cross < 0.0) {
            --wn;
        }
        if (!e->IsArc())
            return;
        const CZandroPt& ctr = *e->GetCenter();
        const double r = e->GetRadius();
        const double dx = (double)p.x - ctr.x, dy = (double)p.y - ctr.y;
        if (dx * dx + dy * dy >= r * r)
            return;
        // A counter-clockwise arc bulges to the right of its chord, a clockwise one to the left.
        // For the half circle from (10,0) to (-10,0) about the origin and p=(0,5), cross is -100,
        // so the segment adds 1, which the horizontal chord alone would have missed.
        if (!e->IsCW() && cross < 0.0)
            ++wn;
        else if (e->IsCW() && cross > 0.0)
            --wn;
    });
    return wn;
}

// On the contour within 10, inside or outside, over the edges eachEdge visits.
template <class EachEdge>
Zandro_SIDE SideOf(EachEdge eachEdge, const CZandroPt& p, int beside = 0)
{
    // Nearness to the border is settled before the winding, so a point within 10 of an edge is on
    // it whichever side it lies. The box test spares the distance calculation for far edges.
    bool on = false;
    CZandroPt q;
    eachEdge([&](const CZandroPEdge* e) {
        if (!on && e->BBox().InTol(p, 10) && e->DDist(p, q) <= 10.0)
            on = true;
    });
    if (on)
        return Zandro_ON;
    // beside is a winding number added to the one counted here, for edges the caller did not pass.
    // Any nonzero total is inside, so the contour's direction does not matter.
    return Winding(eachEdge, p) + beside != 0 ? Zandro_INSIDE : Zandro_OUTSIDE;
}
}  // namespace

Zandro_SIDE CZandroPEdgeList::PointIn(const CZandroPt& p, bool /*cw*/) const
{
    // Relies on m_Box being current: a point outside it is rejected before an edge is looked at.
    if (IsEmpty() || !m_Box.In(p))
        return Zandro_OUTSIDE;
    return SideOf(
        [this](auto&& fn) {
            for (LN* n = GetStart(); n; n = GetNext(n))
                fn(n->Obj());
        },
        p);
}

// Gives PointIn's answer from a subset of c's edges. The subset must hold the edges within 10 of p
// and those reaching p's row, except where beside already carries their winding; c itself supplies
// only the box.
Zandro_SIDE ZandroPointInAmong(const CZandroPEdgeList& c, const CZandroPt& p, const CZandroPEdge* const* edges,
                               size_t n, int beside)
{
    if (c.IsEmpty() || !c.BBox().In(p))
        return Zandro_OUTSIDE;
    return SideOf(
        [edges, n](auto&& fn) {
            for (size_t i = 0; i < n; ++i)
                fn(edges[i]);
        },
        p, beside);
}

namespace {
// Containment by the vertex walk: the first vertex of inner off outer's border decides.
bool VertexWalkContained(const CZandroPEdgeList& outer, const CZandroPEdgeList& inner)
{
    // Vertices on the border say nothing and are skipped. If that holds for the whole of inner, as
    // with two identical contours, the result is false. One vertex can speak for the rest only
    // where the borders do not cross, which is not tested here.
    const bool cw = outer.IsCW();
    for (auto* n = inner.GetStart(); n; n = inner.GetNext(n)) {
        const Zandro_SIDE s = outer.PointIn(n->Obj()->GetStart(), cw);
        if (s == Zandro_INSIDE)
            return true;
        if (s == Zandro_OUTSIDE)
            return false;
    }
    return false;
}
}  // namespace

bool CZandroPEdgeList::Contains(const CZandroPEdgeList* o) const
{
    if (!o || o->IsEmpty() || IsEmpty() || !m_Box.Contains(o->m_Box))
        return false;
    // An edge pair that meets, even by touching, rules containment out. Only after that can a
    // single vertex off the border stand for the whole contour.
    CZandroPt p1, p2;
    for (LN* a = GetStart(); a; a = GetNext(a))
        for (LN* b = o->GetStart(); b; b = o->GetNext(b))
            if (a->Obj()->BBox().Intersect(b->Obj()->BBox()) && a->Obj()->Intersect(*b->Obj(), p1, p2) != 0)
                return false;
    return VertexWalkContained(*this, *o);
}

// Counts the contours around this one by the vertex walk alone, without the crossing test of
// Contains, so an overlapping contour can count as well. The list may include this contour, which
// is skipped.
int CZandroPEdgeList::ContainedCount(const TZandroList<CZandroPEdgeList*>& list) const
{
    int count = 0;
    for (auto* n = list.GetStart(); n; n = list.GetNext(n))
        if (n->Obj() != this && VertexWalkContained(*n->Obj(), *this))
            ++count;
    return count;
}

bool CZandroPEdgeList::IsContained(const TZandroList<CZandroPEdgeList*>& list) const
{
    for (auto* n = list.GetStart(); n; n = list.GetNext(n))
        if (n->Obj() != this && VertexWalkContained(*n->Obj(), *this))
            return true;
    return false;
}

bool CZandroPEdgeList::IsContained(const CZandroPEdgeList* o) const { return o && VertexWalkContained(*o, *this); }

// Returns the first edge in list order within 10 of p, which need not be the closest.
CZandroPEdge* CZandroPEdgeList::FindEdge(const CZandroPt& p) const
{
    CZandroPt q;
    for (LN* n = GetStart(); n; n = GetNext(n))
        if (n->Obj()->DDist(p, q) <= 10.0)
            return n->Obj();
    return nullptr;
}

bool CZandroPEdgeList::FindVertex(const CZandroPt& p) const
{
    for (LN* n = GetStart(); n; n = GetNext(n))
        if (Within2(n->Obj()->GetStart(), p))
            return true;
    return false;
}

namespace {
// Keeps, of p, q and r, the two points farthest apart.
void FoldFarthest(CZandroPt& p, CZandroPt& q, const CZandroPt& r)
{
    // With p=0 and q=10 on a line, r=15 replaces q (pr is 225, pq 100, qr 25). Then r=-5 replaces
    // p, since qr is 400 against a pq of 225.
    const double pq = p.DDistSq(q), pr = p.DDistSq(r), qr = q.DDistSq(r);
    if (pq > pr && pq >= qr)
        return;
    if (pr >= qr)
        q = r;
    else
        p = r;
}
}  // namespace

bool CZandroPEdgeList::ExtremePoints(const CZandroPt& a, const CZandroPt& b, CZandroPt& p, CZandroPt& q) const
{
    bool found = false;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        CZandroPt r1, r2;
        const int k = n->Obj()->Intersect(a, b, r1, r2);
        if (k <= 0)
            continue;
        // The first edge hit seeds both points, so a line that meets the contour once returns p
        // equal to q. Without a hit p and q keep the caller's values.
        if (!found) {
            p = r1;
            q = k >= 2 ? r2 : r1;
            found = true;
            continue;
        }
        FoldFarthest(p, q, r1);
        if (k >= 2)
            FoldFarthest(p, q, r2);
    }
    return found;
}

bool CZandroPEdgeList::Intersection(const CZandroPEdge& e, CZandroPEdge*& hit, CZandroPt& p1, CZandroPt& p2) const
{
    // Stops at the first edge in list order that meets e, not the nearest; hit is set only when
    // true is returned.
    for (LN* n = GetStart(); n; n = GetNext(n))
        if (n->Obj()->BBox().Intersect(e.BBox()) && n->Obj()->Intersect(e, p1, p2) != 0) {
            hit = n->Obj();
            return true;
        }
    return false;
}

bool CZandroPEdgeList::Intersection(const CZandroPt& a, const CZandroPt& b, CZandroPt& na, CZandroPt& nb) const
{
    const CZandroRect box(a, b);
    int bestA = INT_MAX, bestB = INT_MAX;
    bool found = false;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        CZandroPt r[2];
        const int k = n->Obj()->Intersect(a, b, r[0], r[1]);
        for (int i = 0; i < (k >= 2 ? 2 : k); ++i) {
            // Hits outside the box spanned by a and b are dropped. Of the rest, na is the one
            // nearest a and nb the one nearest b: for a=(0,0), b=(100,0) and crossings at x 20 and
            // 80, these are 20 and 80. A single hit fills both.
            if (!box.In(r[i]))
                continue;
            found = true;
            const int da = r[i].Dist(a), db = r[i].Dist(b);
            if (da < bestA) {
                bestA = da;
                na = r[i];
            }
            if (db < bestB) {
                bestB = db;
                nb = r[i];
            }
        }
    }
    return found;
}

bool CZandroPEdgeList::SegX(const CZandroPt& a, const CZandroPt& b, CZandroPt& out) const
{
    bool found = false;
    double best = DBL_MAX;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        CZandroPt x;
        if (!n->Obj()->SegX(a, b, x))
            continue;
        // Keeps the crossing nearest to a, that is, the first one met on the way from a to b.
        const double d = a.DDist(x);
        if (!found || d < best) {
            best = d;
            out = x;
            found = true;
        }
    }
    return found;
}

// Uses the leftmost point of an edge, not just its vertices, so bulging arcs count. Equal x goes
// to the lower y, and an empty contour returns a default point.
CZandroPt CZandroPEdgeList::LeftMost() const
{
    CZandroPt best;
    bool first = true;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        CZandroPt p;
        n->Obj()->GetLeft(p);
        if (first || p.x < best.x || (p.x == best.x && p.y <= best.y)) {
            best = p;
            first = false;
        }
    }
    return best;
}

bool CZandroPEdgeList::GetLongestEdges(int n, CZandroPEdge** out) const
{
    if (n < 1 || !out || n > NumEdges())
        return false;
    // When the whole contour is asked for, the edges come in list order, not sorted by length.
    if (n == NumEdges()) {
        int i = 0;
        for (LN* e = GetStart(); e; e = GetNext(e))
            out[i++] = e->Obj();
        return true;
    }
    // len and out run parallel, shortest first, so len[0] is the length to beat. Lengths start at
    // 0, so a slot stays null if too few edges are longer than that.
    std::vector<double> len(n, 0.0);
    for (int i = 0; i < n; ++i)
        out[i] = nullptr;
    for (LN* e = GetStart(); e; e = GetNext(e)) {
        const double l = e->Obj()->GetLength(false);
        if (l <= len[0])
            continue;
        int pos = 0;
        // With len {2,5,9} and l=7, pos stops at 2, the 5 moves down over the 2, and 7 goes into
        // slot 1, giving {5,7,9}. Since l exceeds len[0], pos is at least 1 and pos - 1 is a valid
        // index.
        while (pos < n && len[pos] < l)
            ++pos;
        // Shift the entries below the place down; out[0] drops out.
        for (int i = 0; i + 1 < pos; ++i) {
            len[i] = len[i + 1];
            out[i] = out[i + 1];
        }
        len[pos - 1] = l;
        out[pos - 1] = e->Obj();
    }
    return true;
}

bool CZandroPEdgeList::operator==(const CZandroPEdgeList& o) const
{
    if (NumEdges() != o.NumEdges())
        return false;
    // Compares edges pairwise from the heads, so the same outline starting at another edge is not
    // equal.
    for (LN *a = GetStart(), *b = o.GetStart(); a && b; a = GetNext(a), b = o.GetNext(b))
        if (!(*a->Obj() == *b->Obj()))
            return false;
    return true;
}

bool CZandroPEdgeList::Compare(const CZandroPEdgeList& o, int tol) const
{
    if (tol == 0)
        return *this == o;
    if (NumEdges() != o.NumEdges())
        return false;
    for (LN *a = GetStart(), *b = o.GetStart(); a && b; a = GetNext(a), b = o.GetNext(b))
        if (!a->Obj()->Compare(*b->Obj(), tol))
            return false;
    return true;
}

bool CZandroPEdgeList::IsBad() const
{
    const int n = NumEdges();
    if (n < 2)
        return true;
    if (n == 2) {
        const CZandroPEdge* a = GetFirstEdge();
        const CZandroPEdge* b = GetLastEdge();
        if (!a->IsArc() && !b->IsArc())
            return true;
        // An arc with a line, or two arcs, is worthless when the midpoints nearly meet, as the
        // lens between them is then almost flat. The two halves of a circle have their midpoints a
        // diameter apart.
        return a->MidPoint().DDist(b->MidPoint()) <= 20.0;
    }
    return IsMinSliver();
}

bool CZandroPEdgeList::IsMinSliver() const
{
    if (IsEmpty())
        return true;
    if ((long long)m_Box.maxX - m_Box.minX < 20 || (long long)m_Box.maxY - m_Box.minY < 20)
        return true;
    if (NumEdges() != 3)
        return false;
    LN* longest = nullptr;
    // Starting below zero guarantees that longest is set, even if the edges have length 0.
    double best = -1.0;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        const double l = n->Obj()->GetLength(false);
        if (l > best) {
            best = l;
            longest = n;
        }
    }
    // The list is not circular, so the neighbours wrap round at its ends.
    LN* prev = m_Edges.GetPrev(longest) ? m_Edges.GetPrev(longest) : m_Edges.GetLast();
    LN* next = m_Edges.GetNext(longest) ? m_Edges.GetNext(longest) : m_Edges.GetStart();
    const CZandroPEdge* L = longest->Obj();
    CZandroPt q;
    // The start of prev is the corner opposite the longest edge. The midpoints are tested too,
    // because an arc can bulge away from that edge although the corner is close to it.
    return L->DDist(prev->Obj()->GetStart(), q) <= 20.0 && L->DDist(next->Obj()->MidPoint(), q) <= 20.0 &&
        L->DDist(prev->Obj()->MidPoint(), q) <= 20.0;
}

// ---------------------------------------------------------------- feeding the graph

namespace {
// near: the node found last, from which the search starts (consecutive vertices lie close).
template <class P>
CZandroNode* NodeAt(CZandroNodeTree* nodes, const P& p, CZandroNode*& near)
{
    CZandroNode* n = nodes->FindOrCreateTolNear(p, near);
    if (!n)
        ZandroFail();
    near = n;
    return n;
}

// Expects an angle from 0 up to but not including 360. An axis belongs to the quadrant that starts
// there: 90 gives 2, not 1.
int QuadrantOf(double a) { return a < 90.0 ? 1 : a < 180.0 ? 2 : a < 270.0 ? 3 : 4; }

// NormalizeAngle(CZandroDPt(p).Angle(c)) for p - c = (x, y). On an axis (or at the centre) the
// angle's atan2 is one of its exact constants whatever the length, so those come from a table.
double EndAngle(const CZandroPt& p, const CZandroDPt& c, long long x, long long y)
{
    if (x != 0 && y != 0)
        return NormalizeAngle(CZandroDPt(p).Angle(c));
    static const double kAxis[5] = {
        NormalizeAngle(CZandroDPt(0.0, 0.0).Angle()), NormalizeAngle(CZandroDPt(1.0, 0.0).Angle()),
        NormalizeAngle(CZandroDPt(0.0, 1.0).Angle()), NormalizeAngle(CZandroDPt(-1.0, 0.0).Angle()),
        NormalizeAngle(CZandroDPt(0.0, -1.0).Angle())};
    // Slot 0 is the centre, and 1 to 4 are the axes +x, +y, -x, -y. An offset of (0,-7) picks slot
    // 4.
    return kAxis[x > 0 ? 1 : x < 0 ? 3 : y > 0 ? 2 : y < 0 ? 4 : 0];
}

// The quadrants q0, q1 that QuadrantOf gives the angles of s and e about c, and the sign of e's
// angle less s's. A point off both axes lies inside its quadrant by far more than the angles'
// rounding, and two in one quadrant are ordered by their cross product where it clears that
// rounding; the rest take their angles.
void EndQuadrants(const CZandroPt& s, const CZandroPt& e, const CZandroPt& c, int& q0, int& q1, int& order)
{
    const long long sx = (long long)s.x - c.x, sy = (long long)s.y - c.y;
    const long long ex = (long long)e.x - c.x, ey = (long long)e.y - c.y;
    if (sx != 0 && sy != 0 && ex != 0 && ey != 0) {
        auto quadrant = [](long long x, long long y) { return x > 0 ? (y > 0 ? 1 : 4) : (y > 0 ? 2 : 3); };
        q0 = quadrant(sx, sy);
        q1 = quadrant(ex, ey);
        if (q0 != q1) {
            order = q1 > q0 ? 1 : -1;
            return;
        }
        // Each difference can need 33 bits, so the products can exceed a long long. Divided by
        // both lengths, cross is the sine of the angle between the points, and the test below
        // demands more than 1e-9 of it.
        const __int128 cross = (__int128)sx * ey - (__int128)sy * ex;
        const double ls = std::sqrt((double)sx * sx + (double)sy * sy), le = std::sqrt((double)ex * ex + (double)ey * ey);
        if (std::fabs((double)cross) > 1e-9 * ls * le) {
            order = cross > 0 ? 1 : -1;
            return;
        }
    }
    const CZandroDPt centre(c);
    const double a0 = EndAngle(s, centre, sx, sy);
    const double a1 = EndAngle(e, centre, ex, ey);
    q0 = QuadrantOf(a0);
    q1 = QuadrantOf(a1);
    order = a1 > a0 ? 1 : a1 < a0 ? -1 : 0;
}
}  // namespace

namespace {
// Feeds a closed run of edges to the graph; edges.Next() gives them in turn, then null.
template <class Edges>
void ConvertRun(Edges edges, CZandroEdgeTree* tree, bool reversed)
{
    CZandroNodeTree* nodes = tree->GetRoot()->GetNodeTree();
    if (!nodes)
        ZandroFail();
    const CZandroPEdge* e = edges.Next();
    if (!e)
        return;
    const CZandroPt startPt = e->GetStart();
    // Only nodes are added to the node tree on the way, none removed, so the last one found
    // stays in the tree.
    CZandroNode* near = nullptr;
    CZandroNode* first = NodeAt(nodes, startPt, near);
    CZandroNode* prevEnd = first;
    const CZandroPEdge* prev = nullptr;
    for (; e; e = edges.Next()) {
        // Reusing the previous end node keeps the chain connected when the points differ by up to
        // 2; a wider gap gets a node of its own.
        CZandroNode* s = (!prev || Within2(e->GetStart(), prev->GetEnd())) ? prevEnd
                                                                          : NodeAt(nodes, e->GetStart(), near);
        // Ending on the very node the run began with is what closes it in the graph, even if
        // rounding left the end slightly off.
        CZandroNode* t = Within2(e->GetEnd(), startPt) ? first : NodeAt(nodes, e->GetEnd(), near);
        prev = e;
        prevEnd = t;
        // An edge that shrinks to one node is dropped, after prevEnd has been updated for the next
        // one. A circle must therefore arrive as two arcs, as Close leaves it, since a single arc
        // ending at its start also has s equal to t.
        if (s == t)
            continue;
        if (e->IsArc())
            CZandroPEdgeList::ConvertArcEdge(e, s, t, tree, reversed);
        else
            tree->AddEdge(new CZandroEdge(e, s, t, reversed));
    }
}
}  // namespace

void CZandroPEdgeList::ConvertEdges(CZandroEdgeTree* tree, bool reversed)
{
    if (!tree || IsEmpty())
        return;
    struct Listed {
        const CZandroPEdgeList& c;
        LN* n;
        const CZandroPEdge* Next()
        {
            const CZandroPEdge* e = n ? n->Obj() : nullptr;
            n = n ? c.GetNext(n) : nullptr;
            return e;
        }
    };
    ConvertRun(Listed{*this, GetStart()}, tree, reversed);
}

void CZandroPEdgeList::ConvertEdges(const CZandroPEdge* const* edges, int count, CZandroEdgeTree* tree, bool reversed)
{
    if (!tree || count <= 0)
        return;
    // Walks an array of edge pointers, which must be in chain order like the list.
    struct Held {
        const CZandroPEdge* const* at;
        const CZandroPEdge* const* end;
        const CZandroPEdge* Next() { return at < end ? *at++ : nullptr; }
    };
    ConvertRun(Held{edges, edges + count}, tree, reversed);
}

// Splits the arc where it crosses the axis directions of its centre, so that a piece stays within
// one quadrant. The pieces are chained from s to e through new or found nodes, and e is returned.
CZandroNode* CZandroPEdgeList::ConvertArcEdge(const CZandroPEdge* arc, CZandroNode* s, CZandroNode* e,
                                              CZandroEdgeTree* tree, bool reversed)
{
    CZandroNodeTree* nodes = tree->GetRoot()->GetNodeTree();
    const CZandroDPt c(*arc->GetCenter());
    // The radius places the cuts only; most arcs are not cut.
    double r = 0.0;
    bool haveR = false;
    const bool cw = arc->IsCW();
    auto piece = [&](CZandroNode* from, CZandroNode* to) {
        // Swapping the nodes and flipping the direction together describes the same curve
        // travelled backwards; doing only one would give the complementary arc.
        if (reversed)
            tree->AddEdge(new CZandroEdge(to, from, c, true, !cw));
        else
            tree->AddEdge(new CZandroEdge(from, to, c, true, cw));
    };
    CZandroNode* cur = s;
    CZandroNode* near = s;
    auto cut = [&](int angle) {
        if (!haveR) {
            r = arc->GetRadius();
            haveR = true;
        }
        const CZandroDPt p = angle == 0 ? CZandroDPt(c.x + r, c.y)
            : angle == 90               ? CZandroDPt(c.x, c.y + r)
            : angle == 180              ? CZandroDPt(c.x - r, c.y)
                                        : CZandroDPt(c.x, c.y - r);
        CZandroNode* n = NodeAt(nodes, p, near);
        // A cut that lands on the current or final node would make an empty piece. This happens
        // when the arc starts or ends on an axis: a clockwise arc starting at 90 degrees asks for
        // a cut at 90 first.
        if (n == cur || n == e)
            return;
        piece(cur, n);
        cur = n;
    };
    int q0 = 0, q1 = 0, order = 0;
    EndQuadrants(arc->GetStart(), arc->GetEnd(), *arc->GetCenter(), q0, q1, order);
    if (!cw) {
        // The end angle is below the start, so the arc passes 0 degrees and the quadrants are
        // walked in two parts. From 200 to 100 degrees (quadrants 3 and 2) the cuts are 270, 0 and
        // 90. Without the wrap, 45 to 200 cuts at 90 and 180.
        if (order < 0) {
            for (int q = q0; q <= 4; ++q)
                cut(q == 4 ? 0 : q * 90);
            for (int q = 1; q < q1; ++q)
                cut(q * 90);
        } else {
            for (int q = q0; q < q1; ++q)
                cut(q * 90);
        }
    } else {
        // The mirror case: going clockwise, a larger end angle means passing 0. From 100 to 200
        // degrees the cuts are 90, 0 and 270; from 200 to 45, without the wrap, they are 180 and
        // 90.
        if (order > 0) {
            for (int q = q0; q >= 1; --q)
                cut((q - 1) * 90);
            for (int q = 4; q > q1; --q)
                cut((q - 1) * 90);
        } else {
            for (int q = q0; q > q1; --q)
                cut((q - 1) * 90);
        }
    }
    if (cur != e)
        piece(cur, e);
    return e;
}

void CZandroPEdgeList::AddFracturedEdges(CZandroEdgeTree* tree, bool reversed)
{
    if (!tree)
        return;
    // The edges have to be in the tree before IntersectEdges runs on it.
    ConvertEdges(tree, reversed);
    tree->IntersectEdges(true);
}

void CZandroPEdgeList::AddEdgesNoFracture(CZandroEdgeTree* tree)
{
    if (!tree)
        return;
    for (LN* n = GetStart(); n; n = GetNext(n))
        tree->AddEdgeNoFracture(n->Obj());
}

bool CZandroPEdgeList::MarkCommon(const CZandroPEdgeList& o, int tol)
{
    if (m_Box.minX > o.m_Box.maxX || m_Box.maxX < o.m_Box.minX || m_Box.minY > o.m_Box.maxY ||
        m_Box.maxY < o.m_Box.minY)
        return false;
    bool any = false;
    for (LN* n = GetStart(); n; n = GetNext(n))
        if (!n->Obj()->GetMark() && n->Obj()->IsCommon(o, tol)) {
            n->Obj()->SetMark();
            any = true;
        }
    return any;
}

void CZandroPEdgeList::ClearMarks()
{
    for (LN* n = GetStart(); n; n = GetNext(n))
        n->Obj()->ClearMark();
}
