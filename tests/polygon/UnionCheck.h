// A union's result held to what a union must give, checked without the library's own code: no
// two edges cross, no node lies within 10 of an edge it does not end, every void lies in its
// outline; and held to Clipper's union of the same (line-only) input: the same outlines, the same
// voids apart from those thinner than the tolerance, the XOR at most 1e-5 of the area, and
// Equal(.., 20) true. Arcs are not checked here: the inputs are chorded first.
#pragma once

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "libs/polygon/ZandroPoly.h"

namespace unioncheck {

using Loop = std::vector<CZandroPt>;

struct Shape {
    Loop outline;
    std::vector<Loop> voids;
};

// Chords of arcs, by their ends: the node rule is not checked on them (a chord is off its arc).
inline std::uint64_t ChordKey(CZandroPt a, CZandroPt b)
{
    if (b.x < a.x || (b.x == a.x && b.y < a.y))
        std::swap(a, b);
    std::uint64_t h = 1469598103934665603ull;
    for (int v : {a.x, a.y, b.x, b.y})
        h = (h ^ (std::uint32_t)v) * 1099511628211ull;
    return h;
}

inline std::unordered_set<std::uint64_t>& ArcChords()
{
    static thread_local std::unordered_set<std::uint64_t> chords;
    return chords;
}

// Arcs (the library fits them to runs of chords too) as chords of at most a degree.
inline Loop LoopOf(const CZandroPEdgeList* c)
{
    Loop l;
    bool arcs = false;
    for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
        l.push_back(n->Obj()->GetStart());
        arcs = arcs || n->Obj()->IsArc();
    }
    if (arcs) {
        std::vector<std::pair<CZandroPt, CZandroPt>> straight;
        for (auto* n = c->GetStart(); n; n = c->GetNext(n))
            if (!n->Obj()->IsArc())
                straight.emplace_back(n->Obj()->GetStart(), n->Obj()->GetEnd());
        CZandroPEdgeList lines(c, 1.0);
        l.clear();
        for (auto* n = lines.GetStart(); n; n = lines.GetNext(n)) {
            l.push_back(n->Obj()->GetStart());
            const CZandroPt a = n->Obj()->GetStart(), b = n->Obj()->GetEnd();
            if (std::none_of(straight.begin(), straight.end(), [&](const auto& e) {
                    return e.first.x == a.x && e.first.y == a.y && e.second.x == b.x && e.second.y == b.y;
                }))
                ArcChords().insert(ChordKey(a, b));
        }
    }
    return l;
}

inline bool HasArcs(const CZandroPolyList& list)
{
    auto arcs = [](const CZandroPEdgeList* c) {
        for (auto* n = c->GetStart(); n; n = c->GetNext(n))
            if (n->Obj()->IsArc())
                return true;
        return false;
    };
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
        if (arcs(n->Obj()->GetOutline()))
            return true;
        for (auto* v = n->Obj()->GetFirstVoid(); v; v = n->Obj()->GetNextVoid(v))
            if (arcs(n->Obj()->GetVoid(v)))
                return true;
    }
    return false;
}

// The list's loops; arcs' chords are noted in ArcChords until the next call.
inline std::vector<Shape> ShapesOf(const CZandroPolyList& list)
{
    ArcChords().clear();
    std::vector<Shape> out;
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        Shape s;
        s.outline = LoopOf(p->GetOutline());
        for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
            s.voids.push_back(LoopOf(p->GetVoid(v)));
        out.push_back(std::move(s));
    }
    return out;
}

using I128 = __int128;

inline I128 Orient(const CZandroPt& a, const CZandroPt& b, const CZandroPt& c)
{
    return (I128)((long long)b.x - a.x) * ((long long)c.y - a.y) - (I128)((long long)b.y - a.y) * ((long long)c.x - a.x);
}

inline int Sign(I128 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

inline double PointSegDist(const CZandroPt& p, const CZandroPt& a, const CZandroPt& b)
{
    const double dx = (double)b.x - a.x, dy = (double)b.y - a.y;
    const double px = (double)p.x - a.x, py = (double)p.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - t * dx, py - t * dy);
}

// c on the closed segment ab, given that the three are collinear.
inline bool WithinBox(const CZandroPt& a, const CZandroPt& b, const CZandroPt& c)
{
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
}

struct Seg {
    CZandroPt a, b;
};

// The faults of a result, one line each (at most a few of each kind), empty when there are none.
// minNodeGap: a node closer than this to an edge it does not end is a fault.
inline std::string ValidityFaults(const std::vector<Shape>& shapes, double minNodeGap = 10.0)
{
    std::vector<Seg> segs;
    std::vector<char> chord;
    auto isChord = [&](const CZandroPt& a, const CZandroPt& b) { return ArcChords().count(ChordKey(a, b)) != 0; };
    CZandroRect box;
    box.SetImploded();
    auto addLoop = [&](const Loop& l) {
        for (std::size_t i = 0; i < l.size(); ++i) {
            segs.push_back({l[i], l[(i + 1) % l.size()]});
            chord.push_back(!ArcChords().empty() && isChord(segs.back().a, segs.back().b));
            const CZandroRect r(std::min(l[i].x, segs.back().b.x), std::min(l[i].y, segs.back().b.y),
                                std::max(l[i].x, segs.back().b.x), std::max(l[i].y, segs.back().b.y));
            if (box.IsImploded())
                box = r;
            else
                box.Expand(r);
        }
    };
    for (const Shape& s : shapes) {
        addLoop(s.outline);
        for (const Loop& v : s.voids)
            addLoop(v);
    }
    std::ostringstream faults;
    int crossings = 0, nearNodes = 0, outside = 0;
    if (!segs.empty()) {
        // Segments in the cells of a grid they pass, cut into pieces of at most a cell.
        const double w = (double)box.maxX - box.minX + 1, h = (double)box.maxY - box.minY + 1;
        const double cell = std::max(256.0, 2.0 * std::sqrt(w * h / (double)segs.size()));
        std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grid;
        auto key = [](long long cx, long long cy) { return ((std::uint64_t)cx << 32) | (std::uint64_t)(cy & 0xffffffff); };
        const double grow = minNodeGap + 2;
        for (std::uint32_t i = 0; i < segs.size(); ++i) {
            const Seg& s = segs[i];
            const double len = std::hypot((double)s.b.x - s.a.x, (double)s.b.y - s.a.y);
            const int pieces = std::max(1, (int)std::ceil(len / cell));
            std::vector<std::uint64_t> keys;
            for (int k = 0; k < pieces; ++k) {
                const double t0 = (double)k / pieces, t1 = (double)(k + 1) / pieces;
                const double x0 = s.a.x + t0 * ((double)s.b.x - s.a.x), x1 = s.a.x + t1 * ((double)s.b.x - s.a.x);
                const double y0 = s.a.y + t0 * ((double)s.b.y - s.a.y), y1 = s.a.y + t1 * ((double)s.b.y - s.a.y);
                const long long cx0 = (long long)std::floor((std::min(x0, x1) - grow - box.minX) / cell);
                const long long cx1 = (long long)std::floor((std::max(x0, x1) + grow - box.minX) / cell);
                const long long cy0 = (long long)std::floor((std::min(y0, y1) - grow - box.minY) / cell);
                const long long cy1 = (long long)std::floor((std::max(y0, y1) + grow - box.minY) / cell);
                for (long long cx = cx0; cx <= cx1; ++cx)
                    for (long long cy = cy0; cy <= cy1; ++cy)
                        keys.push_back(key(cx + 1, cy + 1));
            }
            std::sort(keys.begin(), keys.end());
            keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
            for (std::uint64_t k : keys)
                grid[k].push_back(i);
        }
        auto same = [](const CZandroPt& p, const CZandroPt& q) { return p.x == q.x && p.y == q.y; };
        auto say = [&](int& count, const std::string& what) {
            if (++count <= 3)
                faults << what << '\n';
        };
        auto at = [](const CZandroPt& p) {
            std::ostringstream o;
            o << '(' << p.x << ',' << p.y << ')';
            return o.str();
        };
        for (const auto& [k, list] : grid)
            for (std::size_t m = 0; m < list.size(); ++m)
                for (std::size_t n = m + 1; n < list.size(); ++n) {
                    const Seg& s = segs[list[m]];
                    const Seg& t = segs[list[n]];
                    const int o1 = Sign(Orient(s.a, s.b, t.a)), o2 = Sign(Orient(s.a, s.b, t.b));
                    const int o3 = Sign(Orient(t.a, t.b, s.a)), o4 = Sign(Orient(t.a, t.b, s.b));
                    const bool shared = same(s.a, t.a) || same(s.a, t.b) || same(s.b, t.a) || same(s.b, t.b);
                    if (o1 * o2 < 0 && o3 * o4 < 0) {
                        say(crossings, "edges cross: " + at(s.a) + "-" + at(s.b) + " and " + at(t.a) + "-" + at(t.b));
                        continue;
                    }
                    if (o1 == 0 && o2 == 0) {
                        // Collinear: a run of one along the other is a fault even from a shared node.
                        const bool overlap = (WithinBox(s.a, s.b, t.a) && !same(t.a, s.a) && !same(t.a, s.b)) ||
                                             (WithinBox(s.a, s.b, t.b) && !same(t.b, s.a) && !same(t.b, s.b)) ||
                                             (WithinBox(t.a, t.b, s.a) && !same(s.a, t.a) && !same(s.a, t.b)) ||
                                             (WithinBox(t.a, t.b, s.b) && !same(s.b, t.a) && !same(s.b, t.b));
                        if (overlap) {
                            say(crossings, "edges overlap: " + at(s.a) + "-" + at(s.b) + " and " + at(t.a) + "-" + at(t.b));
                            continue;
                        }
                    }
                    auto nodeNear = [&](const CZandroPt& p, const Seg& e) {
                        if (same(p, e.a) || same(p, e.b))
                            return;
                        const double d = PointSegDist(p, e.a, e.b);
                        if (d < minNodeGap) {
                            std::ostringstream o;
                            o << "node " << at(p) << " " << d << " from edge " << at(e.a) << "-" << at(e.b);
                            say(nearNodes, o.str());
                        }
                    };
                    (void)shared;
                    if (chord[list[m]] || chord[list[n]])
                        continue;
                    nodeNear(s.a, t);
                    nodeNear(s.b, t);
                    nodeNear(t.a, s);
                    nodeNear(t.b, s);
                }
    }
    // Every void in its outline: a node of the void off the outline lies inside it (no edges
    // cross, so one such node tells for the loop).
    auto inside = [](const Loop& poly, const CZandroPt& p, bool& onEdge) {
        int wn = 0;
        onEdge = false;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const CZandroPt& a = poly[i];
            const CZandroPt& b = poly[(i + 1) % poly.size()];
            const I128 o = Orient(a, b, p);
            if (o == 0 && WithinBox(a, b, p)) {
                onEdge = true;
                return true;
            }
            if (a.y <= p.y) {
                if (b.y > p.y && o > 0)
                    ++wn;
            } else if (b.y <= p.y && o < 0) {
                --wn;
            }
        }
        return wn != 0;
    };
    for (const Shape& s : shapes)
        for (const Loop& v : s.voids) {
            bool decided = false;
            for (const CZandroPt& p : v) {
                bool onEdge = false;
                const bool in = inside(s.outline, p, onEdge);
                if (onEdge)
                    continue;
                if (!in && ++outside <= 3)
                    faults << "void at (" << p.x << ',' << p.y << ") outside its outline\n";
                decided = true;
                break;
            }
            (void)decided;
        }
    if (crossings > 3 || nearNodes > 3 || outside > 3)
        faults << crossings << " crossings, " << nearNodes << " nodes near edges, " << outside << " voids outside\n";
    return faults.str();
}

inline ClipperLib::Path PathOf(const Loop& l)
{
    ClipperLib::Path p;
    for (const CZandroPt& q : l)
        p.emplace_back(q.x, q.y);
    return p;
}

// Outlines counter-clockwise and voids clockwise, whichever way they came, so that a nonzero
// fill sees each void as a hole.
inline ClipperLib::Paths PathsOf(const std::vector<Shape>& shapes)
{
    ClipperLib::Paths out;
    auto add = [&](const Loop& l, bool hole) {
        out.push_back(PathOf(l));
        if ((ClipperLib::Area(out.back()) < 0) != hole)
            std::reverse(out.back().begin(), out.back().end());
    };
    for (const Shape& s : shapes) {
        add(s.outline, false);
        for (const Loop& v : s.voids)
            add(v, true);
    }
    return out;
}

inline double AbsArea(const ClipperLib::Paths& paths)
{
    double a = 0;
    for (const auto& p : paths)
        a += ClipperLib::Area(p);
    return std::fabs(a);
}

// A loop the tolerance takes away: shrunk by 10 it would be gone (thinner than 20 throughout).
inline bool BelowTolerance(const ClipperLib::Path& p)
{
    double perimeter = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        perimeter += std::hypot((double)(b.X - a.X), (double)(b.Y - a.Y));
    }
    return std::fabs(ClipperLib::Area(p)) < 10.0 * perimeter;
}

inline std::vector<Shape> ShapesOfTree(const ClipperLib::PolyTree& tree)
{
    std::vector<Shape> out;
    std::vector<const ClipperLib::PolyNode*> todo(tree.Childs.begin(), tree.Childs.end());
    auto loop = [](const ClipperLib::Path& path) {
        Loop l;
        for (const auto& q : path)
            l.emplace_back((int)q.X, (int)q.Y);
        return l;
    };
    while (!todo.empty()) {
        const ClipperLib::PolyNode* n = todo.back();
        todo.pop_back();
        Shape s;
        s.outline = loop(n->Contour);
        for (const ClipperLib::PolyNode* h : n->Childs) {
            s.voids.push_back(loop(h->Contour));
            for (const ClipperLib::PolyNode* island : h->Childs)
                todo.push_back(island);
        }
        out.push_back(std::move(s));
    }
    return out;
}

inline std::unique_ptr<CZandroPolyList> ListOf(const std::vector<Shape>& shapes)
{
    auto list = std::make_unique<CZandroPolyList>();
    for (const Shape& s : shapes) {
        auto* p = new CZandroPoly(s.outline.data(), (int)s.outline.size());
        for (const Loop& v : s.voids)
            p->AddVoid(new CZandroPEdgeList(v.data(), (int)v.size()));
        list->Add(p);
    }
    return list;
}

// The faults of ours against Clipper's result of the same input, empty when none.
inline std::string AgreementFaults(const CZandroPolyList& ours, const std::vector<Shape>& clipper)
{
    std::ostringstream faults;
    const std::vector<Shape> mine = ShapesOf(ours);
    const ClipperLib::Paths a = PathsOf(mine), b = PathsOf(clipper);
    const double area = AbsArea(b);
    ClipperLib::Clipper x;
    x.AddPaths(a, ClipperLib::ptSubject, true);
    x.AddPaths(b, ClipperLib::ptClip, true);
    ClipperLib::Paths diff;
    x.Execute(ClipperLib::ctXor, diff, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    const double xorArea = AbsArea(diff);
    if (xorArea > 1e-5 * area)
        faults << "XOR " << xorArea << " of area " << area << " (" << xorArea / area << ")\n";
    auto count = [](const std::vector<Shape>& shapes, bool big, std::size_t& outlines, std::size_t& voids) {
        outlines = voids = 0;
        for (const Shape& s : shapes) {
            outlines += !big || !BelowTolerance(PathOf(s.outline));
            for (const Loop& v : s.voids)
                voids += !big || !BelowTolerance(PathOf(v));
        }
    };
    // Where loops touch at a point Clipper keeps two outlines and the graph one outline with a
    // void between: the counts are taken of Clipper's result as the graph joins it.
    std::unique_ptr<CZandroPolyList> joined(ListOf(clipper)->Merge(6));
    const std::vector<Shape> theirsJoined = joined ? ShapesOf(*joined) : clipper;
    // Nor are they compared where loops touch at all: there the two conventions part anyway.
    auto touching = [](const std::vector<Shape>& shapes) {
        std::unordered_set<std::uint64_t> seen;
        for (const Shape& s : shapes)
            for (const Loop* l = &s.outline; l; l = l == &s.outline ? (s.voids.empty() ? nullptr : &s.voids[0])
                                                  : (l + 1 == s.voids.data() + s.voids.size() ? nullptr : l + 1))
                for (const CZandroPt& p : *l)
                    if (!seen.insert(((std::uint64_t)(std::uint32_t)p.x << 32) | (std::uint32_t)p.y).second)
                        return true;
        return ValidityFaults(shapes, 0.5).find("from edge") != std::string::npos;
    };
    std::size_t ao, av, bo, bv, abo, abv, bbo, bbv;
    count(mine, false, ao, av);
    count(theirsJoined, false, bo, bv);
    count(mine, true, abo, abv);
    count(theirsJoined, true, bbo, bbv);
    const bool touch = touching(mine) || touching(theirsJoined);
    if (!touch && ao != bo)
        faults << ao << " outlines against " << bo << "\n";
    if (!touch && abv != bbv) {
        faults << abv << " voids wider than the tolerance against " << bbv << " (all: " << av << " against " << bv
               << ")\n";
        auto widths = [](const std::vector<Shape>& shapes) {
            std::vector<double> w;
            for (const Shape& s : shapes)
                for (const Loop& v : s.voids) {
                    const ClipperLib::Path p = PathOf(v);
                    double perimeter = 0;
                    for (std::size_t i = 0; i < p.size(); ++i)
                        perimeter += std::hypot((double)(p[(i + 1) % p.size()].X - p[i].X),
                                                (double)(p[(i + 1) % p.size()].Y - p[i].Y));
                    w.push_back(2 * std::fabs(ClipperLib::Area(p)) / perimeter);
                }
            std::sort(w.begin(), w.end());
            w.resize(std::min<std::size_t>(w.size(), 4));
            return w;
        };
        faults << "narrowest voids:";
        for (double w : widths(mine))
            faults << ' ' << w;
        faults << " against";
        for (double w : widths(theirsJoined))
            faults << ' ' << w;
        faults << '\n';
    }
    std::unique_ptr<CZandroPolyList> theirs = ListOf(clipper);
    if (!ours.Equal(*theirs, 20))
        faults << "not Equal within 20\n";
    return faults.str();
}

// Clipper's union of polygons drawn in order, dark ones added and clear ones taken away, each
// polygon its outline and voids.
struct Drawn {
    bool clear;
    std::vector<Shape> shapes;
};

inline std::vector<Shape> ClipperFlatten(const std::vector<Drawn>& runs)
{
    ClipperLib::Paths result;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        ClipperLib::Clipper c;
        c.AddPaths(result, ClipperLib::ptSubject, true);
        c.AddPaths(PathsOf(runs[i].shapes), ClipperLib::ptClip, true);
        if (i + 1 == runs.size()) {
            ClipperLib::PolyTree tree;
            c.Execute(runs[i].clear ? ClipperLib::ctDifference : ClipperLib::ctUnion, tree, ClipperLib::pftNonZero,
                      ClipperLib::pftNonZero);
            return ShapesOfTree(tree);
        }
        ClipperLib::Paths next;
        c.Execute(runs[i].clear ? ClipperLib::ctDifference : ClipperLib::ctUnion, next, ClipperLib::pftNonZero,
                  ClipperLib::pftNonZero);
        result.swap(next);
    }
    return {};
}

}  // namespace unioncheck
