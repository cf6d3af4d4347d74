// Checks of a polygon list by itself and against another: that it is a valid result (no two edges
// cross, no vertex lies within the node tolerance of an edge it does not end, every void lies in
// its outline), and that two results of one operation agree within the library's tolerances.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "libs/polygon/ZandroPoly.h"

namespace polychecks {

// The graph's node tolerance: a vertex nearer than this to an edge is joined to it.
constexpr double kNodeTolerance = 10.0;

struct CheckedEdge {
    const CZandroPEdge* edge;
    int contour;
    int index;  // within its contour
    int count;  // edges of its contour
};

struct Fault {
    std::string what;
    CZandroPt at;
};

// The faults of the list, none when it is valid.
inline std::vector<Fault> ListFaults(const CZandroPolyList& list)
{
    std::vector<CheckedEdge> edges;
    std::vector<const CZandroPEdgeList*> contours;
    std::vector<Fault> faults;
    auto fault = [&](const std::string& what, const CZandroPt& at) { faults.push_back({what, at}); };
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        const CZandroPEdgeList* outline = p->GetOutline();
        if (!outline)
            continue;
        std::vector<const CZandroPEdgeList*> own{outline};
        for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v)) {
            const CZandroPEdgeList* hole = p->GetVoid(v);
            own.push_back(hole);
            // Every void in its outline: the middle of its first edge inside, its box within.
            const CZandroPt mid = hole->GetFirstEdge()->MidPoint();
            if (outline->PointIn(mid, false) != Zandro_INSIDE || !outline->BBox().Contains(hole->BBox()))
                fault("void outside its outline", mid);
            if (hole->Area() >= 0.0)
                fault("void not clockwise", mid);
        }
        if (outline->Area() <= 0.0)
            fault("outline not counter-clockwise", outline->GetStartPt());
        for (const CZandroPEdgeList* c : own) {
            const int id = (int)contours.size();
            contours.push_back(c);
            int i = 0;
            for (auto* e = c->GetStart(); e; e = c->GetNext(e), ++i)
                edges.push_back({e->Obj(), id, i, c->NumEdges()});
        }
    }
    // Edges by cells of a grid; a pair is tried in the cell of the greater of their boxes' lower
    // left corners.
    constexpr long long kCell = 65536;
    const long long reach = (long long)kNodeTolerance + 1;
    auto cellOf = [](long long v) { return v >= 0 ? v / kCell : (v - kCell + 1) / kCell; };
    auto key = [](long long cx, long long cy) { return ((std::uint64_t)(std::uint32_t)cy << 32) | (std::uint32_t)cx; };
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
    for (std::uint32_t i = 0; i < edges.size(); ++i) {
        const CZandroRect& b = edges[i].edge->BBox();
        for (long long cy = cellOf(b.minY - reach); cy <= cellOf(b.maxY + reach); ++cy)
            for (long long cx = cellOf(b.minX - reach); cx <= cellOf(b.maxX + reach); ++cx)
                cells[key(cx, cy)].push_back(i);
    }
    auto where = [](const CZandroPt& p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
    for (const auto& [k, in] : cells)
        for (std::size_t u = 0; u < in.size(); ++u)
            for (std::size_t v = u + 1; v < in.size(); ++v) {
                const CheckedEdge& a = edges[in[u]];
                const CheckedEdge& b = edges[in[v]];
                CZandroRect ba = a.edge->BBox(), bb = b.edge->BBox();
                ba.Expand((int)reach);
                if (ba.minX > bb.maxX || bb.minX > ba.maxX || ba.minY > bb.maxY || bb.minY > ba.maxY)
                    continue;
                const long long lx = std::max<long long>(ba.minX, (long long)bb.minX - reach);
                const long long ly = std::max<long long>(ba.minY, (long long)bb.minY - reach);
                if (key(cellOf(lx), cellOf(ly)) != k)
                    continue;
                const bool same = a.contour == b.contour;
                const bool next = same && (b.index == (a.index + 1) % a.count || a.index == (b.index + 1) % a.count);
                // A vertex near an edge it does not end.
                for (const auto& [e, o] : {std::pair{a.edge, b.edge}, std::pair{b.edge, a.edge}})
                    for (const CZandroPt& p : {e->GetStart(), e->GetEnd()}) {
                        if (p == o->GetStart() || p == o->GetEnd())
                            continue;
                        CZandroPt on;
                        if (o->DDist(p, on) < kNodeTolerance)
                            fault("vertex within " + std::to_string(o->DDist(p, on)) + " of an edge from " +
                                      where(o->GetStart()) + " to " + where(o->GetEnd()),
                                  p);
                    }
                // Neighbours touching at their shared vertex, one of them an arc, meet there
                // nearly tangentially, where the crossing points are ill-conditioned: held apart by
                // their middles instead.
                if (next && (a.edge->IsArc() || b.edge->IsArc())) {
                    CZandroPt on;
                    if (a.edge->DDist(b.edge->MidPoint(), on) < kNodeTolerance ||
                        b.edge->DDist(a.edge->MidPoint(), on) < kNodeTolerance)
                        fault("neighbouring edges fold back", a.edge->MidPoint());
                    continue;
                }
                // Two edges that cross, other than at the vertex two neighbours share.
                CZandroPt x1, x2;
                const int m = a.edge->Intersect(*b.edge, x1, x2);
                auto shared = [&](const CZandroPt& x) {
                    for (const CZandroPt& p : {a.edge->GetStart(), a.edge->GetEnd()})
                        if ((p == b.edge->GetStart() || p == b.edge->GetEnd()) && x.DDist(p) <= 2.0)
                            return true;
                    return false;
                };
                if ((m >= 1 && !shared(x1)) || (m >= 2 && !shared(x2)))
                    fault(std::string(next ? "neighbouring " : "") + "edges cross", x1);
            }
    return faults;
}

// The faults of `got` that `other` lacks (none of its faults within `near` units), as text.
inline std::string FaultsBeyond(const std::vector<Fault>& got, const std::vector<Fault>& other, double near = 20.0,
                                std::size_t most = 5)
{
    std::ostringstream text;
    std::size_t n = 0;
    for (const Fault& f : got) {
        bool known = false;
        for (const Fault& o : other)
            known = known || f.at.DDist(o.at) <= near;
        if (known)
            continue;
        if (n++ < most)
            text << f.what << " at " << f.at.x << "," << f.at.y << "\n";
    }
    if (n > most)
        text << "... " << n << " faults\n";
    return text.str();
}

// The first few faults of the list as text, empty when it is valid.
inline std::string ResultFaults(const CZandroPolyList& list) { return FaultsBeyond(ListFaults(list), {}); }

inline int VoidCount(const CZandroPolyList& l)
{
    int n = 0;
    for (auto* p = l.GetFirst(); p; p = l.GetNext(p))
        n += p->Obj()->NumVoids();
    return n;
}

// The voids of a list that are wider and higher than the tolerance, by their boxes.
inline std::vector<CZandroRect> VoidsBeyond(const CZandroPolyList& l, int tol)
{
    std::vector<CZandroRect> out;
    for (auto* p = l.GetFirst(); p; p = l.GetNext(p))
        for (auto* v = p->Obj()->GetFirstVoid(); v; v = p->Obj()->GetNextVoid(v)) {
            const CZandroRect b = p->Obj()->GetVoid(v)->BBox();
            if ((long long)b.maxX - b.minX > tol && (long long)b.maxY - b.minY > tol)
                out.push_back(b);
        }
    return out;
}

// The voids of `from` wider and higher than the tolerance that have no void in `in` equal to them
// within it (`Equal` of the two holes as areas; a sharp tip of a shrunk void may move its box by
// more than the tolerance).
inline int UnmatchedVoids(const CZandroPolyList& from, const CZandroPolyList& in, int tol)
{
    struct Hole {
        CZandroRect box;
        const CZandroPEdgeList* c;
    };
    auto holes = [](const CZandroPolyList& l) {
        std::vector<Hole> out;
        for (auto* p = l.GetFirst(); p; p = l.GetNext(p))
            for (auto* v = p->Obj()->GetFirstVoid(); v; v = p->Obj()->GetNextVoid(v))
                out.push_back({p->Obj()->GetVoid(v)->BBox(), p->Obj()->GetVoid(v)});
        std::sort(out.begin(), out.end(), [](const Hole& a, const Hole& b) { return a.box.minX < b.box.minX; });
        return out;
    };
    auto area = [](const CZandroPEdgeList* c) {
        std::unique_ptr<CZandroPEdgeList> ccw(c->Copy(CZandroPt(0, 0)));
        ccw->Reverse();
        auto l = std::make_unique<CZandroPolyList>();
        l->Add(new CZandroPoly(ccw.release(), false));
        return l;
    };
    const std::vector<Hole> have = holes(in);
    long long widest = 0;
    for (const Hole& h : have)
        widest = std::max<long long>(widest, (long long)h.box.maxX - h.box.minX);
    int unmatched = 0;
    for (const Hole& w : holes(from)) {
        if ((long long)w.box.maxX - w.box.minX <= tol || (long long)w.box.maxY - w.box.minY <= tol)
            continue;
        bool found = false;
        std::unique_ptr<CZandroPolyList> mine;
        auto it = std::lower_bound(have.begin(), have.end(), (long long)w.box.minX - widest - tol,
                                   [](const Hole& h, long long x) { return h.box.minX < x; });
        for (; it != have.end() && it->box.minX <= w.box.maxX + tol && !found; ++it) {
            const CZandroRect& b = it->box;
            if (b.maxX < w.box.minX - tol || b.minY > w.box.maxY + tol || b.maxY < w.box.minY - tol)
                continue;
            if (!mine)
                mine = area(w.c);
            found = mine->Equal(*area(it->c), tol);
        }
        unmatched += found ? 0 : 1;
    }
    return unmatched;
}

// Two results of one operation within the library's tolerances: both empty, or the same number
// of outlines, the same voids but for those the tolerance may close, an exclusive-or of at most
// `share` of the area, and equal by `Equal` with twice the node tolerance. depth: the graphs'.
inline void ExpectEqualWithinTolerance(const CZandroPolyList* got, const CZandroPolyList* want, double share = 1e-5,
                                       int depth = 6)
{
    const bool gotEmpty = !got || got->IsEmpty(), wantEmpty = !want || want->IsEmpty();
    ASSERT_EQ(gotEmpty, wantEmpty);
    if (gotEmpty)
        return;
    EXPECT_EQ(got->NumPolys(), want->NumPolys());
    constexpr int kTol = 2 * (int)kNodeTolerance;
    EXPECT_EQ(UnmatchedVoids(*got, *want, kTol), 0) << "voids of the result missing from the other";
    EXPECT_EQ(UnmatchedVoids(*want, *got, kTol), 0) << "voids of the other missing from the result";
    std::unique_ptr<CZandroPolyList> x(got->XOR(want, depth));
    const double xor_ = x ? std::fabs(x->Area()) : 0.0;
    EXPECT_LE(xor_, share * std::fabs(want->Area())) << "exclusive-or " << xor_ << " of " << want->Area();
    EXPECT_TRUE(want->Equal(*got, kTol));
}

}  // namespace polychecks
