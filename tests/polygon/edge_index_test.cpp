// The edge index of the intersection step: it answers every edge that comes near the asking one,
// and graphs built through it give exactly the polygons the node-by-node search gives.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PolyDump.h"
#include "libs/polygon/ZandroEdge.h"
#include "libs/polygon/ZandroEdgeIndex.h"
#include "libs/polygon/ZandroNodeTree.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

struct EdgeSet {
    CZandroRect box{-200000, -200000, 200000, 200000};
    std::unique_ptr<CZandroNodeTree> nodes{new CZandroNodeTree(6, box, nullptr, nullptr)};
    std::vector<CZandroEdge*> edges;
    ~EdgeSet()
    {
        for (CZandroEdge* e : edges)
            e->SafeDelete();
    }
    CZandroNode* Node(double x, double y) { return nodes->FindOrCreateTol(CZandroDPt(x, y)); }
    CZandroEdge* Line(double x0, double y0, double x1, double y1)
    {
        CZandroNode* a = Node(x0, y0);
        CZandroNode* b = Node(x1, y1);
        if (a == b)
            return nullptr;
        edges.push_back(new CZandroEdge(a, b, false));
        return edges.back();
    }
    CZandroEdge* Arc(double cx, double cy, double r, double a0, double a1, bool cw)
    {
        CZandroNode* a = Node(cx + r * std::cos(a0), cy + r * std::sin(a0));
        CZandroNode* b = Node(cx + r * std::cos(a1), cy + r * std::sin(a1));
        edges.push_back(new CZandroEdge(a, b, CZandroDPt(cx, cy), true, cw));
        return edges.back();
    }
};

// Lines and arcs of every size: long and short lines, concentric rings cut into quarters and
// odd pieces, small arcs, arcs the long way round.
void MakeEdges(EdgeSet& s, std::mt19937& rng, int count)
{
    std::uniform_real_distribution<double> pos(-150000.0, 150000.0), ang(0.0, 2.0 * std::numbers::pi);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < count; ++i) {
        const int kind = (int)(rng() % 5);
        const double x = pos(rng), y = pos(rng);
        if (kind == 0) {
            // Drawn one by one, last coordinate first: compilers order a call's arguments differently.
            const double y2 = pos(rng), x2 = pos(rng);
            s.Line(x, y, x2, y2);
        } else if (kind == 1) {
            const double len = 20.0 + 2000.0 * unit(rng), a = ang(rng);
            s.Line(x, y, x + len * std::cos(a), y + len * std::sin(a));
        } else if (kind == 2) {
            // rings about one centre, 60 apart
            const double r = 100.0 + 60.0 * (double)(rng() % 1500);
            const double a0 = std::numbers::pi / 2.0 * (double)(rng() % 4);
            s.Arc(0.0, 0.0, r, a0, a0 + std::numbers::pi / 2.0, false);
        } else if (kind == 3) {
            const double r = 20.0 + 5000.0 * unit(rng), a0 = ang(rng), sweep = 0.05 + 3.0 * unit(rng);
            s.Arc(x, y, r, a0, a0 + sweep, rng() % 2 == 0);
        } else {
            // the long way round: a clockwise arc whose ends are counter-clockwise close
            const double r = 200.0 + 20000.0 * unit(rng), a0 = ang(rng);
            s.Arc(x, y, r, a0, a0 + 0.3, true);
        }
    }
}

TEST(ZandroEdgeIndex, AnswersEveryEdgeWithinTheMargin)
{
    std::mt19937 rng(2718);
    EdgeSet s;
    MakeEdges(s, rng, 1500);
    CZandroEdgeIndex index(s.box);
    for (CZandroEdge* e : s.edges)
        if (e)
            index.Insert(e, nullptr, nullptr);
    // Some leave, some move (their geometry changes after they were listed).
    std::vector<CZandroEdge*> listed;
    for (std::size_t i = 0; i < s.edges.size(); ++i) {
        CZandroEdge* e = s.edges[i];
        if (!e)
            continue;
        if (i % 7 == 3) {
            index.Erase(e);
            continue;
        }
        listed.push_back(e);
    }
    EXPECT_EQ(index.Size(), listed.size());

    EdgeSet probes;
    MakeEdges(probes, rng, 300);
    // Probes along the rings too: concentric neighbours are where a coarse index fails.
    for (int k = 0; k < 100; ++k) {
        const double ring = (double)(rng() % 1500);
        const double r = 100.0 + 60.0 * ring + (double)(rng() % 61) - 30.0;
        probes.Arc(0.0, 0.0, r, 0.1 * k, 0.1 * k + 0.2, false);
        probes.Line(r, -50.0 + k, r + 25.0, 50.0 + k);
    }
    std::vector<const CZandroEdgeIndex::Entry*> near;
    int nearPairs = 0;
    for (CZandroEdge* q : probes.edges) {
        if (!q)
            continue;
        index.Query(*q, near);
        for (CZandroEdge* e : listed) {
            CZandroDPt p1, p2;
            if (e->DDist(*q, p1, p2) > 12.0)
                continue;
            ++nearPairs;
            bool found = false;
            for (const CZandroEdgeIndex::Entry* en : near)
                found = found || en->edge == e;
            EXPECT_TRUE(found) << "an edge within the tolerance is not answered";
        }
        for (const CZandroEdgeIndex::Entry* en : near)
            EXPECT_NE(en->edge, nullptr);
    }
    EXPECT_GT(nearPairs, 20);  // the probes do meet edges
}

// The spikes of a star: long slanted lines a few hundred units apart whose cells all crowd, so
// most go to the box hierarchy. Some leave, some move; probes between and across the spikes.
TEST(ZandroEdgeIndex, AnswersCrowdedLinesWithinTheMargin)
{
    EdgeSet s;
    constexpr int kSpikes = 3000;
    constexpr double kOuter = 190000.0, kInner = 100000.0;
    auto at = [](double r, int i) {
        const double a = 2.0 * std::numbers::pi * i / kSpikes;
        return CZandroDPt(r * std::cos(a), r * std::sin(a));
    };
    for (int i = 0; i < kSpikes; ++i) {
        const CZandroDPt p = at(i % 2 ? kInner : kOuter, i), q = at(i % 2 ? kOuter : kInner, i + 1);
        s.Line(p.x, p.y, q.x, q.y);
    }
    CZandroEdgeIndex index(s.box);
    for (CZandroEdge* e : s.edges)
        if (e)
            index.Insert(e, nullptr, nullptr);
    std::vector<CZandroEdge*> listed;
    for (std::size_t i = 0; i < s.edges.size(); ++i) {
        CZandroEdge* e = s.edges[i];
        if (!e)
            continue;
        if (i % 5 == 1) {
            index.Erase(e);
            continue;
        }
        if (i % 11 == 2) {
            // a spike bent back onto its neighbour's outer end
            e->ResetEnd(s.Node(at(kOuter, (int)i + 2).x, at(kOuter, (int)i + 2).y), 0.0);
            index.Refresh(e);
        }
        listed.push_back(e);
    }
    EXPECT_EQ(index.Size(), listed.size());
    EdgeSet probes;
    std::mt19937 rng(314);
    for (int k = 0; k < 400; ++k) {
        const int i = (int)(rng() % kSpikes);
        const double r = kInner + (kOuter - kInner) * (double)(rng() % 1000) / 1000.0;
        const CZandroDPt p = at(r, i), q = at(r + 40.0, i) + CZandroDPt((double)(rng() % 200) - 100.0, 30.0);
        probes.Line(p.x, p.y, q.x, q.y);
    }
    probes.Arc(0.0, 0.0, kOuter - 20.0, 0.0, 0.5, false);
    std::vector<const CZandroEdgeIndex::Entry*> near;
    int nearPairs = 0;
    for (CZandroEdge* q : probes.edges) {
        if (!q)
            continue;
        index.Query(*q, near);
        for (CZandroEdge* e : listed) {
            CZandroDPt p1, p2;
            if (e->DDist(*q, p1, p2) > 12.0)
                continue;
            ++nearPairs;
            bool found = false;
            for (const CZandroEdgeIndex::Entry* en : near)
                found = found || en->edge == e;
            EXPECT_TRUE(found) << "a crowded edge within the tolerance is not answered";
        }
        for (const CZandroEdgeIndex::Entry* en : near)
            EXPECT_NE(en->edge, nullptr);
        // Far fewer than all: a short line's answers keep to the spikes near it.
        if (!q->IsArc()) {
            EXPECT_LT(near.size(), listed.size() / 10);
        }
    }
    EXPECT_GT(nearPairs, 20);
}

TEST(ZandroEdgeIndex, FollowsEdgesWhoseNodesMove)
{
    EdgeSet s;
    CZandroEdge* e = s.Line(0, 0, 1000, 0);
    CZandroEdgeIndex index(s.box);
    index.Insert(e, nullptr, nullptr);
    EdgeSet probes;
    CZandroEdge* far = probes.Line(0, 90000, 1000, 90000);
    std::vector<const CZandroEdgeIndex::Entry*> near;
    e->ResetEnd(s.Node(1000, 90000), 0.0);
    index.Refresh(e);
    index.Query(*far, near);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->edge, e);
    index.Erase(e);
    index.Query(*far, near);
    EXPECT_TRUE(near.empty());
}

// ---- results with and without the index

std::string Dump(const CZandroPolyList& list) { return DumpPolygons(list); }

using Layer = std::unique_ptr<CZandroPolyList>;

// A board-like layer: round and 32-gon pads, rectangles, round-ended traces and arcs, some clear.
Layer BoardLayer(unsigned seed, int shapes, bool withClear)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pos(0, 400000), size(300, 6000);
    Layer l(new CZandroPolyList);
    for (int i = 0; i < shapes; ++i) {
        // Drawn one by one, last coordinate first: compilers order a call's arguments differently.
        const int cy = pos(rng), cx = pos(rng);
        const CZandroPt c(cx, cy);
        const int w = size(rng);
        CZandroPoly* p = nullptr;
        switch (rng() % 5) {
        case 0:
            p = new CZandroPoly(c, w, 0);
            break;
        case 1: {
            std::vector<CZandroPt> pts;
            for (int k = 0; k < 32; ++k)
                pts.emplace_back(c.x + (int)std::lround(w * std::cos(k * std::numbers::pi / 16.0)),
                                 c.y + (int)std::lround(w * std::sin(k * std::numbers::pi / 16.0)));
            p = new CZandroPoly(pts.data(), (int)pts.size());
            break;
        }
        case 2:
            p = new CZandroPoly(c, 2 * w, w, (double)(rng() % 90));
            break;
        case 3: {
            const int ey = c.y + (int)(rng() % 40000) - 20000, ex = c.x + (int)(rng() % 40000) - 20000;
            p = new CZandroPoly(c, CZandroPt(ex, ey), w / 2 + 100);
            break;
        }
        default:
            p = new CZandroPoly(CZandroPt(c.x + 8000, c.y), c, CZandroPt(c.x, c.y + 8000), rng() % 2 == 0, w / 3 + 100);
            break;
        }
        p->SetNeg(withClear && rng() % 6 == 0);
        l->Add(p);
    }
    return l;
}

// Concentric rings with a cross over them, as a moire target draws them.
Layer RingsLayer(int rings)
{
    Layer l(new CZandroPolyList);
    for (int i = 0; i < rings; ++i) {
        const int outer = 200 + 120 * i;
        l->Add(new CZandroPoly(CZandroPt(0, 0), outer, outer - 60));
    }
    const int reach = 200 + 120 * rings;
    l->Add(new CZandroPoly(CZandroRect(-reach, -40, reach, 40)));
    l->Add(new CZandroPoly(CZandroRect(-40, -reach, 40, reach)));
    return l;
}

struct Case {
    const char* name;
    Layer (*make)();
    bool sized;  // grown and shrunk too (sizing is slow on large layers)
};

TEST(ZandroEdgeIndex, GraphsGiveThePolygonsOfTheNodeSearch)
{
    const Case cases[] = {
        {"small board", [] { return BoardLayer(10, 40, true); }, true},
        {"board", [] { return BoardLayer(11, 250, false); }, false},
        {"board with clearances", [] { return BoardLayer(12, 250, true); }, false},
        {"dense board", [] { return BoardLayer(13, 600, false); }, false},
        {"rings", [] { return RingsLayer(60); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Layer layer = c.make();
        struct Result {
            std::string merged, grown, shrunk, flat;
        };
        auto run = [&](bool index) {
            std::unique_ptr<CZandroNoEdgeIndex> off(index ? nullptr : new CZandroNoEdgeIndex);
            Result r;
            r.merged = Dump(*Layer(layer->Merge(6)));
            if (c.sized) {
                r.grown = Dump(*Layer(layer->Size(700, 6)));
                r.shrunk = Dump(*Layer(layer->Size(-150, 6)));
            }
            CZandroPolyList flat(*layer);
            flat.FlattenBXData();
            r.flat = Dump(flat);
            return r;
        };
        const Result with = run(true), without = run(false);
        EXPECT_FALSE(with.merged.empty());
        EXPECT_EQ(with.merged, without.merged);
        EXPECT_EQ(with.grown, without.grown);
        EXPECT_EQ(with.shrunk, without.shrunk);
        EXPECT_EQ(with.flat, without.flat);
    }
}

}  // namespace
