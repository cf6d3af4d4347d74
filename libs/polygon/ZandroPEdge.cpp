/*
 * Models one directed polygon edge, either a straight segment or a circular arc described by
 * start, end, centre and a clockwise flag. A bounding box is cached beside the points, and
 * Intersect, SegX, GetLeft and GetXDist read it directly, so code that changes a point or flag
 * must refresh it before returning. Measures and tests branch on the arc flag first and pass the
 * geometry to free functions for lines, segments and arcs. Questions about the corner between this
 * edge and the next one build a small temporary node graph and read the order of edges round the
 * joint. Methods that derive a new edge return a heap object the caller owns, or null where no
 * valid edge results.
 */
#include "libs/polygon/ZandroPEdge.h"

#include <algorithm>
#include <cmath>

#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroNodeTree.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroShapes.h"

ZANDRO_POOL_DEFINE(CZandroPEdge, 10000)

namespace {
bool Meet(const CZandroPt& a, const CZandroPt& b) { return a == b; }
}  // namespace

// The box starts imploded, so a default edge has no usable extent until a setter rebuilds it.
CZandroPEdge::CZandroPEdge() { m_Box.SetImploded(); }

CZandroPEdge::CZandroPEdge(const CZandroPt& s, const CZandroPt& e, bool isArc, bool cw, const CZandroPt* centre)
    : m_Start(s), m_End(e), m_bArc(isArc), m_bCW(cw)
{
    if (centre)
        m_Centre = *centre;
    SetBBox();
}

CZandroPEdge::CZandroPEdge(const CZandroPt* s, const CZandroPt* e, bool isArc, bool cw, const CZandroPt* centre)
    : CZandroPEdge(s ? *s : CZandroPt(), e ? *e : CZandroPt(), isArc, cw, centre)
{}

// The mark is not carried over: a copy-constructed edge starts unmarked, whereas assignment below
// does copy the mark.
CZandroPEdge::CZandroPEdge(const CZandroPEdge& o)
    : m_Start(o.m_Start), m_End(o.m_End), m_Box(o.m_Box), m_Centre(o.m_Centre), m_bArc(o.m_bArc), m_bCW(o.m_bCW),
      m_bMark(false)
{}

CZandroPEdge& CZandroPEdge::operator=(const CZandroPEdge& o)
{
    m_Start = o.m_Start;
    m_End = o.m_End;
    m_Box = o.m_Box;
    m_Centre = o.m_Centre;
    m_bArc = o.m_bArc;
    m_bCW = o.m_bCW;
    m_bMark = o.m_bMark;
    return *this;
}

// Only an arc has its centre shifted with the ends; a segment passes its stored centre through
// unchanged.
CZandroPEdge* CZandroPEdge::Copy(const CZandroPt& offset) const
{
    const CZandroPt c = m_Centre + offset;
    return new CZandroPEdge(m_Start + offset, m_End + offset, m_bArc, m_bCW, m_bArc ? &c : &m_Centre);
}

// Swapping the ends of an arc must also flip its direction, or the copy would trace the other part
// of the circle.
CZandroPEdge* CZandroPEdge::ReverseCopy() const
{
    return new CZandroPEdge(m_End, m_Start, m_bArc, m_bArc ? !m_bCW : m_bCW, &m_Centre);
}

double CZandroPEdge::GetRadius() const
{
    if (!m_bArc)
        return 0.0;
    // Rounded coordinates can leave the two ends at slightly different distances from the centre,
    // so the larger one is taken as the radius.
    return std::max(m_Centre.DDist(m_Start), m_Centre.DDist(m_End));
}

void CZandroPEdge::SetBBox()
{
    if (m_bArc)
        m_Box.SetBBox(m_Start, m_Centre, m_End, m_Centre.Dist(m_Start), m_bCW);
    else
        m_Box.SetBBox(m_Start, m_End);
}

// Null leaves the start as it is, and SetEnd treats null the same way; SetCenter instead resets
// the centre to (0, 0).
void CZandroPEdge::SetStart(const CZandroPt* p)
{
    if (p)
        m_Start = *p;
    SetBBox();
}
void CZandroPEdge::SetEnd(const CZandroPt* p)
{
    if (p)
        m_End = *p;
    SetBBox();
}
void CZandroPEdge::SetCenter(const CZandroPt* p)
{
    m_Centre = p ? *p : CZandroPt(0, 0);
    SetBBox();
}
void CZandroPEdge::SetArc(bool a)
{
    if (a != m_bArc) {
        m_bArc = a;
        SetBBox();
    }
}
void CZandroPEdge::SetCW(bool cw)
{
    if (cw != m_bCW) {
        m_bCW = cw;
        SetBBox();
    }
}

// ================================================================ measures

double CZandroPEdge::Angle() const { return m_End.Angle(m_Start); }

double CZandroPEdge::Sweep() const
{
    if (!m_bArc)
        return 0.0;
    return (m_Start - m_Centre).Sweep(m_End - m_Centre, m_bCW);
}

// Decides from the side of the chord on which the centre lies, without computing an angle. Going
// clockwise from (10,0) to (0,10) about the origin covers 270 degrees, and the centre is left of
// the chord, so the result is true. A centre exactly on the chord means a half circle, which does
// not count as greater.
bool CZandroPEdge::IsSweepGr180() const
{
    if (!m_bArc)
        return false;
    const Zandro_SIDE s = ::Side(m_End - m_Start, m_Centre - m_Start);
    if (s == Zandro_ON)
        return false;
    return m_bCW ? s == Zandro_LEFT : s == Zandro_RIGHT;
}

double CZandroPEdge::GetStartAngle() const
{
    if (!m_bArc)
        return m_End.Angle(m_Start);
    return NormalizeAngle((m_Start - m_Centre).Angle() + (m_bCW ? -90.0 : 90.0));
}

// Looks back into the edge from its end, so for an arc it is 180 degrees away from
// GetTangentAngleAtEnd, which follows the direction of travel.
double CZandroPEdge::GetEndAngle() const
{
    if (!m_bArc)
        return m_Start.Angle(m_End);
    return NormalizeAngle((m_End - m_Centre).Angle() + (m_bCW ? 90.0 : -90.0));
}

// The tangent is perpendicular to the radius: 90 degrees is subtracted for clockwise travel and
// added otherwise. A clockwise arc starting at (10,0) about the origin has radius angle 0 and
// heads off at -90, the same direction as 270.
double CZandroPEdge::GetTangentAngleAtStart() const
{
    if (!m_bArc)
        return m_End.Angle(m_Start);
    return NormalizeAngle((m_Start - m_Centre).Angle() + (m_bCW ? -90.0 : 90.0));
}

double CZandroPEdge::GetTangentAngleAtEnd() const
{
    if (!m_bArc)
        return m_End.Angle(m_Start);
    return NormalizeAngle((m_End - m_Centre).Angle() + (m_bCW ? -90.0 : 90.0));
}

// Gives the change of heading at the joint. Leaving at 350 degrees and continuing at 10 gives
// -340, which normalizes to a turn of 20.
double CZandroPEdge::TangentAngle(const CZandroPEdge* next) const
{
    if (!next)
        return 0.0;
    return NormalizeAngle(next->GetTangentAngleAtStart() - GetTangentAngleAtEnd());
}

// The flag selects which way round the angle is measured: where d is 90, a false flag gives 270.
double CZandroPEdge::AngleFrom(const CZandroPEdge& other, bool flag) const
{
    const double d = NormalizeAngle(other.GetEndAngle() - GetStartAngle());
    return flag ? d : NormalizeAngle(360.0 - d);
}

double CZandroPEdge::AngleBetween(const CZandroPEdge* other) const
{
    if (!other)
        return 0.0;
    double theirs;
    if (!other->m_bArc)
        theirs = other->m_End.Angle(other->m_Start);
    else
        theirs = NormalizeAngle((other->m_Start - other->m_Centre).Angle() + (other->m_bCW ? 90.0 : -90.0));
    return NormalizeAngle(GetTangentAngleAtEnd() - theirs);
}

// Signed area between arc and chord, negative for clockwise arcs, so it can be added to a signed
// polygon area built from the chords.
double CZandroPEdge::ChordArea() const
{
    if (!m_bArc)
        return 0.0;
    const double a = ArcSegmentArea(m_Start, m_Centre, m_End, m_bCW);
    return m_bCW ? -a : a;
}

double CZandroPEdge::GetLength(bool alongArc) const
{
    // The arc length is the swept share of the circumference: 90 degrees at radius 1000 gives
    // about 1570.8. Without alongArc even an arc reports its chord.
    if (alongArc && m_bArc)
        return Sweep() / 360.0 * GetRadius() * 6.283185307178;
    return m_Start.DDist(m_End);
}

CZandroPt CZandroPEdge::GetPoint(double angle) const
{
    if (!m_bArc)
        return m_Start;
    return m_Start.Rotate(m_Centre, angle, m_bCW);
}

CZandroPt CZandroPEdge::MidPoint() const
{
    return m_bArc ? ArcMidPt(m_Start, m_Centre, m_End, m_bCW) : SegMidPt(m_Start, m_End);
}

void CZandroPEdge::GetLeft(CZandroPt& out) const
{
    // The end with the smaller x wins, and on equal x the one with the smaller y.
    if (m_Start.x < m_End.x || (m_Start.x == m_End.x && m_Start.y <= m_End.y))
        out = m_Start;
    else
        out = m_End;
    // A box reaching further left than the chosen end means the arc bulges past it, so the
    // leftmost point is the one level with the centre. The subtraction is done in 64 bits and
    // clamped, to avoid int overflow near the coordinate limits.
    if (m_bArc && m_Box.minX != out.x)
        out = CZandroPt(CZandroPt::SatInt((long long)m_Centre.x - ZRound(GetRadius())), m_Centre.y);
}

double CZandroPEdge::Determinate(const CZandroPEdge& o) const
{
    const CZandroPt a = m_End - m_Start, b = o.m_End - o.m_Start;
    // Cross product of the two chord vectors, zero when they are parallel. It is formed in double
    // because products such as 100000 * 100000 do not fit in a 32-bit int.
    return (double)a.x * b.y - (double)a.y * b.x;
}

// ================================================================ tests

bool CZandroPEdge::operator==(const CZandroPEdge& o) const
{
    if (m_bArc != o.m_bArc || !(m_Start == o.m_Start) || !(m_End == o.m_End))
        return false;
    // Segments ignore centre and direction, since both may hold leftovers from an earlier arc
    // state.
    return !m_bArc || (m_bCW == o.m_bCW && m_Centre == o.m_Centre);
}

// Start is matched with start and end with end, so an edge does not compare equal to its reverse.
bool CZandroPEdge::Compare(const CZandroPEdge& o, int t) const
{
    if (m_bArc != o.m_bArc)
        return false;
    if (m_bArc && (m_bCW != o.m_bCW || !m_Centre.InTol(o.m_Centre, t)))
        return false;
    return m_Start.InTol(o.m_Start, t) && m_End.InTol(o.m_End, t);
}

// Tells whether next continues this edge so that one edge could replace both. It relies on next
// starting at m_End and does not check that. Segments pass when the joint lies within t of the
// line from this start to the far end; arcs need the same direction, nearby centres and a combined
// sweep strictly below maxSweep.
bool CZandroPEdge::Colinear(const CZandroPEdge& next, double maxSweep, int t) const
{
    if (m_bArc != next.m_bArc)
        return false;
    if (!m_bArc) {
        CZandroPt c;
        return PtDDSeg(m_End, m_Start, next.m_End, c) <= t;
    }
    return m_bCW == next.m_bCW && m_Centre.InTol(next.m_Centre, t) && Sweep() + next.Sweep() < maxSweep;
}

bool CZandroPEdge::OverlayPossible(const CZandroPEdge* o) const
{
    if (!o)
        return false;
    if (!m_bArc && !o->m_bArc)
        return true;
    // Two arcs qualify only when their directions are opposite; a mix of arc and segment never
    // does.
    return m_bArc && o->m_bArc && m_bCW != o->m_bCW;
}

bool CZandroPEdge::IsShortSeg() const { return !m_bArc && m_Start.DDist(m_End) <= 200.0; }

// The radius is rounded first and the limit is inclusive, so r = 500 accepts 490 to 510.
bool CZandroPEdge::IsArcWRad(int r) const { return m_bArc && std::llabs((long long)ZRound(GetRadius()) - r) <= 10; }

namespace {
// A on B: the rounded distance from point a to edge e is at most t.
bool OnEdge(const CZandroPt& a, const CZandroPEdge& e, int t)
{
    CZandroPt c;
    const double d = e.IsArc() ? PtDDArc(a, e.GetStart(), *e.GetCenter(), e.GetEnd(), e.GetRadius(), e.IsCW(), c)
                               : PtDDSeg(a, e.GetStart(), e.GetEnd(), c);
    return ZRound(d) <= t;
}
bool InArcSweep(const CZandroPt& p, const CZandroPEdge& e)
{
    return p.InSweep(*e.GetCenter(), e.GetStart(), e.GetEnd(), e.IsCW(), false);
}
}  // namespace

bool CZandroPEdge::IsCommon(const CZandroPEdge& o, int t) const
{
    if (m_bArc && !o.m_bArc)
        return false;
    if (!m_bArc && o.m_bArc) {
        const double r = o.GetRadius();
        // A segment can only count as shared with an arc when both its ends lie on the circle
        // within t; the sweep tests below then check that they fall on the arc's part of it.
        if (std::fabs(m_Start.DDist(o.m_Centre) - r) > t || std::fabs(m_End.DDist(o.m_Centre) - r) > t)
            return false;
        if (Meet(m_Start, o.m_Start) || Meet(m_Start, o.m_End))
            return InArcSweep(m_End, o);
        if (Meet(m_End, o.m_Start) || Meet(m_End, o.m_End))
            return InArcSweep(m_Start, o);
        return InArcSweep(m_Start, o) && InArcSweep(m_End, o);
    }
    if (!m_bArc) {
        // Shared end point: the other ends decide.
        if (Meet(m_Start, o.m_Start))
            return OnEdge(m_End, o, t) || OnEdge(o.m_End, *this, t);
        if (Meet(m_End, o.m_End))
            return OnEdge(m_Start, o, t) || OnEdge(o.m_Start, *this, t);
        if (Meet(m_Start, o.m_End))
            return OnEdge(m_End, o, t) || OnEdge(o.m_Start, *this, t);
        if (Meet(m_End, o.m_Start))
            return OnEdge(m_Start, o, t) || OnEdge(o.m_End, *this, t);
        // Without a shared end, two contacts are needed: both ends of one edge on the other, or
        // one end of each. Segments covering 0..10 and 5..15 on one line pass through 10 and 5,
        // while a T-junction has a single contact and fails. Shared ends must be handled before
        // this, because a plain corner would supply one contact from each edge and look like an
        // overlap.
        const bool a1 = OnEdge(m_Start, o, t), a2 = OnEdge(m_End, o, t);
        const bool b1 = OnEdge(o.m_Start, *this, t), b2 = OnEdge(o.m_End, *this, t);
        return (a1 && a2) || ((a1 || a2) && (b1 || b2)) || (b1 && b2);
    }
    // Start, end and midpoint must all lie near the other circle. The midpoint excludes arcs that
    // merely cross that circle at both ends, and the extra unit allows for rounding.
    const double tt = t + 1.0, r = o.GetRadius();
    for (const CZandroPt& p : {m_Start, m_End, MidPoint()})
        if (std::fabs(p.DDist(o.m_Centre) - r) > tt)
            return false;
    // On the same circle, arcs leaving a common start overlap only if they run the same way; the
    // same holds for a common end. When one starts where the other ends, equal directions merely
    // continue round the circle, so overlap needs opposite ones.
    if (Meet(m_Start, o.m_Start) || Meet(m_End, o.m_End))
        return m_bCW == o.m_bCW;
    if (Meet(m_Start, o.m_End) || Meet(m_End, o.m_Start))
        return m_bCW != o.m_bCW;
    return InArcSweep(m_Start, o) || InArcSweep(m_End, o) || InArcSweep(o.m_Start, *this) || InArcSweep(o.m_End, *this);
}

bool CZandroPEdge::IsCommon(const CZandroPEdgeList& contour, int t) const
{
    for (auto* n = contour.GetStart(); n; n = contour.GetNext(n))
        if (IsCommon(*n->Obj(), t))
            return true;
    return false;
}

// Compares this edge's start with p, the far end of a neighbour meeting at m_End, at one common
// height. Only chords are considered, so arc bulge has no effect.
bool CZandroPEdge::IsLeftOfAdjacent(const CZandroPt& p) const
{
    const CZandroPt& S = m_Start;
    const CZandroPt& E = m_End;
    if (S.y == p.y)
        return S.x < p.x;
    // Supplies a second point on the horizontal through q. Mirroring x fails when x is 0, as both
    // points would coincide, hence the fixed x for that case.
    auto other = [](const CZandroPt& q) { return q.x == 0 ? CZandroPt(2540000, q.y) : CZandroPt(-q.x, q.y); };
    CZandroPt X, X2;
    // The line that reaches less far in y from the joint is extended to the height of the other.
    // With E (0,0), S (10,100) and p (40,50), the line E-p reaches x = 80 at height 100, and 10 <
    // 80 gives true.
    if (std::llabs((long long)S.y - E.y) >= std::llabs((long long)p.y - E.y)) {
        if (LineXLine(E, p, S, other(S), X, X2) == 1)
            return S.x < X.x;
        return false;
    }
    if (LineXLine(S, E, p, other(p), X, X2) == 1)
        return X.x < p.x;
    return false;
}

namespace {
// A private graph of a few nodes for the corner tests; freed on every path.
struct MiniGraph {
    CZandroNodeTree* tree;
    // Null entries let the destructor run correctly after an early return that created no edges.
    CZandroEdge* edges[3] = {};
    explicit MiniGraph(const CZandroRect& box) : tree(new CZandroNodeTree(1, box, nullptr, nullptr)) {}
    ~MiniGraph()
    {
        for (CZandroEdge* e : edges)
            if (e) {
                // Edges must be detached while their nodes still exist, so this happens before the
                // tree is deleted.
                e->RemoveFromNodes();
                delete e;
            }
        delete tree;
    }
    CZandroNode* Node(const CZandroPt& p) { return tree->FindOrCreateTol(CZandroDPt(p)); }
};
CZandroRect CornerBox(const CZandroPEdge& a, const CZandroPEdge& b, const CZandroPt* extra)
{
    CZandroRect box = a.BBox();
    box.Expand(b.BBox());
    if (extra)
        box.Expand(*extra);
    box.Expand(2000);
    return box;
}
}  // namespace

// Builds the two edges as graph edges meeting at the joint and lets the joint node judge the turn.
bool CZandroPEdge::IsLoopCW(const CZandroPEdge* next) const
{
    if (!next)
        return false;
    MiniGraph g(CornerBox(*this, *next, nullptr));
    CZandroNode* joint = g.Node(m_End);
    // An arc over 180 degrees is represented by the half touching the joint. That half has the
    // same tangent there but sweeps less than 180.
    CZandroNode* a = g.Node(IsSweepGr180() ? MidPoint() : m_Start);
    CZandroNode* b = g.Node(next->IsSweepGr180() ? next->MidPoint() : next->m_End);
    // Points close together can resolve to the same node, and an edge without extent has no
    // direction to order, so no answer is attempted.
    if (!joint || !a || !b || a == joint || b == joint)
        return false;
    g.edges[0] = new CZandroEdge(a, joint, CZandroDPt(m_Centre), m_bArc, m_bCW);
    g.edges[1] = new CZandroEdge(joint, b, CZandroDPt(next->m_Centre), next->m_bArc, next->m_bCW);
    joint->OrderEdges();
    return joint->IsLoopCW(g.edges[0], g.edges[1]);
}

// Returns the number of crossings, with the points in p1 and p2. When the boxes do not meet it
// returns 0 and leaves both untouched, so callers must check the count first.
int CZandroPEdge::Intersect(const CZandroPEdge& o, CZandroPt& p1, CZandroPt& p2) const
{
    if (!m_Box.Intersect(o.m_Box))
        return 0;
    if (!m_bArc && !o.m_bArc)
        return SegXSeg(m_Start, m_End, o.m_Start, o.m_End, p1, p2);
    if (!m_bArc)
        return SegXArc(m_Start, m_End, o.m_Start, o.m_Centre, o.m_End, o.GetRadius(), o.m_bCW, p1, p2);
    if (!o.m_bArc)
        return SegXArc(o.m_Start, o.m_End, m_Start, m_Centre, m_End, GetRadius(), m_bCW, p1, p2);
    return ArcXArc(m_Start, m_Centre, m_End, GetRadius(), m_bCW, o.m_Start, o.m_Centre, o.m_End, o.GetRadius(), o.m_bCW,
                   p1, p2);
}

// Here a and b define an unbounded line, so a box test on the two points could wrongly reject a
// crossing.
int CZandroPEdge::Intersect(const CZandroPt& a, const CZandroPt& b, CZandroPt& p1, CZandroPt& p2) const
{
    if (!m_bArc)
        return LineXSeg(a, b, m_Start, m_End, p1, p2);
    return LineXArc(a, b, m_Start, m_Centre, m_End, GetRadius(), m_bCW, p1, p2);
}

bool CZandroPEdge::SegX(const CZandroPt& p, const CZandroPt& q, CZandroPt& out) const
{
    if (!m_Box.Intersect(CZandroRect(p, q)))
        return false;
    CZandroPt a, b;
    const int n = m_bArc ? SegXArc(p, q, m_Start, m_Centre, m_End, GetRadius(), m_bCW, a, b)
                         : SegXSeg(p, q, m_Start, m_End, a, b);
    if (n == 0)
        return false;
    out = a;
    // With two crossings, the one nearer to p is reported, so the order of p and q matters.
    if (n >= 2 && p.DDistSq(b) < p.DDistSq(a))
        out = b;
    return true;
}

Zandro_SIDE CZandroPEdge::Side(const CZandroPt& p, const CZandroPt* onEdge) const
{
    if (!m_bArc || !onEdge)
        return ::Side(m_End - m_Start, p - m_Start);
    // Turning the centre a quarter turn about onEdge gives a point ahead on the tangent in the
    // direction of travel. For a clockwise arc about the origin with onEdge (10,0), T is (10,-10),
    // straight down. Left and right are then judged against that tangent instead of the chord.
    const CZandroPt T = m_Centre.Rotate(*onEdge, 90.0, !m_bCW);
    return ::Side(T - *onEdge, p - *onEdge);
}

// Finds the side of the path through this edge and next on which p lies, which a test against one
// edge alone gets wrong near a sharp corner. Returns ON when next is null or a needed node is
// missing or collapses onto the joint.
Zandro_SIDE CZandroPEdge::Side(const CZandroPt& p, const CZandroPEdge* next) const
{
    if (!next)
        return Zandro_ON;
    MiniGraph g(CornerBox(*this, *next, &p));
    CZandroNode* from = g.Node(IsSweepGr180() ? MidPoint() : m_Start);
    CZandroNode* joint = g.Node(m_End);
    CZandroNode* to = g.Node(next->IsSweepGr180() ? next->MidPoint() : next->m_End);
    CZandroNode* pn = g.Node(p);
    if (!from || !joint || !to || !pn || from == joint || to == joint || pn == joint)
        return Zandro_ON;
    g.edges[0] = new CZandroEdge(from, joint, CZandroDPt(m_Centre), m_bArc, m_bCW);
    g.edges[1] = new CZandroEdge(joint, to, CZandroDPt(next->m_Centre), next->m_bArc, next->m_bCW);
    // A straight probe from p joins the ring at the joint; its place among the two real edges
    // gives the side.
    g.edges[2] = new CZandroEdge(pn, joint, false);
    joint->OrderEdges();
    const auto& ring = joint->GetEdgeList();
    for (auto* ln = ring.GetStart(); ln; ln = ring.GetNext(ln)) {
        if (ln->Obj() != g.edges[2])
            continue;
        auto* nx = ring.GetNext(ln);
        // The ring is stored as a list, so the successor of the last entry is the first.
        if (!nx)
            nx = ring.GetStart();
        return nx->Obj() == g.edges[0] ? Zandro_LEFT : Zandro_RIGHT;
    }
    return Zandro_ON;
}

// Measures how far left of p the edge lies at p's height, returning INT_MAX when nothing is found
// there. With p.x = 100 and crossings at 40 and 70, the distances are 60 and 30, and 30 is
// returned.
int CZandroPEdge::GetXDist(const CZandroPt& p) const
{
    // Starting 20 units outside the box keeps the probe's far end off the edge itself.
    const CZandroPt from(CZandroPt::SatInt((long long)m_Box.minX - 20), p.y);
    CZandroPt x1, x2;
    const int n = m_bArc ? SegXArc(from, p, m_Start, m_Centre, m_End, GetRadius(), m_bCW, x1, x2)
                         : SegXSeg(from, p, m_Start, m_End, x1, x2);
    auto pick2 = [&](const CZandroPt& a, const CZandroPt& b) {
        const long long d1 = (long long)p.x - a.x, d2 = (long long)p.x - b.x;
        // -1 stands for no candidate yet, because 0 is a valid distance when p lies on the edge.
        long long best = -1;
        if (d1 >= 0)
            best = d1;
        if (d2 >= 0 && (best < 0 || d2 < best))
            best = d2;
        return best < 0 ? INT_MAX : (int)std::min<long long>(best, INT_MAX);
    };
    if (n == 1) {
        const long long d = (long long)p.x - x1.x;
        return d < 0 ? INT_MAX : (int)std::min<long long>(d, INT_MAX);
    }
    if (n >= 2)
        return pick2(x1, x2);
    // With no crossing reported, an end at exactly p's height can still count, as with a
    // horizontal segment lying along the probe.
    const bool s = m_Start.y == p.y, e = m_End.y == p.y;
    if (s && e)
        return pick2(m_Start, m_End);
    long long d = -1;
    if (s)
        d = (long long)p.x - m_Start.x;
    else if (e)
        d = (long long)p.x - m_End.x;
    return d < 0 ? INT_MAX : (int)std::min<long long>(d, INT_MAX);
}

// ================================================================ edits

bool CZandroPEdge::OffSetEnds(int d, CZandroPt& s, CZandroPt& e) const
{
    if (m_bArc) {
        const double r = GetRadius();
        // Offsetting towards the centre by the radius or more would collapse or invert the arc. At
        // radius 100, a counter-clockwise arc refuses d = 100 but accepts d = -100, which gives
        // radius 200.
        if (std::fabs((double)d) >= r && ((d > 0 && !m_bCW) || (d < 0 && m_bCW)))
            return false;
        // The sign is chosen so that a positive d moves to the left of travel: outwards on a
        // clockwise arc, inwards on a counter-clockwise one.
        const double move = m_bCW ? d : -d;
        s = ProjEndPt(m_Centre, m_Start, move);
        e = ProjEndPt(m_Centre, m_End, move);
        return true;
    }
    if (m_Start == m_End)
        return false;
    m_Start.Offset(m_End, s, e, d);
    return true;
}

CZandroPEdge* CZandroPEdge::OffSet(int d) const
{
    CZandroPt s, e;
    if (!OffSetEnds(d, s, e))
        return nullptr;
    return m_bArc ? new CZandroPEdge(s, e, true, m_bCW, &m_Centre) : new CZandroPEdge(s, e, false, false, nullptr);
}

// A scaled arc need not remain circular, for instance with different factors in x and y, so a new
// arc is fitted through the scaled start, midpoint and end. If the fit fails or its direction
// changes, a straight segment replaces it. Ends that coincide after scaling give null.
CZandroPEdge* CZandroPEdge::Scale(const CZandroPt& amount, const CZandroPt& c) const
{
    const CZandroPt s = m_Start.Scale(amount, c), e = m_End.Scale(amount, c);
    if (s == e)
        return nullptr;
    if (!m_bArc)
        return new CZandroPEdge(s, e, false, false, nullptr);
    const CZandroPt m = MidPoint().Scale(amount, c);
    CZandroPt nc;
    int r;
    bool cw;
    if (!Arc3Pt(s, m, e, nc, r, cw) || cw != m_bCW)
        return new CZandroPEdge(s, e, false, false, nullptr);
    return new CZandroPEdge(s, e, true, m_bCW, &nc);
}

// Picks the fillet routine by the four segment and arc pairings and returns the joining arc, or
// null. Next is assumed to begin at m_End. Neither edge is trimmed, and the unnamed last parameter
// has no effect.
CZandroPEdge* CZandroPEdge::MakeTangentFillet(const CZandroPEdge* next, int radius, bool) const
{
    if (!next)
        return nullptr;
    CZandroPt s, c, e;
    bool cw = false;
    bool ok;
    if (!m_bArc && !next->m_bArc)
        ok = FilletArc(m_Start, m_End, next->m_End, s, c, e, cw, radius);
    else if (!m_bArc)
        ok = FilletArc(m_Start, m_End, next->m_Centre, next->m_End, next->m_bCW, s, c, e, cw, radius);
    else if (!next->m_bArc)
        ok = FilletArc(m_Start, m_Centre, m_bCW, m_End, next->m_End, s, c, e, cw, radius);
    else
        ok = FilletArc(m_Start, m_Centre, m_bCW, m_End, next->m_Centre, next->m_End, next->m_bCW, s, c, e, cw, radius);
    if (!ok)
        return nullptr;
    return new CZandroPEdge(s, e, true, cw, &c);
}

// Extends both ends by d, so the length grows by 2 * d. On false the edge is unchanged.
bool CZandroPEdge::Lengthen(int d)
{
    if (!m_bArc) {
        m_Start = ProjEndPt(m_End, m_Start, d);
        m_End = ProjEndPt(m_Start, m_End, d);
        SetBBox();
        return true;
    }
    const double r = GetRadius();
    if (r <= 0.0)
        return false;
    // Converts distance along the arc into degrees: d = 100 at radius 1000 is about 5.73. The
    // check below keeps the extended arc from closing on itself.
    const double deg = d / r * 180.0 / kZandroPi;
    if (Sweep() + 2.0 * deg >= 360.0)
        return false;
    m_Start = m_Start.Rotate(m_Centre, deg, !m_bCW);
    m_End = m_End.Rotate(m_Centre, deg, m_bCW);
    SetBBox();
    return true;
}

void CZandroPEdge::Move(const CZandroPt& p)
{
    m_Start += p;
    m_End += p;
    if (m_bArc)
        m_Centre += p;
    SetBBox();
}

// Subtracts p, the opposite sign to Move, so p becomes the new origin. A pure shift keeps the box
// size, so the box is shifted too instead of being rebuilt.
void CZandroPEdge::OffSet(const CZandroPt& p)
{
    m_Start -= p;
    m_End -= p;
    if (m_bArc)
        m_Centre -= p;
    m_Box.OffSet(p);
}

void CZandroPEdge::Rotate(const CZandroPt& c, double angle)
{
    m_Start = m_Start.Rotate(c, angle);
    m_End = m_End.Rotate(c, angle);
    if (m_bArc)
        m_Centre = m_Centre.Rotate(c, angle);
    SetBBox();
}

void CZandroPEdge::Rotate(double angle)
{
    m_Start = m_Start.Rotate(angle);
    m_End = m_End.Rotate(angle);
    if (m_bArc)
        m_Centre = m_Centre.Rotate(angle);
    SetBBox();
}

void CZandroPEdge::Mirror(bool inXAxis)
{
    m_Start = m_Start.Mirror(inXAxis);
    m_End = m_End.Mirror(inXAxis);
    if (m_bArc) {
        m_Centre = m_Centre.Mirror(inXAxis);
        // Reflection reverses the sense of rotation; without the flip the arc would cover the
        // other part of its circle.
        m_bCW = !m_bCW;
    }
    SetBBox();
}

void CZandroPEdge::Reverse()
{
    std::swap(m_Start, m_End);
    if (m_bArc)
        m_bCW = !m_bCW;
    SetBBox();
}

// Refits the arc to pass through q between the current ends, so both ends must already hold their
// final values. If the fit fails or would reverse the direction, the edge becomes a segment.
void CZandroPEdge::ReCalcCtr(const CZandroPt& q)
{
    if (!m_bArc)
        return;
    CZandroPt c;
    int r;
    bool cw;
    if (!Arc3Pt(m_Start, q, m_End, c, r, cw) || cw != m_bCW) {
        m_bArc = false;
        m_bCW = false;
    } else {
        m_Centre = c;
    }
    SetBBox();
}

void CZandroPEdge::ResetEnd(const CZandroPt& q)
{
    // An end within 2 units of the old radius keeps the centre; a larger mismatch needs a new
    // circle. At radius 1000, a distance of 1002 is accepted and 1003 triggers the refit.
    if (m_bArc && std::abs(m_Centre.Dist(q) - m_Centre.Dist(m_Start)) > 2) {
        // M lies on the old circle halfway along the sweep towards q, so the new arc keeps roughly
        // the old bulge. It must be taken before ReCalcCtr replaces the centre.
        const CZandroPt M = m_Start.Rotate(m_Centre, m_Start.Sweep(m_Centre, q, m_bCW) / 2.0, m_bCW);
        m_End = q;
        ReCalcCtr(M);
        return;
    }
    m_End = q;
    SetBBox();
}

void CZandroPEdge::ResetStart(const CZandroPt& q)
{
    if (m_bArc && std::abs(m_Centre.Dist(q) - m_Centre.Dist(m_End)) > 2) {
        // Mirrors ResetEnd by walking from the fixed end back towards q, hence the inverted
        // direction in both calls.
        const CZandroPt M = m_End.Rotate(m_Centre, m_End.Sweep(m_Centre, q, !m_bCW) / 2.0, !m_bCW);
        m_Start = q;
        ReCalcCtr(M);
        return;
    }
    m_Start = q;
    SetBBox();
}
