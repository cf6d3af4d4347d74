// Pairs of graph edges that meet or stay apart, near and far: the quick answers for edges far
// apart must never hide a crossing, an end within the tolerance or a gap under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroGeom.h"

namespace {
using DP = CZandroDPt;

struct Shape {
    bool arc;
    double x0, y0, x1, y1;  // ends; an arc runs anticlockwise about the origin
};

struct Pair {
    const char* what;
    Shape a, b;
    bool meets;
};

CZandroEdge* Make(CZandroNodeTree* nodes, const Shape& s)
{
    // Nodes of their own: one edge's ends may lie within 10 of the other's.
    CZandroNode* p = nodes->Create(DP(s.x0, s.y0));
    CZandroNode* q = nodes->Create(DP(s.x1, s.y1));
    return s.arc ? new CZandroEdge(p, q, DP(0.0, 0.0), true, false) : new CZandroEdge(p, q, false);
}

// The node tree the pair tests make their nodes in (FreeEdges deletes it).
CZandroNodeTree* NewTestNodes()
{
    return new CZandroNodeTree(2, CZandroRect(-100000, -100000, 100000, 100000), nullptr, nullptr);
}

// Takes two test edges off their nodes and deletes them, then the node tree holding the nodes.
void FreeEdges(CZandroEdge* a, CZandroEdge* b, CZandroNodeTree* nodes)
{
    for (CZandroEdge* x : {a, b}) {
        x->RemoveFromNodes();
        delete x;
    }
    delete nodes;
}

// A line and an arc from the node (5000, 0): the arc about the origin to arcEnd (anticlockwise
// unless cw), the line to lineEnd. Bit 0 of order calls the line's Intersect rather than the
// arc's; bit 1 runs the line, and with reverseArc the arc, towards the node.
struct Meeting {
    int n;  // nodes found
    bool shared;  // the node among them
    DP first;  // the first one's point
    bool lineFar;  // the line's far end among them
};
Meeting MeetFromNode(const DP& arcEnd, bool cw, const DP& lineEnd, int order, bool reverseArc)
{
    const bool swapped = order & 1, reversed = order & 2;
    CZandroNodeTree* nodes = NewTestNodes();
    CZandroNode* o = nodes->Create(DP(5000.0, 0.0));
    CZandroNode* far = nodes->Create(lineEnd);
    CZandroNode* end = nodes->Create(arcEnd);
    CZandroEdge* arc = reversed && reverseArc ? new CZandroEdge(end, o, DP(0.0, 0.0), true, !cw)
                                              : new CZandroEdge(o, end, DP(0.0, 0.0), true, cw);
    CZandroEdge* line = reversed ? new CZandroEdge(far, o, false) : new CZandroEdge(o, far, false);
    CZandroNode* found[6] = {};
    Meeting m;
    m.n = swapped ? line->Intersect(*arc, nodes, found) : arc->Intersect(*line, nodes, found);
    m.shared = std::find(found, found + 6, o) != found + 6;
    m.first = found[0] ? found[0]->GetPt() : DP(0.0, 0.0);
    m.lineFar = std::find(found, found + 6, far) != found + 6;
    FreeEdges(arc, line, nodes);
    return m;
}

std::string Named(const char* what, int order)
{
    return std::string(what) + (order & 1 ? ", swapped" : "") + (order & 2 ? ", reversed" : "");
}
}  // namespace

TEST(ZandroEdge, EdgesFarApartMeetNothingAndNearOnesStillMeet)
{
    const Shape quarter{true, 5000, 0, 0, 5000};
    const Pair cases[] = {
        {"parallel lines 5 apart", {false, 0, 0, 1000, 0}, {false, 200, 5, 900, 5}, true},
        {"parallel lines 30 apart", {false, 0, 0, 1000, 0}, {false, 200, 30, 900, 30}, false},
        {"parallel lines 100 apart", {false, 0, 0, 1000, 0}, {false, 200, 100, 900, 100}, false},
        {"slanted lines 100 apart", {false, 0, 0, 1000, 1000}, {false, 0, 141, 900, 1041}, false},
        {"slanted lines 6 apart", {false, 0, 0, 1000, 1000}, {false, 0, 8, 900, 908}, true},
        {"lines in a row, 5 between", {false, 0, 0, 1000, 0}, {false, 1005, 0, 2000, 0}, true},
        {"lines in a row, 100 between", {false, 0, 0, 1000, 0}, {false, 1100, 0, 2000, 0}, false},
        {"end 5 from a line's middle", {false, 0, 0, 1000, 0}, {false, 500, 5, 500, 800}, true},
        {"end 5 from a slanted line's middle", {false, 0, 0, 1000, 1000}, {false, 496.5, 503.5, -200, 1200}, true},
        {"end 200 from a slanted line's middle", {false, 0, 0, 1000, 1000}, {false, 358.6, 641.4, -200, 1200}, false},
        {"crossing lines", {false, 0, 0, 1000, 1000}, {false, 0, 1000, 1000, 0}, true},
        {"line crossing the arc", quarter, {false, 3000, 3000, 4000, 4000}, true},
        {"line 5 above the arc's top", quarter, {false, -1000, 5005, 1000, 5005}, true},
        {"line 5 past the arc's end", quarter, {false, -5, 4000, -5, 6000}, true},
        {"line 100 past the arc's end", quarter, {false, -100, 4000, -100, 6000}, false},
        {"line 100 below the arc's start", quarter, {false, 4000, -100, 6000, -100}, false},
        {"line 8 below the arc's start", quarter, {false, 4000, -8, 6000, -8}, true},
        {"line 60 outside the arc's middle",
         quarter,
         {false, 3578.2 - 1000, 3578.2 + 1000, 3578.2 + 1000, 3578.2 - 1000},
         false},
        {"line 7 outside the arc's middle",
         quarter,
         {false, 3540.5 - 1000, 3540.5 + 1000, 3540.5 + 1000, 3540.5 - 1000},
         true},
        {"line 51 inside the arc's middle", quarter, {false, 3281.0, 3705.2, 3705.2, 3281.0}, false},
        {"line 6 inside the arc's middle", quarter, {false, 3459.9, 3601.3, 3601.3, 3459.9}, true},
        {"line beside the arc's chord", quarter, {false, 4700, 100, 100, 4700}, false},
        {"line crossing the arc near both ends", quarter, {false, 5000, 30, 30, 5000}, true},
        {"line beyond the arc's start, in a row", quarter, {false, 5000, -100, 5000, -2000}, false},
    };
    for (const Pair& c : cases) {
        for (bool swapped : {false, true}) {
            CZandroNodeTree* nodes = NewTestNodes();
            CZandroEdge* a = Make(nodes, swapped ? c.b : c.a);
            CZandroEdge* b = Make(nodes, swapped ? c.a : c.b);
            const bool far = a->FarFrom(*b);
            CZandroNode* found[6] = {};
            const int n = a->Intersect(*b, nodes, found);
            EXPECT_EQ(n > 0, c.meets) << c.what << (swapped ? ", swapped" : "");
            EXPECT_FALSE(far && n > 0) << c.what << (swapped ? ", swapped" : "");
            // Past the box test (as the slot scan makes it), the same answer.
            if (a->FuzzyBBox().Intersect(b->BBox())) {
                CZandroNode* again[6] = {};
                EXPECT_EQ(a->IntersectMeeting(*b, nodes, again), n) << c.what << (swapped ? ", swapped" : "");
                for (int i = 0; i < 6 && n > 0; ++i)
                    EXPECT_EQ(again[i], found[i]) << c.what << (swapped ? ", swapped" : "") << ", slot " << i;
            }
            FreeEdges(a, b, nodes);
        }
    }
}

// Two lines from one node: they meet there, and also at a far end that comes within 10 of the
// other line, whatever the angle between them.
TEST(ZandroEdge, LinesFromOneNodeMeetThereAndAtEndsNearby)
{
    struct Case {
        const char* what;
        double ax, ay, bx, by;  // far ends; both lines start at the origin
        int meets;  // nodes found, the shared one first
    };
    const Case cases[] = {
        {"right angle", 1000, 0, 0, 1000, 1},
        {"wide angle", 1000, 0, -1000, 10, 1},
        {"narrow angle, far ends 8 apart", 1000, 0, 1000, 8, 3},
        {"narrow angle, far ends 30 apart", 1000, 0, 1000, 30, 1},
        {"short line, its end 6 from the long one", 1000, 0, 20, 6, 2},
        {"opposite ways", 1000, 0, -1000, 0, 1},
        {"opposite ways, nearly in line", 1000, 0, -1000, 0.05, 1},
        {"opposite ways, slanted, nearly in line", 1000, 1000, -1000, -999.99, 1},
        {"opposite ways, both short", 16, 0, -16, 0.01, 1},
        {"opposite ways, both rising a little", 1000, 1.5, -1000, 1, 1},
        {"opposite ways, both rising", 1000, 30, -1000, 30, 1},
        {"one way, one longer", 1000, 0, 500, 0, 2},
    };
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {
            CZandroNodeTree* nodes = NewTestNodes();
            CZandroNode* o = nodes->Create(DP(0.0, 0.0));
            CZandroEdge* a = new CZandroEdge(o, nodes->Create(DP(c.ax, c.ay)), reversed);
            CZandroEdge* b = new CZandroEdge(o, nodes->Create(DP(c.bx, c.by)), false);
            CZandroNode* found[6] = {};
            const int n = a->Intersect(*b, nodes, found);
            EXPECT_EQ(n, c.meets) << c.what << (reversed ? ", reversed" : "");
            EXPECT_EQ(found[0], o) << c.what << (reversed ? ", reversed" : "");
            FreeEdges(a, b, nodes);
        }
    }
}

// Lines from one node whose far ends lie near the other line: after the node come the other
// edge's far end, then the caller's own, as the end checks have always listed them.
TEST(ZandroEdge, LinesFromOneNodeListTheFarEndsNearTheOtherInOrder)
{
    struct Case {
        const char* what;
        double ax, ay, bx, by;  // far ends; both lines start at the origin
        bool aNear, bNear;  // a's far end lies within 10 of b, b's of a
    };
    const Case cases[] = {
        {"narrow angle, far ends 8 apart", 1000, 0, 1000, 8, true, true},
        {"b short, its end 6 from a", 1000, 0, 20, 6, false, true},
        {"a short, its end 6 from b", 20, 6, 1000, 0, true, false},
        {"b past a's end, a's end 9 from b", 1000, 0, 1015, 9, true, false},
        {"opposite ways", 1000, 0, -1000, 0, false, false},
        {"right angle, both short", 12, 0, 0, 12, false, false},
    };
    for (const Case& c : cases) {
        for (int order = 0; order < 4; ++order) {
            const bool swapped = order & 1, reversed = order & 2;
            CZandroNodeTree* nodes = NewTestNodes();
            CZandroNode* o = nodes->Create(DP(0.0, 0.0));
            CZandroNode* af = nodes->Create(DP(c.ax, c.ay));
            CZandroNode* bf = nodes->Create(DP(c.bx, c.by));
            CZandroEdge* a = reversed ? new CZandroEdge(af, o, false) : new CZandroEdge(o, af, false);
            CZandroEdge* b = new CZandroEdge(o, bf, false);
            CZandroNode* found[6] = {};
            const int n = swapped ? b->Intersect(*a, nodes, found) : a->Intersect(*b, nodes, found);
            // The caller's far end is tested against the other edge last.
            CZandroNode* want[6] = {o};
            int k = 1;
            if (swapped ? c.aNear : c.bNear)
                want[k++] = swapped ? af : bf;
            if (swapped ? c.bNear : c.aNear)
                want[k++] = swapped ? bf : af;
            const std::string what = Named(c.what, order);
            EXPECT_EQ(n, k) << what;
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(found[i], want[i]) << what << ", slot " << i;
            FreeEdges(a, b, nodes);
        }
    }
}

// A line from one end of a quarter circle (radius 5000 about the origin, from (5000, 0) round to
// (0, 5000)): they meet at that node, and again only where the line crosses the arc itself.
TEST(ZandroEdge, LineFromAnArcsEndMeetsItThereAndWhereItCrossesTheArc)
{
    struct Case {
        const char* what;
        double x, y;  // the line's far end
        int meets;  // nodes found, the shared one among them
    };
    const Case cases[] = {
        {"out along the radius", 7000, 0, 1},
        {"out at 45 degrees", 6000, 1000, 1},
        {"out, nearly along the tangent", 5100, 1000, 1},
        {"along the tangent, away from the arc", 5000, -2000, 1},
        {"along the tangent, beside the arc", 5000, 2000, 1},
        {"nearly along the tangent, out, away from the arc", 5001, -2000, 1},
        {"nearly along the tangent, in, away from the arc", 4999, -2000, 1},
        {"nearly along the tangent, in, beside the arc", 4999, 2000, 1},
        {"1 in 4000 off the tangent, out, beside the arc", 5000.5, 2000, 1},
        {"1 in 4000 off the tangent, in, beside the arc", 4999.5, 2000, 1},
        {"3 in 1000 off the tangent, in, crossing the arc 30 on", 4994, 2000, 2},
        {"in along the radius, ending inside", 4000, 0, 1},
        {"in, past the centre's foot, ending inside", 1000, -2500, 1},
        {"in, crossing the circle off the arc", 3000, -6000, 1},
        {"in, crossing the arc at (3000, 4000)", 2000, 6000, 2},
        {"in, ending 3 short of the arc", 3001.8, 3997.6, 2},
    };
    for (const Case& c : cases) {
        for (int order = 0; order < 4; ++order) {
            const Meeting m = MeetFromNode(DP(0.0, 5000.0), false, DP(c.x, c.y), order, false);
            EXPECT_EQ(m.n, c.meets) << Named(c.what, order);
            EXPECT_TRUE(m.shared) << Named(c.what, order);
        }
    }
}

// An end past the int range rounds to the range's end, where the fuzzy box of an edge near it
// stops too: such an end within 10 of the edge is found like any other.
TEST(ZandroEdge, EndsPastTheIntRangeMeetEdgesAtItsEnd)
{
    struct Case {
        const char* what;
        double ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
        bool meets;
    };
    const double hi = INT_MAX, lo = INT_MIN;
    const Case cases[] = {
        {"8 past the right end", hi - 1000, 0, hi - 5, 0, hi + 3, 0, hi + 3, 500, true},
        {"35 past the right end", hi - 1000, 0, hi - 30, 0, hi + 5, 0, hi + 5, 500, false},
        {"8 past the left end", lo + 1000, 0, lo + 5, 0, lo - 3, 0, lo - 3, 500, true},
        {"8 past the top", 0, hi - 1000, 0, hi - 5, 0, hi + 3, 500, hi + 3, true},
        {"8 past the bottom", 0, lo + 1000, 0, lo + 5, 0, lo - 3, 500, lo - 3, true},
    };
    for (const Case& c : cases) {
        CZandroNode* ends[4] = {new CZandroNode(c.ax0, c.ay0), new CZandroNode(c.ax1, c.ay1),
                                new CZandroNode(c.bx0, c.by0), new CZandroNode(c.bx1, c.by1)};
        CZandroEdge* a = new CZandroEdge(ends[0], ends[1], false);
        CZandroEdge* b = new CZandroEdge(ends[2], ends[3], false);
        CZandroNode* found[6] = {};
        const int n = a->Intersect(*b, nullptr, found);
        EXPECT_EQ(n > 0, c.meets) << c.what;
        if (c.meets) {
            EXPECT_NE(std::find(found, found + 6, ends[2]), found + 6) << c.what;
        }
        FreeEdges(a, b, nullptr);
        for (CZandroNode* x : ends)
            delete x;
    }
}

// The crossing tests take a line's box for the box of its ends (CZandroRect(s, e)): so it stays
// when the line is made, split and given a new end, within the range where the box is worked
// out the short way and past it.
TEST(ZandroEdge, LineBoxIsItsEndsBoxThroughSplitsAndMovedEnds)
{
    struct Case {
        const char* what;
        DP s, e, mid, moved;
    };
    const Case cases[] = {
        {"small, fractional", DP(0.25, -3.75), DP(1000.5, 17.125), DP(500.0, 7.5), DP(-20.75, 900.5)},
        {"negative, descending", DP(-5000.5, 300.0), DP(-7000.0, -200.25), DP(-6000.0, 50.0), DP(-8000.75, 10.5)},
        {"near 1e9", DP(999999998.5, -999999999.5), DP(1000000003.25, -1000000002.0), DP(1000000001.0, -1000000000.5),
         DP(1000000010.5, -999999990.25)},
        {"past the int range", DP(2147483000.0, 0.0), DP(2147484000.5, 10.0), DP(2147483600.0, 5.0),
         DP(-2147484000.25, -3.5)},
    };
    for (const Case& c : cases) {
        CZandroNode* n[4] = {new CZandroNode(c.s.x, c.s.y), new CZandroNode(c.e.x, c.e.y),
                             new CZandroNode(c.mid.x, c.mid.y), new CZandroNode(c.moved.x, c.moved.y)};
        CZandroEdge* a = new CZandroEdge(n[0], n[1], false);
        const auto endsBox = [](const CZandroEdge* x) {
            return CZandroRect(x->GetStart()->GetPt(), x->GetEnd()->GetPt());
        };
        EXPECT_EQ(a->BBox(), endsBox(a)) << c.what << ", made";
        CZandroEdge* b = a->DoSplit(n[2]);
        EXPECT_EQ(a->BBox(), endsBox(a)) << c.what << ", split, first piece";
        EXPECT_EQ(b->BBox(), endsBox(b)) << c.what << ", split, second piece";
        b->ResetEnd(n[3], 0.0);
        EXPECT_EQ(b->BBox(), endsBox(b)) << c.what << ", end moved";
        FreeEdges(a, b, nullptr);
        for (CZandroNode* x : n)
            delete x;
    }
}

// Two arcs of one circle (radius 5000 about the origin, or about a centre a little off it) from
// one node: they meet there, and also where one runs back over the other; far ends within 10 of
// the other arc are what they meet at instead.
TEST(ZandroEdge, ArcsOfOneCircleFromOneNodeMeetThereAndWhereTheyOverlap)
{
    struct Case {
        const char* what;
        double cx, cy;  // b's centre; a runs anticlockwise about the origin from 0 to 90 degrees
        double to;  // b runs from 90 degrees to here, anticlockwise when over 90
        int meets;  // nodes found
        bool shared;  // the shared node among them
    };
    const double deg = 180.0 / 3.14159265358979323846;
    const Case cases[] = {
        {"the next quarter", 0, 0, 180, 1, true},
        {"on round, its end 30 short of a's start", 0, 0, 360 - 30 / 5000.0 * deg, 1, true},
        {"on round, its end 8 short of a's start", 0, 0, 360 - 8 / 5000.0 * deg, 2, false},
        {"back over half of a", 0, 0, 45, 2, true},
        {"back over all of a and on", 0, 0, -30, 2, true},
        {"the next quarter about a centre 0.5 off", 0.5, 0, 180, 1, true},
        {"back over half of a about a centre 0.5 off", 0.5, 0, 45, 2, true},
    };
    for (const Case& c : cases) {
        for (int order = 0; order < 4; ++order) {
            const bool swapped = order & 1, reversed = order & 2;
            CZandroNodeTree* nodes = NewTestNodes();
            const DP bc(c.cx, c.cy), top(0.0, 5000.0);
            const double r = top.DDist(bc), t = c.to / deg;
            CZandroNode* o = nodes->Create(top);
            CZandroNode* start = nodes->Create(DP(5000.0, 0.0));
            CZandroNode* far = nodes->Create(DP(bc.x + r * std::cos(t), bc.y + r * std::sin(t)));
            CZandroEdge* a = reversed ? new CZandroEdge(o, start, DP(0.0, 0.0), true, true)
                                      : new CZandroEdge(start, o, DP(0.0, 0.0), true, false);
            CZandroEdge* b = new CZandroEdge(o, far, bc, true, c.to < 90);
            CZandroNode* found[6] = {};
            const int n = swapped ? b->Intersect(*a, nodes, found) : a->Intersect(*b, nodes, found);
            const std::string what =
                std::string(c.what) + (swapped ? ", swapped" : "") + (reversed ? ", reversed" : "");
            EXPECT_EQ(n, c.meets) << what;
            EXPECT_EQ(std::find(found, found + 6, o) != found + 6, c.shared) << what;
            FreeEdges(a, b, nodes);
        }
    }
}

// A line from an arc's end just inside the circle (the node 5000 from the centre, the radius
// 5001) along the tangent there crosses the circle about 100 ahead and 100 behind: it meets the
// arc at that node, unless a crossing lies on both the line and the arc or an end lies within 10
// of the other edge, which it then meets instead.
TEST(ZandroEdge, LineAlongTheTangentFromANodeInsideTheCircle)
{
    struct Case {
        const char* what;
        double ax, ay;  // the arc's far end
        bool cw;
        double x, y;  // the line's far end
        int meets;  // nodes found
        bool shared;  // the node in common among them; if not, the node met lies within 10 of m
        double mx = 0, my = 0;
    };
    const Case cases[] = {
        {"a quarter, the line away from it", 0, 5001, false, 5000, -2000, 1, true},
        {"a quarter, the line beside it", 0, 5001, false, 5000, 2000, 1, false, 5000, 100},
        {"a quarter, the line away, ending short of the circle", 0, 5001, false, 5000, -60, 1, true},
        {"a quarter, the line beside, ending within 10 of the arc", 0, 5001, false, 5000, 60, 1, false, 5000, 60},
        {"a quarter, the line away, tilted in", 0, 5001, false, 4999, -2000, 1, true},
        {"a quarter, the line beside, tilted in", 0, 5001, false, 4999, 2000, 1, false, 5000, 102},
        {"a quarter clockwise, the line away", 0, -5001, true, 5000, 2000, 1, true},
        {"a quarter clockwise, the line beside", 0, -5001, true, 5000, -2000, 1, false, 5000, -100},
        {"a half, the line away", -5001, 0, false, 5000, -2000, 1, true},
        {"three quarters, the line away", 0, -5001, false, 5000, -2000, 1, true},
        {"three quarters, the line beside", 0, -5001, false, 5000, 2000, 1, false, 5000, 100},
        {"nearly a whole turn, ending on the line", 5000, -100, false, 5000, -2000, 1, false, 5000, -100},
        {"nearly a whole turn, the line crossing past its end", 5000, -100, false, 4999, -2000, 1, false, 5000, -100},
    };
    for (const Case& c : cases) {
        for (int order = 0; order < 4; ++order) {
            const Meeting m = MeetFromNode(DP(c.ax, c.ay), c.cw, DP(c.x, c.y), order, true);
            EXPECT_EQ(m.n, c.meets) << Named(c.what, order);
            EXPECT_EQ(m.shared, c.shared) << Named(c.what, order);
            if (!c.shared) {
                EXPECT_LE(m.first.DDist(DP(c.mx, c.my)), 10.0) << Named(c.what, order);
            }
        }
    }
}

// A line from an arc's end (the node (5000, 0) on the circle of radius 5000) into the circle on
// the side away from the arc, as a chord to the circle point at `to` degrees, scaled by `reach`
// (under 1 it ends inside the circle, over 1 outside): both crossings of the circle, the one at
// the node and the one at the chord's end, lie off the arc, and the chord is too shallow for its
// middle to leave the tolerance of the circle there, which lies off the arc too. It meets the arc
// at the node alone.
TEST(ZandroEdge, ShallowChordFromAnArcsEndAwayFromItMeetsItThere)
{
    struct Case {
        const char* what;
        double to, reach;
    };
    const Case cases[] = {
        {"224 long, ending 5 outside the circle", -2.567, 229.0 / 224.0},
        {"224 long, ending 5 short of the circle", -2.567, 219.0 / 224.0},
        {"224 long, ending halfway", -2.567, 0.5},
        {"60 long, ending 1 past the circle", -0.6875, 61.0 / 60.0},
        {"600 long, ending 2 past the circle", -6.88, 602.0 / 600.0},
    };
    const double rad = 3.14159265358979323846 / 180.0;
    for (const Case& c : cases) {
        const DP chordEnd(5000.0 * std::cos(c.to * rad), 5000.0 * std::sin(c.to * rad));
        const DP lineEnd(5000.0 + (chordEnd.x - 5000.0) * c.reach, chordEnd.y * c.reach);
        for (const bool cw : {false, true}) {
            // Clockwise the arc runs below the node, so the chord rises above it.
            const DP end = cw ? DP(lineEnd.x, -lineEnd.y) : lineEnd;
            for (const DP& arcEnd : {DP(0.0, 5000.0), DP(-5000.0, 0.0), DP(0.0, -5000.0)}) {
                const DP arcTo = cw ? DP(arcEnd.x, -arcEnd.y) : arcEnd;
                for (int order = 0; order < 4; ++order) {
                    const Meeting m = MeetFromNode(arcTo, cw, end, order, true);
                    const std::string what = Named(c.what, order) + (cw ? ", clockwise" : "") + " to (" +
                        std::to_string(arcTo.x) + ", " + std::to_string(arcTo.y) + ")";
                    EXPECT_EQ(m.n, 1) << what;
                    EXPECT_TRUE(m.shared) << what;
                }
            }
        }
    }
}

// Two arcs of radius 5000 from the node (5000, 0), a about the origin, b about (8000, 4000): the
// circles cross again at (3000, 4000), 53.13 degrees round a's circle and 180 round b's. They meet
// at the node alone unless both arcs run over that second crossing, where they meet too.
TEST(ZandroEdge, ArcsAboutCentresApartFromOneNodeMeetThereAndWhereTheyCrossAgain)
{
    struct Case {
        const char* what;
        double ax, ay;  // a's far end
        bool acw;
        double bDeg;  // b's far end, in degrees round b's centre (the node lies at 233.13)
        bool bcw;
        bool again;  // they meet at (3000, 4000) too
    };
    const Case cases[] = {
        {"a up, b on anticlockwise", 0, 5000, false, 300, false, false},
        {"a up, b back clockwise over the crossing", 0, 5000, false, 120, true, true},
        {"a up, b back clockwise short of the crossing", 0, 5000, false, 200, true, false},
        {"a down, b back clockwise over the crossing", 0, -5000, true, 120, true, false},
        {"a down, b on anticlockwise", 0, -5000, true, 300, false, false},
        {"a up a little, b back clockwise over the crossing", 4000, 3000, false, 120, true, false},
    };
    const double rad = 3.14159265358979323846 / 180.0;
    const DP bc(8000.0, 4000.0), again(3000.0, 4000.0);
    for (const Case& c : cases) {
        for (int order = 0; order < 4; ++order) {
            const bool swapped = order & 1, reversed = order & 2;
            CZandroNodeTree* nodes = NewTestNodes();
            CZandroNode* o = nodes->Create(DP(5000.0, 0.0));
            CZandroNode* af = nodes->Create(DP(c.ax, c.ay));
            CZandroNode* bf =
                nodes->Create(DP(bc.x + 5000.0 * std::cos(c.bDeg * rad), bc.y + 5000.0 * std::sin(c.bDeg * rad)));
            CZandroEdge* a = reversed ? new CZandroEdge(af, o, DP(0.0, 0.0), true, !c.acw)
                                      : new CZandroEdge(o, af, DP(0.0, 0.0), true, c.acw);
            CZandroEdge* b =
                reversed ? new CZandroEdge(bf, o, bc, true, !c.bcw) : new CZandroEdge(o, bf, bc, true, c.bcw);
            CZandroNode* found[6] = {};
            const int n = swapped ? b->Intersect(*a, nodes, found) : a->Intersect(*b, nodes, found);
            const bool atAgain =
                std::any_of(found, found + 6, [&](CZandroNode* x) { return x && x->GetPt().DDist(again) <= 10.0; });
            const std::string what = Named(c.what, order);
            EXPECT_EQ(atAgain, c.again) << what;
            if (!c.again) {
                EXPECT_EQ(n, 1) << what;
                EXPECT_EQ(found[0], o) << what;
            }
            FreeEdges(a, b, nodes);
        }
    }
}

// From the node (5000, 0), a quarter arc (or a short one) about the origin against a line or a
// second arc: a far end within 10 of the other edge is found too, one 11 or more off is not. (Two
// arcs crossing at the node at a narrow angle, one's end near the other, meet at that end alone.)
TEST(ZandroEdge, LineOrArcFromAnArcsEndListsAFarEndNearTheOther)
{
    struct Case {
        const char* what;
        double aTo;  // a's far end, in degrees round the origin
        bool bArc;
        double cx, cy;  // b's centre, for an arc (anticlockwise)
        double bx, by;  // b's far end; for an arc, in degrees round its centre in bx
        bool atNode, aNear, bNear;  // the node found; a's far end lies within 10 of b, b's of a
    };
    const double rad = 3.14159265358979323846 / 180.0;
    const double in9x = 4991 * std::cos(0.6), in9y = 4991 * std::sin(0.6);
    const double in11x = 4989 * std::cos(0.6), in11y = 4989 * std::sin(0.6);
    // A line from the node past the arc's end (0, 5000), k inside it, on out of the circle.
    const auto passing = [](double k) {
        const DP p(-k / std::sqrt(2.0), 5000.0 - k / std::sqrt(2.0));
        return DP(5000.0 + 1.5 * (p.x - 5000.0), 1.5 * p.y);
    };
    const DP by9 = passing(9.0), by11 = passing(11.0);
    // b's circle crosses a's at the node at 0.57 degrees.
    const double cx = 0.24999791667323734, cy = -49.999166670833326;
    const Case cases[] = {
        {"line in, its end 9 inside the arc", 90, false, 0, 0, in9x, in9y, true, false, true},
        {"line in, its end 11 inside the arc", 90, false, 0, 0, in11x, in11y, true, false, false},
        {"line out along the radius", 90, false, 0, 0, 7000, 0, true, false, false},
        {"line past the arc's end 9 off it", 90, false, 0, 0, by9.x, by9.y, true, true, false},
        {"line past the arc's end 11 off it", 90, false, 0, 0, by11.x, by11.y, true, false, false},
        {"arc, its end 9 inside a", 90, true, cx, cy, 10.938208963127744, 0, false, false, true},
        {"arc, its end 11 inside a", 90, true, cx, cy, 13.275179619080374, 0, true, false, false},
        {"arc, its end 13 inside a", 90, true, cx, cy, 15.633411697905023, 0, true, false, false},
    };
    for (const Case& c : cases) {
        for (int order = 0; order < 4; ++order) {
            const bool swapped = order & 1, reversed = order & 2;
            CZandroNodeTree* nodes = NewTestNodes();
            const DP bc(c.cx, c.cy);
            CZandroNode* o = nodes->Create(DP(5000.0, 0.0));
            CZandroNode* af = nodes->Create(DP(5000.0 * std::cos(c.aTo * rad), 5000.0 * std::sin(c.aTo * rad)));
            CZandroNode* bf =
                nodes->Create(c.bArc ? DP(bc.x + 5000.0 * std::cos(c.bx * rad), bc.y + 5000.0 * std::sin(c.bx * rad))
                                     : DP(c.bx, c.by));
            CZandroEdge* a = reversed ? new CZandroEdge(af, o, DP(0.0, 0.0), true, true)
                                      : new CZandroEdge(o, af, DP(0.0, 0.0), true, false);
            CZandroEdge* b = !c.bArc ? new CZandroEdge(o, bf, false)
                : reversed           ? new CZandroEdge(bf, o, bc, true, true)
                                     : new CZandroEdge(o, bf, bc, true, false);
            CZandroNode* found[6] = {};
            const int n = swapped ? b->Intersect(*a, nodes, found) : a->Intersect(*b, nodes, found);
            CZandroNode* want[6] = {};
            int k = 0;
            if (c.atNode)
                want[k++] = o;
            if (c.aNear)
                want[k++] = af;
            if (c.bNear)
                want[k++] = bf;
            const std::string what = Named(c.what, order);
            EXPECT_EQ(n, k) << what;
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(found[i], want[i]) << what << ", slot " << i;
            FreeEdges(a, b, nodes);
        }
    }
}

namespace {
// An arc about (cx, cy) of radius r, anticlockwise from degrees a0 to a1.
struct ArcShape {
    double cx, cy, r, a0, a1;
};

constexpr double kRad = 3.14159265358979323846 / 180.0;

DP OnArc(const ArcShape& s, double deg) { return DP(s.cx + s.r * std::cos(deg * kRad), s.cy + s.r * std::sin(deg * kRad)); }

// The arc on nodes of its own, run clockwise from its far end when reversed.
CZandroEdge* MakeArc(CZandroNodeTree* nodes, const ArcShape& s, bool reversed)
{
    CZandroNode* p = nodes->Create(OnArc(s, s.a0));
    CZandroNode* q = nodes->Create(OnArc(s, s.a1));
    const DP c(s.cx, s.cy);
    return reversed ? new CZandroEdge(q, p, c, true, true) : new CZandroEdge(p, q, c, true, false);
}

// What the exact routines tell of two arcs without a node in common: they cross, an end lies
// within 10 of the other arc, or they come within 10 of each other.
// a an arc, b an arc or a line.
bool MeetByTheExactRoutines(const CZandroEdge& a, const CZandroEdge& b)
{
    const DP as = a.GetStart()->GetPt(), ae = a.GetEnd()->GetPt(), bs = b.GetStart()->GetPt(), be = b.GetEnd()->GetPt();
    DP p1, p2;
    const int crossings = b.IsArc() ? ArcXArc(as, a.GetCenterPt(), ae, a.GetRadius(), a.IsCW(), bs, b.GetCenterPt(), be,
                                              b.GetRadius(), b.IsCW(), p1, p2)
                                    : SegXArc(bs, be, as, a.GetCenterPt(), ae, a.GetRadius(), a.IsCW(), p1, p2);
    if (crossings > 0)
        return true;
    DP cl;
    for (const DP& p : {bs, be})
        if (a.DDist(p, cl) <= 10.0)
            return true;
    for (const DP& p : {as, ae})
        if (b.DDist(p, cl) <= 10.0)
            return true;
    return a.DDist(b, p1, p2) < 10.0;
}

// Intersect asked by either edge (order's first bit) answers as the exact routines do, and those
// as the case says; the edges and nodes are freed.
void ExpectMeetsAsTheExactRoutines(CZandroEdge* a, CZandroEdge* b, CZandroNodeTree* nodes, int order,
                                   const char* name, bool meets)
{
    const bool exact = MeetByTheExactRoutines(*a, *b);
    CZandroNode* found[6] = {};
    const int n = (order & 1) ? b->Intersect(*a, nodes, found) : a->Intersect(*b, nodes, found);
    const std::string what = Named(name, order);
    EXPECT_EQ(exact, meets) << what;
    EXPECT_EQ(n > 0, exact) << what;
    FreeEdges(a, b, nodes);
}
}  // namespace

// Two arcs without a common node whose boxes overlap, g apart across a gap that the sectors'
// bounds tell (along the centres' line, in the radii about a centre, round one circle): near
// ones meet, far ones do not, and each answer is the exact routines' whichever edge asks and
// whichever way the second arc runs.
TEST(ZandroEdge, ArcsApartByTheirSectorsMeetNothingAndNearOnesStillMeet)
{
    struct Case {
        const char* what;
        ArcShape a, b;
        bool meets;
    };
    const double s2 = std::sqrt(2.0);
    // Arcs facing each other along the diagonal, their tips g apart.
    const auto facing = [&](double g) { return ArcShape{(10000 + g) / s2, (10000 + g) / s2, 5000, 145, 305}; };
    const ArcShape tipUp{0, 0, 5000, -35, 125};
    // Most of a circle about the origin, open at the top, and an arc of a circle about
    // (0, -20000) through the origin whose ends lie g inside it.
    const ArcShape open{0, 0, 5000, 100, 440};
    const auto inside = [](double g) {
        const double half = 2.0 * std::asin((5000.0 - g) / 40000.0) / kRad;
        return ArcShape{0, -20000, 20000, 90 - half, 90 + half};
    };
    // An arc after a 100 degree one on the same circle, its start g round from the other's end.
    const ArcShape first{0, 0, 5000, 0, 100};
    const auto after = [](double g) {
        const double gap = 2.0 * std::asin(g / 10000.0) / kRad;
        return ArcShape{0, 0, 5000, 100 + gap, 200};
    };
    const Case cases[] = {
        {"facing tips 5 apart", tipUp, facing(5), true},
        {"facing tips 9 apart", tipUp, facing(9), true},
        {"facing tips 11 apart", tipUp, facing(11), false},
        {"facing tips 30 apart", tipUp, facing(30), false},
        {"facing tips 47 apart", tipUp, facing(47), false},
        {"facing tips 50 apart", tipUp, facing(50), false},
        {"facing tips 200 apart", tipUp, facing(200), false},
        {"facing arcs crossing", tipUp, facing(-40), true},
        {"ends 5 inside the ring", open, inside(5), true},
        {"ends 9 inside the ring", open, inside(9), true},
        {"ends 11 inside the ring", open, inside(11), false},
        {"ends 47 inside the ring", open, inside(47), false},
        {"ends 50 inside the ring", open, inside(50), false},
        {"ends 500 inside the ring", open, inside(500), false},
        {"ends across the ring", open, inside(-30), true},
        {"one circle, overlapping", first, after(-400), true},
        {"one circle, 5 round", first, after(5), true},
        {"one circle, 9 round", first, after(9), true},
        {"one circle, 11 round", first, after(11), false},
        {"one circle, 13 round", first, after(13), false},
        {"one circle, 50 round", first, after(50), false},
        {"centres 7 apart, sweeps apart", {0, 0, 5000, 0, 90}, {5, 5, 5003, 180, 270}, false},
        {"centres 7 apart, sweeps overlapping", {0, 0, 5000, 0, 90}, {5, 5, 5003, 45, 135}, true},
    };
    for (const Case& c : cases) {
        for (int order = 0; order < 4; ++order) {
            const bool reversed = order & 2;
            CZandroNodeTree* nodes = NewTestNodes();
            CZandroEdge* a = MakeArc(nodes, c.a, false);
            CZandroEdge* b = MakeArc(nodes, c.b, reversed);
            ExpectMeetsAsTheExactRoutines(a, b, nodes, order, c.what, c.meets);
        }
    }
}

// Arcs about one centre whose sweeps overlap, g apart in radius (the inner one's sweep within
// the outer's, or past its ends): they meet within 10 and not beyond, as the exact routines
// tell, whatever the bounds that part the rings on the way.
TEST(ZandroEdge, ArcsAboutOneCentreMeetWithinTheDistanceOf10)
{
    const ArcShape outer{0, 0, 5000, 20, 160};
    for (const double g : {5.0, 9.5, 10.5, 12.0, 20.0, 31.0, 33.0, 40.0, 50.0, 400.0})
        for (const bool within : {true, false})
            for (int order = 0; order < 4; ++order) {
                const bool swapped = order & 1, reversed = order & 2;
                const ArcShape inner{0, 0, 5000 - g, within ? 40.0 : 0.0, within ? 140.0 : 180.0};
                CZandroNodeTree* nodes = NewTestNodes();
                CZandroEdge* a = MakeArc(nodes, outer, false);
                CZandroEdge* b = MakeArc(nodes, inner, reversed);
                const bool exact = MeetByTheExactRoutines(*a, *b);
                CZandroNode* found[6] = {};
                const int n = swapped ? b->Intersect(*a, nodes, found) : a->Intersect(*b, nodes, found);
                const std::string what = Named(within ? "within" : "past the ends", order) + " " + std::to_string(g);
                EXPECT_EQ(exact, g < 10.0) << what;
                EXPECT_EQ(n > 0, exact) << what;
                FreeEdges(a, b, nodes);
            }
}

// A line beside a 30 degree arc (radius 5000 about the origin, round 30 to 60 degrees) that does
// not cross it, g out from (or in from, g below 0) the circle along the tangent at the arc's
// middle (600 long outside, 80 inside, where the circle bends towards its ends), or in a row with
// the radius there, starting g out: it meets the arc when its distance is under 10, and each
// answer is the exact routines' whichever edge asks and whichever way the line runs. Past 12 the
// distance is left out as the arc's sector is apart from the line.
TEST(ZandroEdge, LineBesideAnArcMeetsItWithinTheDistanceOf10)
{
    const ArcShape arc{0, 0, 5000, 30, 60};
    const DP mid = OnArc(arc, 45), out(std::sqrt(0.5), std::sqrt(0.5)), along(-std::sqrt(0.5), std::sqrt(0.5));
    const auto beside = [&](double g) {
        const DP m = mid + DP(out.x * g, out.y * g);
        const double h = g > 0.0 ? 300.0 : 40.0;
        return Shape{false, m.x - along.x * h, m.y - along.y * h, m.x + along.x * h, m.y + along.y * h};
    };
    const auto inRow = [&](double g) {
        const DP p = mid + DP(out.x * g, out.y * g), q = mid + DP(out.x * (g + 600), out.y * (g + 600));
        return Shape{false, p.x, p.y, q.x, q.y};
    };
    struct Case {
        const char* what;
        Shape line;
        bool meets;
    };
    const Case cases[] = {
        {"beside, 9.5 out", beside(9.5), true},     {"beside, 10.5 out", beside(10.5), false},
        {"beside, 11.9 out", beside(11.9), false},  {"beside, 12.1 out", beside(12.1), false},
        {"beside, 13 out", beside(13), false},      {"beside, 30 out", beside(30), false},
        {"beside, 9.5 in", beside(-9.5), true},     {"beside, 10.5 in", beside(-10.5), false},
        {"beside, 11.9 in", beside(-11.9), false},  {"beside, 12.1 in", beside(-12.1), false},
        {"beside, 13 in", beside(-13), false},      {"in a row, 9.5 out", inRow(9.5), true},
        {"in a row, 10.5 out", inRow(10.5), false}, {"in a row, 11.9 out", inRow(11.9), false},
        {"in a row, 12.1 out", inRow(12.1), false}, {"in a row, 13 out", inRow(13), false},
    };
    for (const Case& c : cases) {
        for (int order = 0; order < 4; ++order) {
            const bool reversed = order & 2;
            CZandroNodeTree* nodes = NewTestNodes();
            CZandroEdge* a = MakeArc(nodes, arc, false);
            const Shape& l = c.line;
            CZandroEdge* b = Make(nodes, reversed ? Shape{false, l.x1, l.y1, l.x0, l.y0} : l);
            ExpectMeetsAsTheExactRoutines(a, b, nodes, order, c.what, c.meets);
        }
    }
}

// A line from an arc's end whose far end lies within 12 of the circle: behind the radius through
// the node it is as far from the arc as from the node, so only the node is found; just past that
// radius, on the sweep, within 10 of the arc, it is found. The same for the arc's far end behind
// the node along the line.
TEST(ZandroEdge, FarEndsBehindTheNodeStayClearAndOnesJustPastItAreFound)
{
    struct Case {
        const char* what;
        DP arcEnd;
        double deg, rad;  // the line's far end, round the origin
        bool behind;  // only the node is found, else the line's far end is among those found
    };
    const Case cases[] = {
        {"5 inside the circle, on the sweep", DP(0, 5000), 0.5, 4995, false},
        {"5 inside the circle, behind the node", DP(0, 5000), -0.5, 4995, true},
        {"5 outside the circle, on the sweep", DP(0, 5000), 0.5, 5005, false},
        {"5 outside the circle, behind the node", DP(0, 5000), -0.5, 5005, true},
        {"9 inside the circle, behind the node, half a turn", DP(-5000, 0), -0.3, 4991, true},
        {"9 inside the circle, on the sweep, half a turn", DP(-5000, 0), 0.3, 4991, false},
        {"the arc's end on the line behind the node", DP(-5000, 0), 0.0, 8000, true},
    };
    for (const Case& c : cases) {
        for (int order = 0; order < 4; ++order) {
            const DP lineEnd(c.rad * std::cos(c.deg * kRad), c.rad * std::sin(c.deg * kRad));
            const Meeting m = MeetFromNode(c.arcEnd, false, lineEnd, order, true);
            const std::string what = Named(c.what, order);
            EXPECT_EQ(m.lineFar, !c.behind) << what;
            if (c.behind) {
                EXPECT_EQ(m.n, 1) << what;
                EXPECT_TRUE(m.shared) << what;
            }
        }
    }
}

// An end of one edge lies near another edge it does not reach: listed when it comes within 10
// of the edge, not when it lies farther, just past 10 or past 11, off a line's middle, beyond its
// end, in an arc's sweep on either side of the circle or beyond the arc's end (where the other
// edge's end comes as near and is listed with it).
TEST(ZandroEdge, AnEndNearAnotherEdgeIsListedWithin10AndNotBeyond)
{
    struct Case {
        const char* what;
        Shape a;
        DP end, away;  // b runs from end (the end tested) to away
        bool near;
        bool atEnd = false;  // end lies near a's end, which then lies as near b and is listed too
    };
    const Shape flat{false, 0, 0, 1000, 0}, slant{false, 0, 0, 1000, 700}, quarter{true, 5000, 0, 0, 5000};
    // The slanted line's unit normal, and points along the radius to (3000, 4000) on the arc.
    const double nl = std::sqrt(1000.0 * 1000.0 + 700.0 * 700.0), nx = -700.0 / nl, ny = 1000.0 / nl;
    const auto off = [&](double d) { return DP(500.0 + d * nx, 350.0 + d * ny); };
    const auto radial = [](double r) { return DP(0.6 * r, 0.8 * r); };
    std::vector<Case> cases;
    for (double d : {9.0, 10.0, 10.01, 10.5, 11.0, 11.01, 12.0, 40.0}) {
        cases.push_back({"off a line's middle", flat, DP(500.0, d), DP(500.0, d + 800.0), d <= 10.0});
        cases.push_back({"off a slanted line's middle", slant, off(d), off(d + 800), d <= 10.0});
        cases.push_back({"inside the arc", quarter, radial(5000.0 - d), radial(4000.0 - d), d <= 10.0});
        cases.push_back({"outside the arc", quarter, radial(5000.0 + d), radial(6000.0 + d), d <= 10.0});
    }
    for (double d : {6.0, 10.0, 10.5, 11.5}) {
        // In a row with a line, and off its end across: the end's distance, not the carrier's.
        cases.push_back(
            {"in a row past a line's end", flat, DP(1000.0 + d, 0.0), DP(1800.0 + d, 0.0), d <= 10.0, true});
        cases.push_back({"off a line's end across", flat, DP(1000.0 + d * 0.6, d * 0.8), DP(1000.0 + d * 0.6, 800.0),
                         d <= 10.0, true});
    }
    // Beyond the arc's start, near its circle: the distance to that end decides.
    cases.push_back({"beyond the arc's start, 7.6 from it", quarter, DP(5003.0, -7.0), DP(5003.0, -800.0), true, true});
    cases.push_back({"beyond the arc's start, 12.8 from it", quarter, DP(4990.0, -8.0), DP(4990.0, -800.0), false});
    cases.push_back({"beyond the arc's start, 15.8 from it", quarter, DP(4985.0, -5.0), DP(4985.0, -800.0), false});
    cases.push_back({"at the arc's centre", quarter, DP(0.0, 0.0), DP(-800.0, -800.0), false});
    for (const Case& c : cases) {
        for (bool swapped : {false, true}) {
            CZandroNodeTree* nodes = NewTestNodes();
            CZandroEdge* a = Make(nodes, c.a);
            CZandroNode* end = nodes->Create(c.end);
            CZandroEdge* b = new CZandroEdge(end, nodes->Create(c.away), false);
            CZandroNode* found[6] = {};
            const int n = swapped ? b->Intersect(*a, nodes, found) : a->Intersect(*b, nodes, found);
            const std::string what = std::string(c.what) + ", end " + std::to_string(c.end.x) + " " +
                std::to_string(c.end.y) + (swapped ? ", swapped" : "");
            EXPECT_EQ(n, !c.near ? 0 : c.atEnd ? 2 : 1) << what;
            EXPECT_EQ(std::find(found, found + 6, end) != found + 6, c.near) << what;
            FreeEdges(a, b, nodes);
        }
    }
}

// The graph's crossing scan reads only the first n entries of found after Intersect returns n:
// the nodes found come first, each once, and the rest stay empty, for pairs that meet nowhere,
// at a corner, once, twice and more, with or without a node in common.
TEST(ZandroEdge, IntersectListsTheNodesItFindsFirstAndLeavesTheRestEmpty)
{
    struct Listing {
        const char* what;
        Shape a, b;
        bool sharedStart;  // b starts at a's start node (b's own start point is not used)
        int least;  // at least this many nodes found
    };
    const Shape quarter{true, 5000, 0, 0, 5000};
    const Listing cases[] = {
        {"lines far apart", {false, 0, 0, 1000, 0}, {false, 0, 500, 1000, 500}, false, 0},
        {"crossing lines", {false, 0, 0, 1000, 1000}, {false, 0, 1000, 1000, 0}, false, 1},
        {"lines overlapping in a row", {false, 0, 0, 1000, 0}, {false, 500, 0, 1500, 0}, false, 2},
        {"line crossing with both ends near", {false, 0, 0, 1000, 0}, {false, 100, 5, 900, -5}, false, 3},
        {"line crossing the arc twice", quarter, {false, 5500, 1000, 1000, 5500}, false, 2},
        {"line crossing the arc once", quarter, {false, 3000, 3000, 4000, 4000}, false, 1},
        {"corner of two lines", {false, 0, 0, 1000, 0}, {false, 0, 0, 0, 1000}, true, 1},
        {"lines from one node, far end near", {false, 0, 0, 1000, 0}, {false, 0, 0, 995, 6}, true, 2},
        {"arc and line from one node", quarter, {false, 0, 0, 5000, -1000}, true, 1},
        {"arc and line from one node crossing it", quarter, {false, 0, 0, 1000, 5500}, true, 2},
    };
    int most = 0;
    for (const Listing& c : cases) {
        for (bool swapped : {false, true}) {
            CZandroNodeTree* nodes = NewTestNodes();
            CZandroEdge* a = Make(nodes, c.a);
            CZandroEdge* b = nullptr;
            if (c.sharedStart)
                b = new CZandroEdge(a->GetStart(), nodes->Create(DP(c.b.x1, c.b.y1)), false);
            else
                b = Make(nodes, c.b);
            CZandroNode* found[6] = {};
            const int n = swapped ? b->Intersect(*a, nodes, found) : a->Intersect(*b, nodes, found);
            const std::string what = std::string(c.what) + (swapped ? ", swapped" : "");
            ASSERT_GE(n, 0) << what;
            ASSERT_LE(n, 6) << what;
            EXPECT_GE(n, c.least) << what;
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(found[k] != nullptr, k < n) << what << ", entry " << k;
            for (int k = 0; k < n; ++k)
                for (int j = 0; j < k; ++j)
                    EXPECT_NE(found[j], found[k]) << what << ", entries " << j << " and " << k;
            most = std::max(most, n);
            FreeEdges(a, b, nodes);
        }
    }
    // The table reaches past one and two nodes a pair.
    EXPECT_GE(most, 3);
}

// Two edges from one node, as neighbours along a contour meet. The scan's answer -1 tells that
// they meet only at that node (in found[0]): it stands for IntersectMeeting's one node, that
// node, and every other answer is IntersectMeeting's own, with the same nodes.
TEST(ZandroEdge, MeetingOnlyAtTheSharedNodeIsToldApartFromOtherMeetings)
{
    struct FromNode {
        const char* what;
        bool aArc, bArc;  // arcs run anticlockwise about the origin, lines straight
        double ax, ay, bx, by;  // far ends; both edges leave the node (5000, 0)
        int meets;  // 0: only the shared node, told as such; 1: only it, found the long way; 2: more
    };
    const FromNode cases[] = {
        {"corner of two lines", false, false, 5000, 3000, 8000, 0, 0},
        {"lines nearly in line", false, false, 2000, 0, 8000, 0.05, 0},
        {"lines at a slight angle", false, false, 2000, 0, 8000, 1, 1},
        {"lines at a narrow angle, far ends near", false, false, 8000, 0, 8000, 8, 2},
        {"arc and the line along its tangent", true, false, 0, 5000, 5000, -3000, 0},
        {"arc and a line leaving the circle", true, false, 0, 5000, 8000, 1000, 0},
        {"arc and a line crossing it again", true, false, 0, 5000, -1000, 7000, 2},
        {"arc and a line ending near it", true, false, 0, 5000, 3540, 3540, 2},
        {"arcs of one circle", true, true, 0, 5000, 0, -5000, 0},
    };
    for (const FromNode& c : cases) {
        for (int order = 0; order < 4; ++order) {
            const bool swapped = order & 1, reversed = order & 2;
            CZandroNodeTree* nodes = NewTestNodes();
            CZandroNode* o = nodes->Create(DP(5000.0, 0.0));
            CZandroNode* af = nodes->Create(DP(c.ax, c.ay));
            CZandroNode* bf = nodes->Create(DP(c.bx, c.by));
            // An arc to a far end below the node runs from there to the node, anticlockwise.
            const auto make = [&](bool arc, CZandroNode* far) {
                if (arc)
                    return far->GetPt().y < 0.0 ? new CZandroEdge(far, o, DP(0.0, 0.0), true, false)
                                                : new CZandroEdge(o, far, DP(0.0, 0.0), true, false);
                return new CZandroEdge(o, far, reversed);
            };
            CZandroEdge* a = make(c.aArc, af);
            CZandroEdge* b = make(c.bArc, bf);
            CZandroEdge* x = swapped ? b : a;
            CZandroEdge* y = swapped ? a : b;
            const std::string what = Named(c.what, order);
            ASSERT_TRUE(x->FuzzyBBox().Intersect(y->BBox())) << what;
            CZandroNode* const junk = af;
            CZandroNode* whole[6] = {junk, junk, junk, junk, junk, junk};
            CZandroNode* scan[6] = {junk, junk, junk, junk, junk, junk};
            const int n = x->IntersectMeeting(*y, nodes, whole);
            const int k = x->IntersectMeetingOrShared(*y, nodes, scan);
            EXPECT_EQ(k < 0, c.meets == 0) << what;
            if (k < 0) {
                EXPECT_EQ(k, -1) << what;
                EXPECT_EQ(n, 1) << what;
                EXPECT_EQ(scan[0], o) << what;
                EXPECT_EQ(whole[0], o) << what;
                for (int i = 1; i < 6; ++i)
                    EXPECT_EQ(whole[i], nullptr) << what << ", entry " << i;
            } else {
                EXPECT_EQ(k, n) << what;
                EXPECT_GT(n, 0) << what;
                for (int i = 0; i < 6; ++i)
                    EXPECT_EQ(scan[i], whole[i]) << what << ", entry " << i;
                // Beside the shared node, a crossing or a far end.
                EXPECT_EQ(std::any_of(whole, whole + n, [o](const CZandroNode* m) { return m != o; }), c.meets == 2)
                    << what;
            }
            FreeEdges(a, b, nodes);
        }
    }
}
