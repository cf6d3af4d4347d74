/*
 * Keeps an outline as one flat list of corners, in which an arc is stored as its centre, flagged
 * as an arc, between the corners of its start and end. GetFirstEdge and GetNextEdge turn that list
 * into edges, and the area, hit and search methods work on those edges. Extents and orientation
 * are computed on demand and cached, so methods that move, add or drop corners reset the cached
 * extents. Close settles whether the outline is closed and moves arc centres that lie unequally
 * far from their two ends. The functions at the end break arcs into points for users that cannot
 * take arcs.
 */
#include "geom/Polygon.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/Log.h"
#include "core/Transform.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"

namespace {

// Coordinates become double before the subtraction, so points at opposite ends of the int range do
// not overflow. The root is cut to whole units: (0,0) to (1,1) gives 1.
int TruncDist(const TPt<int>& a, const TPt<int>& b)
{
    double dx = static_cast<double>(a.x) - b.x;
    double dy = static_cast<double>(a.y) - b.y;
    return TruncToInt(std::sqrt(dx * dx + dy * dy));
}

double DDist(const TPt<int>& a, const TPt<int>& b)
{
    double dx = static_cast<double>(a.x) - b.x;
    double dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

void UnionPoint(TRct<int>& r, const TPt<int>& p)
{
    // The empty value is a marker and not a box to grow, so the first point replaces it with a
    // zero-size box.
    if (r.IsEmptyValue()) {
        r = TRct<int>(p.x, p.y, p.x, p.y);
        return;
    }
    r.x1 = std::min(r.x1, p.x);
    r.y1 = std::min(r.y1, p.y);
    r.x2 = std::max(r.x2, p.x);
    r.y2 = std::max(r.y2, p.y);
}

void UnionRect(TRct<int>& r, const TRct<int>& o)
{
    if (o.IsEmpty())
        return;
    UnionPoint(r, TPt<int>(o.x1, o.y1));
    UnionPoint(r, TPt<int>(o.x2, o.y2));
}

// Points of an edge for area and crossing tests: arcs in steps of at most 2 degrees.
void FlattenEdge(const tagPOLYEDGE& e, std::vector<TPt<double>>& out)
{
    if (!e.arc) {
        out.emplace_back(e.end.x, e.end.y);
        return;
    }
    // The start is not written: the caller puts down the first point and each edge adds only what
    // follows, so shared corners appear once.
    int sweep = SweepTo(e.start, e.end, e.centre, e.cw);
    double r = DDist(e.start, e.centre);
    double a0 = std::atan2(static_cast<double>(e.start.y) - e.centre.y, static_cast<double>(e.start.x) - e.centre.x);
    double total = sweep / 1000.0 * kGeomPi / 180.0;
    // A sweep of 90000 gives 45 steps, so 44 points between the ends. A sweep of 0 still gives one
    // step, which leaves just the end.
    int steps = std::max(1, static_cast<int>(std::ceil(sweep / 2000.0)));
    for (int k = 1; k < steps; ++k) {
        double a = a0 + (e.cw ? -1 : 1) * total * k / steps;
        out.emplace_back(e.centre.x + r * std::cos(a), e.centre.y + r * std::sin(a));
    }
    // The stored end is used rather than a computed one, so the next edge starts exactly where
    // this one stops.
    out.emplace_back(e.end.x, e.end.y);
}

// The signed area between an arc and its chord: r^2 (t - sin t) / 2 for a sweep of t radians,
// negative for a clockwise arc. Ends at one point make the whole circle.
double ArcChordArea(const tagPOLYEDGE& e)
{
    const double sx = static_cast<double>(e.start.x) - e.centre.x, sy = static_cast<double>(e.start.y) - e.centre.y;
    const double ex = static_cast<double>(e.end.x) - e.centre.x, ey = static_cast<double>(e.end.y) - e.centre.y;
    // The whole circle is the default because equal ends would give an angle difference of 0, and
    // so no area.
    double t = 2.0 * kGeomPi;
    if (e.start != e.end) {
        const double a0 = std::atan2(sy, sx), a1 = std::atan2(ey, ex);
        t = e.cw ? a0 - a1 : a1 - a0;
        // atan2 jumps at 180 degrees, so a difference taken across the jump comes out negative and
        // needs one full turn added.
        if (t < 0.0)
            t += 2.0 * kGeomPi;
    }
    // The two radii may differ slightly, so their squares are averaged. A quarter arc of radius 10
    // gives 100 * (1.5708 - 1) / 2 = 28.54; past 180 degrees the sine is negative and the triangle
    // is added instead of taken away.
    const double r2 = (sx * sx + sy * sy + ex * ex + ey * ey) / 2.0;
    const double area = r2 * (t - std::sin(t)) / 2.0;
    return e.cw ? -area : area;
}

double EdgeDistance(const tagPOLYEDGE& e, const TPt<int>& p, TPt<int>& nearest)
{
    if (e.arc)
        return PointToArcDistance(p, e.start, e.centre, e.end, e.cw, nearest);
    return PointToSegmentDistance(p, e.start, e.end, nearest);
}

}  // namespace

// ---------------------------------------------------------------------------

bool CPolyCrn::IsOffSpan(const TPt<int>& b, const TPt<int>& c) const
{
    // Tells whether b, in line with this corner and c, falls outside the stretch between them.
    // Level and upright lines are settled by comparing coordinates; a slanted one needs a zero
    // cross product first, and a b out of line answers false.
    const TPt<int>& a = m_loc;
    if (a == c)
        return true;
    if (a.x == b.x && b.x == c.x)
        return b.y < std::min(a.y, c.y) || b.y > std::max(a.y, c.y);
    if (a.y == b.y && b.y == c.y)
        return b.x < std::min(a.x, c.x) || b.x > std::max(a.x, c.x);
    double cross = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
        (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
    if (std::fabs(cross) > 1e-12)
        return false;
    // In line already, so b is outside when it is at least as far from one end as the ends are
    // from each other. For a (0,0), c (3,4) and b (6,8), ac is 5 and b is 10 from a: outside.
    int ac = TruncDist(a, c);
    return TruncDist(b, a) >= ac || TruncDist(b, c) >= ac;
}

// Returns a centre for the arc s to e that is about equally far from both ends, as near to c as it
// can find. A centre whose two distances differ by no more than one unit is kept, so repeating the
// repair leaves a good arc alone. If nothing fits, c comes back unchanged.
TPt<int> RecentreArc(const TPt<int>& s, const TPt<int>& c, const TPt<int>& e)
{
    double d1 = DDist(c, s), d2 = DDist(c, e);
    if (std::fabs(d1 - d2) <= 1.0)
        return c;
    // Finds the points at distance r from both ends, one on each side of the chord, and keeps the
    // one nearer c so the arc does not flip over. Ends (0,0) and (6,0) with r 5 give h = 4 and the
    // centres (3,4) and (3,-4). It fails when the ends coincide or r is less than half the chord.
    auto meet = [&](double r, TPt<double>& best) {
        double dx = static_cast<double>(e.x) - s.x, dy = static_cast<double>(e.y) - s.y;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d == 0.0 || d > 2 * r)
            return false;
        double h = std::sqrt(std::max(0.0, r * r - d * d / 4));
        double mx = s.x + dx / 2, my = s.y + dy / 2;
        TPt<double> p1(mx - dy / d * h, my + dx / d * h), p2(mx + dy / d * h, my - dx / d * h);
        double e1 = std::hypot(p1.x - c.x, p1.y - c.y), e2 = std::hypot(p2.x - c.x, p2.y - c.y);
        best = e1 <= e2 ? p1 : p2;
        return true;
    };
    // Two repairs, the one that moves the centre least wins: the centre held to a whole radius (a
    // short arc's centre stays where it was read), or the nearest point at the same distance from
    // both ends, on the ends' bisector (held to a whole radius, a half circle's centre would move
    // far along that bisector: a quarter of a mil for a radius of 57,000 units a unit off).
    const double dx = static_cast<double>(e.x) - s.x, dy = static_cast<double>(e.y) - s.y;
    const double chord = dx * dx + dy * dy;
    if (chord > 0.0) {
        const double mx = s.x + dx / 2, my = s.y + dy / 2;
        // Projects c onto the perpendicular through the chord's middle. With s (0,0), e (10,0) and
        // c (8,3), the middle is (5,0), t is 30 / 100 = 0.3 and the foot is (5,3).
        const double t = ((c.x - mx) * -dy + (c.y - my) * dx) / chord;
        const double px = mx - dy * t, py = my + dx * t;
        bool found = false;
        TPt<int> nearest = c;
        double nearestDistance = 0.0;
        // The foot is rounded to whole units, so its eight neighbours are tried too: one of them
        // may lie nearer c and still keep the two distances within one unit.
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox) {
                // A candidate off the coordinate range is no centre.
                const long long qx = static_cast<long long>(RoundHalfAway(px)) + ox;
                const long long qy = static_cast<long long>(RoundHalfAway(py)) + oy;
                if (qx < INT_MIN || qx > INT_MAX || qy < INT_MIN || qy > INT_MAX)
                    continue;
                const TPt<int> q(static_cast<int>(qx), static_cast<int>(qy));
                if (std::fabs(DDist(q, s) - DDist(q, e)) > 1.0)
                    continue;
                const double moved = std::hypot(double(q.x) - c.x, double(q.y) - c.y);
                if (!found || moved < nearestDistance) {
                    found = true;
                    nearest = q;
                    nearestDistance = moved;
                }
            }
        if (found) {
            const double mean = std::floor((d1 + d2) / 2 + 0.5);
            TPt<double> onRadius;
            // The two distances add up to at least the chord, so their mean reaches half of it,
            // but rounding can take it below. Distances summing to 10.8 over a chord of 10.8 round
            // to 5, which is too short; mean + 1 = 6 reaches.
            if (meet(mean, onRadius) || meet(mean + 1, onRadius)) {
                const TPt<int> whole(RoundHalfAway(onRadius.x), RoundHalfAway(onRadius.y));
                if (std::hypot(double(whole.x) - c.x, double(whole.y) - c.y) <= nearestDistance)
                    return whole;
            }
            return nearest;
        }
    }
    // Reached when no whole-unit point near the foot was accepted; the whole radius is then tried
    // without comparing how far the centre moves.
    double mean = std::floor((d1 + d2) / 2 + 0.5);
    TPt<double> best;
    if (meet(mean, best) || meet(mean + 1, best))
        return TPt<int>(RoundHalfAway(best.x), RoundHalfAway(best.y));
    return c;
}

// ---------------------------------------------------------------------------

CPolygon::CPolygon(CoreBase* owner) : m_owner(owner) {}

// The base is built afresh and only the masked bits of the layer word and flags are taken over.
// The extents are not copied, while the owner is.
CPolygon::CPolygon(const CPolygon& o)
    : CoreBase(), m_owner(o.m_owner), m_layerWord(o.m_layerWord & 0x3FF),
      m_flags(static_cast<uint8_t>(o.m_flags & 0x3C)), m_crns(o.m_crns)
{}

CPolygon::CPolygon(const TPt<int>* points, unsigned count)
{
    // A null array is logged and leaves the outline without corners.
    if (!points) {
        LogAssume("Polygon.cpp", 607);
        return;
    }
    m_crns.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        m_crns.emplace_back(points[i], false, false);
    // Has to come after the corners are in: it compares the last point with the first to recognise
    // a closed outline.
    Close(false);
}

// Unlike the copy constructor, this keeps the target's owner, its two lowest flag bits and the
// upper bits of its layer word.
CPolygon& CPolygon::operator=(const CPolygon& o)
{
    if (this == &o)
        return *this;
    m_flags = static_cast<uint8_t>((m_flags & 0x03) | (o.m_flags & 0x3C));
    m_layerWord = (m_layerWord & ~0x3FFu) | (o.m_layerWord & 0x3FF);
    m_extents = o.m_extents;
    m_crns = o.m_crns;
    // Runs on the new corners with the new flags, and drops the extents just copied if it adds a
    // corner or moves a centre.
    Close(false);
    return *this;
}

CPolygon::~CPolygon() = default;

void CPolygon::AddCrn(const CPolyCrn& c)
{
    m_crns.push_back(c);
    m_extents = TRct<int>::Empty();
}

// A bad index is logged and answered with a per-thread scratch corner that is reset each time, so
// writes to it are lost and two such references name the same object.
CPolyCrn& CPolygon::GetCrn(int index)
{
    if (index < 0 || index >= GetCount()) {
        LogError("Collections.inl", 914);
        static thread_local CPolyCrn scratch;
        scratch = CPolyCrn();
        return scratch;
    }
    return m_crns[static_cast<size_t>(index)];
}

// The cast only shares the range check; this path changes no corner of the outline.
const CPolyCrn& CPolygon::GetCrn(int index) const { return const_cast<CPolygon*>(this)->GetCrn(index); }

void CPolygon::InsertCrn(int index, const CPolyCrn& c)
{
    // An index out of range is pulled to the nearer end, so a large one appends, while RemoveCrn
    // ignores a bad index.
    index = std::clamp(index, 0, GetCount());
    m_crns.insert(m_crns.begin() + index, c);
    m_extents = TRct<int>::Empty();
}

void CPolygon::RemoveCrn(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    m_crns.erase(m_crns.begin() + index);
    m_extents = TRct<int>::Empty();
}

// Moves the corners over in their order, leaving the caller's list empty.
void CPolygon::SpliceCrns(Corners& list, bool atFront)
{
    if (atFront)
        m_crns.insert(m_crns.begin(), list.begin(), list.end());
    else
        m_crns.insert(m_crns.end(), list.begin(), list.end());
    list.clear();
    m_extents = TRct<int>::Empty();
}

// ---------------------------------------------------------------------------

TRct<int> CPolygon::GetExtents() const
{
    // The cache is written from a const method, so even calls that only read may change the
    // object.
    if (!m_extents.IsEmptyValue())
        return m_extents;
    // An outline without corners gets a zero box at the origin, not the empty value, so this
    // answer is cached too.
    if (m_crns.empty()) {
        m_extents = TRct<int>(0, 0, 0, 0);
        return m_extents;
    }
    TRct<int> r = TRct<int>::Empty();
    TPt<int> prev = m_crns[0].Loc();
    UnionPoint(r, prev);
    for (size_t i = 1; i < m_crns.size(); ++i) {
        const CPolyCrn& c = m_crns[i];
        if (c.IsArc() && i + 1 < m_crns.size()) {
            const TPt<int>& e = m_crns[i + 1].Loc();
            // The larger of the two rounded radii is used, so the box does not come out too small
            // when the centre is slightly nearer one end.
            int rad = std::max(RoundHalfAway(DDist(c.Loc(), prev)), RoundHalfAway(DDist(c.Loc(), e)));
            UnionRect(r, ArcExtents(prev, c.Loc(), e, rad, c.IsCW()));
            prev = e;
            // Together with the loop's own step this passes the arc's end, which is already
            // covered and now serves as prev.
            ++i;
            continue;
        }
        if (c.IsArc())
            continue;  // an arc without an end adds nothing
        UnionPoint(r, prev);
        UnionPoint(r, c.Loc());
        prev = c.Loc();
    }
    m_extents = r;
    return m_extents;
}

// Positive for an anticlockwise outline, negative for a clockwise one. The square (0,0), (10,0),
// (10,10), (0,10) sums to 200 and gives 100.
double CPolygon::SignedArea() const
{
    if (m_crns.size() < 2)
        return 0.0;
    // The straight polygon through the edges' ends, plus for each arc the exact area between it
    // and its chord (the sector less the triangle), added for anticlockwise arcs.
    std::vector<TPt<double>> pts;
    pts.emplace_back(m_crns[0].Loc().x, m_crns[0].Loc().y);
    double arcs = 0.0;
    int it;
    tagPOLYEDGE e;
    for (bool ok = GetFirstEdge(it, e); ok; ok = GetNextEdge(it, e)) {
        pts.emplace_back(e.end.x, e.end.y);
        if (e.arc)
            arcs += ArcChordArea(e);
    }
    double a = 0.0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& p = pts[i];
        // The last point is joined back to the first, so an open outline is measured as if a
        // straight line closed it.
        const auto& q = pts[(i + 1) % pts.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2.0 + arcs;
}

bool CPolygon::IsClockwise() const
{
    // A known orientation is answered from the flags; otherwise it is worked out here and stored.
    // When it cannot be told, the answer is false and nothing is stored, so false does not prove
    // anticlockwise.
    if (m_flags & POLY_ORIENT_KNOWN)
        return (m_flags & POLY_CLOCKWISE) != 0;
    const int n = GetCount();
    bool known = false, cw = false;
    if (n < 3) {
        known = false;
    } else if (n == 3) {
        // Three corners with an arc in the middle are a circle, whose direction is simply that of
        // its arc.
        if (m_crns[1].IsArc()) {
            known = true;
            cw = m_crns[1].IsCW();
        }
    } else {
        double a = SignedArea();
        if (a != 0.0) {
            known = true;
            cw = a < 0.0;
        }
    }
    if (known)
        m_flags = static_cast<uint8_t>((m_flags & ~POLY_CLOCKWISE) | POLY_ORIENT_KNOWN | (cw ? POLY_CLOCKWISE : 0));
    return known && cw;
}

// Answers 0 on the boundary, 1 inside, 2 outside. The extents come first as a cheap way out, so a
// point beyond the box is 2 whatever the tolerance.
int CPolygon::Classify(const TPt<int>& pt, int tol) const
{
    TRct<int> ext = GetExtents();
    if (!ext.Contains(pt))
        return 2;
    const int n = GetCount();
    if (n == 3) {
        if (!m_crns[1].IsArc())
            return 2;
        // Three corners are measured as a full circle, with the radius taken from the first
        // corner. With r 1000 and tol 10, a distance of 990 counts as on it and 989 as inside.
        int r = TruncDist(m_crns[0].Loc(), m_crns[1].Loc());
        int d = TruncDist(pt, m_crns[1].Loc());
        if (std::abs(r - d) <= tol)
            return 0;
        return d < r ? 1 : 2;
    }
    std::vector<tagPOLYEDGE> edges = GetEdges();
    if (edges.empty())
        return 2;
    // The boundary is tested on the true arcs before the crossing count, whose chords cut slightly
    // inside them.
    for (const auto& e : edges) {
        TPt<int> nearest;
        if (EdgeDistance(e, pt, nearest) < tol)
            return 0;
    }
    // Crossing number over the outline with its arcs broken into short chords.
    std::vector<TPt<double>> pts;
    pts.emplace_back(edges.front().start.x, edges.front().start.y);
    for (const auto& e : edges)
        FlattenEdge(e, pts);
    bool inside = false;
    const double px = pt.x, py = pt.y;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        // One end must be strictly above the point and the other not, so a vertex at the point's
        // height is not counted twice. Level edges drop out here, which also keeps the division
        // below from meeting zero.
        if ((pts[i].y > py) != (pts[j].y > py)) {
            double x = (pts[j].x - pts[i].x) * (py - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x;
            if (px < x)
                inside = !inside;
        }
    }
    return inside ? 1 : 2;
}

bool CPolygon::ContainsPoint(const TPt<int>& pt, bool onBoundaryCounts) const
{
    // Anything nearer than 10 units to an edge counts as boundary, so a point 4 units inside gives
    // false when onBoundaryCounts is false.
    int c = Classify(pt, 10);
    return c == 1 || (onBoundaryCounts && c == 0);
}

bool CPolygon::FitsWithin(int size) const
{
    const int n = GetCount();
    if (n <= 2)
        return true;
    if (n == 3) {
        if (!m_crns[1].IsArc())
            return true;
        // The diameter is formed in 64 bits, since twice a large radius may pass the int range;
        // the differences below are widened for the same reason.
        return 2LL * TruncDist(m_crns[0].Loc(), m_crns[1].Loc()) <= size;
    }
    TRct<int> e = GetExtents();
    return static_cast<long long>(e.x2) - e.x1 <= size && static_cast<long long>(e.y2) - e.y1 <= size;
}

bool CPolygon::operator==(const CPolygon& o) const
{
    // The counts must match before the lists are walked, because std::equal is given no end for
    // the second one.
    if (GetExtents() != o.GetExtents() || GetCount() != o.GetCount())
        return false;
    if (std::equal(m_crns.begin(), m_crns.end(), o.m_crns.begin()))
        return true;
    // The same outline listed backwards is equal too; one that merely starts at another corner is
    // not.
    return std::equal(m_crns.begin(), m_crns.end(), o.m_crns.rbegin());
}

// ---------------------------------------------------------------------------

bool CPolygon::GetFirstEdge(int& iter, tagPOLYEDGE& edge) const
{
    // iter is the index of the corner where the next edge starts. For the corners P0, P1, C, P2 it
    // goes 0, 1, 3: a line, an arc, then the end.
    iter = 0;
    return GetNextEdge(iter, edge);
}

bool CPolygon::GetNextEdge(int& iter, tagPOLYEDGE& edge) const
{
    const int n = GetCount();
    if (iter < 0 || iter + 1 >= n)
        return false;
    const CPolyCrn& s = m_crns[static_cast<size_t>(iter)];
    const CPolyCrn& next = m_crns[static_cast<size_t>(iter + 1)];
    if (next.IsArc()) {
        // A centre with no corner after it makes no edge and ends the walk.
        if (iter + 2 >= n)
            return false;
        edge.start = s.Loc();
        edge.centre = next.Loc();
        edge.end = m_crns[static_cast<size_t>(iter + 2)].Loc();
        edge.arc = true;
        edge.cw = next.IsCW();
        // This is a corner index and not an edge number: after an arc it goes up by two.
        edge.startIndex = iter;
        iter += 2;
        return true;
    }
    edge.start = s.Loc();
    edge.end = next.Loc();
    edge.centre = TPt<int>(0, 0);
    edge.arc = false;
    edge.cw = false;
    edge.startIndex = iter;
    iter += 1;
    return true;
}

std::vector<tagPOLYEDGE> CPolygon::GetEdges() const
{
    std::vector<tagPOLYEDGE> out;
    int it;
    tagPOLYEDGE e;
    for (bool ok = GetFirstEdge(it, e); ok; ok = GetNextEdge(it, e))
        out.push_back(e);
    return out;
}

int CPolygon::FindNearestEdge(const TPt<int>& pt, TPt<int>& nearest, double* distance) const
{
    int best = -1;
    double bestD = 0.0;
    for (const auto& e : GetEdges()) {
        TPt<int> n;
        double d = EdgeDistance(e, pt, n);
        // The strict comparison keeps the first of equally near edges. With no edges the result is
        // -1, the distance is INT_MAX and nearest is left untouched.
        if (best < 0 || d < bestD) {
            best = e.startIndex;
            bestD = d;
            nearest = n;
        }
    }
    if (distance)
        *distance = best < 0 ? static_cast<double>(INT_MAX) : bestD;
    return best;
}

int CPolygon::FindCrn(const TPt<int>& p) const
{
    // Centres are skipped, as they are not on the outline. In a closed outline the first corner is
    // found before its repeat at the end.
    for (int i = 0; i < GetCount(); ++i)
        if (!m_crns[static_cast<size_t>(i)].IsArc() && m_crns[static_cast<size_t>(i)].Loc() == p)
            return i;
    return -1;
}

int CPolygon::FindEdgeTo(const TPt<int>& p) const
{
    for (const auto& e : GetEdges())
        if (e.end == p)
            return e.startIndex;
    return -1;
}

bool CPolygon::GetVertexEdges(const TPt<int>& v, tagPOLYEDGE& before, tagPOLYEDGE& after) const
{
    std::vector<tagPOLYEDGE> edges = GetEdges();
    if (edges.empty())
        return false;
    // The edges are treated as a ring, so the last edge comes before the first vertex. For a
    // circle both results are the same edge.
    if (edges.front().start == v) {
        after = edges.front();
        before = edges.back();
        return true;
    }
    for (size_t i = 1; i < edges.size(); ++i)
        if (edges[i].start == v) {
            before = edges[i - 1];
            after = edges[i];
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------

void CPolygon::Close(bool force)
{
    if (m_crns.empty())
        return;
    const int n = GetCount();
    if (n > 2) {
        const CPolyCrn& first = m_crns.front();
        const CPolyCrn& last = m_crns.back();
        // An outline already marked closed, or forced, gets a copy of its first corner if the last
        // differs. Otherwise the flag is set only when the ends already agree, and corners are not
        // added.
        if ((m_flags & POLY_CLOSED) || force) {
            if (last != first) {
                m_crns.emplace_back(first.Loc(), false, false);
                m_extents = TRct<int>::Empty();
            }
            m_flags |= POLY_CLOSED;
        } else if (last == first) {
            m_flags |= POLY_CLOSED;
        }
    } else {
        // Two corners or fewer cannot enclose anything, so the flag goes even when force is set.
        m_flags &= static_cast<uint8_t>(~POLY_CLOSED);
    }
    if (!(m_flags & POLY_CLOSED))
        m_flags &= static_cast<uint8_t>(~POLY_POSITIVE);
    // Arc repair: centres placed at the same distance from both ends.
    TPt<int> prev = m_crns.front().Loc();
    // This runs after the closing corner is added, so a trailing centre can use that corner as its
    // end: S, P, C becomes S, P, C, S with an arc from P back to S.
    for (size_t i = 0; i < m_crns.size(); ++i) {
        CPolyCrn& c = m_crns[i];
        if (i > 0 && c.IsArc()) {
            if (i + 1 < m_crns.size()) {
                TPt<int> centre = RecentreArc(prev, c.Loc(), m_crns[i + 1].Loc());
                if (centre != c.Loc()) {
                    c.SetLoc(centre);
                    m_extents = TRct<int>::Empty();
                }
                prev = m_crns[i + 1].Loc();
                ++i;
            } else {
                // A centre still without an end becomes a plain corner, since an arc needs a
                // corner on both sides.
                c.SetArc(false);
                prev = c.Loc();
            }
            continue;
        }
        if (i == 0 && c.IsArc())
            c.SetArc(false);  // an arc is never first
        prev = c.Loc();
    }
}

void CPolygon::Offset(const TPt<int>& d)
{
    for (auto& c : m_crns)
        c.Loc() += d;
    m_extents = TRct<int>::Empty();
}

void CPolygon::Transform(const CTransform& t)
{
    const bool mirrors = t.IsMirrored();
    for (auto& c : m_crns) {
        t.Transform(c.Loc());
        // A mirror image turns the other way, so the arcs must swap direction with it.
        if (mirrors && c.IsArc())
            c.ToggleCW();
    }
    m_extents = TRct<int>::Empty();
    // The orientation is forgotten rather than adjusted, and IsClockwise works it out again when
    // asked.
    m_flags &= static_cast<uint8_t>(~(POLY_ORIENT_KNOWN | POLY_CLOCKWISE));
}

void CPolygon::Scale(double sx, double sy)
{
    // Each corner is rounded on its own, so a centre can end up unequally far from its arc's ends;
    // only Close evens that out.
    for (auto& c : m_crns)
        c.SetLoc(TPt<int>(RoundHalfAway(c.Loc().x * sx), RoundHalfAway(c.Loc().y * sy)));
    m_extents = TRct<int>::Empty();
}

void CPolygon::RoundToFormat(int decimals, bool metric)
{
    // v -> the integer a Gerber writer prints in the format -> back to database units.
    const double unitsPer = metric ? 100000.0 : 2540000.0;
    const double scale = std::pow(10.0, decimals);
    auto round = [&](int v) {
        // In metric with 3 decimals, 123456 becomes 1235 and returns as 123500. In inches with 3
        // decimals it becomes 49, which is 1.2446 mm or 124460.
        double n = std::round(v / unitsPer * scale);
        double mm = n / scale * (metric ? 1.0 : 25.4);
        return RoundHalfAway(mm * 100000.0);
    };
    for (auto& c : m_crns)
        c.SetLoc(TPt<int>(round(c.Loc().x), round(c.Loc().y)));
    m_extents = TRct<int>::Empty();
    GetExtents();
}

void CPolygon::Reverse()
{
    // A centre stays between its two ends when the list is turned round, so only its direction has
    // to be swapped. The extents remain valid.
    std::reverse(m_crns.begin(), m_crns.end());
    for (auto& c : m_crns)
        if (c.IsArc())
            c.ToggleCW();
    if (m_flags & POLY_ORIENT_KNOWN)
        m_flags ^= POLY_CLOCKWISE;
}

// Halves each arc whose sweep in thousandths of a degree exceeds maxSweep. An arc is cut once per
// call: a full circle with a limit of 90000 becomes two arcs of 180000. A true result tells the
// caller that another call may find more to cut.
bool CPolygon::SplitArcs(int maxSweep)
{
    bool split = false;
    TPt<int> s = m_crns.empty() ? TPt<int>() : m_crns.front().Loc();
    for (size_t i = 1; i < m_crns.size(); ++i) {
        // A copy, because the insertion below may move the list's storage while c is still needed.
        CPolyCrn c = m_crns[i];
        if (!c.IsArc() || i + 1 >= m_crns.size()) {
            s = c.Loc();
            continue;
        }
        TPt<int> e = m_crns[i + 1].Loc();
        int sweep = ArcSweepAngle(s, c.Loc(), e, c.IsCW());
        if (sweep > maxSweep) {
            TPt<int> mid = ArcMidPoint(s, c.Loc(), e, c.IsCW());
            // S, C, E becomes S, C, mid, C, E: both halves share the centre and direction.
            m_crns.insert(m_crns.begin() + static_cast<long>(i + 1), {CPolyCrn(mid, false, false), c});
            split = true;
            i += 3;  // past the second arc's centre, onto the end
        } else {
            i += 1;
        }
        s = e;
    }
    if (split)
        m_extents = TRct<int>::Empty();
    return split;
}

void CPolygon::RemoveDegenerateCrns()
{
    // Up to three corners are left alone, which spares a circle, whose ends coincide.
    if (GetCount() <= 3)
        return;
    TPt<int> v = m_crns.front().Loc();
    size_t i = 1;
    bool changed = false;
    while (i < m_crns.size()) {
        CPolyCrn& k = m_crns[i];
        if (k.IsArc() && i + 1 < m_crns.size()) {
            const TPt<int> e = m_crns[i + 1].Loc();
            // A true arc's centre can be in line with both ends only midway between them. One
            // beyond them, or one whose ends coincide, is dropped, and the arc becomes a straight
            // edge.
            if (CPolyCrn(v, false, false).IsOffSpan(k.Loc(), e)) {
                m_crns.erase(m_crns.begin() + static_cast<long>(i));
                changed = true;
                continue;  // E is now at i and is compared against V
            }
            v = e;
            i += 2;
            continue;
        }
        if (!k.IsArc() && k.Loc() == v) {
            m_crns.erase(m_crns.begin() + static_cast<long>(i));
            changed = true;
            continue;
        }
        v = k.Loc();
        ++i;
    }
    if (changed)
        m_extents = TRct<int>::Empty();
}

void CPolygon::MarkCrns(bool on)
{
    for (auto& c : m_crns)
        c.SetMark(on);
}

// ---------------------------------------------------------------------------

bool MakeCorePoly(const CPolygon* polygon, TPoly<int>& poly, int step)
{
    // Points are appended to whatever poly already holds. The result is false when fewer than two
    // were added.
    if (!polygon)
        return false;
    if (step <= 0)
        step = 5000;  // callers pass a positive step; a bad one takes the usual 5 degrees
    int appended = 0;
    TPt<int> p(0, 0);
    const auto& crns = polygon->GetCrns();
    for (size_t i = 0; i < crns.size(); ++i) {
        const CPolyCrn& c = crns[i];
        if (!c.IsArc()) {
            poly.Add(c.Loc());
            ++appended;
            p = c.Loc();
            continue;
        }
        if (appended == 0)
            LogAssume("Polygon.cpp", 1816);
        if (i + 1 >= crns.size()) {
            LogAssume("Polygon.cpp", 1821);
            break;
        }
        const TPt<int> e = crns[i + 1].Loc();
        int sweep = SweepTo(p, e, c.Loc(), c.IsCW());
        poly.Add(p);
        ++appended;
        // The counter is 64-bit so that k * step cannot overflow with a large step. A sweep of
        // 12000 in steps of 5000 gives points at 5000 and 10000, then the end.
        for (long long k = 1; k * step < sweep; ++k) {
            int a = static_cast<int>(k * step);
            // Each point is turned from the arc's start and not from the point before, so rounding
            // errors do not add up.
            poly.Add(RotatePointAbout(p, c.Loc(), c.IsCW() ? -a : a));
            ++appended;
        }
        poly.Add(e);
        ++appended;
        p = e;
        ++i;
    }
    return appended > 1;
}

// The polygon is held by pointer and read on each step, so it must outlive the iterator and keep
// its corners during the walk. A null or empty one ends at once.
CPolygonPointIter::CPolygonPointIter(const CPolygon* polygon) : m_poly(polygon)
{
    if (!m_poly || m_poly->IsEmpty()) {
        m_ended = true;
        return;
    }
    m_current = m_poly->GetCrn(0).Loc();
}

// The pointer leads to m_current, which the next call may overwrite, so a caller that needs the
// point longer must copy it. Once null has been returned, later calls return null too.
const TPt<int>* CPolygonPointIter::Next()
{
    if (m_ended)
        return nullptr;
    // Buffered arc points go out first. m_index already stands on the arc's end, so the step below
    // carries on with the corner after it.
    if (m_inArc && m_read < m_fill) {
        m_current = m_buffer[m_read++];
        return &m_current;
    }
    m_inArc = false;
    ++m_index;
    if (m_index >= m_poly->GetCount()) {
        m_ended = true;
        return nullptr;
    }
    const CPolyCrn& c = m_poly->GetCrn(m_index);
    if (!c.IsArc()) {
        m_current = c.Loc();
        return &m_current;
    }
    ++m_index;
    if (m_index >= m_poly->GetCount()) {
        m_ended = true;
        return nullptr;
    }
    const TPt<int> e = m_poly->GetCrn(m_index).Loc();
    int sweep = SweepTo(m_current, e, c.Loc(), c.IsCW());
    // Arcs under 10 degrees are given as their end alone, a single chord.
    if (sweep < 10000) {
        m_current = e;
        return &m_current;
    }
    m_fill = 0;
    m_read = 0;
    // m_current must remain the arc's start until this loop is done, as the points are turned from
    // it. A full circle gives 71 points, from 5000 to 355000, and the end makes 72.
    for (int off = 5000; off < sweep && m_fill < 71; off += 5000)
        m_buffer[m_fill++] = RotatePointAbout(m_current, c.Loc(), c.IsCW() ? -off : off);
    m_buffer[m_fill++] = e;
    m_inArc = true;
    m_current = m_buffer[m_read++];
    return &m_current;
}
