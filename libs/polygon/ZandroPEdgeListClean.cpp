// Contour clean-up: degenerate pieces, colinear runs, circles, arcs to chords, arc removal,
// rectangle recognition and self-intersecting loops.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPEdgeList.h"

namespace {
bool Within(const CZandroPt& a, const CZandroPt& b, int t)
{
    return std::llabs((long long)a.x - b.x) <= t && std::llabs((long long)a.y - b.y) <= t;
}

double Dir180(const CZandroPt& a, const CZandroPt& b)
{
    double d = b.Angle(a);
    while (d >= 180.0)
        d -= 180.0;
    return d;
}

// Distance of p from the segment a-b, rounded.
int SegDist(const CZandroPt& p, const CZandroPt& a, const CZandroPt& b)
{
    CZandroPt c;
    return ZRound(PtDDSeg(p, a, b, c));
}

// SegDist(p, a, b) <= t for a vertex not plainly off the chord's line (PtFarFromLine, which the
// callers test first). The nearest point (rounded, at most 0.71 from the foot) of a vertex whose
// foot lies inside the chord and whose line distance is under t - 1/4 is less than t + 1/2 from
// it, which is yes without the distance.
bool NearChord(const CZandroPt& p, const CZandroPt& a, const CZandroPt& b, int t)
{
    if (t >= 1) {
        const double dx = (double)b.x - a.x, dy = (double)b.y - a.y;
        const double px = (double)p.x - a.x, py = (double)p.y - a.y;
        const double len2 = dx * dx + dy * dy, dot = px * dx + py * dy;
        // The cross product with its rounding added, as PtFarFromLine takes it off.
        const double u = dx * py, v = dy * px;
        const double cross = std::fabs(u - v) + 1e-15 * (std::fabs(u) + std::fabs(v));
        const double k = t - 0.25;
        if (len2 < 0x1p60 && dot > 1e-6 * len2 && dot < (1.0 - 1e-6) * len2 &&
            cross * cross < k * k * len2 * (1.0 - 1e-12))
            return true;
    }
    return SegDist(p, a, b) <= t;
}

double ArcRadius(const CZandroPEdge& a) { return ArcSpan(*a.GetCenter(), a.GetStart(), a.GetEnd()); }

// CZandroPEdge::IsShortSeg.
bool ShortLine(const CZandroPEdge& e) { return !e.IsArc() && e.GetStart().DDist(e.GetEnd()) <= 200.0; }

// OffCircle by the rounded distances themselves.
[[gnu::noinline]] bool OffCircleByRoots(const CZandroPEdge& a, const CZandroPt& p)
{
    return std::abs(ZRound(a.GetCenter()->DDist(p)) - ZRound(ArcRadius(a))) > 10;
}

// The end of an arc-line join lies off the arc's circle by more than 10 (rounded), so neither
// merge of the two takes them: the first test both merges make, in one place.
// With D the point's distance from the centre and R the radius (the roots of d2 and r2),
// |D - R| = |d2 - r2| / (D + R) and sqrt(d2 + r2) <= D + R <= sqrt(2 (d2 + r2)). Rounding moves
// D and R by a half each, so |D - R| > 12 answers yes and |D - R| < 9 no, both without a root
// (below 2^30, where the rounding does not saturate).
// The arc's squared radius as OffCircle takes it.
[[gnu::always_inline]] inline double RadiusSq(const CZandroPEdge& a)
{
    const CZandroPt& c = *a.GetCenter();
    return std::max(c.DDistSq(a.GetStart()), c.DDistSq(a.GetEnd()));
}

// OffCircle with the arc's RadiusSq r2 given.
[[gnu::always_inline]] inline bool OffCircle(const CZandroPEdge& a, const CZandroPt& p, double r2)
{
    const CZandroPt& c = *a.GetCenter();
    const double d2 = c.DDistSq(p);
    const double diff = d2 - r2, dd = diff * diff, sum = d2 + r2;
    if (sum < 0x1p60) {
        if (dd > 288.0 * sum * (1.0 + 1e-9))
            return true;
        if (dd < 81.0 * sum * (1.0 - 1e-9))
            return false;
    }
    return OffCircleByRoots(a, p);
}

[[gnu::always_inline]] inline bool OffCircle(const CZandroPEdge& a, const CZandroPt& p)
{
    return OffCircle(a, p, RadiusSq(a));
}

// The arc turns less than a quarter for certain, so its Sweep() is under 90: the ends lie within
// a quarter of each other on the turning side, by a margin no rounding of the angles can cross.
// The ends are taken from the centre as Sweep() takes them, saturated to the int range.
[[gnu::always_inline]] inline bool UnderQuarter(const CZandroPEdge& a)
{
    const CZandroPt& c = *a.GetCenter();
    double sx = (double)a.GetStart().x - c.x, sy = (double)a.GetStart().y - c.y;
    double ex = (double)a.GetEnd().x - c.x, ey = (double)a.GetEnd().y - c.y;
    constexpr double kInt = 2147483647.0;
    if (!(std::fabs(sx) <= kInt && std::fabs(sy) <= kInt && std::fabs(ex) <= kInt && std::fabs(ey) <= kInt)) {
        const CZandroPt vs = a.GetStart() - c, ve = a.GetEnd() - c;
        sx = vs.x;
        sy = vs.y;
        ex = ve.x;
        ey = ve.y;
    }
    const double cross = sx * ey - sy * ex, dot = sx * ex + sy * ey;
    const double margin = 1e-9 * (sx * sx + sy * sy + ex * ex + ey * ey);
    return dot > 0.0 && (a.IsCW() ? -cross : cross) > margin;
}

// a.Colinear(b, 350, t) for two arcs. Two arcs surely under a quarter each sweep less than 350
// together, so only the turn and the centres are compared for them.
bool ArcsColinear(const CZandroPEdge& a, const CZandroPEdge& b, int t)
{
    if (a.IsCW() != b.IsCW() || !Within(*a.GetCenter(), *b.GetCenter(), t))
        return false;
    return (UnderQuarter(a) && UnderQuarter(b)) || a.Colinear(b, 350.0, t);
}

// Distance of (px, py) from the segment a-b, in doubles.
double SegDistD(double px, double py, double ax, double ay, double bx, double by)
{
    const double vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    const double len2 = vx * vx + vy * vy;
    double u = len2 > 0.0 ? (wx * vx + wy * vy) / len2 : 0.0;
    u = std::clamp(u, 0.0, 1.0);
    return std::hypot(wx - u * vx, wy - u * vy);
}

// A box about points in a frame of its own (an origin and a direction): when its four corners lie
// within some distance of a segment from the origin, so does every point in it, the band about
// a segment being convex.
class CPointBox {
public:
    void Reset(const CZandroPt& origin, const CZandroPt& toward)
    {
        m_ox = origin.x;
        m_oy = origin.y;
        const double vx = (double)toward.x - origin.x, vy = (double)toward.y - origin.y;
        const double len = std::hypot(vx, vy);
        m_ok = len > 0.0;
        m_dx = m_ok ? vx / len : 1.0;
        m_dy = m_ok ? vy / len : 0.0;
        m_s1 = m_n1 = HUGE_VAL;
        m_s2 = m_n2 = -HUGE_VAL;
    }
    void Add(const CZandroPt& p)
    {
        const double px = p.x - m_ox, py = p.y - m_oy;
        const double s = px * m_dx + py * m_dy, n = px * m_dy - py * m_dx;
        m_s1 = std::min(m_s1, s);
        m_s2 = std::max(m_s2, s);
        m_n1 = std::min(m_n1, n);
        m_n2 = std::max(m_n2, n);
    }
    // Every point added lies within `limit` of the segment from the origin to b.
    bool Within(const CZandroPt& b, double limit) const
    {
        if (!m_ok)
            return false;
        for (const double s : {m_s1, m_s2})
            for (const double n : {m_n1, m_n2})
                if (SegDistD(m_ox + s * m_dx + n * m_dy, m_oy + s * m_dy - n * m_dx, m_ox, m_oy, b.x, b.y) > limit)
                    return false;
        return true;
    }

private:
    double m_ox = 0, m_oy = 0, m_dx = 1, m_dy = 0;
    double m_s1 = 0, m_s2 = 0, m_n1 = 0, m_n2 = 0;
    bool m_ok = false;
};
}  // namespace

void CZandroPEdgeList::Clean()
{
    if (IsEmpty())
        return;
    LN* cur = GetFirst();
    // Every round deletes an edge or advances; a full lap without change ends the walk.
    long long guard = 4LL * NumEdges() + 16;
    while (cur && --guard > 0) {
        if (IsBad()) {
            DeleteAllEdges();
            return;
        }
        CZandroPEdge* e = cur->Obj();
        LN* nextNode = m_Edges.GetNext(cur) ? m_Edges.GetNext(cur) : GetFirst();
        CZandroPEdge* f = nextNode->Obj();
        auto back = [&](LN* n) {
            LN* p = m_Edges.GetPrev(n);
            return p ? p : GetFirst();
        };
        if (Within(e->GetStart(), e->GetEnd(), 10)) {
            LN* to = cur == GetFirst() ? nullptr : back(cur);
            f->ResetStart(e->GetStart());
            DeleteEdge(cur);
            cur = to ? to : GetFirst();
            continue;
        }
        auto advance = [&]() {
            LN* n = m_Edges.GetNext(cur);
            cur = n;
        };
        if (!e->OverlayPossible(f) || f == e) {
            advance();
            continue;
        }
        const CZandroPt A = e->GetStart(), B = e->GetEnd(), C = f->GetEnd();
        if (Within(C, A, 10)) {
            LN* to = cur == GetFirst() ? nullptr : back(cur);
            DeleteEdge(nextNode);
            DeleteEdge(cur);
            cur = to && !IsEmpty() ? to : GetFirst();
            continue;
        }
        if (!e->IsArc() && PtOnSeg(A, B, C)) {
            e->ResetEnd(C);
            DeleteEdge(nextNode);
            continue;
        }
        if (!e->IsArc() && PtOnSeg(B, C, A)) {
            LN* to = cur == GetFirst() ? nullptr : back(cur);
            f->ResetStart(A);
            DeleteEdge(cur);
            cur = to ? to : GetFirst();
            continue;
        }
        advance();
    }
    SetBBox();
}

CZandroPEdgeList::LN* CZandroPEdgeList::TestAndSplitArc(LN* n, double maxSweep)
{
    if (!n || !n->Obj()->IsArc() || (maxSweep >= 90.0 && UnderQuarter(*n->Obj())) || n->Obj()->Sweep() <= maxSweep)
        return n;
    CZandroPEdge* a = n->Obj();
    const CZandroPt mid = a->MidPoint(), end = a->GetEnd(), c = *a->GetCenter();
    a->SetEnd(&mid);
    TestAndSplitArc(n, maxSweep);
    LN* second = m_Edges.Insert(new CZandroPEdge(mid, end, true, a->IsCW(), &c), n);
    TestAndSplitArc(second, maxSweep);
    return n;
}

bool CZandroPEdgeList::MergeArcSeg(const CZandroPEdge* a, const CZandroPEdge* s) const
{
    if (!a || !s || !a->IsArc() || s->IsArc())
        return false;
    const CZandroPt& c = *a->GetCenter();
    if (OffCircle(*a, s->GetEnd()))
        return false;
    const int R = ZRound(ArcRadius(*a));
    if (std::abs(ZRound(c.DDist(s->MidPoint())) - R) > 12)
        return false;
    const double sweep = a->Sweep();
    const double ext = a->GetStart().Sweep(c, s->GetEnd(), a->IsCW());
    return ext - sweep >= 0.0 && ext - sweep < sweep / 10.0;
}

bool CZandroPEdgeList::MergeSegArc(const CZandroPEdge* s, const CZandroPEdge* a) const
{
    if (!a || !s || !a->IsArc() || s->IsArc())
        return false;
    const CZandroPt& c = *a->GetCenter();
    if (OffCircle(*a, s->GetStart()))
        return false;
    const int R = ZRound(ArcRadius(*a));
    if (std::abs(ZRound(c.DDist(s->MidPoint())) - R) > 12)
        return false;
    const double sweep = a->Sweep();
    const double ext = s->GetStart().Sweep(c, a->GetEnd(), a->IsCW());
    return ext - sweep >= 0.0 && ext - sweep < sweep / 10.0;
}

bool CZandroPEdgeList::IsCircle(int t)
{
    bool cw = false, haveArc = false;
    double sx = 0.0, sy = 0.0, sr = 0.0;
    int arcs = 0;
    // A circle has every centre less than t + 1/2 from the mean, so less than 2t + 1 from the
    // first arc's: a centre farther from that one on an axis answers no at once.
    const CZandroPt* c0 = nullptr;
    const long long apart = 2LL * t + 1;
    for (LN* n = GetFirst(); n; n = GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        if (!e->IsArc())
            continue;
        if (!haveArc) {
            cw = e->IsCW();
            haveArc = true;
            c0 = e->GetCenter();
        } else if (e->IsCW() != cw || std::llabs((long long)e->GetCenter()->x - c0->x) > apart ||
                   std::llabs((long long)e->GetCenter()->y - c0->y) > apart) {
            return false;
        }
        sx += e->GetCenter()->x;
        sy += e->GetCenter()->y;
        ++arcs;
    }
    if (!arcs)
        return false;
    // The tests go cheapest first: arcs about other centres (a rounded polygon's corners) fail
    // the first, and the sweeps' angles are summed only for what passes the rest.
    const CZandroPt C(ZRound(sx / arcs), ZRound(sy / arcs));
    for (LN* n = GetFirst(); n; n = GetNext(n))
        if (n->Obj()->IsArc() && n->Obj()->GetCenter()->Dist(C) > t)
            return false;
    for (LN* n = GetFirst(); n; n = GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        if (e->IsArc())
            sr += e->GetCenter()->DDist(e->GetStart()) + e->GetCenter()->DDist(e->GetEnd());
    }
    const int R = ZRound(sr / (2.0 * arcs));
    for (LN* n = GetFirst(); n; n = GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        if (e->IsArc()) {
            if (std::abs(e->GetCenter()->Dist(e->GetStart()) - R) > t || std::abs(e->GetCenter()->Dist(e->GetEnd()) - R) > t)
                return false;
        } else if (std::abs(C.Dist(e->MidPoint()) - R) > t) {
            return false;
        }
    }
    double sweep = 0.0;
    for (LN* n = GetFirst(); n; n = GetNext(n))
        if (n->Obj()->IsArc())
            sweep += n->Obj()->Sweep();
    if (sweep < 358.0)
        return false;
    DeleteAllEdges();
    const CZandroPt a(C.x + R, C.y), b(C.x - R, C.y);
    Add1stEdge(a, b, true, cw, &C);
    AddLastEdge(true, cw, &C);
    return true;
}

bool CZandroPEdgeList::ReplaceShortSegs(LN* first, LN* stop) const
{
    if (!first || !stop || GetNext(first) == stop)
        return false;
    const CZandroPt a = first->Obj()->GetStart(), b = stop->Obj()->GetStart();
    for (LN* n = GetNext(first); n && n != stop; n = GetNext(n))
        if (SegDist(n->Obj()->GetStart(), a, b) > 20)
            return false;
    return true;
}

namespace {
using PLN = CZandroPEdgeList::LN;

// MergeColinearEdges but for the box, which the callers set.
bool MergeNeighbours(CZandroPEdgeList& l, int t, const ZandroKeptPoints* keep = nullptr)
{
    auto kept = [keep](const CZandroPt& p) { return keep && keep->count(ZandroPointKey(p)) != 0; };
    bool changed = false;
    if (l.NumEdges() >= 3) {
        PLN* p = l.GetFirst();
        // The squared radius of the arc a line-arc join was last tested against: the arc's join
        // with the edge after it is tested next. Dropped at every change of the contour.
        const CZandroPEdge* r2Arc = nullptr;
        double r2 = 0.0;
        while (p && l.NumEdges() >= 3) {
            PLN* q = l.GetNext(p);
            if (!q)
                break;
            const CZandroPEdge* a = p->Obj();
            const CZandroPEdge* b = q->Obj();
            // Each merge takes one pair of kinds and refuses the others at once. Two lines whose
            // join lies plainly off the chord are not colinear.
            bool intoFirst = false;
            if (kept(a->GetEnd())) {
                p = q;
                continue;
            }
            if (a->IsArc() == b->IsArc())
                intoFirst = a->IsArc()
                    ? ArcsColinear(*a, *b, t)
                    : !PtFarFromLine(a->GetEnd(), a->GetStart(), b->GetEnd(), t) && a->Colinear(*b, 350.0, t);
            else if (a->IsArc())
                intoFirst = !OffCircle(*a, b->GetEnd(), a == r2Arc ? r2 : RadiusSq(*a)) && l.MergeArcSeg(a, b);
            if (intoFirst) {
                r2Arc = nullptr;
                const CZandroPt end = q->Obj()->GetEnd();
                p->Obj()->ResetEnd(end);
                l.DeleteEdge(q);
                changed = true;
                continue;
            }
            // Both merges refuse a join off the arc's circle first; that test is made here
            // in line, as most joins fail it.
            if (!a->IsArc() && b->IsArc()) {
                r2Arc = b;
                r2 = RadiusSq(*b);
                if (!OffCircle(*b, a->GetStart(), r2) && l.MergeSegArc(a, b)) {
                    r2Arc = nullptr;
                    q->Obj()->ResetStart(p->Obj()->GetStart());
                    const bool wasFirst = p == l.GetFirst();
                    l.DeleteEdge(p);
                    if (wasFirst)
                        l.GetEdges().SetHead(q);
                    p = q;
                    changed = true;
                    continue;
                }
            }
            // An arc surely under a quarter is left as TestAndSplitArc would leave it, without the call.
            if (a->IsArc() && !UnderQuarter(*a)) {
                r2Arc = nullptr;
                l.TestAndSplitArc(p, 180.5);
            }
            p = l.GetNext(p);
        }
    }
    // A loop touched by another at a vertex keeps that vertex: remade as a plain circle, it would
    // lose it and leave the other loop's node on its arc.
    bool touched = false;
    if (keep)
        for (PLN* n = l.GetFirst(); n && !touched; n = l.GetNext(n))
            touched = kept(n->Obj()->GetStart());
    bool circle = !touched && l.IsCircle(t);
    changed = changed || circle;
    if (!circle && l.NumEdges() >= 3) {
        for (PLN* first = l.GetFirst(); first;) {
            if (!ShortLine(*first->Obj())) {
                first = l.GetNext(first);
                continue;
            }
            PLN* stop = l.GetNext(first);
            bool holdsKept = false;
            while (stop && ShortLine(*stop->Obj())) {
                holdsKept = holdsKept || kept(stop->Obj()->GetStart());
                stop = l.GetNext(stop);
            }
            if (!stop)
                break;
            if (!holdsKept && l.ReplaceShortSegs(first, stop)) {
                first->Obj()->ResetEnd(stop->Obj()->GetStart());
                while (l.GetNext(first) != stop)
                    l.DeleteEdge(l.GetNext(first));
                changed = true;
            }
            first = stop;
        }
    }
    if (l.NumEdges() == 1) {
        l.TestAndSplitArc(l.GetFirst(), 180.5);
    } else if (l.NumEdges() == 2 && !touched) {
        CZandroPEdge* a = l.GetFirstEdge();
        CZandroPEdge* b = l.GetLastEdge();
        if (a->IsArc() && b->IsArc() && a->IsCW() == b->IsCW() && Within(*a->GetCenter(), *b->GetCenter(), 2)) {
            const CZandroPt c = *a->GetCenter();
            const int R = ZRound(a->GetRadius());
            const CZandroPt lo(c.x, c.y - R), hi(c.x, c.y + R);
            a->SetStart(&lo);
            a->SetEnd(&hi);
            b->SetStart(&hi);
            b->SetEnd(&lo);
        }
    }
    return changed;
}
}  // namespace

bool CZandroPEdgeList::MergeColinearEdges(int t)
{
    const bool changed = MergeNeighbours(*this, t);
    if (changed)
        SetBBox();
    return changed;
}

// A step of Unsegment, which sets the box after its steps.
bool CZandroPEdgeList::UnsegmentSegs(int t, const ZandroKeptPoints* keep)
{
    bool any = false;
    auto kept = [keep](const CZandroPt& p) { return keep && keep->count(ZandroPointKey(p)) != 0; };
    for (LN* n = GetFirst(); n; n = GetNext(n))
        n->Obj()->ClearMark();
    auto candidate = [&](const CZandroPEdge* e) {
        if (e->GetMark())
            return false;
        if (!e->IsArc())
            return true;
        // A chord with a side of 5t + 1 or more rounds to over 5t: no square root for those.
        const long long dx = std::llabs((long long)e->GetEnd().x - e->GetStart().x);
        const long long dy = std::llabs((long long)e->GetEnd().y - e->GetStart().y);
        if (std::max(dx, dy) >= 5LL * t + 1)
            return false;
        CZandroPt q;
        return e->GetStart().Dist(e->GetEnd()) <= 5 * t &&
            PtDDSeg(e->MidPoint(), e->GetStart(), e->GetEnd(), q) <= t / 10;
    };
    // A run is a stretch of candidate edges; vertex k is the start of its edge k and the last
    // vertex the end of its last edge. The scan tries each vertex against the chord of its two
    // neighbours and stops at the first that lies within t of it. Most vertices lie plainly off,
    // so the run is walked edge by edge and held in an array only from such a vertex on, where
    // the chord is stretched over as many vertices as stay within t of it; the array takes the
    // run's edges only as far as the stretching reads them, so a long run costs its length once
    // however many replacements it holds.
    // A replacement marks the edge it keeps and changes nothing before it, and what found nothing
    // there finds nothing with fewer edges either, so the scan goes on after the kept edge as a
    // scan from the start would. Every replacement removes at least one edge. The held part's
    // edges are on the stack while they fit.
    struct Step {
        LN* ln;
        int x, y;
    };
    constexpr size_t kInline = 48;
    Step inlineRun[kInline];
    std::vector<Step> longRun;
    for (LN* n = NumEdges() > 3 ? GetFirst() : nullptr; n;) {
        if (!candidate(n->Obj())) {
            n = GetNext(n);
            continue;
        }
        LN* e0 = n;
        LN* e1 = GetNext(e0);
        bool in1 = e1 && candidate(e1->Obj());
        while (in1) {
            LN* e2 = GetNext(e1);
            const bool in2 = e2 && candidate(e2->Obj());
            const CZandroPt& v0 = e0->Obj()->GetStart();
            const CZandroPt& v1 = e1->Obj()->GetStart();
            const CZandroPt& v2 = in2 ? e2->Obj()->GetStart() : e1->Obj()->GetEnd();
            if (!PtFarFromLine(v1, v0, v2, t) && NearChord(v1, v0, v2, t) && !kept(v1))
                break;
            e0 = e1;
            e1 = e2;
            in1 = in2;
        }
        if (!in1) {
            // No vertex of the run lies near its neighbours' chord; e1 is no candidate.
            n = e1 ? GetNext(e1) : nullptr;
            continue;
        }
        // The run from e0 held as far as read: `held` edges, and once its last edge is known,
        // the end of that edge as the last vertex.
        size_t held = 0;
        bool ended = false;
        CZandroPt endPt;
        auto step = [&](size_t k) -> Step& { return k < kInline ? inlineRun[k] : longRun[k - kInline]; };
        // Edge k of the run is held; false when the run has no edge k (it has ended before).
        auto hasEdge = [&](size_t k) {
            while (held <= k && !ended) {
                LN* m = held == 0 ? e0 : GetNext(step(held - 1).ln);
                if (m && candidate(m->Obj())) {
                    const Step st{m, m->Obj()->GetStart().x, m->Obj()->GetStart().y};
                    if (held < kInline)
                        inlineRun[held] = st;
                    else if (held - kInline < longRun.size())
                        longRun[held - kInline] = st;
                    else
                        longRun.push_back(st);
                    ++held;
                } else {
                    ended = true;
                    endPt = step(held - 1).ln->Obj()->GetEnd();
                }
            }
            return k < held;
        };
        // Vertex k, k at most the run's edge count.
        auto vtx = [&](size_t k) { return hasEdge(k) ? CZandroPt(step(k).x, step(k).y) : endPt; };
        // Stretching the chord tests every vertex under it at each step, which on a long run of
        // near vertices costs the square of its length. A box about those vertices answers for
        // all of them at once when it lies well within the chord's band: the test says yes for
        // every vertex closer to the chord than t - 1/4 (rounded distances, a line test of t + 2),
        // and the box is taken at t - 1/2, beyond any rounding of its doubles. Only when the box
        // cannot answer are the vertices tested one by one (and the box laid along the chord).
        const bool boxed = t >= 1;
        const double boxLimit = t - 0.501;
        CPointBox box;
        if (boxed) {
            box.Reset(vtx(0), vtx(2));
            box.Add(vtx(1));
            box.Add(vtx(2));
        }
        size_t j = 2;
        while (hasEdge(j)) {
            // Stretched to the next vertex the chord would pass over vertex j.
            if (kept(vtx(j)))
                break;
            const CZandroPt far = vtx(j + 1);
            if (!boxed || !box.Within(far, boxLimit)) {
                bool ok = true;
                for (size_t k = 1; k <= j && ok; ++k)
                    ok = !PtFarFromLine(vtx(k), vtx(0), far, t) && NearChord(vtx(k), vtx(0), far, t);
                if (!ok)
                    break;
                if (boxed) {
                    box.Reset(vtx(0), far);
                    for (size_t k = 1; k <= j; ++k)
                        box.Add(vtx(k));
                }
            }
            ++j;
            if (boxed)
                box.Add(vtx(j));
        }
        if (NumEdges() - (int)j + 1 < 3) {
            // Nothing of this run is replaced: the scan goes on after it.
            while (hasEdge(held))
                ;
            n = GetNext(step(held - 1).ln);
            continue;
        }
        CZandroPEdge* keep = step(0).ln->Obj();
        const CZandroPt end = vtx(j);
        *keep = CZandroPEdge(keep->GetStart(), end, false, false, nullptr);
        keep->SetMark();
        for (size_t k = 1; k < j; ++k)
            DeleteEdge(step(k).ln);
        any = true;
        n = NumEdges() > 3 ? GetNext(step(0).ln) : nullptr;
    }
    return any;
}

bool CZandroPEdgeList::Unsegment(int m, int t, const ZandroKeptPoints* keep)
{
    if (NumEdges() < 3)
        return false;
    LN* longest = nullptr;
    double best = -1.0;
    for (LN* n = GetFirst(); n; n = GetNext(n)) {
        const double l = n->Obj()->GetStart().DDist(n->Obj()->GetEnd());
        if (l > best) {
            best = l;
            longest = n;
        }
        if (l > t * 1000.0)
            break;
    }
    if (longest)
        m_Edges.SetHead(longest);
    // The steps leave the box to the end: none of them reads it.
    bool changed = UnsegmentSegs(t / 10, keep);
    changed = UnsegmentArcs(m, t) || changed;
    changed = UnsegmentSegs(t, keep) || changed;
    changed = MergeNeighbours(*this, t, keep) || changed;
    changed = MergeSegs(t, keep) || changed;
    if (changed)
        SetBBox();
    return changed;
}

void CZandroPEdgeList::SectorizeArcs(int d)
{
    if (d <= 0)
        return;
    for (LN* n = GetFirst(); n; n = GetNext(n)) {
        CZandroPEdge* e = n->Obj();
        if (!e->IsArc())
            continue;
        const double R = e->GetRadius();
        if (R <= 0.0 || d >= 2.0 * R) {
            *e = CZandroPEdge(e->GetStart(), e->GetEnd(), false, false, nullptr);
            continue;
        }
        const double a = 2.0 * std::acos((R - d) / R) * 180.0 / kZandroPi;
        const CZandroPt c = *e->GetCenter(), S = e->GetStart(), E = e->GetEnd();
        const bool cw = e->IsCW();
        const double sweep = e->Sweep();
        CZandroPt prev = S;
        LN* before = m_Edges.GetPrev(n);
        for (double k = a; k < sweep; k += a) {
            const CZandroPt next = S.Rotate(c, k, cw);
            if (!next.IsAt(prev)) {
                before = m_Edges.Insert(new CZandroPEdge(prev, next, false, false, nullptr), before);
                prev = next;
            }
        }
        *e = CZandroPEdge(prev, E, false, false, nullptr);
    }
    SetBBox();
}

CZandroPEdgeList* CZandroPEdgeList::CopyAndSectorizeArcs(const CZandroPt& offset, int d) const
{
    CZandroPEdgeList* c = Copy(offset);
    c->SectorizeArcs(d);
    return c;
}

bool CZandroPEdgeList::RemoveArcs(int r, int t)
{
    LN* n = GetFirst();
    long long guard = 4LL * NumEdges() + 16;
    while (n && --guard > 0) {
        CZandroPEdge* e = n->Obj();
        if (!e->IsArc() || std::abs(ZRound(e->GetRadius()) - r) >= t) {
            n = GetNext(n);
            continue;
        }
        if (e->Sweep() > 170.0)
            return false;
        LN* nextNode = GetNext(n) ? GetNext(n) : GetFirst();
        LN* prevNode = m_Edges.GetPrev(n) ? m_Edges.GetPrev(n) : GetLast();
        CZandroPEdge* nx = nextNode->Obj();
        if (nx == e)
            return false;
        if (nx->IsArc()) {
            if (nx->IsCW() != e->IsCW() || std::abs(ZRound(nx->GetRadius()) - r) > t ||
                e->Sweep() + nx->Sweep() > 170.0)
                return false;
            e->ResetEnd(nx->GetEnd());
            DeleteEdge(nextNode);
            continue;
        }
        CZandroPEdge* pv = prevNode->Obj();
        if (pv->IsArc())
            return false;
        CZandroPt x1, x2;
        if (LineXLine(pv->GetStart(), pv->GetEnd(), nx->GetStart(), nx->GetEnd(), x1, x2) != 1)
            return false;
        pv->ResetEnd(x1);
        nx->ResetStart(x1);
        LN* after = GetNext(n);
        const bool first = n == GetFirst();
        DeleteEdge(n);
        n = first ? GetFirst() : after;
    }
    SetBBox();
    return true;
}

bool CZandroPEdgeList::GetRectInfo(CZandroPt& centre, int& width, int& height, double& angle) const
{
    if (NumEdges() != 4)
        return false;
    CZandroPt p[4];
    int i = 0;
    for (LN* n = GetFirst(); n; n = GetNext(n)) {
        if (n->Obj()->IsArc())
            return false;
        p[i++] = n->Obj()->GetStart();
    }
    if (std::abs(p[2].Dist(p[3]) - p[0].Dist(p[1])) > 10 || std::abs(p[3].Dist(p[0]) - p[1].Dist(p[2])) > 10)
        return false;
    auto diff = [](double a, double b) {
        double d = std::fabs(a - b);
        return std::min(d, 180.0 - d);
    };
    const double d01 = Dir180(p[0], p[1]), d12 = Dir180(p[1], p[2]), d23 = Dir180(p[2], p[3]), d30 = Dir180(p[3], p[0]);
    if (diff(d01, d23) > 1.0 || diff(d12, d30) > 1.0 || std::fabs(diff(d01, d12) - 90.0) > 1.0)
        return false;
    centre =
        CZandroPt(ZTrunc(((double)m_Box.minX + m_Box.maxX) * 0.5), ZTrunc(((double)m_Box.minY + m_Box.maxY) * 0.5));
    width = p[0].Dist(p[1]);
    height = p[1].Dist(p[2]);
    angle = d01;
    return true;
}

CZandroPEdgeList* CZandroPEdgeList::RemoveSelfIntersectingLoop()
{
    if (NumEdges() < 3)
        return nullptr;
    for (LN* a = GetFirst(); a; a = GetNext(a))
        for (LN* b = GetNext(a); b; b = GetNext(b))
            if (Within(a->Obj()->GetStart(), b->Obj()->GetStart(), 2)) {
                CZandroPEdgeList* loop = new CZandroPEdgeList;
                for (LN* n = a; n != b;) {
                    LN* next = GetNext(n);
                    const bool head = n == GetFirst();
                    m_Edges.Remove(n);
                    if (head && next)
                        m_Edges.SetHead(next);
                    loop->m_Edges.Add(n);
                    n = next;
                }
                SetBBox();
                loop->SetBBox();
                return loop;
            }
    return nullptr;
}
