/*
 * Checks polygon items from construction to normalizing: corners and voids, extents, hit tests,
 * copying against storing, transforms, record reading and containment. Square and AddSquareVoid
 * build the shapes, and tests that need a layer go on with the stored item that design.Add
 * returns. Normalize runs through the fixture's polygon engine, which notes the extents it
 * receives in polygons.roundTripExtents, so the tests can see how a shape was moved and scaled on
 * the way. Crossing-window tests set the view's draw limits to the window before the call and
 * restore them after it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "GerberItemFixture.h"
#include "model/PolyItem.h"
#include "model/ViewState.h"

namespace {

class PolygonItemTest : public CGerberItemFixture {};

// The aperture gives a stroke width only to a vector polygon, so tests that depend on width or
// filling also call SetRaster on the result.
CDbPoly Square(int x1, int y1, int x2, int y2, int dcode)
{
    CDbPoly p(x1, y1, x2, y2);
    p.SetDCode(dcode);
    return p;
}

// A closed void traced from (x1,y1) up to y2, across to x2 and back down.
void AddSquareVoid(CDbPoly& p, int x1, int y1, int x2, int y2)
{
    // The returned void already belongs to p, so the corners go straight into the item and nothing
    // has to be handed back.
    CPolygon* v = p.AddVoid();
    v->AddCrn(TPt<int>(x1, y1));
    v->AddCrn(TPt<int>(x1, y2));
    v->AddCrn(TPt<int>(x2, y2));
    v->AddCrn(TPt<int>(x2, y1));
    // Closing completes the loop, which is why the first corner is not added again here.
    v->Close(true);
}

TEST_F(PolygonItemTest, RectangleHasFiveCorners)
{
    CDbPoly p(0, 0, 10, 20);
    const CPolygon* o = p.GetOutline();
    // A closed outline repeats its first corner at the end, so four sides give five corners.
    ASSERT_EQ(o->GetCount(), 5);
    EXPECT_EQ(o->GetCrn(0).Loc(), TPt<int>(0, 0));
    EXPECT_EQ(o->GetCrn(1).Loc(), TPt<int>(0, 20));
    EXPECT_EQ(o->GetCrn(2).Loc(), TPt<int>(10, 20));
    EXPECT_EQ(o->GetCrn(3).Loc(), TPt<int>(10, 0));
    EXPECT_EQ(o->GetCrn(4), o->GetCrn(0));
    EXPECT_TRUE(o->IsClosed());
    EXPECT_EQ(p.GetExtents(), TRct<int>(0, 0, 10, 20));
    EXPECT_EQ(p.GetLocation(), TPt<int>(0, 0));
}

TEST_F(PolygonItemTest, VectorExtentsGrowWithTrueSizeRasterNever)
{
    CDbPoly v = Square(0, 0, 100, 100, 11);
    v.SetRaster(false);
    CDbPoly r = Square(0, 0, 100, 100, 11);
    r.SetRaster(true);
    SetTrueSizeExtents(true);
    // Growth of 2000 in x and 1000 in y is half the aperture on each side, so aperture 11 spans
    // 4000 by 2000, of which GetWidth reports 4000. The raster polygon ignores both the aperture
    // and the true-size switch.
    EXPECT_EQ(v.GetExtents(), TRct<int>(-2000, -1000, 2100, 1100));
    EXPECT_EQ(r.GetExtents(), TRct<int>(0, 0, 100, 100));
    EXPECT_EQ(r.GetWidth(), 0);
    EXPECT_EQ(v.GetWidth(), 4000);
    EXPECT_TRUE(v.IsVectorPoly());
    EXPECT_TRUE(r.IsRasterPoly());
}

TEST_F(PolygonItemTest, VoidBoundaryIsOutside)
{
    CDbPoly p = Square(0, 0, 1000, 1000, 10);
    p.SetRaster(true);
    AddSquareVoid(p, 400, 400, 600, 600);
    // The two kinds of edge are treated in opposite ways: a point on the outline belongs to the
    // polygon, while a point on a void's edge does not.
    EXPECT_TRUE(p.ContainsPoint(TPt<int>(100, 100)));
    EXPECT_TRUE(p.ContainsPoint(TPt<int>(0, 500)));  // on the outline
    EXPECT_FALSE(p.ContainsPoint(TPt<int>(500, 500)));  // in the void
    EXPECT_FALSE(p.ContainsPoint(TPt<int>(400, 500)));  // on the void's boundary
    EXPECT_TRUE(p.HitTest(TPt<int>(100, 100)));
    EXPECT_FALSE(p.HitTest(TPt<int>(500, 500)));
}

TEST_F(PolygonItemTest, VectorHitTestIgnoresVoidsCrossingWindowTestsThem)
{
    CDbPoly p = Square(0, 0, 100000, 100000, 10);  // width 1000
    p.SetRaster(false);
    AddSquareVoid(p, 40000, 40000, 60000, 60000);
    EXPECT_TRUE(p.HitTest(TPt<int>(0, 50000)));
    // A vector polygon is only its strokes, so a pick in the middle misses even apart from the
    // void.
    EXPECT_FALSE(p.HitTest(TPt<int>(50000, 50000)));
    EXPECT_FALSE(p.HitTest(TPt<int>(40000, 50000)));  // on the void: not tested
    // This window straddles the void's left edge at x = 40000 and is far from the outline, so only
    // the void can give the hit.
    TRct<int> w(39000, 49000, 41000, 51000);
    ViewState().SetDrawLimitsToRect(w);
    EXPECT_TRUE(p.HitTestRect(w, true));
    ViewState().RestoreDrawLimits();
    // This one is 20000 from the outline and 10000 from the void, well beyond half the stroke
    // width of 500. The interior of a vector polygon is not filled, so nothing crosses it.
    TRct<int> away(20000, 20000, 30000, 30000);
    ViewState().SetDrawLimitsToRect(away);
    EXPECT_FALSE(p.HitTestRect(away, true));
    ViewState().RestoreDrawLimits();
}

TEST_F(PolygonItemTest, RasterCrossingWindowInsideHits)
{
    CDbPoly p = Square(0, 0, 100000, 100000, 10);
    p.SetRaster(true);
    TRct<int> inside(20000, 20000, 30000, 30000);
    ViewState().SetDrawLimitsToRect(inside);
    // The window touches no edge, but a raster polygon is filled, so lying inside it is a hit. The
    // same window missed the vector polygon in the test above.
    EXPECT_TRUE(p.HitTestRect(inside, true));
    ViewState().RestoreDrawLimits();
    // With false, the item would have to fit in the window, and here it is the other way round.
    EXPECT_FALSE(p.HitTestRect(inside, false));
}

TEST_F(PolygonItemTest, EqualityIgnoresVoids)
{
    CDbPoly a = Square(0, 0, 10, 10, 10);
    CDbPoly b = Square(0, 0, 10, 10, 10);
    // One corner is enough, as the mere presence of a void must not matter to equality.
    b.AddVoid()->AddCrn(TPt<int>(1, 1));
    EXPECT_TRUE(a.IsEqual(b));
    b.SetStepIndex(2);
    EXPECT_FALSE(a.IsEqual(b));
    CDbPoly c = Square(0, 0, 10, 11, 10);
    EXPECT_FALSE(a.IsEqual(c));
}

TEST_F(PolygonItemTest, CopyIsDeep)
{
    CDbPoly a = Square(0, 0, 10, 10, 10);
    a.AddVoid()->AddCrn(TPt<int>(1, 1));
    CDbPoly b(a);
    // Each item needs its own outline; with a shared one, the offset below would move a as well.
    EXPECT_NE(a.GetOutline(), b.GetOutline());
    EXPECT_EQ(b.GetVoidCount(), 1);
    EXPECT_TRUE((*b.GetVoids())[0]->GetFlags() & POLY_VOID);
    b.Offset(TPt<int>(5, 5));
    EXPECT_EQ(a.GetLocation(), TPt<int>(0, 0));
    EXPECT_EQ(b.GetLocation(), TPt<int>(5, 5));
}

TEST_F(PolygonItemTest, StoredCopyTakesOutlineAndVoids)
{
    CDbPoly a = Square(0, 0, 10, 10, 10);
    a.AddVoid()->AddCrn(TPt<int>(1, 1));
    // The pointer is taken before the item is stored, because design.Add moves the outline out of
    // a.
    CPolygon* outline = a.GetOutline();
    CDbItem* stored = design.Add(0, a);
    ASSERT_NE(stored, nullptr);
    auto* sp = static_cast<CDbPoly*>(stored);
    EXPECT_EQ(sp->GetOutline(), outline);
    EXPECT_EQ(sp->GetVoidCount(), 1);
    // The source is left without an outline, so after Add the code must go on with the returned
    // item.
    EXPECT_EQ(a.GetOutline(), nullptr);
}

TEST_F(PolygonItemTest, TransformsAreExactForQuarterTurns)
{
    CDbPoly p = Square(10, 20, 30, 40, 10);
    // A positive quarter turn maps (x, y) to (-y, x): x 10..30 and y 20..40 become x -40..-20 and
    // y 10..30.
    p.Rotate(90000, TPt<int>(0, 0));
    EXPECT_EQ(p.GetExtents(), TRct<int>(-40, 10, -20, 30));
    p.Rotate(-90000, TPt<int>(0, 0));
    EXPECT_EQ(p.GetExtents(), TRct<int>(10, 20, 30, 40));
    // Half a turn about (5, 5) maps (x, y) to (10 - x, 10 - y), so x 10..30 gives -20..0 and y
    // 20..40 gives -30..-10.
    p.Rotate(180000, TPt<int>(5, 5));
    EXPECT_EQ(p.GetExtents(), TRct<int>(-20, -30, 0, -10));
    p.Mirror(TPt<int>(0, 0));
    EXPECT_EQ(p.GetExtents(), TRct<int>(0, -30, 20, -10));
    // Scaling works from the origin with a factor for each axis: x 0..20 doubles to 0..40 and y
    // -30..-10 halves to -15..-5.
    p.Scale(2, 0.5);
    EXPECT_EQ(p.GetExtents(), TRct<int>(0, -15, 40, -5));
}

TEST_F(PolygonItemTest, MirrorTogglesArcDirection)
{
    CDbPoly p;
    p.AddCorner(TPt<int>(100, 0), false, false);
    // The corner flagged true is an arc centre, so these three entries describe one half circle of
    // radius 100 over the top.
    p.AddCorner(TPt<int>(0, 0), true, false);
    p.AddCorner(TPt<int>(-100, 0), false, false);
    p.Mirror(TPt<int>(0, 0));
    // Mirroring swaps the two ends. Without also turning the direction round, the arc from (-100,
    // 0) to (100, 0) would run below the axis and the extents would be y -100..0.
    EXPECT_TRUE(p.GetOutline()->GetCrn(1).IsCW());
    EXPECT_EQ(p.GetOutline()->GetCrn(0).Loc(), TPt<int>(-100, 0));
    EXPECT_EQ(p.GetExtents(), TRct<int>(-100, 0, 100, 100));  // still bulges upwards
}

TEST_F(PolygonItemTest, SegmentAndSnap)
{
    CDbPoly p;
    p.AddCorner(TPt<int>(0, 0), false, false);
    p.AddCorner(TPt<int>(100, 0), false, false);
    p.AddCorner(TPt<int>(100, 100), false, false);
    // The segment of an open outline joins its first and last corners and passes over the one
    // between.
    TLine<int> s = p.GetSegment();
    EXPECT_EQ(s.p1, TPt<int>(0, 0));
    EXPECT_EQ(s.p2, TPt<int>(100, 100));
    // The nearest own point is the middle of the first edge, (50, 0); the second pick is closest
    // to a real corner.
    EXPECT_EQ(p.SnapPoint(TPt<int>(48, 3), SnapMode::ItemPoints), TPt<int>(50, 0));
    EXPECT_EQ(p.SnapPoint(TPt<int>(98, 97), SnapMode::ItemPoints), TPt<int>(100, 100));
    // The outline is open, so only its two edges of 100 count and no closing diagonal is added.
    EXPECT_EQ(p.Perimeter(), 200u);
}

TEST_F(PolygonItemTest, PerimeterWithArc)
{
    CDbPoly p;
    p.AddCorner(TPt<int>(1000, 0), false, false);
    p.AddCorner(TPt<int>(0, 0), true, false);
    p.AddCorner(TPt<int>(-1000, 0), false, false);
    // Half a circle of radius 1000 is 3141.59, cut to 3141. Treating the centre as an ordinary
    // corner would give 2000 instead.
    EXPECT_EQ(p.Perimeter(), static_cast<unsigned>(1000 * 3.141592653589793));
}

TEST_F(PolygonItemTest, ReadPolygonRecord)
{
    // Coordinates are hexadecimal, so 3e8 is 1000. The lines also vary on purpose in their endings
    // and in how many of the trailing flags they have.
    std::vector<std::string> lines = {"0 0 N N\r\n", "3e8 0 N N\n", "3e8 3e8\n", "0 3e8 N\n", "0 0\n"};
    size_t i = 0;
    // Hands out one line per call and returns false at the end. It captures i by reference, so
    // setting i to 0 rewinds the input for the next read.
    auto next = [&](std::string& out) {
        if (i >= lines.size())
            return false;
        out = lines[i++];
        return true;
    };
    CPolygon poly;
    // The result is false although all five corners arrive, so it must not be read as a sign of
    // failure.
    EXPECT_FALSE(ReadPolygonRecord(poly, "5 Y N", next));
    EXPECT_EQ(poly.GetCount(), 5);
    EXPECT_TRUE(poly.IsClosed());
    EXPECT_TRUE(poly.GetFlags() & POLY_RASTER);
    EXPECT_EQ(poly.GetCrn(1).Loc(), TPt<int>(1000, 0));

    i = 0;
    CPolygon vec;
    EXPECT_FALSE(ReadPolygonRecord(vec, "5 N Y", next));
    EXPECT_FALSE(vec.GetFlags() & POLY_RASTER);

    i = 0;
    CDbPoly item;
    EXPECT_TRUE(ReadVoidRecord(item, "5 Y Y", next));
    EXPECT_EQ(item.GetVoidCount(), 1);
}

TEST_F(PolygonItemTest, ReadRecordIsBounded)
{
    // The middle line holds no numbers and must add no corner, which leaves two corners from three
    // lines.
    std::vector<std::string> lines = {"10 20 N N\n", "zz yy\n", "30 40\n"};
    size_t i = 0;
    auto next = [&](std::string& out) {
        if (i >= lines.size())
            return false;
        out = lines[i++];
        return true;
    };
    CPolygon poly;
    // The count is only an upper limit: reading ends when next returns false, so the number must
    // not be used to reserve memory or be squeezed into an int.
    ReadPolygonRecord(poly, "4000000000 N N", next);  // a huge count reads what is there
    EXPECT_EQ(poly.GetCount(), 2);
    CPolygon none;
    EXPECT_FALSE(ReadPolygonRecord(none, nullptr, next));
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(PolygonItemTest, RoundToFormatDropsSmallVoids)
{
    CDbPoly p = Square(0, 0, 2540000, 2540000, 10);
    AddSquareVoid(p, 100, 100, 2000, 2000);
    p.RoundToFormat(false, 3);
    // At 1900 across, the void is too small for the chosen format and goes as a whole, while the
    // outline has to come through unchanged.
    EXPECT_EQ(p.GetVoidCount(), 0);
    EXPECT_EQ(p.GetExtents(), TRct<int>(0, 0, 2540000, 2540000));
}

TEST_F(PolygonItemTest, NormalizeSmallPolygonWorksScaledByHundred)
{
    CDbPoly p = Square(1000, 2000, 1050, 2050, 10);
    CDbItem* stored = design.Add(0, p);
    auto* sp = static_cast<CDbPoly*>(stored);
    ASSERT_TRUE(sp->Normalize(true));
    ASSERT_EQ(polygons.roundTripExtents.size(), 1u);
    // The shape is moved to the origin and enlarged a hundredfold, so its side of 50 reaches the
    // engine as 5000. Coming back, 5000 / 100 + 1000 = 1050.
    EXPECT_EQ(polygons.roundTripExtents[0], TRct<int>(0, 0, 5000, 5000));
    EXPECT_EQ(sp->GetExtents(), TRct<int>(1000, 2000, 1050, 2050));
    // A single result replaces the item's own shape, so no further item may appear.
    EXPECT_EQ(design.Store(0).GetCount(), 1);
}

// A small shape at the int limit goes through the engine all the same and comes back in place;
// moving a shape from one limit to the other saturates at the far one.
TEST_F(PolygonItemTest, ShapesAtTheIntLimitNormalizeAndMove)
{
    CDbPoly p = Square(INT_MIN, INT_MIN, INT_MIN + 50, INT_MIN + 50, 10);
    auto* sp = static_cast<CDbPoly*>(design.Add(0, p));
    ASSERT_TRUE(sp->Normalize(true));
    ASSERT_EQ(polygons.roundTripExtents.size(), 1u);
    // Moving INT_MIN to zero would need an offset one larger than an int can hold. With INT_MAX
    // the corner lands on -1, so the scaled extents run from -100 to (50 - 1) * 100 = 4900.
    EXPECT_EQ(polygons.roundTripExtents[0], TRct<int>(-100, -100, 4900, 4900));
    EXPECT_EQ(sp->GetExtents(), TRct<int>(INT_MIN, INT_MIN, INT_MIN + 50, INT_MIN + 50));

    CDbPoly q = Square(INT_MIN, 0, INT_MIN + 50, 50, 10);
    // The distance moved is larger than an int can hold, so it must not be worked out in plain int
    // arithmetic.
    q.SetLocation(TPt<int>(INT_MAX - 50, 0));
    EXPECT_EQ(q.GetExtents(), TRct<int>(INT_MAX - 50, 0, INT_MAX, 50));
    q.SetLocation(TPt<int>(INT_MIN, INT_MAX));
    // The lower edge lands on INT_MAX and the upper one would need INT_MAX + 50, so it stops at
    // the limit and the height shrinks to 0 instead of wrapping round.
    EXPECT_EQ(q.GetExtents(), TRct<int>(INT_MIN, INT_MAX, INT_MIN + 50, INT_MAX));
}

TEST_F(PolygonItemTest, NormalizeAddsFurtherResultsAndVoidItems)
{
    CDbPoly p = Square(0, 0, 10000, 10000, 10);
    AddSquareVoid(p, 4000, 4000, 6000, 6000);
    auto* sp = static_cast<CDbPoly*>(design.Add(0, p));
    // Makes the engine return a second polygon, so it has to be set before Normalize is called.
    polygons.roundTripSplits = true;
    ASSERT_TRUE(sp->Normalize(false));
    // At 10000 across, this shape goes in unscaled, unlike the one of 50 above.
    EXPECT_EQ(polygons.roundTripExtents[0], TRct<int>(0, 0, 10000, 10000));
    // This item's void, the second result and the second result's void were added.
    ASSERT_EQ(design.Store(0).GetCount(), 4);
    // The void has moved out into a clear item of its own, which is read from the next slot.
    EXPECT_EQ(sp->GetVoidCount(), 0);
    CDbItem* voidItem = design.Store(0).ItemAt(1);
    EXPECT_TRUE(voidItem->IsClear());
    EXPECT_EQ(voidItem->GetExtents(), TRct<int>(4000, 4000, 6000, 6000));
    // Added voids come before the polygon they belong to, so the second result sits in the last
    // slot.
    CDbItem* second = design.Store(0).ItemAt(3);
    EXPECT_FALSE(second->IsClear());
    EXPECT_EQ(second->GetExtents(), TRct<int>(1000000, 0, 1010000, 10000));
    EXPECT_EQ(static_cast<CDbPoly*>(second)->GetVoidCount(), 0);
}

TEST_F(PolygonItemTest, KindAnswers)
{
    CDbPoly p = Square(0, 0, 1, 1, 10);
    EXPECT_EQ(p.GetType(), ITEM_POLY);
    EXPECT_STREQ(p.GetTypeName(), "Poly");
    EXPECT_TRUE(p.IsPoly());
    EXPECT_EQ(GetBasePoly(&p), static_cast<CBasePoly*>(&p));
    p.SetStepIndex(1);
    p.SetRaster(false);
    // A vector polygon with a step index is not yet a step outline; it takes the step field as
    // well.
    EXPECT_FALSE(p.IsStepAreaOutline());
    p.SetStepField(3);
    EXPECT_TRUE(p.IsStepAreaOutline());
    p.Unlink();
    EXPECT_EQ(p.GetOutline(), nullptr);
    // With its outline gone, the item must still answer, with an empty rectangle at the origin.
    EXPECT_EQ(p.GetExtents(), TRct<int>(0, 0, 0, 0));
}

}  // namespace

// The outline and the voids follow different rules. One part outside the outline is enough to
// fail, but a void excludes a shape only when it holds all of it: x 3000..6000 sticks out of a
// void that ends at 5000 and still counts as inside. An empty shape has nothing outside, so it
// passes.
TEST_F(PolygonItemTest, InsideAnotherPolygonAndItsVoids)
{
    CDbPoly outer = Square(0, 0, 10000, 10000, 10);
    AddSquareVoid(outer, 2000, 2000, 5000, 5000);
    struct Case {
        const char* name;
        CDbPoly inner;
        // When true, points on a void's edge count as in the void, which turns the answer for the
        // same inner square round.
        bool voidBoundary;
        bool inside;
    } cases[] = {
        {"well inside", Square(6000, 6000, 8000, 8000, 10), false, true},
        {"touching the outline from inside", Square(0, 6000, 3000, 10000, 10), false, true},
        {"partly outside", Square(8000, 8000, 12000, 9000, 10), false, false},
        {"in the void", Square(3000, 3000, 4000, 4000, 10), false, false},
        {"on the void's outline, not counted as in it", Square(2000, 2000, 4000, 4000, 10), false, true},
        {"on the void's outline, counted as in it", Square(2000, 2000, 4000, 4000, 10), true, false},
        {"across the void", Square(3000, 3000, 6000, 4000, 10), false, true},
        {"empty", CDbPoly(std::make_unique<CPolygon>()), false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inner.IsInsidePolygon(outer, c.voidBoundary), c.inside) << c.name;
    // Arc centres are not points of the outline.
    CDbPoly lens;
    // Start and end coincide well inside the outer square, so the check below can fail only if the
    // centre at x = 20000 is taken for a point.
    lens.AddCorner(TPt<int>(9000, 5000), false, false);
    lens.AddCorner(TPt<int>(20000, 5000), true, false);  // far outside
    lens.AddCorner(TPt<int>(9000, 5000), false, false);
    EXPECT_TRUE(lens.IsInsidePolygon(outer, false));
    EXPECT_FALSE(outer.IsInsidePolygon(lens, false));
}
