// Contour offset through the edge graph, and the edge and contour distance searches.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "libs/polygon/ZandroArcFit.h"
#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroFail.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"

namespace {

// Pieces shorter than this (twice the graph's node tolerance) are left to the graph, which
// would snap their ends together.
constexpr double kShortestPiece = 20.0;
// A shrunk contour with an edge shorter than this is left to the graph, which drops slivers.
constexpr double kThinnest = 100.0;
// A corner nearer than this to another node of the graph would be snapped to it there.
constexpr double kSnapClear = 12.0;
// The tolerance the union's clean-up fits arcs to runs of short lines with.
constexpr int kFitTol = 10;
// The cosine of the widest join a growth off the square is built with directly (15 degrees).
constexpr double kWidestLooseJoin = 0.965;
// The cosine of the widest join of a chorded arc's vertex (30 degrees and its rounding) built
// directly where no quarter point of its circle comes near either of its ends.
constexpr double kWidestChordJoin = 0.86;
// Coordinates beyond this, grown by the offset, are left to the graph and its saturating steps.
constexpr long long kDirectLimit = 1LL << 29;

// The offset edges of a grown convex contour joined by arcs about its vertices, added to out.
void AddGrownContour(const std::vector<CZandroPt>& v, const std::vector<CZandroPt>& os,
                     const std::vector<CZandroPt>& oe, bool cw, TZandroList<CZandroPEdgeList*>& out)
{
    const std::size_t k = v.size();
    auto result = std::make_unique<CZandroPEdgeList>();
    for (std::size_t i = 0; i < k; ++i) {
        const std::size_t j = (i + 1) % k;
        result->AppendEdge(new CZandroPEdge(os[i], oe[i], false, false, nullptr));
        result->AppendEdge(new CZandroPEdge(oe[i], os[j], true, cw, &v[j]));
    }
    out.Add(result.get());
    result.release();
}

// A closed contour of lines through the points (whole units or rounded to them), added to out.
template <class P>
void AddLineContour(const std::vector<P>& w, TZandroList<CZandroPEdgeList*>& out)
{
    const std::size_t k = w.size();
    auto result = std::make_unique<CZandroPEdgeList>();
    for (std::size_t i = 0; i < k; ++i)
        result->AppendEdge(new CZandroPEdge(CZandroPt(w[i]), CZandroPt(w[(i + 1) % k]), false, false, nullptr));
    out.Add(result.get());
    result.release();
}

// A join from a to b about a vertex at radius r so flat that the graph might take it, or a piece
// of it, for a line.
bool JoinTooFlat(const CZandroPt& a, const CZandroPt& b, double r)
{
    const double half = 0.5 * a.DDist(b);
    return r - std::sqrt(std::max(0.0, r * r - half * half)) < 2.0 * kSnapClear;
}

// The vertices of a contour of straight edges that turns strictly one way round once (a convex
// polygon), without repeated vertices; false for anything else.
bool ConvexVertices(const CZandroPEdgeList& c, bool cw, std::vector<CZandroPt>& pts)
{
    pts.clear();
    for (auto* n = c.GetStart(); n; n = c.GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        const auto* next = c.GetNext(n);
        const CZandroPt& joins = next ? next->Obj()->GetStart() : c.GetFirstEdge()->GetStart();
        if (e->IsArc() || !(e->GetEnd() == joins))
            return false;
        if (pts.empty() || !(pts.back() == e->GetStart()))
            pts.push_back(e->GetStart());
    }
    while (pts.size() > 1 && pts.back() == pts.front())
        pts.pop_back();
    const std::size_t k = pts.size();
    if (k < 3)
        return false;
    // Turning one way, the edges' direction goes round a whole number of times, once for each time
    // it passes +x. Once round, not twice: a star of left turns also turns one way.
    auto upper = [](long long x, long long y) { return y > 0 || (y == 0 && x > 0); };
    int rounds = 0;
    for (std::size_t i = 0; i < k; ++i) {
        const CZandroPt& a = pts[i];
        const CZandroPt& b = pts[(i + 1) % k];
        const CZandroPt& q = pts[(i + 2) % k];
        const long long ux = (long long)b.x - a.x, uy = (long long)b.y - a.y;
        const long long vx = (long long)q.x - b.x, vy = (long long)q.y - b.y;
        const __int128 cross = (__int128)ux * vy - (__int128)uy * vx;
        if (cross == 0 || (cross < 0) != cw)
            return false;
        // Less than half a turn passes +x only from below the x axis to above it (turning left) or
        // from above to below (turning right).
        const bool uUp = upper(ux, uy), vUp = upper(vx, vy);
        if (uUp != vUp && uUp == cw)
            ++rounds;
    }
    return rounds == 1;
}

// The offset of a convex contour exactly as the graph gives it, vertex for vertex: only where
// its node tolerance plays no part.
bool StrictOffset(const std::vector<CZandroPt>& v, const std::vector<CZandroPt>& os, const std::vector<CZandroPt>& oe, int d,
                  bool cw, bool shrinks, TZandroList<CZandroPEdgeList*>& out)
{
    const std::size_t k = v.size();
    const double ad = std::fabs((double)d);
    // An edge shorter than the offset lets the sweeps about its two ends cross near its offset
    // or its corners; the graph's snapping decides those.
    for (std::size_t i = 0; i < k; ++i)
        if (v[i].DDist(v[(i + 1) % k]) < ad)
            return false;
    if (!shrinks) {
        // Each join is the arc about the vertex from one offset edge's end to the next one's
        // start. Only where every rounded shift is square to its edge and as long as the others
        // is each offset edge a tangent of the joins' circles; otherwise it cuts into them and
        // the graph finds the arcs again away from the joins. Those contours are left to it, as
        // are joins where the edges turn so far that the sweeps' ends fall inside them.
        const long long r2 = (long long)(oe[0].x - v[1].x) * (oe[0].x - v[1].x) +
                             (long long)(oe[0].y - v[1].y) * (oe[0].y - v[1].y);
        for (std::size_t i = 0; i < k; ++i) {
            const std::size_t j = (i + 1) % k;
            const long long sx = (long long)os[i].x - v[i].x, sy = (long long)os[i].y - v[i].y;
            const long long ux = (long long)v[j].x - v[i].x, uy = (long long)v[j].y - v[i].y;
            if ((__int128)sx * ux + (__int128)sy * uy != 0 || sx * sx + sy * sy != r2)
                return false;
            if (os[i].DDist(oe[i]) < kShortestPiece || oe[i].DDist(os[j]) < kShortestPiece)
                return false;
            const double r = std::sqrt((double)r2);
            const long long ax = (long long)oe[i].x - v[j].x, ay = (long long)oe[i].y - v[j].y;
            const long long bx = (long long)os[j].x - v[j].x, by = (long long)os[j].y - v[j].y;
            // More than a quarter turn (or nearly one): the sweeps' ends fall inside the join.
            // At exactly a quarter turn they are the join's own ends.
            const double dot = (double)ax * bx + (double)ay * by;
            if (dot < 0.0 || (dot != 0.0 && dot <= 0.02 * r * r))
                return false;
            // A join so flat that the graph might take it, or a piece of it, for a line.
            if (JoinTooFlat(oe[i], os[j], r))
                return false;
        }
        AddGrownContour(v, os, oe, cw, out);
        return true;
    }
    // Where the offset line of edge i meets that of edge i+1: its place along each.
    std::vector<CZandroDPt> at(k);
    std::vector<double> tIn(k), tOut(k);
    for (std::size_t i = 0; i < k; ++i) {
        const std::size_t j = (i + 1) % k;
        const double ux = (double)oe[i].x - os[i].x, uy = (double)oe[i].y - os[i].y;
        const double vx = (double)oe[j].x - os[j].x, vy = (double)oe[j].y - os[j].y;
        const double den = ux * vy - uy * vx;
        const double qx = (double)os[j].x - os[i].x, qy = (double)os[j].y - os[i].y;
        const double t = (qx * vy - qy * vx) / den;
        const double s = (qx * uy - qy * ux) / den;
        const double lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
        tOut[i] = t * lu;
        tIn[j] = s * lv;
        at[j] = CZandroDPt((double)os[i].x + t * ux, (double)os[i].y + t * uy);
    }
    std::vector<CZandroPt> w(k);
    for (std::size_t i = 0; i < k; ++i) {
        const std::size_t h = (i + k - 1) % k;
        // Every offset edge keeps a piece, and not so short a one that the graph could take the
        // result for a sliver or that the sweeps of the regions about it crowd its corners
        // (where the graph snaps them its own way).
        if (!std::isfinite(tOut[i] - tIn[i]) || tOut[i] - tIn[i] < std::max(kThinnest, ad))
            return false;
        w[i] = CZandroPt(at[i]);
        // Where the corner meets the ends of the two offset edges or the sweeps about the vertex,
        // the graph would snap it to them.
        const CZandroDPt x = at[i];
        auto near = [&](const CZandroPt& p) {
            return std::fabs(x.x - p.x) <= kSnapClear && std::fabs(x.y - p.y) <= kSnapClear;
        };
        if (near(oe[h]) || near(os[i]) || x.DDist(CZandroDPt(v[i])) - ad <= kSnapClear)
            return false;
        // Nor may the sweeps about the vertices either side come near the corner.
        const double clear = ad + kSnapClear;
        if (x.DDist(CZandroDPt(v[h])) <= clear || x.DDist(CZandroDPt(v[(i + 1) % k])) <= clear)
            return false;
    }
    AddLineContour(w, out);
    return true;
}

// Where the strict shrink declines for pieces shorter than the offset (the chords of a trace's
// ends): what lies inside every offset edge's line, the contour cut by each line in turn. It
// differs from the graph only in which neighbouring whole unit a corner rounds to. Left to the
// graph: an offset edge the others cut away, pieces it would snap or take for a sliver, corners
// near its other nodes, and edges short enough for the union's clean-up to fit arcs to.
bool LooseShrink(const std::vector<CZandroPt>& v, const std::vector<CZandroPt>& os, const std::vector<CZandroPt>& oe,
                 int d, bool cw, TZandroList<CZandroPEdgeList*>& out)
{
    const std::size_t k = v.size();
    const double ad = std::fabs((double)d);
    const double side = cw ? -1.0 : 1.0;
    std::vector<CZandroDPt> poly, next;
    poly.reserve(k + 1);
    for (const CZandroPt& p : v)
        poly.emplace_back((double)p.x, (double)p.y);
    for (std::size_t i = 0; i < k && poly.size() >= 3; ++i) {
        const double ux = (double)oe[i].x - os[i].x, uy = (double)oe[i].y - os[i].y;
        const double ox = os[i].x, oy = os[i].y;
        auto inside = [&](const CZandroDPt& p) { return side * (ux * (p.y - oy) - uy * (p.x - ox)); };
        next.clear();
        const std::size_t n = poly.size();
        for (std::size_t a = 0; a < n; ++a) {
            const CZandroDPt& p = poly[a];
            const CZandroDPt& q = poly[(a + 1) % n];
            const double fp = inside(p), fq = inside(q);
            if (fp >= 0.0)
                next.push_back(p);
            if ((fp >= 0.0) != (fq >= 0.0)) {
                const double t = fp / (fp - fq);
                next.emplace_back(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y));
            }
        }
        poly.swap(next);
    }
    // Nothing left, or an offset edge cut away by the others: the graph decides those (it snaps
    // the short pieces about such a corner its own way).
    if (poly.size() != k)
        return false;
    // Edges short enough for the union's clean-up to fit arcs to would be fitted from other
    // points than the graph's, so such contours are left to it.
    const double shortest = std::max(kThinnest, ZandroLongestFacet(kFitTol));
    const std::size_t m = poly.size();
    for (std::size_t a = 0; a < m; ++a) {
        const CZandroDPt& x = poly[a];
        if (x.DDist(poly[(a + 1) % m]) < shortest)
            return false;
        // A corner near the ends of the offset edges or the sweeps about the vertices would be
        // snapped to them in the graph.
        for (std::size_t i = 0; i < k; ++i) {
            auto near = [&](const CZandroPt& p) {
                return std::fabs(x.x - p.x) <= kSnapClear && std::fabs(x.y - p.y) <= kSnapClear;
            };
            if (near(os[i]) || near(oe[i]) || x.DDist(CZandroDPt(v[i])) - ad <= kSnapClear)
                return false;
        }
    }
    AddLineContour(poly, out);
    return true;
}

// True when a quarter point of the circle about v (straight right, up, left or down of it) lies
// on the join from a to b so near either end that the piece of the join between them bulges less
// than kSnapClear: the graph cuts its arcs at those points and may take such a piece for a line.
// The join turns by less than half a turn.
bool QuarterNearJoinEnd(const CZandroPt& v, const CZandroPt& a, const CZandroPt& b, bool cw, double r)
{
    // Such a join holds a quarter point strictly inside only where a coordinate about v changes
    // sign from one end to the other; most of a contour's joins hold none. (An end on an axis
    // gives that axis's angle exactly, which the strict tests below leave out.)
    auto across = [](long long p, long long q) { return (p < 0 && q > 0) || (p > 0 && q < 0); };
    if (!across((long long)a.x - v.x, (long long)b.x - v.x) && !across((long long)a.y - v.y, (long long)b.y - v.y))
        return false;
    double from = std::atan2((double)a.y - v.y, (double)a.x - v.x);
    double to = std::atan2((double)b.y - v.y, (double)b.x - v.x);
    // Counter-clockwise from `from` to `to`, whichever way the join turns.
    if (cw)
        std::swap(from, to);
    if (to < from)
        to += 2.0 * M_PI;
    // The angle of a piece of the circle whose bulge is kSnapClear.
    const double clear = 2.0 * std::acos(std::max(-1.0, 1.0 - kSnapClear / r));
    for (int q = -4; q <= 8; ++q) {
        const double at = q * (M_PI / 2.0);
        if (at > from && at < to && (at - from < clear || to - at < clear))
            return true;
    }
    return false;
}

// Where the strict growth declines only because slanted edges' shifts round off square (a
// 32-gon, a chorded trace): the offset edges joined by arcs about the vertices all the same. The
// graph passes each join through its nodes and moves it by up to its node tolerance; this is the
// join itself. Left to the graph: edges shorter than the offset, pieces it could snap, joins flat
// enough to be taken for lines, joins of more than a twelfth of a turn, and contours with joins of
// more than a twenty-fourth (a trace's end chords turn by a twelfth) where a quarter point of a
// join's circle lies near the join's end: the graph cuts the join there and may keep the piece
// as a line, up to its node tolerance from the join, or fold it into the offset edge.
bool LooseGrow(const std::vector<CZandroPt>& v, const std::vector<CZandroPt>& os, const std::vector<CZandroPt>& oe,
               int d, bool cw, TZandroList<CZandroPEdgeList*>& out)
{
    const std::size_t k = v.size();
    const double r = std::fabs((double)d);
    bool wide = false;
    for (std::size_t i = 0; i < k; ++i) {
        const std::size_t j = (i + 1) % k;
        if (v[i].DDist(v[j]) < r)
            return false;
        if (os[i].DDist(oe[i]) < kShortestPiece || oe[i].DDist(os[j]) < kShortestPiece)
            return false;
        const long long ax = (long long)oe[i].x - v[j].x, ay = (long long)oe[i].y - v[j].y;
        const long long bx = (long long)os[j].x - v[j].x, by = (long long)os[j].y - v[j].y;
        const double dot = (double)ax * bx + (double)ay * by;
        if (dot < kWidestChordJoin * r * r)
            return false;
        wide = wide || dot < kWidestLooseJoin * r * r;
        if (JoinTooFlat(oe[i], os[j], r))
            return false;
    }
    // A contour with wider joins (a chorded trace) keeps every join's ends clear of its circle's
    // quarter points, its narrower joins (between a trace's sides and ends) too.
    for (std::size_t i = 0; i < k && wide; ++i)
        if (QuarterNearJoinEnd(v[(i + 1) % k], oe[i], os[(i + 1) % k], cw, r))
            return false;
    AddGrownContour(v, os, oe, cw, out);
    return true;
}

// The offset of a convex contour built directly: the offset edges joined by arcs about the
// vertices when it grows, the offset edges cut where they meet when it shrinks. False (out
// untouched) where the contour is not convex or the graph's snapping could decide the result;
// the graph then takes it.
bool OffsetConvex(const CZandroPEdgeList& c, int d, bool cw, bool shrinks, TZandroList<CZandroPEdgeList*>& out)
{
    std::vector<CZandroPt> v;
    v.reserve((std::size_t)c.NumEdges());
    if (!ConvexVertices(c, cw, v))
        return false;
    const CZandroRect& b = c.BBox();
    const long long reach = std::llabs((long long)d) + kDirectLimit / 8;
    if (std::max({std::llabs((long long)b.minX), std::llabs((long long)b.minY), std::llabs((long long)b.maxX),
                  std::llabs((long long)b.maxY)}) +
            reach >
        kDirectLimit)
        return false;
    const std::size_t k = v.size();
    // The offset of edge i: v[i] -> v[i+1] moved by d to its left, as the edge's own offset.
    std::vector<CZandroPt> os(k), oe(k);
    for (std::size_t i = 0; i < k; ++i)
        v[i].Offset(v[(i + 1) % k], os[i], oe[i], d);
    if (StrictOffset(v, os, oe, d, cw, shrinks, out))
        return true;
    return shrinks ? LooseShrink(v, os, oe, d, cw, out) : LooseGrow(v, os, oe, d, cw, out);
}
}  // namespace

// ---------------------------------------------------------------- offset by the offset curve

namespace {
// A node of the offset curve nearer than this to an edge it does not end is left to the graph,
// which joins such nodes to the edge by its own tolerance.
constexpr double kRawClear = 12.0;
// Opening joins whose ends lie closer than this are closed at the offset lines' meeting point:
// such a join bulges by less than a unit, and its short pieces would be the graph's to snap.
constexpr double kShortJoin = 24.0;

// The direction of travel of e at its start or end, not of unit length.
CZandroDPt Heading(const CZandroPEdge& e, bool atEnd)
{
    const CZandroPt& p = atEnd ? e.GetEnd() : e.GetStart();
    if (!e.IsArc())
        return CZandroDPt((double)e.GetEnd().x - e.GetStart().x, (double)e.GetEnd().y - e.GetStart().y);
    const double rx = (double)p.x - e.GetCenter()->x, ry = (double)p.y - e.GetCenter()->y;
    return e.IsCW() ? CZandroDPt(ry, -rx) : CZandroDPt(-ry, rx);
}

// Where the lines of straight edges f and g moved by d to their left meet (unrounded), and the
// places along each, 0 at its start and 1 at its end; false when they are parallel.
bool OffsetLinesMeet(const CZandroPEdge& f, const CZandroPEdge& g, int d, double& t, double& u, CZandroDPt& at)
{
    const double ux = (double)f.GetEnd().x - f.GetStart().x, uy = (double)f.GetEnd().y - f.GetStart().y;
    const double vx = (double)g.GetEnd().x - g.GetStart().x, vy = (double)g.GetEnd().y - g.GetStart().y;
    const double den = ux * vy - uy * vx;
    const double lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
    if (den == 0.0 || !std::isfinite(den) || !(lu > 0.0) || !(lv > 0.0))
        return false;
    const double ax = f.GetStart().x - uy / lu * d, ay = f.GetStart().y + ux / lu * d;
    const double cx = g.GetStart().x - vy / lv * d, cy = g.GetStart().y + vx / lv * d;
    const double qx = cx - ax, qy = cy - ay;
    t = (qx * vy - qy * vx) / den;
    u = (qx * uy - qy * ux) / den;
    at = CZandroDPt(ax + t * ux, ay + t * uy);
    return std::isfinite(t) && std::isfinite(u) && std::fabs(at.x) < 2e9 && std::fabs(at.y) < 2e9;
}

// The untrimmed offset curve of a contour: every edge moved by d to its left, consecutive offset
// edges joined by an arc about their vertex where they part (clockwise for a positive d), cut
// where two straight ones cross near it, and led through the vertex where they overlap in
// another way. An arc whose offset would pass its centre is led through the centre. The area the
// curve winds round positively (counting the contour's own turn as positive) is the offset of
// the contour's area. False when the contour has no edge to move.
bool BuildOffsetCurve(const CZandroPEdgeList& c, int d, std::vector<CZandroPEdge>& curve)
{
    std::vector<const CZandroPEdge*> e;
    e.reserve((std::size_t)c.NumEdges());
    for (auto* n = c.GetStart(); n; n = c.GetNext(n))
        if (n->Obj()->IsArc() || !(n->Obj()->GetStart() == n->Obj()->GetEnd()))
            e.push_back(n->Obj());
    const std::size_t k = e.size();
    if (k == 0)
        return false;
    std::vector<CZandroPt> os(k), oe(k);
    std::vector<char> gone(k, 0);
    for (std::size_t i = 0; i < k; ++i)
        if (!e[i]->OffSetEnds(d, os[i], oe[i])) {
            gone[i] = 1;
            os[i] = oe[i] = *e[i]->GetCenter();
        }
    // What joins edge i to edge i+1 at their vertex.
    enum Join : char { kNone, kArc, kThrough, kCut };
    std::vector<char> join(k, kNone);
    std::vector<CZandroPt> s = os, t = oe;
    for (std::size_t i = 0; i < k; ++i) {
        const std::size_t j = (i + 1) % k;
        if (t[i] == s[j])
            continue;
        if (gone[i] || gone[j]) {
            join[i] = kThrough;
            continue;
        }
        const CZandroDPt a = Heading(*e[i], true), b = Heading(*e[j], false);
        const double cross = a.x * b.y - a.y * b.x, dot = a.x * b.x + a.y * b.y;
        const double scale = std::sqrt((a.x * a.x + a.y * a.y) * (b.x * b.x + b.y * b.y));
        const bool straight = std::fabs(cross) <= 1e-12 * scale;
        // Parting: the turn goes away from the side the edges move to (or back on itself).
        const bool parts = straight ? dot < 0.0 : (d > 0 ? cross < 0.0 : cross > 0.0);
        const bool lines = !e[i]->IsArc() && !e[j]->IsArc();
        if (parts || straight) {
            join[i] = kArc;
            double tu = 0.0, uu = 0.0;
            CZandroDPt x;
            if (lines && dot > 0.0 && t[i].DDist(s[j]) < kShortJoin &&
                OffsetLinesMeet(*e[i], *e[j], d, tu, uu, x) && x.DDist(CZandroDPt(t[i])) < kShortJoin &&
                x.DDist(CZandroDPt(s[j])) < kShortJoin) {
                t[i] = s[j] = CZandroPt(x);
                join[i] = kCut;
            }
            continue;
        }
        join[i] = kThrough;
        double tu = 0.0, uu = 0.0;
        CZandroDPt x;
        if (lines && OffsetLinesMeet(*e[i], *e[j], d, tu, uu, x) && tu > 0.0 && tu <= 1.0 && uu >= 0.0 && uu < 1.0) {
            t[i] = s[j] = CZandroPt(x);
            join[i] = kCut;
        }
    }
    // A straight offset edge cut at both ends keeps its direction, or the cuts are undone: the
    // curve is then led through the vertices there.
    for (std::size_t i = 0; i < k; ++i) {
        if (e[i]->IsArc() || gone[i])
            continue;
        const double fx = (double)oe[i].x - os[i].x, fy = (double)oe[i].y - os[i].y;
        const double gx = (double)t[i].x - s[i].x, gy = (double)t[i].y - s[i].y;
        if (fx * gx + fy * gy > 0.0)
            continue;
        const std::size_t h = (i + k - 1) % k;
        for (const std::size_t v : {h, i})
            if (join[v] == kCut) {
                const std::size_t w = (v + 1) % k;
                t[v] = oe[v];
                s[w] = os[w];
                join[v] = t[v] == s[w] ? kNone : kThrough;
            }
    }
    curve.clear();
    curve.reserve(3 * k);
    auto add = [&](const CZandroPt& from, const CZandroPt& to, bool arc, bool cw, const CZandroPt* centre) {
        if (!(from == to))
            curve.emplace_back(from, to, arc, cw, arc ? centre : nullptr);
    };
    for (std::size_t i = 0; i < k; ++i) {
        const std::size_t j = (i + 1) % k;
        if (!gone[i])
            add(s[i], t[i], e[i]->IsArc(), e[i]->IsCW(), e[i]->GetCenter());
        const CZandroPt& v = e[i]->GetEnd();
        switch (join[i]) {
        case kArc:
            add(t[i], s[j], true, d > 0, &v);
            break;
        case kThrough:
            add(t[i], v, false, false, nullptr);
            add(v, s[j], false, false, nullptr);
            break;
        default:
            break;
        }
    }
    return true;
}

// True when no two edges of the closed curve cross or touch, no end of an edge lies within
// kRawClear of another edge, and no edge is shorter than that: such a curve is the outline of
// the area it winds round, as the graph would give it.
bool CleanCurve(const std::vector<CZandroPEdge>& r)
{
    const std::size_t n = r.size();
    if (n < 2)
        return false;
    if (n == 2)
        return r[0].IsArc() && r[1].IsArc() && *r[0].GetCenter() == *r[1].GetCenter() && r[0].IsCW() == r[1].IsCW() &&
               std::fabs(r[0].GetRadius() - r[1].GetRadius()) < 1.0 && r[0].GetRadius() > 2.0 * kRawClear;
    for (const CZandroPEdge& e : r)
        if (e.GetStart().DDist(e.GetEnd()) <= kRawClear)
            return false;
    std::vector<CZandroRect> box(n);
    for (std::size_t i = 0; i < n; ++i) {
        box[i] = r[i].BBox();
        box[i].Expand((int)kRawClear + 1);
    }
    bool clean = true;
    auto test = [&](std::size_t a, std::size_t b) {
        if (!clean)
            return;
        if (a > b)
            std::swap(a, b);
        CZandroPt p, q;
        if (b == a + 1 || (a == 0 && b == n - 1)) {
            // Neighbours: first's end is second's start.
            const CZandroPEdge& first = b == a + 1 ? r[a] : r[b];
            const CZandroPEdge& second = b == a + 1 ? r[b] : r[a];
            if (first.DDist(second.GetEnd(), p) <= kRawClear || second.DDist(first.GetStart(), p) <= kRawClear) {
                clean = false;
                return;
            }
            if (first.IsArc() || second.IsArc()) {
                CZandroPt x1, x2;
                const int m = first.Intersect(second, x1, x2);
                const CZandroPt& v = first.GetEnd();
                auto away = [&](const CZandroPt& x) { return x.DDist(v) > 2.0; };
                if ((m >= 1 && away(x1)) || (m >= 2 && away(x2)))
                    clean = false;
            }
            return;
        }
        if (r[a].DDist(&r[b], p, q) <= kRawClear)
            clean = false;
    };
    // The edges' boxes in a grid of cells about as large as a box; each pair is tried in the cell
    // that holds the greater of their left sides and of their bottoms.
    long long x0 = LLONG_MAX, y0 = LLONG_MAX, x1 = LLONG_MIN, y1 = LLONG_MIN;
    double sumW = 0.0, sumH = 0.0;
    for (const CZandroRect& b : box) {
        x0 = std::min<long long>(x0, b.minX), y0 = std::min<long long>(y0, b.minY);
        x1 = std::max<long long>(x1, b.maxX), y1 = std::max<long long>(y1, b.maxY);
        sumW += (double)b.maxX - b.minX;
        sumH += (double)b.maxY - b.minY;
    }
    double cw = std::max(1.0, std::ceil(sumW / (double)n)), ch = std::max(1.0, std::ceil(sumH / (double)n));
    long long cols = 0, rows = 0;
    std::vector<std::uint32_t> c0(n), c1(n), r0(n), r1(n);
    for (;;) {
        cols = (long long)(((double)x1 - x0) / cw) + 1;
        rows = (long long)(((double)y1 - y0) / ch) + 1;
        if ((double)cols * (double)rows > 2.0 * (double)n + 16.0) {
            cw *= 2.0, ch *= 2.0;
            continue;
        }
        double spans = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const CZandroRect& b = box[i];
            c0[i] = (std::uint32_t)(((double)b.minX - x0) / cw), c1[i] = (std::uint32_t)(((double)b.maxX - x0) / cw);
            r0[i] = (std::uint32_t)(((double)b.minY - y0) / ch), r1[i] = (std::uint32_t)(((double)b.maxY - y0) / ch);
            spans += (double)(c1[i] - c0[i] + 1) * (double)(r1[i] - r0[i] + 1);
        }
        if (spans <= 8.0 * (double)n + 64.0 || (cols == 1 && rows == 1))
            break;
        cw *= 2.0, ch *= 2.0;
    }
    std::vector<std::uint32_t> start((std::size_t)(cols * rows) + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::uint32_t y = r0[i]; y <= r1[i]; ++y)
            for (std::uint32_t x = c0[i]; x <= c1[i]; ++x)
                ++start[(std::size_t)y * cols + x + 1];
    for (std::size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1), in(start.back());
    for (std::size_t i = 0; i < n; ++i)
        for (std::uint32_t y = r0[i]; y <= r1[i]; ++y)
            for (std::uint32_t x = c0[i]; x <= c1[i]; ++x)
                in[fill[(std::size_t)y * cols + x]++] = (std::uint32_t)i;
    for (std::size_t cell = 0; cell + 1 < start.size() && clean; ++cell)
        for (std::uint32_t u = start[cell]; u < start[cell + 1] && clean; ++u)
            for (std::uint32_t v = u + 1; v < start[cell + 1] && clean; ++v) {
                const std::uint32_t a = in[u], b = in[v];
                if (box[a].minX > box[b].maxX || box[b].minX > box[a].maxX || box[a].minY > box[b].maxY ||
                    box[b].minY > box[a].maxY)
                    continue;
                if ((std::size_t)std::max(r0[a], r0[b]) * cols + std::max(c0[a], c0[b]) != cell)
                    continue;
                test(a, b);
            }
    return clean;
}

// The offset curve's area resolved by a graph of the curve alone: the outlines (and voids) of
// where it winds round positively, appended to out in the contour's own orientation.
void ResolveCurve(const std::vector<CZandroPEdge>& curve, bool reversed, TZandroList<CZandroPEdgeList*>& out)
{
    CZandroRect box;
    box.SetImploded();
    for (const CZandroPEdge& e : curve)
        box.Expand(e.BBox());
    box.Expand(100);
    CZandroPolyList work(2, box);
    CZandroEdgeTree* tree = work.GetEdgeTree();
    std::vector<const CZandroPEdge*> ring(curve.size());
    for (std::size_t i = 0; i < curve.size(); ++i)
        ring[i] = &curve[i];
    CZandroPEdgeList::ConvertEdges(ring.data(), (int)ring.size(), tree, reversed);
    tree->IntersectEdges(true);
    if (!tree->HasEdges())
        return;
    tree->GoesAfterItsLoops();
    work.PolysFromTree(&CZandroPolyList::DeleteNonBoundaryEdges, false);
    while (CZandroPoly* p = work.Pop()) {
        p->MoveOutlinesToList(out, reversed);
        delete p;
    }
}

// The offset of a contour as its offset curve: the curve itself where it is clean, else what a
// graph of the curve alone makes of it.
bool OffsetByCurve(const CZandroPEdgeList& c, int d, bool reversed, TZandroList<CZandroPEdgeList*>& out)
{
    // Contours with arcs stay with the swept regions (false): on a real panel of arcs the union of
    // their offset curves with the rest of the layer crossed edges that the regions' did not.
    for (auto* n = c.GetStart(); n; n = c.GetNext(n))
        if (n->Obj()->IsArc())
            return false;
    std::vector<CZandroPEdge> curve;
    if (!BuildOffsetCurve(c, d, curve) || curve.empty())
        return true;
    if (CleanCurve(curve)) {
        auto result = std::make_unique<CZandroPEdgeList>();
        for (const CZandroPEdge& e : curve)
            result->AppendEdge(new CZandroPEdge(e));
        // A clean curve wound the other way round than the contour encloses nothing.
        const double area = result->Area();
        if (reversed ? area < 0.0 : area > 0.0) {
            out.Add(result.get());
            result.release();
        }
        return true;
    }
    ResolveCurve(curve, reversed, out);
    return true;
}
}  // namespace

CZandroGraphOffset::CZandroGraphOffset() { ++ZandroThisThread().graphOffset; }
CZandroGraphOffset::~CZandroGraphOffset() { --ZandroThisThread().graphOffset; }
bool CZandroGraphOffset::Active() { return ZandroThisThread().graphOffset > 0; }

// ---------------------------------------------------------------- offset

namespace {
// The pieces of e's displaced region in their order, each handed to piece(i, start, end, isArc, cw,
// centre); returns their number.
template <class Piece>
int DisplacedPieces(const CZandroPEdge* e, int d, Piece piece)
{
    const CZandroPt S = e->GetStart(), E = e->GetEnd();
    CZandroPt oStart, oEnd;
    const bool moved = e->OffSetEnds(d, oStart, oEnd);
    if (!moved)
        oStart = oEnd = *e->GetCenter();
    const bool pos = d > 0;
    const CZandroPt P1 = oEnd.Rotate(E, 90.0, pos);
    const CZandroPt P2 = oStart.Rotate(S, 90.0, !pos);
    const CZandroPt none;
    int k = 0;
    if (moved) {
        if (e->IsArc())
            piece(k++, oStart, oEnd, true, e->IsCW(), e->GetCenter());
        else
            piece(k++, oStart, oEnd, false, false, &none);
    }
    piece(k++, oEnd, P1, true, pos, &E);
    piece(k++, P1, E, false, false, &none);
    piece(k++, E, S, e->IsArc(), e->IsArc() ? !e->IsCW() : e->IsCW(), e->GetCenter());
    piece(k++, S, P2, false, false, &none);
    piece(k++, P2, oStart, true, pos, &S);
    return k;
}
}  // namespace

int CZandroPEdgeList::GetDisplacedRegion(const CZandroPEdge* e, int d, CZandroPEdge (&out)[6])
{
    if (!e)
        return 0;
    return DisplacedPieces(e, d,
                           [&](int i, const CZandroPt& s, const CZandroPt& t, bool isArc, bool cw, const CZandroPt* c) {
                               out[i] = CZandroPEdge(s, t, isArc, cw, c);
                           });
}

void CZandroPEdgeList::GetDisplacedRegion(const CZandroPEdge* e, int d, CZandroPEdgeList& region)
{
    CZandroPEdge pieces[6];
    const int k = GetDisplacedRegion(e, d, pieces);
    for (int i = 0; i < k; ++i)
        region.AppendEdge(new CZandroPEdge(pieces[i]));
}

void CZandroPEdgeList::Offset(int d, bool reversed, TZandroList<CZandroPEdgeList*>& out) const
{
    if (IsEmpty())
        return;
    const long long ad = std::llabs((long long)d);
    const bool cw = IsCW();
    const bool shrinks = (d > 0 && !cw) || (d < 0 && cw);
    if (shrinks && m_Box.MinBreadth() <= 2 * ad)
        return;
    if (d == 0) {
        // Nothing moves: the contour itself, oriented as an outline would be returned.
        CZandroPEdgeList* c = Copy(CZandroPt(0, 0));
        out.Add(c);
        return;
    }
    // Each offset contour goes to the caller's own merge, so the orientation it comes back in is
    // the contour's own, as the graph gives it below.
    if ((cw == reversed) && !CZandroGraphOffset::Active() &&
        (OffsetConvex(*this, d, cw, shrinks, out) || OffsetByCurve(*this, d, reversed, out)))
        return;
    CZandroRect box = m_Box;
    box.Expand((int)std::min<long long>(ad + 100, INT_MAX / 4));
    CZandroPolyList work(2, box);
    CZandroEdgeTree* tree = work.GetEdgeTree();
    CZandroPEdgeList* self = const_cast<CZandroPEdgeList*>(this);
    self->ConvertEdges(tree, reversed);
    tree->IntersectEdges(true);
    work.CleanUpTrees();
    // Each edge's region, held here while it is fed to the graph.
    CZandroPEdge region[6];
    const CZandroPEdge* ring[6];
    for (int i = 0; i < 6; ++i)
        ring[i] = &region[i];
    for (LN* n = GetStart(); n && tree->HasEdges(); n = GetNext(n)) {
        // A zero-length edge sweeps nothing; its sideways normal is undefined.
        if (n->Obj()->GetStart() == n->Obj()->GetEnd() && !n->Obj()->IsArc())
            continue;
        // The graph reads only the pieces' ends, centres and turns: no boxes for them.
        const int k =
            DisplacedPieces(n->Obj(), d,
                            [&](int i, const CZandroPt& s, const CZandroPt& t, bool isArc, bool cw, const CZandroPt* c) {
                                region[i] = CZandroPEdge(CZandroPEdge::NoBox{}, s, t, isArc, cw, c);
                            });
        ConvertEdges(ring, k, tree, reversed);
        tree->IntersectEdges(true);
    }
    if (!tree->HasEdges())
        return;
    // The graph goes with work.
    tree->GoesAfterItsLoops();
    work.PolysFromTree(&CZandroPolyList::DeleteNonBoundaryEdges, false);
    while (CZandroPoly* p = work.Pop()) {
        p->MoveOutlinesToList(out, reversed);
        delete p;
    }
}

// ---------------------------------------------------------------- edge distances

double CZandroPEdge::DDist(const CZandroPt& p, CZandroPt& out) const
{
    if (m_bArc)
        return PtDDArc(p, m_Start, m_Centre, m_End, GetRadius(), m_bCW, out);
    return PtDDSeg(p, m_Start, m_End, out);
}

double CZandroPEdge::DDist(const CZandroPt& a, const CZandroPt& b, CZandroPt& onEdge, CZandroPt& onLine) const
{
    if (m_bArc)
        return LineDDArc(a, b, m_Start, m_Centre, m_End, GetRadius(), m_bCW, onLine, onEdge);
    return LineDDSeg(a, b, m_Start, m_End, onLine, onEdge);
}

double CZandroPEdge::DDistWOInt(const CZandroPEdge* o, CZandroPt& onThis, CZandroPt& onOther) const
{
    if (!m_bArc && !o->m_bArc)
        return SegDSeg(m_Start, m_End, o->m_Start, o->m_End, onThis, onOther);
    if (!m_bArc)
        return SegDArc(m_Start, m_End, o->m_Start, o->m_Centre, o->m_End, o->GetRadius(), o->m_bCW, onThis, onOther);
    if (!o->m_bArc)
        return SegDArc(o->m_Start, o->m_End, m_Start, m_Centre, m_End, GetRadius(), m_bCW, onOther, onThis);
    return ArcDArc(m_Start, m_Centre, m_End, GetRadius(), m_bCW, o->m_Start, o->m_Centre, o->m_End, o->GetRadius(),
                   o->m_bCW, onThis, onOther);
}

double CZandroPEdge::DDist(const CZandroPEdge* o, CZandroPt& onThis, CZandroPt& onOther) const
{
    if (!o)
        return kZandroNoDist;
    CZandroRect a = m_Box;
    if (a.Relation(o->m_Box) != Zandro_APART) {
        CZandroPt p1, p2;
        if (Intersect(*o, p1, p2) != 0) {
            onThis = onOther = p1;
            return 0.0;
        }
    }
    return DDistWOInt(o, onThis, onOther);
}

double CZandroPEdge::DDist(const CZandroPEdgeList* c, CZandroPt& onThis, CZandroPt& onOther) const
{
    double best = kZandroNoDist;
    if (!c)
        return best;
    for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        CZandroRect a = m_Box;
        if (a.Relation(e->BBox()) == Zandro_APART && m_Box.DDist(e->BBox()) >= best)
            continue;
        CZandroPt p, q;
        const double d = DDist(e, p, q);
        if (std::fabs(d) <= kZandroEps) {
            onThis = p;
            onOther = q;
            return 0.0;
        }
        if (d < best) {
            best = d;
            onThis = p;
            onOther = q;
        }
    }
    return best;
}

// ---------------------------------------------------------------- contour distances

double CZandroPEdgeList::ClosestEdge(const CZandroPt& p, CZandroPEdge*& edge) const
{
    double best = kZandroNoDist;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        CZandroPt q;
        const double d = n->Obj()->DDist(p, q);
        if (d < best) {
            best = d;
            edge = n->Obj();
            if (d <= kZandroEps)
                return 0.0;
        }
    }
    return best;
}

double CZandroPEdgeList::ClosestVtx(const CZandroPt& p, CZandroPt& out) const
{
    double best = kZandroNoDist;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        const CZandroPt& v = n->Obj()->GetStart();
        const double d = p.DDist(v);
        if (d < best || (d == best && v.DDistSq() > out.DDistSq())) {
            best = d;
            out = v;
        }
    }
    return best;
}

double CZandroPEdgeList::DDist(const CZandroPt& p, CZandroPt& out) const
{
    double best = kZandroNoDist;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        if (!e->BBox().In(p) && e->BBox().DDist(p) >= best)
            continue;
        CZandroPt q;
        const double d = e->DDist(p, q);
        if (d <= 10.0) {
            out = q;
            return 0.0;
        }
        if (d < best) {
            best = d;
            out = q;
        }
    }
    return best;
}

double CZandroPEdgeList::DDist(const CZandroPt& a, const CZandroPt& b, CZandroPt& onContour, CZandroPt& onLine) const
{
    double best = kZandroNoDist;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        CZandroPt p, q;
        const double d = n->Obj()->DDist(a, b, p, q);
        if (d <= 10.0) {
            onContour = onLine = p;
            return 0.0;
        }
        if (d < best) {
            best = d;
            onContour = p;
            onLine = q;
        }
    }
    return best;
}

double CZandroPEdgeList::DDist(const CZandroPEdgeList* o, CZandroPt& onThis, CZandroPt& onOther) const
{
    double best = kZandroNoDist;
    if (!o)
        return best;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        if (!o->BBox().Contains(e->BBox()) && o->BBox().DDist(e->BBox()) >= best)
            continue;
        CZandroPt p, q;
        const double d = e->DDist(o, p, q);
        if (d <= 10.0) {
            onThis = p;
            onOther = q;
            return 0.0;
        }
        if (d < best) {
            best = d;
            onThis = p;
            onOther = q;
        }
    }
    return best;
}

int CZandroPEdgeList::Dist(const CZandroPEdgeList* o, CZandroPt& onThis, CZandroPt& onOther) const
{
    const double d = DDist(o, onThis, onOther);
    return d >= (double)INT_MAX ? INT_MAX : ZRound(d);
}
