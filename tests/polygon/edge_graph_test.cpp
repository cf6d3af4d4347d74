// Graph edges, their order around a node, fracture and the exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "libs/polygon/ZandroEdgeTree.h"

namespace {
using DP = CZandroDPt;

struct G {
    CZandroNodeTree* nodes;
    CZandroEdgeTree* edges;
    explicit G(int depth = 2, CZandroRect box = CZandroRect(-10000, -10000, 10000, 10000))
    {
        nodes = new CZandroNodeTree(depth, box, nullptr, nullptr);
        edges = new CZandroEdgeTree(depth, box, nullptr, nodes);
        nodes->AddEdgeTreePtr(edges);
    }
    ~G()
    {
        delete nodes;
        delete edges;
    }
    CZandroNode* N(double x, double y) { return nodes->FindOrCreateTol(DP(x, y)); }
    CZandroEdge* Line(double x0, double y0, double x1, double y1)
    {
        CZandroEdge* e = new CZandroEdge(N(x0, y0), N(x1, y1), false);
        edges->AddEdge(e);
        return e;
    }
    std::vector<CZandroEdge*> All()
    {
        std::vector<CZandroEdge*> v;
        Collect(edges, v);
        return v;
    }
    static void Collect(CZandroEdgeTree* t, std::vector<CZandroEdge*>& v)
    {
        for (auto* ln = t->GetList().GetStart(); ln; ln = t->GetList().GetNext(ln))
            v.push_back(ln->Obj());
        for (CZandroEdgeTree* c : {t->GetNE(), t->GetNW(), t->GetSE(), t->GetSW()})
            if (c)
                Collect(c, v);
    }
};

std::vector<double> RingAngles(CZandroNode* n)
{
    std::vector<double> v;
    for (auto* ln = n->GetFirstEdgeLN(); ln; ln = n->GetNextEdgeLN(ln))
        v.push_back(std::round(ln->Obj()->Angle(n)));
    return v;
}
}  // namespace

TEST(ZandroException, FixedAndGivenReasons)
{
    CZandroException d;
    EXPECT_STREQ(d.GetReason(),
                 "Process failure, command aborted, if error persists contact Quessel Support. Click OK to continue.");
    EXPECT_STREQ(d.GetTitle(), "Zandro");
    EXPECT_EQ(d.GetMsgIcon(), 48u);
    EXPECT_EQ(d.GetLogType(), LOG_WARNING);
    EXPECT_FALSE(d.IsUserAbort());
    CZandroException g("Zandro Memory Corruption - command aborted", 48, LOG_ERROR);
    EXPECT_STREQ(g.GetReason(), "Zandro Memory Corruption - command aborted");
    EXPECT_EQ(g.GetLogType(), LOG_ERROR);
}

TEST(ZandroEdge, NullNodeThrows)
{
    G g;
    EXPECT_THROW(CZandroEdge(g.N(0, 0), nullptr, false), CZandroException);
}

TEST(ZandroEdge, SmallOrFlatArcsBecomeLines)
{
    G g;
    // Ends 10 from the centre, and a chord under 30: both lines.
    CZandroEdge a(g.N(10, 0), g.N(0, 10), DP(0.0, 0.0), true, false);
    EXPECT_FALSE(a.IsArc());
    EXPECT_EQ(a.GetRadius(), 0.0);
    CZandroEdge b(g.N(1000, 0), g.N(999, 25), DP(0.0, 0.0), true, false);
    EXPECT_FALSE(b.IsArc());
    CZandroEdge c(g.N(1000, 0), g.N(0, 1000), DP(0.0, 0.0), true, false);
    EXPECT_TRUE(c.IsArc());
    EXPECT_NEAR(c.GetRadius(), 1000.0, 1e-9);
    // Ends 1.5 apart in their radii: the centre is refitted.
    CZandroEdge d(g.nodes->Create(DP(6000.0, 5000.0)), g.nodes->Create(DP(5000.0, 6001.5)), DP(5000.0, 5000.0), true,
                  false);
    EXPECT_TRUE(d.IsArc());
    EXPECT_NEAR(d.GetCenterPt().DDist(DP(6000.0, 5000.0)), d.GetCenterPt().DDist(DP(5000.0, 6001.5)), 1e-6);
    EXPECT_FALSE(d.GetCenterPt() == DP(5000.0, 5000.0));
    for (CZandroEdge* e : {&a, &b, &c, &d})
        e->RemoveFromNodes();
}

TEST(ZandroEdge, ArcRadiiAreItsEndsDistancesFromItsFinalCentre)
{
    G g;
    struct Case {
        DP s, e, c;
        bool cw, refit;
    };
    const Case cases[] = {
        {DP(6000.0, 5000.0), DP(5000.0, 6000.0), DP(5000.0, 5000.0), false, false},
        {DP(6000.0, 5000.0), DP(5000.0, 6000.75), DP(5000.0, 5000.0), false, false},
        {DP(5000.0, 6000.5), DP(6000.0, 5000.0), DP(5000.0, 5000.0), true, false},
        {DP(6000.0, 5000.0), DP(5000.0, 6001.5), DP(5000.0, 5000.0), false, true},
        {DP(-3000.0, 0.0), DP(3004.0, 0.0), DP(0.0, 0.0), true, true},
    };
    for (const Case& k : cases) {
        CZandroEdge a(g.nodes->Create(k.s), g.nodes->Create(k.e), k.c, true, k.cw);
        ASSERT_TRUE(a.IsArc());
        EXPECT_EQ(!(a.GetCenterPt() == k.c), k.refit);
        const DP s = a.GetStart()->GetPt(), e = a.GetEnd()->GetPt(), c = a.GetCenterPt();
        EXPECT_EQ(a.GetRadius(), std::max(c.DDist(s), c.DDist(e)));
        EXPECT_EQ(a.GetMinRadius(), std::min(c.DDist(s), c.DDist(e)));
        a.RemoveFromNodes();
    }
}

TEST(ZandroEdge, ArcsNearTheFlatnessBoundAndTheirBoxes)
{
    G g(2, CZandroRect(-40000, -40000, 40000, 40000));
    // Arcs of radius 10000 about (5000, -3000) whose midpoints lie `sag` from their chords, at
    // `mid` degrees, both ways round; flat ones (within 10) become lines.
    const DP c(5000.0, -3000.0);
    const double R = 10000.0;
    for (double mid : {20.0, 100.0, 225.0, 300.0, 0.0, 90.0})
        for (double sag : {9.5, 10.5, 400.0})
            for (bool cw : {false, true}) {
                const double half = std::acos((R - sag) / R) * 180.0 / kZandroPi;
                auto at = [&](double deg) {
                    const double r = deg * kZandroPi / 180.0;
                    return g.nodes->Create(DP(c.x + R * std::cos(r), c.y + R * std::sin(r)));
                };
                CZandroNode* a = at(mid - half);
                CZandroNode* b = at(mid + half);
                CZandroEdge e(cw ? b : a, cw ? a : b, c, true, cw);
                EXPECT_EQ(e.IsArc(), sag > 10.0) << mid << " " << sag << " " << cw;
                // The box holds the ends, and the circle's extreme point where the arc passes it.
                double lo = std::min(a->y, b->y), hi = std::max(a->y, b->y);
                double left = std::min(a->x, b->x), right = std::max(a->x, b->x);
                if (e.IsArc()) {
                    for (double axis : {0.0, 90.0, 180.0, 270.0}) {
                        const double d = std::fabs(std::remainder(axis - mid, 360.0));
                        if (d >= half)
                            continue;
                        if (axis == 0.0)
                            right = c.x + R;
                        else if (axis == 90.0)
                            hi = c.y + R;
                        else if (axis == 180.0)
                            left = c.x - R;
                        else
                            lo = c.y - R;
                    }
                }
                EXPECT_NEAR(e.BBox().minX, left, 2.0) << mid << " " << sag << " " << cw;
                EXPECT_NEAR(e.BBox().maxX, right, 2.0) << mid << " " << sag << " " << cw;
                EXPECT_NEAR(e.BBox().minY, lo, 2.0) << mid << " " << sag << " " << cw;
                EXPECT_NEAR(e.BBox().maxY, hi, 2.0) << mid << " " << sag << " " << cw;
                e.RemoveFromNodes();
            }
}

// A line's box is its ends' box truncated outwards by 1, its fuzzy box that grown by 10, as the
// rectangle's own routines make them: fractions either side of 0, ends near 1e9 and past the
// int range (saturated).
TEST(ZandroEdge, LineBoxesAsTheRectangleMakesThem)
{
    struct Case {
        DP a, b;
    };
    const Case cases[] = {
        {DP(-0.5, 3.7), DP(10.2, -2.5)},
        {DP(0.0, 0.0), DP(-0.25, 0.75)},
        {DP(-7.0, -7.0), DP(-7.0, 12.0)},
        {DP(999999998.5, -999999999.5), DP(-5.0, 4.0)},
        {DP(1e9, 3.0), DP(2e9, -4.0)},
        {DP(-2147483640.0, 2147483640.5), DP(0.0, 0.0)},
        {DP(3e9, -3e9), DP(-3e9, 3e9)},
    };
    for (const Case& k : cases) {
        CZandroNode a(k.a.x, k.a.y), b(k.b.x, k.b.y);
        CZandroEdge e(&a, &b, false);
        CZandroRect box, fuzzy;
        box.SetBBox(k.a, k.b);
        fuzzy.SetExpanded(box, 10);
        EXPECT_EQ(e.BBox(), box) << k.a.x << " " << k.b.x;
        EXPECT_EQ(e.FuzzyBBox(), fuzzy) << k.a.x << " " << k.b.x;
        e.RemoveFromNodes();
    }
    CZandroNode a(-0.5, 3.7), b(10.2, -2.5);
    CZandroEdge e(&a, &b, false);
    EXPECT_EQ(e.BBox(), CZandroRect(-1, -3, 11, 4));
    EXPECT_EQ(e.FuzzyBBox(), CZandroRect(-11, -13, 21, 14));
    e.RemoveFromNodes();
}

TEST(ZandroEdge, PredicatesAndSplit)
{
    G g;
    CZandroEdge* e = g.Line(0, 0, 1000, 0);
    e->SetRegion(1);
    EXPECT_EQ(e->IsXORResult(), XOR_REVERSE);
    e->SetRegion(0);
    EXPECT_EQ(e->IsXORResult(), XOR_KEEP);
    e->SetCount(2);
    EXPECT_EQ(e->IsXORResult(), XOR_NONE);
    e->SetCount(1);
    CZandroNode* m1 = g.N(300, 0);
    CZandroNode* m2 = g.N(700, 0);
    CZandroNode* const cuts[3] = {m2, m1, e->GetStart()};  // reverse order and an end node
    CZandroEdge* pieces[8] = {};
    EXPECT_TRUE(e->OrderAndSplit(3, cuts, pieces));
    ASSERT_NE(pieces[0], nullptr);
    ASSERT_NE(pieces[1], nullptr);
    EXPECT_EQ(pieces[2], nullptr);
    EXPECT_EQ(e->GetEnd(), m1);
    EXPECT_EQ(pieces[0]->GetStart(), m1);
    EXPECT_EQ(pieces[0]->GetEnd(), m2);
    EXPECT_EQ(pieces[1]->GetRegion(), 0);
    EXPECT_EQ(pieces[1]->GetCount(), 1);
    CZandroEdge v(g.N(-500, 500), g.N(-400, 500));
    v.SaveLastRegion(-3);
    EXPECT_EQ(v.GetLastRegion(), -3);
    v.RemoveFromNodes();
    g.edges->AddEdge(pieces[0]);
    g.edges->AddEdge(pieces[1]);
}

// A copy or an assignment holds a circle of its own where its source is an arc and none where
// it is a line, whatever the target was; the last region lives in the centre's x either way.
TEST(ZandroEdge, CopiesAndAssignmentsHoldCirclesOfTheirOwn)
{
    G g;
    CZandroEdge arc(g.N(1000, 0), g.N(0, 1000), DP(0.0, 0.0), true, false);
    CZandroEdge line(g.N(-1000, 0), g.N(-2000, 500), DP(-7.0, 3.0), false, false);
    ASSERT_TRUE(arc.IsArc());
    ASSERT_FALSE(line.IsArc());
    line.SaveLastRegion(4);
    for (const CZandroEdge* src : {&arc, &line})
        for (const bool targetArc : {true, false}) {
            auto copy = std::make_unique<CZandroEdge>(*src);
            CZandroEdge* target = new CZandroEdge(targetArc ? arc : line);
            *target = *copy;
            copy.reset();  // the target's circle is not the copy's
            EXPECT_EQ(target->IsArc(), src->IsArc());
            EXPECT_EQ(target->GetRadius(), src->GetRadius());
            EXPECT_EQ(target->GetMinRadius(), src->GetMinRadius());
            EXPECT_TRUE(target->GetCenterPt() == src->GetCenterPt());
            EXPECT_EQ(target->GetLastRegion(), src->GetLastRegion());
            target->SaveLastRegion(-9);
            EXPECT_EQ(target->GetLastRegion(), -9);
            EXPECT_NE(src->GetLastRegion(), -9);
            delete target;
        }
    EXPECT_EQ(line.GetLastRegion(), 4);
    EXPECT_EQ(arc.GetLastRegion(), 0);
    EXPECT_EQ(line.GetRadius(), 0.0);
    arc.RemoveFromNodes();
    line.RemoveFromNodes();
}

TEST(ZandroEdge, DuplicatesWithinTenOfTheMidpoints)
{
    G g;
    CZandroNode* a = g.N(0, 0);
    CZandroNode* b = g.N(1000, 0);
    CZandroEdge* e = new CZandroEdge(a, b, false);
    // An arc between the same nodes whose mid point is 10 off is a duplicate; 10.5 is not.
    const double sag10 = 10.0, sag105 = 10.5;
    auto centreFor = [](double s) {
        const double r = (500.0 * 500.0 + s * s) / (2 * s);
        return DP(500.0, -(r - s));
    };
    CZandroEdge* near = new CZandroEdge(a, b, centreFor(sag10), true, true);
    CZandroEdge* far = new CZandroEdge(a, b, centreFor(sag105), true, true);
    EXPECT_TRUE(e->IsDup(near));
    EXPECT_FALSE(e->IsDup(far));
    bool rev = true;
    EXPECT_NE(e->FindDup(rev), nullptr);
    EXPECT_FALSE(rev);
    for (CZandroEdge* x : {e, near, far}) {
        x->RemoveFromNodes();
        delete x;
    }
}

// Arcs between the same two nodes: about one centre they are duplicates when they turn the same
// way round (either edge reversed), not when one goes round the other side; about centres a
// little apart, by how far their midpoints lie.
TEST(ZandroEdge, ArcDuplicatesAboutOneCentreAndAboutCentresApart)
{
    G g;
    CZandroNode* a = g.N(5000, 0);
    CZandroNode* b = g.N(0, 5000);
    const DP o(0.0, 0.0);
    CZandroEdge* quarter = new CZandroEdge(a, b, o, true, false);
    CZandroEdge* same = new CZandroEdge(a, b, o, true, false);
    CZandroEdge* back = new CZandroEdge(b, a, o, true, true);
    CZandroEdge* longWay = new CZandroEdge(a, b, o, true, true);
    CZandroEdge* longWayBack = new CZandroEdge(b, a, o, true, false);
    CZandroEdge* near = new CZandroEdge(a, b, DP(20.0, 20.0), true, false);  // midpoints 8.3 apart
    CZandroEdge* far = new CZandroEdge(a, b, DP(30.0, 30.0), true, false);  // 12.5 apart
    EXPECT_TRUE(quarter->IsDup(same));
    EXPECT_TRUE(quarter->IsRevDup(back));
    EXPECT_TRUE(back->IsRevDup(quarter));
    EXPECT_FALSE(quarter->IsDup(longWay));
    EXPECT_FALSE(quarter->IsRevDup(longWayBack));
    EXPECT_TRUE(longWay->IsRevDup(longWayBack));
    EXPECT_TRUE(quarter->IsDup(near));
    EXPECT_FALSE(quarter->IsDup(far));
    for (CZandroEdge* x : {quarter, same, back, longWay, longWayBack, near, far}) {
        x->RemoveFromNodes();
        delete x;
    }
}

// A quarter circle of radius 5000 about the origin against arcs about the same centre and
// against lines: they meet when they cross or pass within 10, whatever their boxes say.
TEST(ZandroEdge, ArcsMeetOnlyWhatComesWithinTheTolerance)
{
    struct Case {
        const char* what;
        bool arc;  // else a line from (x0, y) to (x1, y)
        double radius, x0, x1, y;
        bool meets;
    };
    const Case cases[] = {
        {"concentric, 5 outside", true, 5005, 0, 0, 0, true},
        {"concentric, 9 inside", true, 4991, 0, 0, 0, true},
        {"concentric, 12 outside", true, 5012, 0, 0, 0, false},
        {"concentric, 160 inside", true, 4840, 0, 0, 0, false},
        {"concentric, 70000 outside", true, 75000, 0, 0, 0, false},
        {"line 5 above the top", false, 0, -1000, 1000, 5005, true},
        {"line crossing near the top", false, 0, 0, 1000, 4950, true},
        {"line well inside", false, 0, 0, 1000, 3000, false},
    };
    for (const Case& c : cases) {
        G g(2, CZandroRect(-100000, -100000, 100000, 100000));
        // Nodes of their own: the other edge's ends may lie within 10 of the quarter's.
        CZandroEdge* quarter = new CZandroEdge(g.N(5000, 0), g.N(0, 5000), DP(0.0, 0.0), true, false);
        CZandroEdge* other = c.arc
            ? new CZandroEdge(g.nodes->Create(DP(c.radius, 0.0)), g.nodes->Create(DP(0.0, c.radius)), DP(0.0, 0.0),
                              true, false)
            : new CZandroEdge(g.nodes->Create(DP(c.x0, c.y)), g.nodes->Create(DP(c.x1, c.y)), false);
        for (bool swapped : {false, true}) {
            CZandroNode* found[6] = {};
            const int n =
                swapped ? other->Intersect(*quarter, g.nodes, found) : quarter->Intersect(*other, g.nodes, found);
            EXPECT_EQ(n > 0, c.meets) << c.what << (swapped ? ", swapped" : "");
        }
        for (CZandroEdge* x : {quarter, other}) {
            x->RemoveFromNodes();
            delete x;
        }
    }
}

TEST(ZandroEdgeOrder, LinesSortCounterClockwise)
{
    G g;
    CZandroNode* n = g.N(0, 0);
    auto at = [&](double deg) {
        const double r = deg * kZandroPi / 180.0;
        return g.N(std::round(1000 * std::cos(r)), std::round(1000 * std::sin(r)));
    };
    std::vector<CZandroEdge*> es = {new CZandroEdge(n, at(200), false), new CZandroEdge(n, at(10), false),
                                    new CZandroEdge(at(100), n, false)};
    n->OrderEdges();
    EXPECT_EQ(RingAngles(n), (std::vector<double>{10, 100, 200}));
    es.push_back(new CZandroEdge(n, at(50), false));
    EXPECT_FALSE(n->GetOrdered());
    n->OrderEdges();
    EXPECT_EQ(RingAngles(n), (std::vector<double>{10, 50, 100, 200}));
    for (CZandroEdge* e : es) {
        e->RemoveFromNodes();
        delete e;
    }
}

TEST(ZandroEdgeOrder, RingsOfManySizesSortCounterClockwise)
{
    // Steps of 15 degrees from 5, added in a scrambled order (two reversed, three in order).
    for (int count : {2, 3, 5, 24}) {
        G g;
        CZandroNode* n = g.N(0, 0);
        std::vector<CZandroEdge*> es;
        std::vector<double> want;
        for (int i = 0; i < count; ++i) {
            const int k = (i * 7 + 3) % count;
            const double r = (5 + 15 * k) * kZandroPi / 180.0;
            es.push_back(new CZandroEdge(n, g.N(std::round(1000 * std::cos(r)), std::round(1000 * std::sin(r))), false));
            want.push_back(5 + 15 * i);
        }
        n->OrderEdges();
        EXPECT_EQ(RingAngles(n), want) << count << " edges";
        for (CZandroEdge* e : es) {
            e->RemoveFromNodes();
            delete e;
        }
    }
}

TEST(ZandroEdgeOrder, MixedRingsComeOutTheSameFromEveryStartingOrder)
{
    // Lines and small half circles 36 degrees apart (no arc holds another edge), up to and past
    // the ring size sorted on arrays, added starting at every edge, forwards and backwards.
    for (int count = 2; count <= 10; ++count) {
        for (int start = 0; start < count; ++start) {
            for (bool backwards : {false, true}) {
                G g;
                CZandroNode* n = g.N(0, 0);
                std::vector<CZandroEdge*> es;
                std::vector<int> want;
                for (int i = 0; i < count; ++i)
                    want.push_back(7 + 36 * i);
                for (int i = 0; i < count; ++i) {
                    const int k = backwards ? (start + count - i) % count : (start + i) % count;
                    const double r = (7 + 36 * k) * kZandroPi / 180.0;
                    if (k % 3 == 1) {
                        const DP far(std::round(200 * std::cos(r)), std::round(200 * std::sin(r)));
                        es.push_back(new CZandroEdge(n, g.N(far.x, far.y), DP(far.x / 2, far.y / 2), true, k % 2 == 0));
                        ASSERT_TRUE(es.back()->IsArc());
                    } else {
                        es.push_back(new CZandroEdge(g.N(std::round(1000 * std::cos(r)), std::round(1000 * std::sin(r))), n,
                                                     false));
                    }
                }
                n->OrderEdges();
                std::vector<int> got;
                for (auto* ln = n->GetFirstEdgeLN(); ln; ln = n->GetNextEdgeLN(ln)) {
                    const CZandroNode* f = ln->Obj()->GetOppositeNode(n);
                    double a = std::atan2(f->y, f->x) * 180.0 / kZandroPi;
                    got.push_back((int)std::lround(a < 0.0 ? a + 360.0 : a));
                }
                EXPECT_EQ(got, want) << count << " edges from " << start << (backwards ? " backwards" : "");
                for (CZandroEdge* e : es) {
                    e->RemoveFromNodes();
                    delete e;
                }
            }
        }
    }
}

TEST(ZandroEdgeOrder, AxisRules)
{
    G g;
    CZandroNode* n = g.N(0, 0);
    CZandroNode* below = g.nodes->Create(DP(1000.0, -1.0));
    CZandroNode* above = g.nodes->Create(DP(1000.0, 1.0));
    CZandroNode* up = g.nodes->Create(DP(1000.0, 9.0));
    CZandroEdge a(n, above, false), b(n, below, false), c(n, up, false);
    EXPECT_TRUE(b.IsBefore(&a, n));  // just below the axis comes first
    EXPECT_FALSE(a.IsBefore(&b, n));
    EXPECT_TRUE(a.IsBefore(&c, n));
    CZandroEdge same(n, above, false);
    EXPECT_FALSE(a.IsBefore(&same, n));
    EXPECT_FALSE(same.IsBefore(&a, n));
    for (CZandroEdge* e : {&a, &b, &c, &same})
        e->RemoveFromNodes();
}

TEST(ZandroEdgeOrder, ArcsAroundANode)
{
    G g;
    CZandroNode* n = g.N(0, 0);
    CZandroNode* f = g.N(1000, 1000);
    // Two arcs over the same chord leaving counter-clockwise; the smaller radius contains the larger.
    CZandroEdge small(n, f, DP(1000.0, 0.0), true, false);
    CZandroEdge large(n, f, DP(2000.0, -1000.0), true, false);
    EXPECT_TRUE(small.Contains(&large, n));
    EXPECT_FALSE(large.Contains(&small, n));
    EXPECT_TRUE(large.IsBefore(&small, n));  // by the radius rule
    // An arc leaving clockwise towards a far node on the axis keeps key 0; counter-clockwise wraps.
    CZandroNode* ax = g.N(2000, 0);
    CZandroEdge cwArc(n, ax, DP(1000.0, -1000.0), true, true);
    CZandroEdge ccwArc(n, ax, DP(1000.0, 1000.0), true, false);
    CZandroEdge line45(n, f, false);
    EXPECT_TRUE(cwArc.IsBefore(&line45, n));
    EXPECT_FALSE(ccwArc.IsBefore(&line45, n));
    EXPECT_TRUE(line45.IsBefore(&ccwArc, n));
    // A lens: the arc leaving clockwise starts counter-clockwise of the chord.
    CZandroEdge lensCcw(n, f, DP(1000.0, 0.0), true, false);
    CZandroEdge lensCw(n, f, DP(0.0, 1000.0), true, true);
    EXPECT_TRUE(lensCcw.IsBefore(&lensCw, n));
    EXPECT_FALSE(lensCw.IsBefore(&lensCcw, n));
    for (CZandroEdge* e : {&small, &large, &cwArc, &ccwArc, &line45, &lensCcw, &lensCw})
        e->RemoveFromNodes();
}

TEST(ZandroEdgeOrder, LinesAlmostTogetherGoByTheirAngles)
{
    G g(2, CZandroRect(-200000, -200000, 200000, 200000));
    CZandroNode* n = g.N(0, 0);
    // Thousandths of a degree apart, within one, across 180, near the axis and on it.
    const double degs[] = {0.05,   10.0,    10.0005,  10.002, 10.003,   90.0,  90.0004, 179.9999, 180.0,
                           180.0001, 180.002, 269.9995, 270.0,  300.0, 359.9, 359.97,  45.0,     225.0, 0.0};
    std::vector<CZandroEdge*> es;
    std::vector<double> angle;
    for (double d : degs) {
        const double r = d * kZandroPi / 180.0;
        CZandroNode* f = g.nodes->Create(DP(100000.0 * std::cos(r), 100000.0 * std::sin(r)));
        es.push_back(new CZandroEdge(n, f, false));
        double a = std::atan2(f->y, f->x) * 180.0 / kZandroPi;
        angle.push_back(a < 0.0 ? a + 360.0 : a);
    }
    for (size_t i = 0; i < es.size(); ++i)
        for (size_t j = 0; j < es.size(); ++j)
            if (i != j) {
                EXPECT_EQ(es[i]->IsBefore(es[j], n), angle[i] < angle[j]) << degs[i] << " " << degs[j];
            }
    for (CZandroEdge* e : es) {
        e->RemoveFromNodes();
        delete e;
    }
}

TEST(ZandroEdgeOrder, ArcsLeavingAlmostTogether)
{
    G g(2, CZandroRect(-200000, -200000, 200000, 200000));
    CZandroNode* n = g.N(0, 0);
    // Half circles from n whose chords leave at deg.
    auto arc = [&](double deg, double len, bool cw) {
        const double r = deg * kZandroPi / 180.0;
        const DP far(len * std::cos(r), len * std::sin(r));
        return new CZandroEdge(n, g.nodes->Create(far), DP(far.x / 2.0, far.y / 2.0), true, cw);
    };
    struct Case {
        double deg1, len1;
        bool cw1;
        double deg2, len2;
        bool cw2, before;
    };
    const Case cases[] = {
        {30.0, 10000, false, 30.05, 20000, false, true},   // under 0.1 apart, one turn: by angle
        {30.05, 10000, false, 30.0, 20000, true, true},    // under 0.1 apart, turns differ: anticlockwise first
        {30.0, 10000, false, 30.5, 20000, false, true},    // apart, far ends off one ray: by angle
        {30.0, 300, false, 30.2, 600, true, true},         // on one ray: the nearer end by the far one's turn
        {30.0, 300, true, 30.2, 600, false, false},
        {200.0, 10000, true, 200.05, 20000, true, true},   // the same below the axis
        {200.05, 10000, true, 200.0, 20000, false, false},
    };
    for (const Case& c : cases) {
        CZandroEdge* a = arc(c.deg1, c.len1, c.cw1);
        CZandroEdge* b = arc(c.deg2, c.len2, c.cw2);
        ASSERT_TRUE(a->IsArc() && b->IsArc());
        EXPECT_EQ(a->IsBefore(b, n), c.before) << c.deg1 << " " << c.deg2;
        EXPECT_EQ(b->IsBefore(a, n), !c.before) << c.deg2 << " " << c.deg1;
        for (CZandroEdge* e : {a, b}) {
            e->RemoveFromNodes();
            delete e;
        }
    }
}

TEST(ZandroEdgeOrder, ArcsWhoseChordsLieApartGoByTheirChords)
{
    // Quarter arcs of one circle meeting at each point where it crosses an axis (chords a right
    // angle apart), and two arcs of other circles whose chords are 150 degrees apart.
    G g(2, CZandroRect(-200000, -200000, 200000, 200000));
    const double r = 10000.0;
    const DP at[4] = {DP(r, 0.0), DP(0.0, r), DP(-r, 0.0), DP(0.0, -r)};
    struct Pair {
        DP node, far1, centre1, far2, centre2;
        bool cw1, cw2;
    };
    std::vector<Pair> pairs;
    for (int i = 0; i < 4; ++i) {
        const DP& next = at[(i + 1) % 4];
        const DP& prev = at[(i + 3) % 4];
        pairs.push_back({at[i], next, DP(0.0, 0.0), prev, DP(0.0, 0.0), false, true});
    }
    pairs.push_back({DP(5000.0, 5000.0), DP(5000.0 + 8000.0 * std::cos(0.5), 5000.0 + 8000.0 * std::sin(0.5)),
                     DP(5000.0 + 4000.0 * std::cos(0.5), 5000.0 + 4000.0 * std::sin(0.5)),
                     DP(5000.0 + 6000.0 * std::cos(0.5 + 5.0 * kZandroPi / 6.0),
                        5000.0 + 6000.0 * std::sin(0.5 + 5.0 * kZandroPi / 6.0)),
                     DP(5000.0 + 3000.0 * std::cos(0.5 + 5.0 * kZandroPi / 6.0),
                        5000.0 + 3000.0 * std::sin(0.5 + 5.0 * kZandroPi / 6.0)),
                     true, false});
    auto chordAngle = [](const DP& n, const DP& f) {
        const double a = std::atan2(f.y - n.y, f.x - n.x) * 180.0 / kZandroPi;
        return a < 0.0 ? a + 360.0 : a;
    };
    for (const Pair& p : pairs) {
        CZandroNode* n = g.N(p.node.x, p.node.y);
        CZandroEdge* a = new CZandroEdge(n, g.N(p.far1.x, p.far1.y), p.centre1, true, p.cw1);
        CZandroEdge* b = new CZandroEdge(n, g.N(p.far2.x, p.far2.y), p.centre2, true, p.cw2);
        ASSERT_TRUE(a->IsArc() && b->IsArc());
        const bool before = chordAngle(p.node, p.far1) < chordAngle(p.node, p.far2);
        EXPECT_EQ(a->IsBefore(b, n), before) << p.node.x << " " << p.node.y;
        EXPECT_EQ(b->IsBefore(a, n), !before) << p.node.x << " " << p.node.y;
        for (CZandroEdge* e : {a, b}) {
            e->RemoveFromNodes();
            delete e;
        }
    }
}

TEST(ZandroEdgeOrder, ArcsWhoseEndsLieNearOneRay)
{
    // The nearer arc ends at (0, 300); the other, clockwise, at (k, 600), k/2 from the first
    // one's ray. Within 2 of one ray the nearer comes first (the far one turns clockwise),
    // otherwise the angle decides and the far one, just right of 90 degrees, comes first.
    const struct {
        int k;
        bool onRay;
    } cases[] = {{2, true}, {4, true}, {6, false}, {8, false}, {10, false}, {14, false}, {40, false}};
    for (const auto& c : cases) {
        G g;
        CZandroNode* n = g.N(0, 0);
        CZandroEdge* nearArc = new CZandroEdge(n, g.N(0, 300), DP(0.0, 150.0), true, false);
        CZandroEdge* farArc = new CZandroEdge(n, g.N(c.k, 600), DP(c.k / 2.0, 300.0), true, true);
        ASSERT_TRUE(nearArc->IsArc() && farArc->IsArc());
        EXPECT_EQ(nearArc->IsBefore(farArc, n), c.onRay) << c.k;
        EXPECT_EQ(farArc->IsBefore(nearArc, n), !c.onRay) << c.k;
        for (CZandroEdge* e : {nearArc, farArc}) {
            e->RemoveFromNodes();
            delete e;
        }
    }
}

TEST(ZandroEdgeOrder, ArcHoldsALineOnItsChordOrOnItsSide)
{
    // A clockwise half circle from n to (0, 1000) bulging to +x; a line from n to (k, 500).
    // Within 2 of the chord the line is held; farther off, only on the arc's side.
    for (int k : {-40, -6, -3, -2, -1, 0, 1, 2, 3, 4, 6, 12, 40}) {
        G g;
        CZandroNode* n = g.N(0, 0);
        CZandroEdge* arc = new CZandroEdge(n, g.N(0, 1000), DP(0.0, 500.0), true, true);
        CZandroEdge* line = new CZandroEdge(n, g.N(k, 500), false);
        ASSERT_TRUE(arc->IsArc());
        EXPECT_EQ(arc->Contains(line, n), k <= 2) << k;
        for (CZandroEdge* e : {arc, line}) {
            e->RemoveFromNodes();
            delete e;
        }
    }
}

// A slanted chord: the arc anticlockwise about the origin from n (1000, 0) to (600, 800), a
// line from n to p. Held on the arc's side of the chord or within 2 of it; a p within 2 of the
// circle only where the chord is longer than p's distances from both ends.
TEST(ZandroEdgeOrder, ArcHoldsALineBySlantedChordAndNearItsCircle)
{
    const double mx = 800.0, my = 400.0, ox = 2.0 / std::sqrt(5.0), oy = 1.0 / std::sqrt(5.0);
    const auto across = [&](double s) { return DP(mx + s * ox, my + s * oy); };  // s outwards
    const auto round = [](double r, double deg) {
        const double a = deg * 3.14159265358979323846 / 180.0;
        return DP(r * std::cos(a), r * std::sin(a));
    };
    const struct {
        const char* what;
        DP p;
        bool held;
    } cases[] = {
        {"100 out of the chord", across(100.0), true},
        {"100 in from the chord", across(-100.0), false},
        {"6 out", across(6.0), true},
        {"6 in", across(-6.0), false},
        {"4 out", across(4.0), true},
        {"4 in", across(-4.0), false},
        {"1 out", across(1.0), true},
        {"1 in", across(-1.0), true},
        {"near the circle mid-arc", round(999.0, 26.57), true},
        {"3 in from the circle mid-arc", round(997.0, 26.57), true},
        {"near the circle opposite", round(999.0, 180.0), false},
        {"3 in from the circle opposite", round(997.0, 180.0), false},
        {"near the circle past n, far from the other end", round(999.0, -30.0), false},
        {"near the circle past the other end, far from n", round(999.0, 83.13), false},
        {"near the circle just past n", round(999.0, -5.0), false},
        {"3 in from the circle past n", round(997.0, -5.0), false},
        {"within 2 of the circle and of n, behind n", DP(998.947, -0.894), false},
        {"outside the circle", round(1001.0, 26.57), false},
    };
    for (const auto& c : cases) {
        for (bool reversed : {false, true}) {
            G g;
            CZandroNode* n = g.N(1000, 0);
            CZandroNode* f = g.N(600, 800);
            CZandroEdge* arc = reversed ? new CZandroEdge(f, n, DP(0.0, 0.0), true, true)
                                        : new CZandroEdge(n, f, DP(0.0, 0.0), true, false);
            CZandroEdge* line = new CZandroEdge(n, g.nodes->Create(c.p), false);
            ASSERT_TRUE(arc->IsArc());
            EXPECT_EQ(arc->Contains(line, n), c.held) << c.what << (reversed ? ", reversed" : "");
            for (CZandroEdge* e : {arc, line}) {
                e->RemoveFromNodes();
                delete e;
            }
        }
    }
}

TEST(ZandroEdgeOrder, ContainedLineGoesNextToItsArc)
{
    G g;
    CZandroNode* n = g.N(0, 0);
    // Clockwise arc leaving at 45 degrees with its chord at 0; a short line at 20 inside it.
    CZandroEdge* arc = new CZandroEdge(n, g.N(2000, 0), DP(1000.0, -1000.0), true, true);
    CZandroEdge* inside = new CZandroEdge(n, g.N(300, 109), false);
    CZandroEdge* other = new CZandroEdge(n, g.N(-1000, 0), false);
    CZandroEdge* up = new CZandroEdge(n, g.N(0, 3000), false);
    n->OrderEdges();
    std::vector<CZandroEdge*> ring;
    for (auto* ln = n->GetFirstEdgeLN(); ln; ln = n->GetNextEdgeLN(ln))
        ring.push_back(ln->Obj());
    ASSERT_EQ(ring.size(), 4u);
    EXPECT_EQ(ring[0], inside);
    EXPECT_EQ(ring[1], arc);
    EXPECT_EQ(ring[2], up);
    EXPECT_EQ(ring[3], other);
    for (CZandroEdge* e : {arc, inside, other, up}) {
        e->RemoveFromNodes();
        delete e;
    }
}

// The order the ring sort gives a ring none of whose arcs holds another edge: each pass takes
// the first edge left that no later one comes before, the comparison read as it answers, so
// pairs it does not order strictly (near-collinear, or ending at one node) keep that reading.
std::vector<CZandroEdge*> SelectionOrder(std::vector<CZandroEdge*> left, CZandroNode* n)
{
    std::vector<CZandroEdge*> out;
    while (!left.empty()) {
        size_t at = 0;
        for (size_t f = 1; f < left.size(); ++f)
            if (left[f]->IsBefore(left[at], n))
                at = f;
        out.push_back(left[at]);
        left.erase(left.begin() + (std::ptrdiff_t)at);
    }
    return out;
}

TEST(ZandroEdgeOrder, SmallRingsMatchTheSelectionOrder)
{
    // Random rings of two to ten edges, lines and arcs, round a node off the origin: directions
    // on and near the axes, a thousandth or a tenth of a degree apart, on one ray at other
    // lengths, and edges ending at one far node. A ring of a line and an arc holding it puts the
    // line first when the arc turns clockwise; other rings with a held edge are not modelled.
    std::mt19937 rng(20261230);
    const double bases[] = {0.0, 0.001, 0.06, 45.0, 90.0, 135.0, 179.999, 180.0, 270.0, 300.0, 359.95, 359.999};
    const double nudges[] = {0.0, 0.0005, -0.0005, 0.002, -0.002, 0.0999, 0.1, 0.1001, -0.1};
    const double lengths[] = {60.0, 1000.0, 2000.0, 150000.0};
    const double bulges[] = {0.0, 0.3, 2.0, 40.0};
    auto pick = [&](const auto& v) { return v[rng() % std::size(v)]; };
    int modelled = 0, held = 0;
    for (int trial = 0; trial < 10000; ++trial) {
        G g(2, CZandroRect(-400000, -400000, 400000, 400000));
        const DP at(1000.0, -2000.0);
        CZandroNode* n = g.nodes->Create(at);
        const int k = trial % 2 ? 2 : 2 + (int)(rng() % 9);
        std::vector<CZandroEdge*> es;
        std::vector<CZandroNode*> fars;
        for (int i = 0; i < k; ++i) {
            CZandroNode* f = nullptr;
            if (!fars.empty() && rng() % 8 == 0) {
                f = fars[rng() % fars.size()];
            } else {
                double deg = 0.0;
                if (rng() % 3 == 0) {
                    deg = (rng() % 360000) / 1000.0;
                } else {
                    const double base = pick(bases);
                    deg = base + pick(nudges);
                }
                const double r = deg * kZandroPi / 180.0, len = pick(lengths);
                DP p(at.x + len * std::cos(r), at.y + len * std::sin(r));
                if (rng() % 2)
                    p = DP(std::round(p.x), std::round(p.y));
                f = g.nodes->Create(p);
            }
            fars.push_back(f);
            if (rng() % 3 == 0) {
                const DP m((at.x + f->x) / 2.0, (at.y + f->y) / 2.0);
                const double bulge = pick(bulges);
                const double s = bulge * (rng() % 2 ? 1.0 : -1.0);
                const DP c(m.x - (f->y - at.y) * s, m.y + (f->x - at.x) * s);
                es.push_back(rng() % 2 ? new CZandroEdge(n, f, c, true, rng() % 2 == 0)
                                       : new CZandroEdge(f, n, c, true, rng() % 2 == 0));
            } else {
                es.push_back(new CZandroEdge(n, f, rng() % 2 == 0));
            }
        }
        std::vector<CZandroEdge*> ring;
        for (auto* ln = n->GetFirstEdgeLN(); ln; ln = n->GetNextEdgeLN(ln))
            ring.push_back(ln->Obj());
        ASSERT_EQ((int)ring.size(), k);
        std::vector<CZandroEdge*> holders;
        for (CZandroEdge* a : ring)
            for (CZandroEdge* e : ring)
                if (a != e && a->IsArc() && a->Contains(e, n))
                    holders.push_back(a);
        std::vector<CZandroEdge*> want;
        if (holders.empty()) {
            want = SelectionOrder(ring, n);
            ++modelled;
        } else if (k == 2 && ring[0]->IsArc() != ring[1]->IsArc()) {
            CZandroEdge* arc = holders[0];
            CZandroEdge* line = ring[0] == arc ? ring[1] : ring[0];
            want = arc->IsCW(n) ? std::vector<CZandroEdge*>{line, arc} : std::vector<CZandroEdge*>{arc, line};
            ++held;
        }
        if (!want.empty()) {
            n->OrderEdges();
            std::vector<CZandroEdge*> got;
            for (auto* ln = n->GetFirstEdgeLN(); ln; ln = n->GetNextEdgeLN(ln)) {
                got.push_back(ln->Obj());
                EXPECT_EQ(ln->Next()->Prev(), ln);
            }
            EXPECT_EQ(got, want) << "trial " << trial << ", " << k << " edges";
            for (CZandroEdge* e : ring)
                EXPECT_EQ(e->GetOrderFlag(), e->IsArc()) << "trial " << trial;
        }
        for (CZandroEdge* e : es) {
            e->RemoveFromNodes();
            delete e;
        }
    }
    // Both kinds of ring come up often enough to mean something.
    EXPECT_GT(modelled, 5000);
    EXPECT_GT(held, 100);
}

TEST(ZandroNode, BalanceAndFix)
{
    G g;
    CZandroNode* n = g.N(0, 0);
    CZandroEdge* in1 = g.Line(-1000, 0, 0, 0);
    CZandroEdge* in2 = g.Line(0, 1000, 0, 0);
    CZandroEdge* out = g.Line(0, 0, 1000, 0);
    g.edges->IntersectEdges(false);
    (void)in1;
    (void)in2;
    (void)out;
    EXPECT_EQ(n->IsBalanced(), 1);
    n->OrderEdges();
    n->ChkAndFixUnbalanced();
    EXPECT_EQ(n->NumEdges(), 2);
    EXPECT_EQ(n->IsBalanced(), 0);
    EXPECT_EQ(n->MinDistToEdge(DP(0.0, 0.0), nullptr), 0);
}

// Two counter-clockwise triangles touching at the origin: whichever edge carries the outside's 0
// in, the walk round every ring gives every edge 0 on its right; a region set against the rest
// is a conflict named by its edge; a piece with an unbalanced node fails; the marking walk
// reaches the piece and nothing else.
TEST(ZandroNode, RegionsSpreadRoundEveryRingOfAPiece)
{
    G g;
    const std::vector<CZandroEdge*> piece = {g.Line(0, 0, 1000, -500),  g.Line(1000, -500, 1000, 500),
                                             g.Line(1000, 500, 0, 0),    g.Line(0, 0, -1000, 500),
                                             g.Line(-1000, 500, -1000, -500), g.Line(-1000, -500, 0, 0)};
    CZandroEdge* apart = g.Line(5000, 5000, 6000, 5000);
    g.nodes->OrderNodeEdges();
    const auto reset = [&] {
        g.nodes->ResetCalc();
        for (CZandroEdge* e : piece)
            e->ResetRegion();
    };
    for (CZandroEdge* seed : piece) {
        reset();
        seed->SetRegion(0);
        CZandroEdge* bad = nullptr;
        ASSERT_EQ(seed->GetStart()->CalcRegions(&bad), Zandro_REGIONS_OK);
        EXPECT_EQ(bad, nullptr);
        for (CZandroEdge* e : piece)
            EXPECT_EQ(e->GetRegion(), 0);
    }
    // At the origin the ring runs counter-clockwise from +x (piece 2, 3, 5, 0): a wrong region
    // there comes before the seed's and is the one the spread starts from.
    const std::pair<CZandroEdge*, CZandroEdge*> conflicts[] = {
        {piece[1], piece[1]}, {piece[3], piece[0]}, {piece[5], piece[0]}};
    for (const auto& [wrong, named] : conflicts) {
        reset();
        piece[0]->SetRegion(0);
        wrong->SetRegion(2);
        CZandroEdge* bad = nullptr;
        EXPECT_EQ(piece[0]->GetStart()->CalcRegions(&bad), Zandro_REGIONS_CONFLICT);
        EXPECT_EQ(bad, named);
    }
    reset();
    piece[4]->SetRegion(0);
    piece[2]->SetCount(2);
    CZandroEdge* bad = nullptr;
    EXPECT_EQ(piece[4]->GetStart()->CalcRegions(&bad), Zandro_REGIONS_FAIL);
    piece[2]->SetCount(1);

    g.nodes->ResetCalc();
    for (CZandroEdge* e : piece)
        e->ClearMark();
    apart->ClearMark();
    piece[1]->GetEnd()->MarkConnectedEdges();
    for (CZandroEdge* e : piece)
        EXPECT_TRUE(e->GetMark());
    EXPECT_FALSE(apart->GetMark());
}

TEST(ZandroFracture, CrossingLinesMeetAtOneNode)
{
    G g;
    g.Line(-1000, 0, 1000, 0);
    g.Line(0, -1000, 0, 1000);
    EXPECT_TRUE(g.edges->IntersectEdges(false));
    EXPECT_EQ(g.edges->NumEdges(), 4);
    CZandroNode* c = g.nodes->FindTol(DP(0.0, 0.0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->NumEdges(), 4);
}

// Stubs across the root's middle lines all stay in the root (a crowded node); lines through
// them, added later, meet every one.
TEST(ZandroFracture, CrowdedNodeMeetsEveryCrossing)
{
    G g(4);
    for (int i = 0; i < 70; ++i)
        g.Line(-9000 + 250 * i, -100, -9000 + 250 * i, 100);
    for (int j = 0; j < 30; ++j)
        g.Line(-100, -8900 + 250 * j, 100, -8900 + 250 * j);
    g.edges->IntersectEdges(false);
    ASSERT_EQ(g.edges->GetList().GetCount(), 100);
    g.Line(-2100, 50, 2100, 50);   // crosses the 17 upright stubs at -2000 .. 2000
    g.Line(60, -8000, 60, -3000);  // crosses the 20 flat stubs at -7900 .. -3150
    EXPECT_TRUE(g.edges->IntersectEdges(false));
    EXPECT_EQ(g.edges->NumEdges(), 100 + 17 + 18 + 20 + 21);
    for (int k = 0; k < 17; ++k) {
        CZandroNode* n = g.nodes->FindTol(DP(-2000 + 250 * k, 50));
        ASSERT_NE(n, nullptr) << k;
        EXPECT_EQ(n->NumEdges(), 4) << k;
    }
    for (int k = 0; k < 20; ++k) {
        CZandroNode* n = g.nodes->FindTol(DP(60, -7900 + 250 * k));
        ASSERT_NE(n, nullptr) << k;
        EXPECT_EQ(n->NumEdges(), 4) << k;
    }
}

// A crowded node that dropped its strips still meets every crossing, and makes them anew once
// it fills up again.
TEST(ZandroFracture, CrowdedNodeWithoutStripsMeetsEveryCrossing)
{
    G g(4);
    for (int i = 0; i < 70; ++i)
        g.Line(-9000 + 250 * i, -100, -9000 + 250 * i, 100);
    g.edges->IntersectEdges(false);
    g.edges->DropStrips();
    g.Line(-2100, 50, 2100, 50);  // crosses the 17 stubs at -2000 .. 2000
    EXPECT_TRUE(g.edges->IntersectEdges(false));
    EXPECT_EQ(g.edges->NumEdges(), 70 + 17 + 18);
    for (int i = 0; i < 70; ++i)  // 16 of them cross the line above
        g.Line(-8875 + 250 * i, -100, -8875 + 250 * i, 100);
    g.edges->IntersectEdges(false);
    EXPECT_EQ(g.edges->NumEdges(), 70 + 17 + 18 + 70 + 16 + 16);
    g.Line(-2100, -50, 2100, -50);  // 17 stubs of the first set and 16 of the second
    EXPECT_TRUE(g.edges->IntersectEdges(false));
    EXPECT_EQ(g.edges->NumEdges(), 70 + 17 + 18 + 70 + 16 + 16 + 33 + 34);
}

// Edges taken out of a crowded node one by one, in no order of the node's own, leave the rest
// to be met by a later crossing.
TEST(ZandroFracture, CrowdedNodeMeetsWhatIsLeftAfterRemovals)
{
    G g(4);
    std::vector<CZandroEdge*> stubs;
    for (int i = 0; i < 70; ++i)
        stubs.push_back(g.Line(-9000 + 250 * i, -100, -9000 + 250 * i, 100));
    g.edges->IntersectEdges(false);
    std::vector<bool> gone(70, false);
    for (int j = 0; j < 24; ++j) {
        const int i = (j * 29) % 70;
        gone[(std::size_t)i] = true;
        stubs[(std::size_t)i]->SafeDelete();
    }
    ASSERT_EQ(g.edges->NumEdges(), 70 - 24);
    int left = 0;  // of the stubs 28 .. 44, at x = -2000 .. 2000
    for (int i = 28; i <= 44; ++i)
        left += gone[(std::size_t)i] ? 0 : 1;
    g.Line(-2100, 50, 2100, 50);
    EXPECT_TRUE(g.edges->IntersectEdges(false));
    EXPECT_EQ(g.edges->NumEdges(), 70 - 24 + left + left + 1);
}

// A bulk deletion that drops some of a crowded node's edges, in the node's own order, leaves
// the rest where the crossing scans find them (slots and strips alike), and no other.
TEST(ZandroFracture, CrowdedNodeMeetsWhatABulkDeletionLeft)
{
    for (const bool strips : {true, false}) {
        G g(4);
        std::vector<CZandroEdge*> stubs;
        for (int i = 0; i < 70; ++i)
            stubs.push_back(g.Line(-9000 + 250 * i, -100, -9000 + 250 * i, 100));
        g.edges->IntersectEdges(false);
        ASSERT_EQ(g.edges->GetList().GetCount(), 70);
        if (!strips)
            g.edges->DropStrips();
        std::vector<bool> gone(70, false);
        for (int i = 0; i < 70; ++i)
            if (i % 3 == 0 || (i > 30 && i < 36)) {
                gone[(std::size_t)i] = true;
                stubs[(std::size_t)i]->SetCount(0);
            }
        g.edges->Delete0CntEdges();
        int kept = 0, left = 0;  // left: of the stubs 28 .. 44, at x = -2000 .. 2000
        for (int i = 0; i < 70; ++i)
            if (!gone[(std::size_t)i]) {
                ++kept;
                if (i >= 28 && i <= 44)
                    ++left;
            }
        ASSERT_EQ(g.edges->NumEdges(), kept);
        // The survivors keep their order in the node.
        std::vector<CZandroEdge*> order;
        for (auto* ln = g.edges->GetList().GetStart(); ln; ln = g.edges->GetList().GetNext(ln))
            order.push_back(ln->Obj());
        std::vector<CZandroEdge*> want;
        for (int i = 0; i < 70; ++i)
            if (!gone[(std::size_t)i])
                want.push_back(stubs[(std::size_t)i]);
        EXPECT_EQ(order, want) << strips;
        g.Line(-2100, 50, 2100, 50);
        EXPECT_TRUE(g.edges->IntersectEdges(false));
        EXPECT_EQ(g.edges->NumEdges(), kept + left + left + 1) << strips;
        for (int i = 28; i <= 44; ++i) {
            CZandroNode* n = g.nodes->FindTol(DP(-9000 + 250 * i, 50));
            if (gone[(std::size_t)i]) {
                EXPECT_EQ(n, nullptr) << i << " " << strips;
                continue;
            }
            ASSERT_NE(n, nullptr) << i;
            EXPECT_EQ(n->NumEdges(), 4) << i << " " << strips;
        }
    }
}

TEST(ZandroFracture, EdgeBesideAQuarterLineMeetsEdgesAcrossIt)
{
    // Stubs left of the root's upright quarter line fill deep nodes there; an upright edge inside
    // the right quarter passes 8 from their ends and is split at each of them, as the search
    // finds the stubs in the other quarter's subtree.
    G g(6);
    for (int k = 0; k < 40; ++k)
        g.Line(-300, 100 + 40 * k, -3, 100 + 40 * k);
    g.edges->IntersectEdges(false);
    ASSERT_EQ(g.edges->NumEdges(), 40);
    g.Line(5, 60, 5, 1700);
    EXPECT_TRUE(g.edges->IntersectEdges(false));
    EXPECT_EQ(g.edges->NumEdges(), 40 + 41);
    for (int k = 0; k < 40; ++k) {
        CZandroNode* end = g.nodes->FindTol(DP(-3, 100 + 40 * k));
        ASSERT_NE(end, nullptr) << k;
        EXPECT_EQ(end->NumEdges(), 3) << k;
    }
}

// Stubs in one quarter of the root end 8 from one of its middle lines; an edge along the line
// in the next quarter, and so beside the stubs' quarter, is split at each of their ends.
TEST(ZandroFracture, EdgeBesideEitherMiddleLineMeetsStubsInEachQuarter)
{
    struct Case {
        int from, to, end;  // the stubs' run across the line (end: the one near it)
        int at;  // the edge's place on the other side
        bool upright;  // the line is the level one: x and y swapped
    };
    // The root's quarters split at 0: west and south hold 0, east and north start at 1; an
    // edge's box reaches 1 past its ends.
    const Case cases[] = {
        {6, 300, 6, -2, false}, {-300, -5, -5, 3, false}, {6, 300, 6, -2, true}, {-300, -5, -5, 3, true}};
    for (const Case& c : cases) {
        G g(6);
        auto line = [&](int a0, int b0, int a1, int b1) {
            return c.upright ? g.Line(b0, a0, b1, a1) : g.Line(a0, b0, a1, b1);
        };
        for (int k = 0; k < 40; ++k)
            line(c.from, 100 + 40 * k, c.to, 100 + 40 * k);
        g.edges->IntersectEdges(false);
        ASSERT_EQ(g.edges->NumEdges(), 40) << c.end << c.upright;
        line(c.at, 60, c.at, 1700);
        EXPECT_TRUE(g.edges->IntersectEdges(false)) << c.end << c.upright;
        EXPECT_EQ(g.edges->NumEdges(), 40 + 41) << c.end << c.upright;
        for (int k = 0; k < 40; ++k) {
            const DP p = c.upright ? DP(100 + 40 * k, c.end) : DP(c.end, 100 + 40 * k);
            CZandroNode* n = g.nodes->FindTol(p);
            ASSERT_NE(n, nullptr) << c.end << c.upright << k;
            EXPECT_EQ(n->NumEdges(), 3) << c.end << c.upright << k;
        }
    }
}

// Edges kept in a node, far from where a new edge passes, spare it their scan; one whose end
// moves away after it was placed is met where it reaches now, as are edges placed again after
// the node split.
TEST(ZandroFracture, EdgesThatGrewOrMovedInANodeAreStillMet)
{
    G g(4);
    CZandroEdge* across = g.Line(-100, 5000, 100, 5000);  // across the root's upright middle line
    CZandroEdge* level = g.Line(5000, -100, 5000, 100);   // across its level one
    g.edges->IntersectEdges(false);
    ASSERT_EQ(g.edges->GetList().GetCount(), 2);
    across->ResetEnd(g.N(3000, 5000), 0.0);
    level->ResetEnd(g.N(5000, 3000), 0.0);
    g.Line(2000, 4000, 2000, 6000);  // crosses only the part across has grown by
    g.Line(4000, 2000, 6000, 2000);
    EXPECT_TRUE(g.edges->IntersectEdges(false));
    EXPECT_EQ(g.edges->NumEdges(), 8);
    for (DP p : {DP(2000, 5000), DP(5000, 2000)}) {
        CZandroNode* n = g.nodes->FindTol(p);
        ASSERT_NE(n, nullptr) << p.x << " " << p.y;
        EXPECT_EQ(n->NumEdges(), 4) << p.x << " " << p.y;
    }
    // A tree without levels of its own splits a node past ten edges and places them again.
    G flat(0);
    for (int k = 0; k < 12; ++k)
        flat.Line(-6000 + 300 * k, -6000, -6000 + 300 * k, -5800);
    flat.edges->IntersectEdges(false);
    ASSERT_EQ(flat.edges->GetList().GetCount(), 0);
    flat.Line(-6100, -5900, -2000, -5900);
    EXPECT_TRUE(flat.edges->IntersectEdges(false));
    EXPECT_EQ(flat.edges->NumEdges(), 24 + 13);
}

TEST(ZandroFracture, CloseParallelLinesJoinAtTheirClosestPoints)
{
    G g;
    g.Line(0, 0, 1000, 0);
    g.Line(985, 7, 2000, 7);
    EXPECT_TRUE(g.edges->IntersectEdges(false));
    // The two lines are now one connected path from (0, 0) to (2000, 7).
    CZandroNode* from = g.nodes->FindTol(DP(0.0, 0.0));
    CZandroNode* to = g.nodes->FindTol(DP(2000.0, 7.0));
    ASSERT_TRUE(from && to);
    std::vector<CZandroNode*> seen{from};
    for (size_t i = 0; i < seen.size(); ++i)
        for (auto* ln = seen[i]->GetFirstEdgeLN(); ln; ln = seen[i]->GetNextEdgeLN(ln)) {
            CZandroNode* f = ln->Obj()->GetOppositeNode(seen[i]);
            if (std::find(seen.begin(), seen.end(), f) == seen.end())
                seen.push_back(f);
        }
    EXPECT_NE(std::find(seen.begin(), seen.end(), to), seen.end());
}

// Only a node off an edge's ends cuts it: two edges meeting at a shared end stay whole, an end
// on the other edge's inside cuts only that one, a crossing cuts both. Either edge may be the
// one placed first.
TEST(ZandroFracture, PairsAreCutOnlyAtNodesOffTheirEnds)
{
    struct Pair {
        const char* name;
        double a[4], b[4];
        int edges, nodes;
        double at[2];  // a node and the number of edges it ends up with
        int degree;
    };
    const Pair pairs[] = {
        {"corner", {0, 0, 1000, 0}, {1000, 0, 1000, 1000}, 2, 3, {1000, 0}, 2},
        {"in line", {0, 0, 1000, 0}, {1000, 0, 2000, 0}, 2, 3, {1000, 0}, 2},
        {"both from one node", {0, 0, 1000, 0}, {0, 0, 0, 1000}, 2, 3, {0, 0}, 2},
        {"end inside", {0, 0, 1000, 0}, {500, 0, 500, 1000}, 3, 4, {500, 0}, 3},
        {"end near the inside", {0, 0, 1000, 0}, {500, -6, 500, -1000}, 3, 4, {500, -6}, 3},
        {"crossing", {-1000, 0, 1000, 0}, {0, -1000, 0, 1000}, 4, 5, {0, 0}, 4},
        {"apart", {0, 0, 1000, 0}, {0, 100, 1000, 100}, 2, 4, {0, 100}, 1},
    };
    for (const Pair& p : pairs)
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(p.name) + (swapped ? ", swapped" : ""));
            G g;
            const double* first = swapped ? p.b : p.a;
            const double* second = swapped ? p.a : p.b;
            g.Line(first[0], first[1], first[2], first[3]);
            g.Line(second[0], second[1], second[2], second[3]);
            g.edges->IntersectEdges(false);
            EXPECT_EQ(g.edges->NumEdges(), p.edges);
            EXPECT_EQ(g.nodes->NumNodes(), p.nodes);
            CZandroNode* n = g.nodes->FindTol(DP(p.at[0], p.at[1]));
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->NumEdges(), p.degree);
        }
}

TEST(ZandroFracture, EndNodeNearALineSplitsIt)
{
    G g;
    g.Line(0, 0, 1000, 0);
    g.Line(500, 8, 500, 1000);  // T-junction 8 units off
    g.edges->IntersectEdges(false);
    CZandroNode* t = g.nodes->FindTol(DP(500.0, 8.0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->NumEdges(), 3);
    EXPECT_EQ(g.nodes->NumNodes(), 4);  // no new node
}

TEST(ZandroFracture, DuplicatesAddTheirCounts)
{
    G g;
    g.Line(0, 0, 1000, 0);
    g.Line(0, 0, 1000, 0);
    g.edges->IntersectEdges(false);
    ASSERT_EQ(g.edges->NumEdges(), 1);
    EXPECT_EQ(g.All()[0]->GetCount(), 2);
    G r;
    r.Line(0, 0, 1000, 0);
    r.Line(1000, 0, 0, 0);
    r.edges->IntersectEdges(false);
    ASSERT_EQ(r.edges->NumEdges(), 1);
    EXPECT_EQ(r.All()[0]->GetCount(), 0);
}

// Placed straight into a node crowded with other edges, a duplicate either way round joins the
// edge it repeats, and an edge sharing one end or both ends with others but not repeating any
// is kept.
TEST(ZandroFracture, DuplicatesPlacedInACrowdedNodeAddTheirCounts)
{
    G g(4);
    for (int i = 0; i < 70; ++i)
        g.Line(-9000 + 250 * i, -100, -9000 + 250 * i, 100);
    g.edges->IntersectEdges(false);
    const int kept = g.edges->NumEdges();
    auto countOf = [&](double x0, double y0, double x1, double y1) {
        for (CZandroEdge* e : g.All())
            if (e->GetStart() == g.nodes->FindTol(DP(x0, y0)) && e->GetEnd() == g.nodes->FindTol(DP(x1, y1)))
                return e->GetCount();
        return -1;
    };
    g.edges->Add(new CZandroEdge(g.N(-8000, -100), g.N(-8000, 100), false));
    g.edges->Add(new CZandroEdge(g.N(-7000, 100), g.N(-7000, -100), false));
    g.edges->Add(new CZandroEdge(g.N(-6000, -100), g.N(-5750, 100), false));
    EXPECT_EQ(g.edges->NumEdges(), kept + 1);
    EXPECT_EQ(countOf(-8000, -100, -8000, 100), 2);
    EXPECT_EQ(countOf(-7000, -100, -7000, 100), 0);
    EXPECT_EQ(countOf(-6000, -100, -5750, 100), 1);
}

TEST(ZandroFracture, TJunctionNearAnEndMergesTheShortPiece)
{
    G g;
    g.Line(0, 0, 1000, 0);
    g.Line(988, 0, 988, 1000);  // touches 12 units from the end
    g.edges->IntersectEdges(false);
    // The 12-unit piece collapsed: its nodes are one.
    for (CZandroEdge* e : g.All())
        EXPECT_GE(e->DistSt2End(), 20.0);
}

TEST(ZandroFracture, RoundEdgesRunTheWayAsked)
{
    // Each quarter arc from its start axis point to the next one in the circle's direction.
    struct Case {
        bool cw;
        std::pair<double, double> next[4][2];
    } cases[] = {
        {false, {{{1000, 0}, {0, 1000}}, {{0, 1000}, {-1000, 0}}, {{-1000, 0}, {0, -1000}}, {{0, -1000}, {1000, 0}}}},
        {true, {{{1000, 0}, {0, -1000}}, {{0, -1000}, {-1000, 0}}, {{-1000, 0}, {0, 1000}}, {{0, 1000}, {1000, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cw);
        G g;
        g.edges->AddRoundEdgesWithIntersect(DP(0.0, 0.0), 1000.0, c.cw);
        const std::vector<CZandroEdge*> all = g.All();
        ASSERT_EQ(all.size(), 4u);
        for (const auto& step : c.next) {
            CZandroNode* from = g.N(step[0].first, step[0].second);
            CZandroNode* to = g.N(step[1].first, step[1].second);
            int found = 0;
            for (CZandroEdge* e : all)
                if (e->GetStart() == from) {
                    ++found;
                    EXPECT_EQ(e->GetEnd(), to);
                    EXPECT_EQ(e->IsCW(), c.cw);
                }
            EXPECT_EQ(found, 1);
        }
    }
}

TEST(ZandroFracture, RoundEdgesAndOutsideEdges)
{
    G g;
    EXPECT_FALSE(g.edges->AddRoundEdgesWithIntersect(DP(0.0, 0.0), 0.0, false));
    EXPECT_EQ(g.edges->NumEdges(), 0);
    g.edges->AddRoundEdgesWithIntersect(DP(0.0, 0.0), 1000.0, false);
    EXPECT_EQ(g.edges->NumEdges(), 4);
    for (CZandroEdge* e : g.All())
        EXPECT_TRUE(e->IsArc());
    G small(1, CZandroRect(0, 0, 100, 100));
    CZandroEdge* e = new CZandroEdge(small.N(10, 10), small.N(90, 90), false);
    small.edges->Add(e);
    CZandroNode* outA = new CZandroNode(500.0, 500.0);
    CZandroNode* outB = new CZandroNode(600.0, 500.0);
    CZandroEdge* out = new CZandroEdge(outA, outB, false);
    EXPECT_THROW(small.edges->Add(out), CZandroException);
    out->RemoveFromNodes();
    delete out;
    delete outA;
    delete outB;
}

TEST(ZandroFracture, MergeNodesRules)
{
    G g;
    CZandroEdge* zero = new CZandroEdge(g.N(0, 0), g.nodes->Create(DP(0.0, 0.0)), false);
    g.edges->Add(zero);
    g.Line(5000, 0, 5050, 0);  // 50 units: never touched
    g.edges->IntersectEdges(false);
    g.edges->MergeNodes();
    EXPECT_EQ(g.edges->NumEdges(), 1);
}

TEST(ZandroEdgeTree, LeavesSplitPastTenEdges)
{
    G g(0, CZandroRect(0, 0, 10000, 10000));
    for (int i = 0; i < 11; ++i)
        g.edges->Add(new CZandroEdge(g.N(6000 + i * 100, 6000), g.N(6000 + i * 100, 6050), false));
    EXPECT_FALSE(g.edges->AnyChildren());
    g.edges->Add(new CZandroEdge(g.N(7000, 7000), g.N(7050, 7000), false));
    EXPECT_TRUE(g.edges->AnyChildren());
    EXPECT_EQ(g.edges->GetList().GetCount(), 0);
    EXPECT_EQ(g.edges->GetNE()->NumEdges(), 12);
    // A crossing edge stays high.
    g.edges->Add(new CZandroEdge(g.N(4000, 4000), g.N(6000, 6000), false));
    EXPECT_EQ(g.edges->GetList().GetCount(), 1);
    EXPECT_EQ(g.edges->NumEdges(), 13);
    CZandroEdge* lm = g.edges->LeftMost();
    ASSERT_NE(lm, nullptr);
    EXPECT_EQ(lm->BBox().minX, 3999);
}

// A split cell's quarters meet at the middle truncated towards zero, the west and south halves
// keeping the middle line.
TEST(ZandroEdgeTree, QuartersSplitAtTheTruncatedMiddle)
{
    struct Case {
        CZandroRect box;
        int x, y;  // where the eleven edges that split the cell go
        CZandroRect ne, nw, se, sw;
    };
    const Case cases[] = {
        {CZandroRect(0, 0, 10000, 10000), 6000, 6000, CZandroRect(5001, 5001, 10000, 10000),
         CZandroRect(0, 5001, 5000, 10000), CZandroRect(5001, 0, 10000, 5000), CZandroRect(0, 0, 5000, 5000)},
        {CZandroRect(-10001, -3001, 4, 2000), -9000, -2000, CZandroRect(-4997, -499, 4, 2000),
         CZandroRect(-10001, -499, -4998, 2000), CZandroRect(-4997, -3001, 4, -500),
         CZandroRect(-10001, -3001, -4998, -500)},
        // The whole int range (a sum of -1, halved toward zero), and sums past the int range.
        {CZandroRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 6000, 6000, CZandroRect(1, 1, INT_MAX, INT_MAX),
         CZandroRect(INT_MIN, 1, 0, INT_MAX), CZandroRect(1, INT_MIN, INT_MAX, 0), CZandroRect(INT_MIN, INT_MIN, 0, 0)},
        {CZandroRect(2, 2, INT_MAX, INT_MAX), 6000, 6000, CZandroRect(1073741825, 1073741825, INT_MAX, INT_MAX),
         CZandroRect(2, 1073741825, 1073741824, INT_MAX), CZandroRect(1073741825, 2, INT_MAX, 1073741824),
         CZandroRect(2, 2, 1073741824, 1073741824)},
    };
    auto same = [](const CZandroRect& a, const CZandroRect& b) {
        return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
    };
    for (const Case& c : cases) {
        G g(0, c.box);
        for (int i = 0; i < 12; ++i)
            g.edges->Add(new CZandroEdge(g.N(c.x + i * 100, c.y), g.N(c.x + i * 100, c.y + 50), false));
        ASSERT_TRUE(g.edges->AnyChildren()) << c.box.minX;
        EXPECT_TRUE(same(g.edges->GetNE()->GetBox(), c.ne)) << c.box.minX;
        EXPECT_TRUE(same(g.edges->GetNW()->GetBox(), c.nw)) << c.box.minX;
        EXPECT_TRUE(same(g.edges->GetSE()->GetBox(), c.se)) << c.box.minX;
        EXPECT_TRUE(same(g.edges->GetSW()->GetBox(), c.sw)) << c.box.minX;
    }
}

// A tree made to depth 6 holds only the cells edges went down to, yet places every edge in the
// smallest cell of the six levels that holds it, as if the empty levels were there.
TEST(ZandroEdgeTree, LevelsAreMadeWhereEdgesGo)
{
    auto count = [](CZandroEdgeTree* t, auto&& self) -> int {
        int n = 1;
        for (CZandroEdgeTree* c : {t->GetNE(), t->GetNW(), t->GetSE(), t->GetSW()})
            if (c)
                n += self(c, self);
        return n;
    };
    struct Case {
        int x0, y0, x1, y1;
        int nodes;  // tree cells after the edge went in
        CZandroRect cell;  // the cell that holds it
    };
    // Cells of 1000 at the sixth level of 0..64000; the middle line crosses the first split.
    const Case cases[] = {
        {100, 100, 900, 900, 25, CZandroRect(0, 0, 1000, 1000)},
        {100, 100, 1900, 900, 21, CZandroRect(0, 0, 2000, 2000)},
        {31000, 100, 33000, 100, 1, CZandroRect(0, 0, 64000, 64000)},
    };
    for (const Case& c : cases) {
        G g(6, CZandroRect(0, 0, 64000, 64000));
        EXPECT_EQ(count(g.edges, count), 1);
        CZandroEdge* e = new CZandroEdge(g.N(c.x0, c.y0), g.N(c.x1, c.y1), false);
        g.edges->Add(e);
        EXPECT_EQ(count(g.edges, count), c.nodes) << c.x1;
        ASSERT_NE(e->GetTreeNode(), nullptr);
        const CZandroRect b = e->GetTreeNode()->GetBox();
        EXPECT_EQ(b.minX, c.cell.minX) << c.x1;
        EXPECT_EQ(b.minY, c.cell.minY) << c.x1;
        EXPECT_LE(std::abs(b.maxX - c.cell.maxX), 1) << c.x1;
        EXPECT_LE(std::abs(b.maxY - c.cell.maxY), 1) << c.x1;
    }
}

TEST(ZandroEdgeTree, LeftMostCollapsesEmptyBranches)
{
    G g(2, CZandroRect(0, 0, 10000, 10000));
    CZandroEdge* e = g.Line(8000, 8000, 9000, 9000);
    g.edges->IntersectEdges(false);
    EXPECT_EQ(g.edges->LeftMost(), e);
    e->SafeDelete();
    EXPECT_EQ(g.edges->LeftMost(), nullptr);
    EXPECT_FALSE(g.edges->AnyChildren());
}

TEST(ZandroEdgeTree, XorKeepsAndReverses)
{
    G g;
    CZandroEdge* e = g.Line(0, 0, 1000, 0);
    g.edges->IntersectEdges(false);
    e->SetRegion(1);
    CZandroNode* s = e->GetStart();
    g.edges->DeleteNonXORBoundaryEdges();
    ASSERT_EQ(g.edges->NumEdges(), 1);
    EXPECT_EQ(e->GetEnd(), s);
    EXPECT_EQ(e->GetRegion(), 0);
}

TEST(ZandroScan, FillLineCrossings)
{
    G g(2);
    auto square = [&](int x0, int y0, int x1, int y1) {
        g.Line(x0, y0, x1, y0);
        g.Line(x1, y0, x1, y1);
        g.Line(x1, y1, x0, y1);
        g.Line(x0, y1, x0, y0);
    };
    square(0, 0, 2000, 2000);
    square(1000, 500, 3000, 2500);
    g.edges->IntersectEdges(false);
    CZandroNodeTree scanNodes(2, CZandroRect(-10000, -10000, 10000, 10000), nullptr, nullptr);
    CZandroEdgeTree scanTree(2, CZandroRect(-10000, -10000, 10000, 10000), nullptr, &scanNodes);
    scanNodes.AddEdgeTreePtr(&scanTree);
    TZandroList<CZandroPt*> pts;
    g.edges->GenFillLinePtList(scanNodes, scanTree, -100, 3100, 1000, &pts);
    std::vector<int> xs;
    for (auto* n = pts.GetStart(); n; n = pts.GetNext(n))
        xs.push_back(n->Obj()->x);
    EXPECT_EQ(xs, (std::vector<int>{0, 1000, 2000, 3000}));
    pts.DeleteAll();
    g.edges->GenFillLinePtList(scanNodes, scanTree, -100, 3100, 200, &pts);
    xs.clear();
    for (auto* n = pts.GetStart(); n; n = pts.GetNext(n))
        xs.push_back(n->Obj()->x);
    EXPECT_EQ(xs, (std::vector<int>{0, 2000}));
    pts.DeleteAll();
}

TEST(ZandroExtract, DanglingEdgeAndCornerTouch)
{
    G g;
    CZandroEdge* d = g.Line(0, 0, 1000, 0);
    g.edges->IntersectEdges(false);
    bool complex = true;
    EXPECT_EQ(g.edges->ExtractBoundary(d, true, complex), nullptr);
    EXPECT_FALSE(g.edges->HasEdges());
    G t;
    auto square = [&](int x0, int y0, int x1, int y1) {
        t.Line(x0, y0, x1, y0);
        t.Line(x1, y0, x1, y1);
        t.Line(x1, y1, x0, y1);
        t.Line(x0, y1, x0, y0);
    };
    square(0, 0, 1000, 1000);
    square(1000, 1000, 2000, 2000);
    t.edges->IntersectEdges(false);
    t.nodes->OrderNodeEdges();
    int contours = 0;
    bool anyComplex = false;
    while (CZandroEdge* e = t.edges->LeftMost()) {
        if (CZandroPEdgeList* c = t.edges->ExtractBoundary(e, true, complex)) {
            ++contours;
            anyComplex = anyComplex || complex;
            EXPECT_EQ(c->NumEdges(), 4);
            delete c;
        }
    }
    EXPECT_EQ(contours, 2);
    EXPECT_TRUE(anyComplex);
}

TEST(ZandroExtract, UncleanWalkReversesAnEdge)
{
    G g;
    g.Line(0, 0, 1000, 0);
    g.Line(1000, 0, 1000, 1000);
    g.Line(0, 1000, 1000, 1000);  // backwards
    g.Line(0, 1000, 0, 0);
    g.edges->IntersectEdges(false);
    g.nodes->OrderNodeEdges();
    bool reversed = false;
    CZandroPEdgeList* c = g.edges->ExtractUncleanBoundary(g.edges->LeftMost(), reversed);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(reversed);
    EXPECT_EQ(c->NumEdges(), 4);
    delete c;
}

TEST(ZandroVirtual, VirtualLineIsCutAtACrossing)
{
    G g;
    g.Line(500, -1000, 500, 1000);
    g.edges->IntersectEdges(false);
    g.nodes->OrderNodeEdges();
    g.All()[0]->SetRegion(0);
    TZandroList<CZandroEdge*> V;
    CZandroEdge* v = new CZandroEdge(g.N(0, 0), g.N(1000, 0));
    V.Add(v);
    const CZandroRect box(-10000, -10000, 10000, 10000);
    g.edges->VirtualAddEdge(&V, &box);
    EXPECT_EQ(V.GetCount(), 2);
    EXPECT_EQ(g.edges->NumEdges(), 1);
    while (CZandroEdge* x = V.PopObj()) {
        x->RemoveFromNodes();
        delete x;
    }
}

TEST(ZandroEdge, SplitSafeDeleteKeepsSeparatingCuts)
{
    G g;
    CZandroNode* s = g.N(0, 0);
    CZandroNode* e = g.N(1000, 0);
    CZandroEdge* cut = new CZandroEdge(s, e, false);
    cut->SetSplitEdge();
    CZandroEdge* leave = new CZandroEdge(s, g.N(0, 1000), false);
    CZandroEdge* enter = new CZandroEdge(g.N(0, -1000), s, false);
    CZandroEdge* other = new CZandroEdge(e, g.N(2000, 0), false);
    EXPECT_FALSE(cut->SplitSafeDelete());  // the start has edges both leaving and entering
    CZandroEdge* dangling = new CZandroEdge(e, g.N(1000, 3000), false);
    dangling->SetSplitEdge();
    EXPECT_TRUE(dangling->SplitSafeDelete());
    for (CZandroEdge* x : {cut, leave, enter, other})
        x->SafeDelete();
}

TEST(ZandroNode, MergeAndSafeDelete)
{
    G g;
    CZandroNode* a = g.N(0, 0);
    CZandroNode* b = g.N(30, 0);
    CZandroNode* c = g.N(1000, 0);
    g.edges->Add(new CZandroEdge(a, b, false));
    g.edges->Add(new CZandroEdge(b, c, false));
    CZandroNode* m = a->MergeNode(b, g.nodes);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsAt(CZandroDPt(15.0, 0.0)));
    EXPECT_EQ(m->NumEdges(), 1);  // the joining edge is gone, the other moved over
    g.edges->IntersectEdges(false);
    EXPECT_EQ(g.edges->NumEdges(), 1);
    CZandroNode::NodeList later;
    CZandroNode* lone = g.N(5000, 5000);
    EXPECT_EQ(lone->SafeDelete(&later), nullptr);  // no edges: freed
    EXPECT_EQ(m->SafeDelete(&later), m);  // edges: marked and listed once
    EXPECT_TRUE(m->IsMarked());
    EXPECT_EQ(m->SafeDelete(&later), m);
    EXPECT_EQ(later.GetCount(), 1);
    EXPECT_EQ(m->MinDistToEdge(CZandroDPt(0.0, 0.0), m->GetFirstEdgeLN()->Obj()), INT_MIN);
}

TEST(ZandroNode, LeftMostContourOrientation)
{
    G g;
    // A clockwise square: its left-most node reports clockwise with the lower edge.
    CZandroEdge* up = g.Line(0, 0, 0, 1000);
    g.Line(0, 1000, 1000, 1000);
    g.Line(1000, 1000, 1000, 0);
    CZandroEdge* back = g.Line(1000, 0, 0, 0);
    g.edges->IntersectEdges(false);
    CZandroNode* n = g.nodes->FindTol(CZandroDPt(0.0, 0.0));
    CZandroEdge* out = nullptr;
    EXPECT_TRUE(n->IsLeftMostCW(out));
    EXPECT_EQ(out, back);
    (void)up;
}

namespace {
// The edges of a node's ring, in ring order.
std::vector<CZandroEdge*> RingEdges(const CZandroNode* n)
{
    std::vector<CZandroEdge*> v;
    for (auto* ln = n->GetFirstEdgeLN(); ln; ln = n->GetNextEdgeLN(ln))
        v.push_back(ln->Obj());
    return v;
}

// Whether the entry is linked into the node's ring.
bool InRing(const CZandroNode* n, const CZandroEdge::LN* entry)
{
    for (auto* ln = n->GetFirstEdgeLN(); ln; ln = n->GetNextEdgeLN(ln))
        if (ln == entry)
            return true;
    return false;
}
}  // namespace

// Each end of an edge sits in its node's ring by an entry of the edge's own, which follows the end
// through every move and stays with the edge off the ring.
TEST(ZandroEdgeRing, EndsUseTheEdgesOwnEntries)
{
    CZandroNode* a = new CZandroNode(0.0, 0.0);
    CZandroNode* b = new CZandroNode(1000.0, 0.0);
    CZandroNode* c = new CZandroNode(0.0, 1000.0);
    CZandroEdge* e = new CZandroEdge(a, b, false);
    CZandroEdge* f = new CZandroEdge(b, c, false);
    CZandroEdge::LN* s = e->GetStartEdgeLN();
    CZandroEdge::LN* t = e->GetEndEdgeLN();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(s, t);
    EXPECT_TRUE(e->Holds(s));
    EXPECT_TRUE(e->Holds(t));
    EXPECT_FALSE(f->Holds(s));
    EXPECT_EQ(s->Obj(), e);
    EXPECT_EQ(t->Obj(), e);
    EXPECT_TRUE(InRing(a, s));
    EXPECT_TRUE(InRing(b, t));
    EXPECT_EQ(RingEdges(b), (std::vector<CZandroEdge*>{e, f}));

    // Reversed, the same entries change ends and stay in their rings.
    e->ReverseDir();
    EXPECT_EQ(e->GetStartEdgeLN(), t);
    EXPECT_EQ(e->GetEndEdgeLN(), s);
    EXPECT_EQ(b->IsBalanced(), 2);  // both leave b now
    e->ReverseDir();
    EXPECT_EQ(b->IsBalanced(), 0);

    // A moved end takes its entry along to the new node's ring.
    e->ResetEnd(c, 0.0);
    EXPECT_EQ(e->GetEndEdgeLN(), t);
    EXPECT_FALSE(InRing(b, t));
    EXPECT_TRUE(InRing(c, t));
    EXPECT_EQ(RingEdges(b), (std::vector<CZandroEdge*>{f}));
    EXPECT_EQ(RingEdges(c), (std::vector<CZandroEdge*>{f, e}));

    // Off both rings the ends hold no entry; joining again takes the edge's own ones.
    e->RemoveFromNodes();
    EXPECT_EQ(e->GetStartEdgeLN(), nullptr);
    EXPECT_EQ(e->GetEndEdgeLN(), nullptr);
    EXPECT_TRUE(a->HasNoEdges());
    EXPECT_EQ(RingEdges(c), (std::vector<CZandroEdge*>{f}));
    a->AddEdgeToStart(e);
    c->AddEdgeToEnd(e);
    EXPECT_TRUE(e->Holds(e->GetStartEdgeLN()));
    EXPECT_TRUE(e->Holds(e->GetEndEdgeLN()));
    EXPECT_NE(e->GetStartEdgeLN(), e->GetEndEdgeLN());
    EXPECT_TRUE(InRing(a, e->GetStartEdgeLN()));
    EXPECT_TRUE(InRing(c, e->GetEndEdgeLN()));

    e->RemoveFromNodes();
    f->RemoveFromNodes();
    delete e;
    delete f;
    delete a;
    delete b;
    delete c;
}

// A loop edge is in its one node's ring twice, by both of its entries; a node joined by
// direction (AddEdge) picks the entry of the end that is not already in a ring.
TEST(ZandroEdgeRing, LoopEdgeIsTwiceInOneRing)
{
    CZandroNode* a = new CZandroNode(0.0, 0.0);
    CZandroEdge* loop = new CZandroEdge(a, a, false);
    EXPECT_EQ(a->NumEdges(), 2);
    EXPECT_EQ(RingEdges(a), (std::vector<CZandroEdge*>{loop, loop}));
    EXPECT_TRUE(InRing(a, loop->GetStartEdgeLN()));
    EXPECT_TRUE(InRing(a, loop->GetEndEdgeLN()));
    EXPECT_NE(loop->GetStartEdgeLN(), loop->GetEndEdgeLN());
    EXPECT_EQ(a->IsBalanced(), 0);
    loop->RemoveFromNodes();
    EXPECT_TRUE(a->HasNoEdges());
    delete loop;

    CZandroNode* b = new CZandroNode(500.0, 0.0);
    CZandroEdge* e = new CZandroEdge(a, b, false);
    e->RemoveFromNodes();
    b->AddEdge(e);  // b is e's end
    a->AddEdge(e);
    EXPECT_TRUE(InRing(b, e->GetEndEdgeLN()));
    EXPECT_TRUE(InRing(a, e->GetStartEdgeLN()));
    EXPECT_NE(e->GetStartEdgeLN(), e->GetEndEdgeLN());
    EXPECT_TRUE(e->Holds(e->GetStartEdgeLN()) && e->Holds(e->GetEndEdgeLN()));
    e->RemoveFromNodes();
    delete e;
    delete a;
    delete b;
}

// A copied node's ring has entries of its own for the same edges: dropping the copy leaves the
// edges and the original ring as they were. Dropping a node the edges still join makes them
// forget the entries of its ring only.
TEST(ZandroEdgeRing, CopiedAndDroppedRings)
{
    CZandroNode* a = new CZandroNode(0.0, 0.0);
    CZandroNode* b = new CZandroNode(1000.0, 0.0);
    CZandroNode* c = new CZandroNode(0.0, 1000.0);
    CZandroEdge* e = new CZandroEdge(a, b, false);
    CZandroEdge* f = new CZandroEdge(c, a, false);
    {
        CZandroNode copy(*a);
        EXPECT_EQ(RingEdges(&copy), RingEdges(a));
        for (auto* ln = copy.GetFirstEdgeLN(); ln; ln = copy.GetNextEdgeLN(ln))
            EXPECT_FALSE(ln->Obj()->Holds(ln));
        CZandroNode other(5.0, 5.0);
        other = *a;
        EXPECT_EQ(RingEdges(&other), RingEdges(a));
    }
    EXPECT_EQ(RingEdges(a), (std::vector<CZandroEdge*>{e, f}));
    EXPECT_TRUE(InRing(a, e->GetStartEdgeLN()));
    EXPECT_TRUE(InRing(a, f->GetEndEdgeLN()));

    delete a;
    EXPECT_EQ(e->GetStartEdgeLN(), nullptr);
    EXPECT_EQ(f->GetEndEdgeLN(), nullptr);
    EXPECT_TRUE(InRing(b, e->GetEndEdgeLN()));
    EXPECT_TRUE(InRing(c, f->GetStartEdgeLN()));
    e->RemoveFromNodes();
    f->RemoveFromNodes();
    EXPECT_TRUE(b->HasNoEdges());
    EXPECT_TRUE(c->HasNoEdges());
    delete e;
    delete f;
    delete b;
    delete c;
}

// The tree's count of its edges agrees with its lists through every step that adds or takes out
// edges: placement, duplicates, cuts, single and bulk deletions, merged nodes, loops taken out.
TEST(ZandroEdgeTree, EdgeCountFollowsTheListsThroughEverySteps)
{
    G g(4);
    auto agrees = [&g](const char* step) {
        EXPECT_EQ(g.edges->NumEdges(), (int)g.All().size()) << step;
    };
    agrees("empty");
    std::vector<CZandroEdge*> stubs;
    for (int i = 0; i < 70; ++i)  // a crowded node across the middle line, then deep cells
        stubs.push_back(g.Line(-9000 + 250 * i, -100, -9000 + 250 * i, 100));
    for (int i = 0; i < 12; ++i)
        g.Line(2000 + 400 * i, 6000, 2300 + 400 * i, 6200);
    g.Line(-9000, -100, -9000, 100);  // a duplicate adds its count
    g.edges->IntersectEdges(false);
    agrees("placed");
    g.Line(-2100, 50, 2100, 50);
    g.Line(1900, 6100, 7000, 6100);
    g.edges->IntersectEdges(false);
    agrees("cut");
    for (int j = 0; j < 10; ++j)
        stubs[(std::size_t)((j * 29) % 70)]->SafeDelete();
    agrees("single deletions");
    std::vector<CZandroEdge*> all = g.All();
    for (std::size_t i = 0; i < all.size(); i += 3)
        all[i]->SetCount(0);
    g.edges->Delete0CntEdges();
    agrees("bulk deletion");
    g.Line(-5000, -5000, -4985, -5000);  // short: its ends merge into one node
    g.Line(-4985, -5000, -4000, -4200);
    g.edges->IntersectEdges(false);
    g.edges->MergeNodes();
    g.edges->IntersectEdges(false);
    agrees("merged nodes");
    g.edges->DeleteAll();
    agrees("deleted");
    EXPECT_EQ(g.edges->NumEdges(), 0);
}

// A crowded node below the root drops its strips with the rest and still meets every crossing,
// before and after it fills up again.
TEST(ZandroFracture, CrowdedQuarterWithoutStripsMeetsEveryCrossing)
{
    for (const bool drop : {false, true}) {
        G g(4);
        for (int i = 0; i < 70; ++i)  // across the north-east quarter's middle line y = 5000
            g.Line(400 + 128 * i, 4900, 400 + 128 * i, 5100);
        g.edges->IntersectEdges(false);
        ASSERT_EQ(g.edges->GetList().GetCount(), 0);
        if (drop)
            g.edges->DropStrips();
        g.Line(1000, 5050, 3000, 5050);  // crosses the stubs at 1040 .. 2960
        EXPECT_TRUE(g.edges->IntersectEdges(false));
        EXPECT_EQ(g.edges->NumEdges(), 70 + 16 + 17) << drop;
        for (int i = 0; i < 70; ++i)  // 15 of them cross the line above
            g.Line(464 + 128 * i, 4900, 464 + 128 * i, 5100);
        g.edges->IntersectEdges(false);
        if (drop)
            g.edges->DropStrips();
        g.Line(1000, 4950, 3000, 4950);  // 16 stubs of the first set, 15 of the second
        EXPECT_TRUE(g.edges->IntersectEdges(false));
        EXPECT_EQ(g.edges->NumEdges(), 70 + 16 + 17 + 70 + 15 + 15 + 31 + 32) << drop;
        for (int k = 0; k < 16; ++k) {
            CZandroNode* n = g.nodes->FindTol(DP(1040 + 128 * k, 4950));
            ASSERT_NE(n, nullptr) << k;
            EXPECT_EQ(n->NumEdges(), 4) << k << " " << drop;
        }
    }
}

// A lone line whose ends lie under 50 apart has them merged (no other edge lies within 10 of
// either end), one 50 or more long is left alone: about the bound, along each axis and on
// either side of 0, where the line's box is wider than the line by up to 3.
TEST(ZandroFracture, MergeNodesBoundForLoneLines)
{
    const struct {
        double x0, y0, x1, y1;
        int edges;  // left after MergeNodes
    } cases[] = {
        {1000.0, 1000.0, 1049.5, 1000.0, 0},   {1000.0, 1000.0, 1050.0, 1000.0, 1},
        {1.995, 7.0, 51.985, 7.0, 0},          {1.995, 7.0, 53.0, 7.0, 1},
        {-1049.5, -3000.0, -1000.0, -3000.0, 0}, {-1050.5, -3000.0, -1000.0, -3000.0, 1},
        {-5000.0, -1000.0, -5000.0, -1049.9, 0}, {-5000.0, -1000.0, -5000.0, -1053.9, 1},
        {-24.9, 300.0, 24.9, 300.0, 0},        {-25.1, 300.0, 25.1, 300.0, 1},
        {0.5, 0.5, 35.5, 35.5, 0},             {0.5, 0.5, 36.5, 36.5, 1},
        {7000.0, -20.0, 7000.0, 29.99, 0},     {7000.0, -20.0, 7000.0, 30.5, 1},
    };
    for (const auto& c : cases) {
        G g;
        g.Line(c.x0, c.y0, c.x1, c.y1);
        g.edges->IntersectEdges(false);
        ASSERT_EQ(g.edges->NumEdges(), 1) << c.x0 << "," << c.y0;
        g.edges->MergeNodes();
        EXPECT_EQ(g.edges->NumEdges(), c.edges) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

namespace {
std::vector<CZandroEdge*> ListEdges(const TZandroList<CZandroEdge*>* list)
{
    std::vector<CZandroEdge*> v;
    for (auto* ln = list ? list->GetStart() : nullptr; ln; ln = list->GetNext(ln))
        v.push_back(ln->Obj());
    return v;
}

// Every entry of the list is its edge's own.
bool ByOwnEntries(const TZandroList<CZandroEdge*>* list)
{
    for (auto* ln = list ? list->GetStart() : nullptr; ln; ln = list->GetNext(ln))
        if (!ln->Obj()->HoldsListEntry(ln))
            return false;
    return true;
}
}  // namespace

// An edge is on the root's queue or on one tree node's list, by the one entry of its own, through
// every way in and out of both: placed from the queue, taken out of its node and queued again,
// dropped from the queue, deleted while queued and while placed.
TEST(ZandroEdgeTree, EdgesMoveBetweenTheQueueAndTheNodesByTheirOwnEntry)
{
    G g(4);
    CZandroEdge* a = g.Line(1000, 1000, 2000, 1000);
    CZandroEdge* b = g.Line(-3000, 500, -3000, -500);  // across the root's middle line
    CZandroEdge* c = g.Line(4000, 4000, 4100, 4300);
    auto pending = [&g] { return ListEdges(g.edges->GetEdgeList(false)); };
    EXPECT_EQ(pending(), (std::vector<CZandroEdge*>{a, b, c}));
    EXPECT_TRUE(ByOwnEntries(g.edges->GetEdgeList(false)));
    EXPECT_TRUE(a->IsQueued() && b->IsQueued() && c->IsQueued());
    EXPECT_EQ(a->GetTreeNode(), g.edges);
    EXPECT_TRUE(g.edges->GetList().IsEmpty());

    g.edges->IntersectEdges(false);
    EXPECT_TRUE(pending().empty());
    for (CZandroEdge* e : {a, b, c}) {
        EXPECT_FALSE(e->IsQueued());
        ASSERT_NE(e->GetTreeNode(), nullptr);
        EXPECT_EQ(ListEdges(&e->GetTreeNode()->GetList()), std::vector<CZandroEdge*>{e});
        EXPECT_TRUE(ByOwnEntries(&e->GetTreeNode()->GetList()));
    }
    EXPECT_EQ(b->GetTreeNode(), g.edges);
    EXPECT_NE(a->GetTreeNode(), g.edges);

    // Out of its node and back to the queue by the same entry, then placed again.
    CZandroEdgeTree* at = a->GetTreeNode();
    CZandroEdge::LN* entry = a->Remove();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(a->HoldsListEntry(entry));
    EXPECT_EQ(a->GetTreeNode(), nullptr);
    EXPECT_TRUE(at->GetList().IsEmpty());
    EXPECT_EQ(a->Remove(), nullptr);
    g.edges->AddEdge(entry);
    EXPECT_TRUE(a->IsQueued());
    EXPECT_EQ(pending(), std::vector<CZandroEdge*>{a});
    EXPECT_EQ(g.edges->Remove(a), nullptr);  // queued: on no node's list
    g.edges->IntersectEdges(false);
    EXPECT_EQ(a->GetTreeNode(), at);
    EXPECT_EQ(g.edges->NumEdges(), 3);

    // Queued again, dropped from the queue, queued and popped.
    g.edges->AddEdge(a->Remove());
    g.edges->AddEdge(c->Remove());
    g.edges->DeleteEdge(a);
    EXPECT_FALSE(a->IsQueued());
    EXPECT_EQ(pending(), std::vector<CZandroEdge*>{c});
    g.edges->DeleteEdge(a);  // not queued: nothing happens
    EXPECT_EQ(pending(), std::vector<CZandroEdge*>{c});
    g.edges->AddEdge(a);
    EXPECT_EQ(pending(), (std::vector<CZandroEdge*>{c, a}));
    EXPECT_EQ(g.edges->PopPending(), c);
    EXPECT_FALSE(c->IsQueued());
    g.edges->Add(c);
    EXPECT_EQ(ListEdges(&c->GetTreeNode()->GetList()), std::vector<CZandroEdge*>{c});

    // Deleted while queued and while placed; the tree goes with what is left.
    a->SafeDelete();
    EXPECT_TRUE(pending().empty());
    b->SafeDelete();
    EXPECT_TRUE(g.edges->GetList().IsEmpty());
    EXPECT_EQ(g.edges->NumEdges(), 1);
    g.Line(-5000, -5000, -4000, -5000);  // still queued when the tree goes
}

// A copy of an edge, queued or placed, has an entry of its own on no list and is not queued;
// assigned, it keeps that entry.
TEST(ZandroEdgeTree, CopiedEdgesHoldNoEntryOfTheOriginalsLists)
{
    G g(2);
    CZandroEdge* q = g.Line(0, 0, 1000, 0);
    CZandroEdge* p = g.Line(0, 3000, 1000, 3000);
    g.edges->PopPending();
    g.edges->PopPending();
    g.edges->Add(p);
    g.edges->AddEdge(q);
    const CZandroEdge::LN* qEntry = g.edges->GetEdgeList(false)->GetStart();
    const CZandroEdge::LN* pEntry = p->GetTreeNode()->GetList().GetStart();
    for (CZandroEdge* e : {q, p}) {
        CZandroEdge copy(*e);
        EXPECT_FALSE(copy.IsQueued());
        EXPECT_FALSE(copy.HoldsListEntry(qEntry));
        EXPECT_FALSE(copy.HoldsListEntry(pEntry));
        EXPECT_EQ(copy.Remove(), nullptr);  // not on its tree node's list
    }
    {
        CZandroEdge other(*p);
        other = *q;  // keeps other's own entry and state
        EXPECT_FALSE(other.IsQueued());
        EXPECT_FALSE(other.HoldsListEntry(qEntry));
        EXPECT_EQ(other.Remove(), nullptr);
    }
    EXPECT_EQ(ListEdges(g.edges->GetEdgeList(false)), std::vector<CZandroEdge*>{q});
    EXPECT_TRUE(q->HoldsListEntry(qEntry));
    EXPECT_TRUE(p->HoldsListEntry(pEntry));
    EXPECT_EQ(pEntry->Obj(), p);
    EXPECT_EQ(qEntry->Obj(), q);
    EXPECT_EQ(g.edges->NumEdges(), 1);
}

// A reversed duplicate that outweighs the edge it repeats takes that edge's place in its node's
// list, by its own entry, in a node with few edges and in one whose edges are in the index.
TEST(ZandroEdgeTree, OutweighingReversedDuplicateTakesTheRepeatedEdgesPlace)
{
    for (const int n : {12, 600}) {
        G g(4);
        std::vector<CZandroEdge*> stubs;
        for (int i = 0; i < n; ++i)  // across the root's middle line y = 0
            stubs.push_back(g.Line(-9000 + 30 * i, -100, -9000 + 30 * i, 100));
        g.edges->IntersectEdges(false);
        ASSERT_EQ(ListEdges(&g.edges->GetList()), stubs) << n;
        const int k = n / 2;
        const double x = -9000 + 30 * k;
        CZandroEdge* e = new CZandroEdge(g.N(x, 100), g.N(x, -100), false);
        e->SetCount(3);
        EXPECT_TRUE(g.edges->Add(e));
        std::vector<CZandroEdge*> want = stubs;
        want[(std::size_t)k] = e;
        EXPECT_EQ(ListEdges(&g.edges->GetList()), want) << n;
        EXPECT_TRUE(ByOwnEntries(&g.edges->GetList())) << n;
        EXPECT_EQ(e->GetCount(), 2);
        EXPECT_EQ(e->GetTreeNode(), g.edges);
        EXPECT_EQ(g.edges->NumEdges(), n);

        // Found again by its entry: taken out, and a line across the stubs still meets the rest.
        e->SafeDelete();
        want.erase(want.begin() + k);
        EXPECT_EQ(ListEdges(&g.edges->GetList()), want) << n;
        g.Line(x - 105, 50, x + 105, 50);
        EXPECT_TRUE(g.edges->IntersectEdges(false));
        // The 6 stubs within 90 of x cut in two, the line in 7 pieces.
        EXPECT_EQ(g.edges->NumEdges(), n - 1 + 6 + 7) << n;
    }
}

// An intersection step that fails on an edge it could not place leaves that edge queued again,
// by its own entry, for the tree to free with itself.
TEST(ZandroEdgeTree, EdgeAFailedIntersectionCouldNotPlaceIsQueuedAgain)
{
    G small(1, CZandroRect(0, 0, 100, 100));
    CZandroEdge* in = small.Line(10, 10, 90, 90);
    CZandroNode* outA = new CZandroNode(500.0, 500.0);
    CZandroNode* outB = new CZandroNode(600.0, 500.0);
    CZandroEdge* out = new CZandroEdge(outA, outB, false);
    small.edges->AddEdge(out);
    EXPECT_THROW(small.edges->IntersectEdges(false), CZandroException);
    EXPECT_FALSE(in->IsQueued());
    EXPECT_EQ(in->GetTreeNode(), small.edges);
    EXPECT_TRUE(out->IsQueued());
    EXPECT_EQ(ListEdges(small.edges->GetEdgeList(false)), std::vector<CZandroEdge*>{out});
    EXPECT_TRUE(ByOwnEntries(small.edges->GetEdgeList(false)));
    out->SafeDelete();
    EXPECT_TRUE(small.edges->GetEdgeList(false)->IsEmpty());
    delete outA;
    delete outB;
}

namespace {
// The nearest edge to the left by its rule: every edge whose box the shrinking probe line
// meets, a node's own first, then NE, NW, SW, SE; each crossing further right than the last
// taken is taken.
CZandroEdge* ScanLeft(CZandroEdgeTree* t, DP& probe, const DP& point)
{
    CZandroEdge* cand = nullptr;
    for (auto* ln = t->GetList().GetStart(); ln; ln = t->GetList().GetNext(ln))
        if (ln->Obj()->IsClosestEdgeToLeft(probe, point))
            cand = ln->Obj();
    for (CZandroEdgeTree* c : {t->GetNE(), t->GetNW(), t->GetSW(), t->GetSE()})
        if (c && c->SegCross(probe, point))
            if (CZandroEdge* r = ScanLeft(c, probe, point))
                cand = r;
    return cand;
}
}  // namespace

// A long band across the root's middle line: every cap arc and cross line sits in the root, which
// the search reads from the point leftwards. Odd radii put crossings everywhere between whole
// units; long lines along the band and a few wide arcs reach far left of their neighbours.
TEST(ZandroEdgeTree, ClosestEdgeToLeftKeepsTheRuleInACrowdedNode)
{
    G g(6, CZandroRect(-4000000, -400000, 4000000, 400000));
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> jitter(-900, 900), radius(20000, 39999);
    for (int i = 0; i < 400; ++i) {
        const int x = -3600000 + i * 18000 + jitter(rng);
        const int r = radius(rng);
        CZandroNode* top = g.N(x, r);
        CZandroNode* bottom = g.N(x, -r);
        const bool cw = (i & 1) != 0;
        g.edges->AddEdge(new CZandroEdge(top, bottom, DP((double)x, 0.0), true, cw));
        switch (i % 5) {
        case 0:
            g.Line(x + 3000, -30000 + jitter(rng), x + 7000, 30000 + jitter(rng));
            break;
        case 1:
            g.Line(x - 250000, 12345 + i, x + 5000, -23456 - i);  // long and slanted
            break;
        case 2:
            g.Line(x + 1000, 5000 * (i % 7) - 15000, x + 9000, 5000 * (i % 7) - 15000);  // level
            break;
        default:
            break;
        }
    }
    g.edges->IntersectEdges(false);
    ASSERT_GE(g.edges->GetList().GetCount(), 200);  // the crowd is in the root
    const CZandroRect box = g.edges->GetBox();
    int found = 0;
    std::uniform_int_distribution<int> along(-3700000, 3700000), row(-45000, 45000);
    for (int k = 0; k < 3000; ++k) {
        const DP point((double)along(rng), (double)row(rng) + (k % 3 == 0 ? 0.5 : 0.0));
        DP want((double)box.minX, point.y), got = want;
        CZandroEdge* w = ScanLeft(g.edges, want, point);
        CZandroEdge* r = g.edges->ClosestEdgeToLeft(got, point);
        ASSERT_EQ(r, w) << "at " << point.x << ", " << point.y;
        ASSERT_EQ(got.x, want.x);
        found += w ? 1 : 0;
    }
    EXPECT_GT(found, 1000);
}

// A root crowded with lines across its middle line (with strips at 300, listed in the edge index
// at 20,000) loses them from the front of its list, the back and the middle in turn: its slots
// still follow the list, box for box, and the nearest edge to the left of a point is the one the
// rule finds, and the lines left are those still to be taken.
TEST(ZandroEdgeTree, CrowdedNodeKeepsItsSlotsInListOrderAsItLosesEdges)
{
    for (int count : {300, 20000}) {
        SCOPED_TRACE(count);
        G g(6, CZandroRect(-4000000, -400000, 4000000, 400000));
        for (int i = 0; i < count; ++i) {
            const int x = -3800000 + i * (7600000 / count);
            g.Line(x, -3000 - i % 7, x + 40 + i % 3, 3000 + i % 5);
        }
        g.edges->IntersectEdges(false);
        std::vector<CZandroEdge*> left;
        for (auto* ln = g.edges->GetList().GetStart(); ln; ln = g.edges->GetList().GetNext(ln))
            left.push_back(ln->Obj());
        ASSERT_EQ((int)left.size(), count);  // the crowd is in the root
        const CZandroRect box = g.edges->GetBox();
        const int checkEvery = count / 100 + 1;
        for (int taken = 0; !left.empty(); ++taken) {
            const std::size_t at = taken % 3 == 0 ? 0 : taken % 3 == 1 ? left.size() - 1 : left.size() / 2;
            left[at]->SafeDelete();
            left.erase(left.begin() + (std::ptrdiff_t)at);
            if (taken % checkEvery != 0 && !left.empty())
                continue;
            std::vector<CZandroEdge*> slots;
            bool boxesKept = true;
            g.edges->ForEachInSearchOrder([&](const CZandroRect& b, CZandroEdge* e) {
                slots.push_back(e);
                const CZandroRect& want = e->BBox();
                boxesKept = boxesKept && b.minX == want.minX && b.minY == want.minY && b.maxX == want.maxX &&
                            b.maxY == want.maxY;
            });
            ASSERT_EQ(slots, left) << "after " << taken + 1;
            ASSERT_TRUE(boxesKept) << "after " << taken + 1;
            for (int y : {-2000, 0, 2999}) {
                const DP point(3900000.0, (double)y);
                DP want((double)box.minX, point.y), got = want;
                ASSERT_EQ(g.edges->ClosestEdgeToLeft(got, point), ScanLeft(g.edges, want, point));
                ASSERT_EQ(got.x, want.x);
            }
        }
        EXPECT_TRUE(g.edges->GetList().IsEmpty());
    }
}

// A large sparse tree: short lines far apart, chains whose shared ends tie, level lines on the
// probes' rows, arcs, and probes from whole and half units, against the rule on every node.
TEST(ZandroEdgeTree, ClosestEdgeToLeftKeepsTheRuleInASparseTree)
{
    struct Case {
        int seed;
        int lines;
        bool arcs;
    };
    for (const Case& k : {Case{1, 300, false}, Case{2, 1500, false}, Case{3, 600, true}, Case{4, 40, false}}) {
        G g(8, CZandroRect(-4000000, -4000000, 4000000, 4000000));
        std::mt19937 rng(k.seed);
        std::uniform_int_distribution<int> pos(-3900000, 3900000), step(-3000, 3000), row(0, 7);
        for (int i = 0; i < k.lines; ++i) {
            const int x = pos(rng), y = pos(rng) / 1000 * 1000;
            switch (i % 4) {
            case 0:  // a chain of three: its inner ends are shared
                g.Line(x, y, x + step(rng), y + 2000);
                g.Line(x, y, x - 1500, y - 1700);
                break;
            case 1:  // level, on a row other probes use
                g.Line(x, y, x + 2500, y);
                break;
            case 2:
                if (k.arcs) {
                    CZandroNode* a = g.N(x, y);
                    CZandroNode* b = g.N(x, y + 4000);
                    g.edges->AddEdge(new CZandroEdge(a, b, DP((double)x, y + 2000.0), true, (i & 4) != 0));
                    break;
                }
                [[fallthrough]];
            default: {
                // Drawn one by one, last coordinate first: compilers order a call's arguments differently.
                const int y2 = y + 3000 + step(rng), x2 = x + step(rng), y1 = y + row(rng);
                g.Line(x, y1, x2, y2);
            }
            }
        }
        g.edges->IntersectEdges(false);
        const CZandroRect box = g.edges->GetBox();
        int found = 0;
        for (CZandroEdge* e : g.All())
            for (CZandroNode* n : {e->GetStart(), e->GetEnd()})
                for (double dy : {0.0, 0.5}) {
                    const DP point(n->x + 20.0, n->y + dy);
                    DP want((double)box.minX, point.y), got = want;
                    CZandroEdge* w = ScanLeft(g.edges, want, point);
                    CZandroEdge* r = g.edges->ClosestEdgeToLeft(got, point);
                    ASSERT_EQ(r, w) << "seed " << k.seed << " at " << point.x << ", " << point.y;
                    ASSERT_EQ(got.x, want.x);
                    found += w ? 1 : 0;
                }
        EXPECT_GT(found, 0);
    }
}
