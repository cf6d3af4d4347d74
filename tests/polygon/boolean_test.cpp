// Boolean operations of polygon lists: merge, subtract, intersection, exclusive or, invert
// and mixed polarity.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "libs/polygon/ZandroPoly.h"

namespace {
// Returns a new polygon that no test deletes itself: it is handed to a list. With neg set it
// becomes a clear polygon, which matters only to the merges that look at polarity.
CZandroPoly* Sq(int x0, int y0, int x1, int y1, bool neg = false)
{
    CZandroPoly* p = new CZandroPoly(CZandroRect(x0, y0, x1, y1));
    p->SetNeg(neg);
    return p;
}

// Keeps the polygons in the order written, which MergeMixed depends on. The caller owns the
// returned list and wraps it in a unique_ptr.
CZandroPolyList* ListOf(std::initializer_list<CZandroPoly*> polys)
{
    auto* l = new CZandroPolyList;
    for (CZandroPoly* p : polys)
        l->Add(p);
    return l;
}

// Sum of the outline edges; a shared edge that survived would add a fifth and sixth edge.
int OutlineEdges(const CZandroPoly* p) { return p && p->GetOutline() ? p->GetOutline()->NumEdges() : 0; }
}  // namespace

TEST(ZandroBoolean, MergeOfTwoAdjacentSquaresDropsTheSharedEdge)
{
    std::unique_ptr<CZandroPolyList> l(ListOf({Sq(0, 0, 1000, 1000), Sq(1000, 0, 2000, 1000)}));
    std::unique_ptr<CZandroPolyList> m(l->Merge(3));
    ASSERT_EQ(m->NumPolys(), 1);
    EXPECT_DOUBLE_EQ(m->Area(), 2000000.0);
    const CZandroPoly* p = m->GetFirstPoly();
    EXPECT_EQ(p->NumVoids(), 0);
    // No edge of the result runs along x = 1000 inside the rectangle.
    for (auto* n = p->GetOutline()->GetFirst(); n; n = p->GetOutline()->GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        EXPECT_FALSE(e->GetStart().x == 1000 && e->GetEnd().x == 1000);
    }
    // Four sides are enough, but the points (1000, 0) and (1000, 1000) may stay as colinear
    // vertices that cut the bottom and top sides in two, giving 4 + 2 = 6 edges.
    EXPECT_GE(OutlineEdges(p), 4);
    EXPECT_LE(OutlineEdges(p), 6);
}

TEST(ZandroBoolean, MergeOfEmptyListIsEmpty)
{
    CZandroPolyList l;
    std::unique_ptr<CZandroPolyList> m(l.Merge(3));
    // An empty input must give an empty list, not null, so callers may use the result without a
    // check.
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->IsEmpty());
}

TEST(ZandroBoolean, XorOfOverlappingSquares)
{
    std::unique_ptr<CZandroPolyList> a(ListOf({Sq(0, 0, 1000, 1000)}));
    std::unique_ptr<CZandroPolyList> b(ListOf({Sq(500, 500, 1500, 1500)}));
    std::unique_ptr<CZandroPolyList> x(a->XOR(b.get(), 3));
    // The squares overlap in 500 x 500 = 250000, which drops out of both: 2 x (1000000 - 250000) =
    // 1500000.
    EXPECT_NEAR(x->Area(), 1500000.0, 1.0);
    // Null other: the list's own area.
    std::unique_ptr<CZandroPolyList> self(a->XOR(static_cast<const CZandroPolyList*>(nullptr), 3));
    EXPECT_NEAR(self->Area(), 1000000.0, 1.0);
    // The polygon form agrees.
    CZandroPoly q(CZandroRect(500, 500, 1500, 1500));
    std::unique_ptr<CZandroPolyList> xp(a->XOR(&q, 3));
    EXPECT_NEAR(xp->Area(), 1500000.0, 1.0);
}

TEST(ZandroBoolean, SubtractFromItselfIsEmptyAndNullGivesCopy)
{
    std::unique_ptr<CZandroPolyList> a(ListOf({Sq(0, 0, 1000, 1000), Sq(3000, 0, 4000, 500)}));
    // The same list serves as both operands, so the operation must not change its input while
    // reading it. The next call uses the list again and still expects both polygons, 1000000 +
    // 500000.
    std::unique_ptr<CZandroPolyList> s(a->Subtract(a.get(), 3));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsEmpty());
    // The cast picks the list overload; a bare nullptr would fit the polygon overload as well.
    std::unique_ptr<CZandroPolyList> c(a->Subtract(static_cast<const CZandroPolyList*>(nullptr), 3));
    EXPECT_EQ(c->NumPolys(), 2);
    EXPECT_NEAR(c->Area(), 1500000.0, 1.0);
}

TEST(ZandroBoolean, SubtractHalfAndRectangleForm)
{
    std::unique_ptr<CZandroPolyList> a(ListOf({Sq(0, 0, 1000, 1000)}));
    // Reaches past the square above, below and to the right, so only its left side at x = 500
    // cuts, leaving 500 x 1000.
    CZandroPoly right(CZandroRect(500, -100, 1500, 1100));
    std::unique_ptr<CZandroPolyList> s(a->Subtract(&right, 3));
    ASSERT_EQ(s->NumPolys(), 1);
    EXPECT_NEAR(s->Area(), 500000.0, 1.0);
    // Rectangle minus the list: the square becomes a void.
    std::unique_ptr<CZandroPolyList> r(a->Subtract(CZandroRect(-1000, -1000, 2000, 2000), 3));
    ASSERT_EQ(r->NumPolys(), 1);
    EXPECT_EQ(r->GetFirstPoly()->NumVoids(), 1);
    EXPECT_NEAR(r->Area(), 9000000.0 - 1000000.0, 1.0);
}

TEST(ZandroBoolean, IntersectionForms)
{
    std::unique_ptr<CZandroPolyList> a(ListOf({Sq(0, 0, 1000, 1000)}));
    std::unique_ptr<CZandroPolyList> b(ListOf({Sq(500, 500, 1500, 1500)}));
    std::unique_ptr<CZandroPolyList> i(a->Intersection(b.get(), 3));
    EXPECT_NEAR(i->Area(), 250000.0, 1.0);
    std::unique_ptr<CZandroPolyList> far(ListOf({Sq(5000, 5000, 6000, 6000)}));
    std::unique_ptr<CZandroPolyList> none(a->Intersection(far.get(), 3));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->IsEmpty());
    CZandroPoly apart(CZandroRect(5000, 5000, 6000, 6000));
    // Without any overlap the polygon form returns null, where the list form above returns an
    // empty list. Callers of this form must test the pointer.
    EXPECT_EQ(a->Intersection(&apart, 3), nullptr);
    CZandroPoly over(CZandroRect(500, 500, 1500, 1500));
    std::unique_ptr<CZandroPolyList> ip(a->Intersection(&over, 3));
    ASSERT_TRUE(ip);
    EXPECT_NEAR(ip->Area(), 250000.0, 1.0);
}

TEST(ZandroBoolean, SquareWithHoleAndIslandInsideTheHole)
{
    CZandroPoly* frame = Sq(0, 0, 3000, 3000);
    CZandroPEdgeList* hole = new CZandroPEdgeList;
    // The hole turns against the counter-clockwise direction that outlines have.
    const CZandroPt pts[4] = {{1000, 1000}, {1000, 2000}, {2000, 2000}, {2000, 1000}};  // clockwise
    delete hole;
    hole = new CZandroPEdgeList(pts, 4);
    frame->AddVoid(hole);
    std::unique_ptr<CZandroPolyList> l(ListOf({frame}));
    std::unique_ptr<CZandroPolyList> m(l->Merge(3));
    ASSERT_EQ(m->NumPolys(), 1);
    EXPECT_EQ(m->GetFirstPoly()->NumVoids(), 1);
    EXPECT_NEAR(m->Area(), 8000000.0, 1.0);

    // An island in the hole stays a polygon of its own.
    l->Add(Sq(1300, 1300, 1700, 1700));
    // Merging the same list a second time works because the first merge returned a new list and
    // left its input whole.
    std::unique_ptr<CZandroPolyList> m2(l->Merge(3));
    ASSERT_EQ(m2->NumPolys(), 2);
    int voids = 0;
    // Voids are summed over both polygons, so the test does not depend on the order in which frame
    // and island come out.
    for (auto* n = m2->GetFirst(); n; n = m2->GetNext(n))
        voids += n->Obj()->NumVoids();
    EXPECT_EQ(voids, 1);
    EXPECT_NEAR(m2->Area(), 8000000.0 + 160000.0, 1.0);
}

TEST(ZandroBoolean, InvertWithMarginZero)
{
    std::unique_ptr<CZandroPolyList> a(ListOf({Sq(0, 0, 1000, 1000)}));
    std::unique_ptr<CZandroPolyList> inv(a->Invert(0, 3));
    ASSERT_EQ(inv->NumPolys(), 1);
    EXPECT_EQ(inv->GetFirstPoly()->NumVoids(), 1);
    // Even with margin 0 the field around the square extends past it, so the square can become a
    // void: 1960000 - 1000000 = 960000.
    EXPECT_NEAR(inv->Area(), 1400.0 * 1400.0 - 1000000.0, 1.0);
}

TEST(ZandroBoolean, MergeMixedAppliesClearPolygonsToEarlierDarkOnly)
{
    // clear, dark, clear, dark
    std::unique_ptr<CZandroPolyList> l(ListOf(
        {Sq(0, 0, 4000, 1000, true), Sq(0, 0, 2000, 1000), Sq(500, 0, 1500, 1000, true), Sq(1000, 0, 3000, 1000)}));
    // The first clear polygon has nothing before it and so removes nothing; applied to the whole
    // list, it would wipe out everything.
    std::unique_ptr<CZandroPolyList> m(l->MergeMixed(3));
    // Dark 0..2000 with 500..1500 cleared, then 1000..3000 added whole: 0..500 and 1000..3000.
    EXPECT_NEAR(m->Area(), 500000.0 + 2000000.0, 1.0);
    EXPECT_EQ(m->NumPolys(), 2);
    std::unique_ptr<CZandroPolyList> mp(l->MergePolys(3));
    // MergePolys must respect polarity too: a plain union of the two dark polygons would cover
    // 0..3000, an area of 3000000.
    EXPECT_NEAR(mp->Area(), 2500000.0, 1.0);
}

TEST(ZandroBoolean, CirclesAndArcsMergeByArea)
{
    std::unique_ptr<CZandroPolyList> l(
        ListOf({new CZandroPoly(CZandroPt(0, 0), 1000, 0), new CZandroPoly(CZandroPt(5000, 0), 1000, 0)}));
    std::unique_ptr<CZandroPolyList> m(l->Merge(3));
    ASSERT_EQ(m->NumPolys(), 2);
    // The tolerance is tight enough to demand true arcs. A disc turned into 36 chords would lose
    // about 15900 of its area.
    EXPECT_NEAR(m->Area(), 2.0 * 3.14159265358979 * 1e6, 50.0);
}

TEST(ZandroBoolean, PolygonWithoutOutlineIsHarmless)
{
    // A disc of radius 0 from a drill leaves its polygon without an outline.
    CZandroPoly* empty = new CZandroPoly;
    std::unique_ptr<CZandroPolyList> l(ListOf({Sq(0, 0, 1000, 1000)}));
    // The list now holds this polygon, yet the test goes on using the pointer, so the merge and
    // subtraction below must leave their inputs alive.
    l->GetList().Add(empty);
    EXPECT_NEAR(l->Area(), 1000000.0, 1.0);
    std::unique_ptr<CZandroPolyList> m(l->Merge(3));
    EXPECT_NEAR(m->Area(), 1000000.0, 1.0);
    std::unique_ptr<CZandroPolyList> s(l->Subtract(empty, 3));
    EXPECT_NEAR(s->Area(), 1000000.0, 1.0);
    EXPECT_EQ(l->Intersection(empty, 3), nullptr);
    CZandroPt q;
    // With no outline to measure, the distance is huge, so a search for the nearest polygon will
    // not pick this one.
    EXPECT_GT(empty->DDist(CZandroPt(0, 0), q), 1e300);
    EXPECT_FALSE(empty->PointInPoly(&q));
    EXPECT_EQ(empty->Size(-100), nullptr);
    EXPECT_EQ(empty->GetPtIn().x, 0);
}

TEST(ZandroBoolean, BuildPolyLoopsClosesRawEdges)
{
    CZandroPolyList l(3, CZandroRect(-1000, -1000, 3000, 3000));
    const CZandroPt pts[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    CZandroPEdgeList sq(pts, 4);
    CZandroPolyList::ContourList loops;
    l.BuildPolyLoops(&sq, loops, false);
    ASSERT_EQ(loops.GetCount(), 1);
    EXPECT_NEAR(std::fabs(loops.GetStart()->Obj()->Area()), 1000000.0, 1.0);
    EXPECT_FALSE(loops.GetStart()->Obj()->IsCW());
    // The loops found are the caller's to free.
    loops.DeleteAll();
}

// Loops nested three deep beside a fourth. From raw edges a loop's direction follows the
// parity of the loops that hold it; from a resolved graph, whether any loop holds it.
TEST(ZandroBoolean, LoopDirectionsFollowNesting)
{
    // Hides the helper function of the same name within this test.
    struct Sq {
        int x0, y0, x1, y1;
        int holders;
    };
    // The last number counts the squares around each one. The third, with 2, tells the two ways
    // apart: even parity makes it counter-clockwise from raw edges, while being held at all makes
    // it clockwise from a resolved graph.
    const Sq squares[] = {
        {0, 0, 3000, 3000, 0}, {500, 500, 2500, 2500, 1}, {1000, 1000, 2000, 2000, 2}, {4000, 0, 5000, 1000, 0}};
    for (bool raw : {true, false}) {
        SCOPED_TRACE(raw ? "raw edges" : "resolved graph");
        CZandroPolyList l(4, CZandroRect(-1000, -1000, 6000, 4000));
        for (const Sq& s : squares) {
            const CZandroPt c[4] = {{s.x0, s.y0}, {s.x1, s.y0}, {s.x1, s.y1}, {s.x0, s.y1}};
            // At i = 3 the index wraps to corner 0, which closes the square.
            for (int i = 0; i < 4; ++i)
                l.AddEdge(new CZandroEdge(l.FindOrCreateTol(CZandroDPt(c[i])),
                                          l.FindOrCreateTol(CZandroDPt(c[(i + 1) % 4])), false));
        }
        CZandroPolyList::ContourList loops;
        if (raw) {
            l.BuildPolyLoops(loops, false);
        } else {
            // The edges must be resolved against each other before loops are read from the graph.
            l.IntersectEdges(true);
            l.TreePolysToEdges(loops, false);
        }
        ASSERT_EQ(loops.GetCount(), 4);
        for (auto* n = loops.GetStart(); n; n = loops.GetNext(n)) {
            // Loops may come in any order, so each is matched by its bounding box, which differs
            // for all four squares.
            const CZandroRect b = n->Obj()->BBox();
            const Sq* match = nullptr;
            for (const Sq& s : squares)
                if (b.minX == s.x0 && b.minY == s.y0 && b.maxX == s.x1 && b.maxY == s.y1)
                    match = &s;
            ASSERT_NE(match, nullptr);
            // Outer loops counter-clockwise.
            const bool cw = raw ? match->holders % 2 == 1 : match->holders > 0;
            EXPECT_EQ(n->Obj()->IsCW(), cw) << b.minX << "," << b.minY;
        }
        loops.DeleteAll();
    }
}

// Arcs whose left-most point lies inside them start the walks of their pieces; the same
// shapes with the arcs split there beforehand (at the rounded point) merge alike.
TEST(ZandroBoolean, ArcsBulgingLeftMergeLikeTheirSplitForm)
{
    const int cx = 577;
    // The radius that takes a circle about (cx, 0) through (0, 1000) and (0, -1000), about 1154.5.
    // The arc from top to bottom then sweeps about 120 degrees, with its left-most point well
    // inside.
    const double r = std::sqrt((double)cx * cx + 1000.0 * 1000.0);
    // 577 - 1154.535 = -577.535 rounds to -578, so the split point lies about half a unit off the
    // true arc.
    const int leftX = (int)std::lround(cx - r);
    auto build = [&](bool presplit) {
        auto list = std::make_unique<CZandroPolyList>();
        for (int k = 0; k < 4; ++k) {
            // Shapes stand 3000 apart, every second one raised by 400, so their left-most points
            // are not all at one height.
            const int dx = 3000 * k, dy = 400 * (k % 2);
            const CZandroPt top(dx, 1000 + dy), bottom(dx, -1000 + dy), left(dx + leftX, dy), ctr(dx + cx, dy);
            auto* c = new CZandroPEdgeList;
            if (presplit) {
                c->Add1stEdge(top, left, true, false, &ctr);
                c->AddEdge(bottom, true, false, &ctr);
            } else {
                c->Add1stEdge(top, bottom, true, false, &ctr);
            }
            c->AddLastEdge(false, false, nullptr);
            list->Add(new CZandroPoly(c, false));
        }
        // A bar crossing all four shapes, which ties them into a single polygon.
        list->Add(new CZandroPoly(CZandroRect(-200, -200, 9800, 200)));
        return list;
    };
    // The list that build returns dies at the end of this statement, so the merged result must not
    // refer to it.
    std::unique_ptr<CZandroPolyList> whole(build(false)->Merge(5));
    std::unique_ptr<CZandroPolyList> split(build(true)->Merge(5));
    ASSERT_TRUE(whole && split);
    EXPECT_EQ(whole->NumPolys(), 1);
    EXPECT_EQ(split->NumPolys(), 1);
    // The areas may differ slightly because the split form passes through the rounded point.
    EXPECT_NEAR(whole->Area(), split->Area(), 5e-4 * split->Area());
}
