/*
 * Checks the geometry of CDbArc: its extents, length, transforms, equality, hit tests and kind
 * queries. An arc is given as start, centre, end, clockwise flag and D-code, and the apertures set
 * by the fixture supply its width. The arcs are never added to a layer; they are built and
 * questioned directly. Angles are in thousandths of a degree, so 90000 is a quarter turn.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GerberItemFixture.h"
#include "model/ArcItem.h"

namespace {

class ArcTest : public CGerberItemFixture {};

TEST_F(ArcTest, LeadingFieldTakesApertureXSize)
{
    GetDesignEnv().CurrentDcode = 11;
    // The D-code -1 takes the current one, 11, whose X size is 4000. That lead is fixed at
    // construction: changing to D10 afterwards leaves it at 4000.
    CDbArc a(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(0, 1000), false, -1);
    EXPECT_EQ(a.GetDCode(), 11);
    EXPECT_EQ(a.GetLead(), 4000);
    a.SetDCode(10);
    EXPECT_EQ(a.GetLead(), 4000);
    EXPECT_EQ(a.GetRadius(), 1000);
}

TEST_F(ArcTest, FullCircle)
{
    // Equal start and end mean a whole turn, not an empty arc. The length 6283.18 is cut to 6283.
    CDbArc a(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(1000, 0), false, 10);
    EXPECT_EQ(a.Length(), static_cast<int>(1000 * 2 * 3.141592653589793));
    EXPECT_EQ(a.GetExtents(), TRct<int>(-1000, -1000, 1000, 1000));
    EXPECT_EQ(a.SnapPoint(TPt<int>(-900, 0), SnapMode::ItemPoints), TPt<int>(-1000, 0));
}

TEST_F(ArcTest, HalfCircleExtents)
{
    // Counter-clockwise from the right, the arc passes over the top, so Y runs from 0 to 1000. The
    // same points with the clockwise flag pass below.
    CDbArc a(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(-1000, 0), false, 10);
    EXPECT_EQ(a.GetExtents(), TRct<int>(-1000, 0, 1000, 1000));
    EXPECT_EQ(a.Length(), static_cast<int>(1000 * 3.141592653589793));
    CDbArc cw(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(-1000, 0), true, 10);
    EXPECT_EQ(cw.GetExtents(), TRct<int>(-1000, -1000, 1000, 0));
}

TEST_F(ArcTest, TrueSizeGrowsByHalfXSizeOnAllSides)
{
    CDbArc a(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(0, 1000), false, 11);
    SetTrueSizeExtents(true);
    // The bare quarter arc spans 0 to 1000 both ways. Half of D11's X size, 2000, is added on each
    // side, in Y as well, although D11 is only 2000 high.
    EXPECT_EQ(a.GetExtents(), TRct<int>(-2000, -2000, 3000, 3000));
}

TEST_F(ArcTest, MirrorTwiceAndReverseTwiceRestore)
{
    CDbArc a(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(0, 1000), false, 10);
    CDbArc orig(a);
    // Mirrors about the line x = 50: the centre goes from 0 to 100 and the direction flips, or the
    // arc would bulge the wrong way.
    a.Mirror(TPt<int>(50, 0));
    EXPECT_TRUE(a.IsClockwise());
    EXPECT_EQ(a.GetCentre(), TPt<int>(100, 0));
    a.Mirror(TPt<int>(50, 0));
    EXPECT_TRUE(a.IsEqual(orig));
    a.Reverse();
    EXPECT_EQ(a.GetStart(), TPt<int>(0, 1000));
    EXPECT_TRUE(a.IsClockwise());
    EXPECT_TRUE(a.IsEqual(orig));  // the same arc walked the other way
    a.Reverse();
    EXPECT_EQ(a.GetStart(), TPt<int>(1000, 0));
    EXPECT_FALSE(a.IsClockwise());
}

TEST_F(ArcTest, HalvesOfOneCircleAreNotEqual)
{
    // Both halves run counter-clockwise with the same centre, radius and pair of end points, so
    // equality has to look at the path between them too.
    CDbArc upper(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(-1000, 0), false, 10);
    CDbArc lower(TPt<int>(-1000, 0), TPt<int>(0, 0), TPt<int>(1000, 0), false, 10);
    EXPECT_FALSE(upper.IsEqual(lower));
    CDbArc same(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(-1000, 0), false, 10);
    EXPECT_TRUE(upper.IsEqual(same));
}

TEST_F(ArcTest, ScaleRecomputesRadiusOnly)
{
    CDbArc a(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(0, 1000), false, 10);
    a.Scale(2, 1);
    EXPECT_EQ(a.GetStart(), TPt<int>(2000, 0));
    EXPECT_EQ(a.GetEnd(), TPt<int>(0, 1000));  // no longer on the circle
    // The radius follows the start point, now 2000 from the centre, while the end is still 1000
    // away.
    EXPECT_EQ(a.GetRadius(), 2000);
}

TEST_F(ArcTest, RotateMovesCentreAndKeepsDirection)
{
    CDbArc a(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(0, 1000), true, 10);
    a.Rotate(90000, TPt<int>(0, 0));
    EXPECT_EQ(a.GetStart(), TPt<int>(0, 1000));
    EXPECT_EQ(a.GetEnd(), TPt<int>(-1000, 0));
    EXPECT_TRUE(a.IsClockwise());
    a.Offset(TPt<int>(5, 5));
    EXPECT_EQ(a.GetCentre(), TPt<int>(5, 5));
}

TEST_F(ArcTest, HitTests)
{
    CDbArc a(TPt<int>(10000, 0), TPt<int>(0, 0), TPt<int>(0, 10000), false, 10);  // width 1000
    EXPECT_TRUE(a.HitTest(TPt<int>(7071, 7071)));
    // This point lies about 9576 from the centre, 424 inside the centre line and so within the
    // half width of 500. The next one, at about 7071, is far outside it.
    EXPECT_TRUE(a.HitTest(TPt<int>(7071 - 300, 7071 - 300)));
    EXPECT_FALSE(a.HitTest(TPt<int>(5000, 5000)));
    EXPECT_FALSE(a.HitTest(TPt<int>(-100, -100)));  // outside the extents
    // A crossing window inside the extents but away from the stroke.
    EXPECT_FALSE(a.HitTestRect(TRct<int>(1000, 1000, 3000, 3000), true));
    EXPECT_TRUE(a.HitTestRect(TRct<int>(6500, 6500, 8000, 8000), true));
    EXPECT_FALSE(a.HitTestRect(TRct<int>(6500, 6500, 8000, 8000), false));
    // Containment goes by the centre line: this window ends at 10001, although the stroke reaches
    // 10500.
    EXPECT_TRUE(a.HitTestRect(TRct<int>(-1, -1, 10001, 10001), false));
}

TEST_F(ArcTest, SweepTo)
{
    EXPECT_EQ(SweepTo(TPt<int>(1, 0), TPt<int>(0, 1), TPt<int>(0, 0), false), 90000);
    EXPECT_EQ(SweepTo(TPt<int>(1, 0), TPt<int>(0, 1), TPt<int>(0, 0), true), 270000);
    // Identical points sweep a full turn, but two different points in the same direction sweep 0.
    EXPECT_EQ(SweepTo(TPt<int>(1, 0), TPt<int>(1, 0), TPt<int>(0, 0), true), 360000);
    EXPECT_EQ(SweepTo(TPt<int>(1, 0), TPt<int>(2, 0), TPt<int>(0, 0), false), 0);
}

TEST_F(ArcTest, Kinds)
{
    CDbArc a(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(0, 1000), false, 10);
    EXPECT_EQ(a.GetType(), ITEM_ARC);
    EXPECT_STREQ(a.GetTypeName(), "Arc");
    EXPECT_TRUE(a.IsArc());
    EXPECT_TRUE(a.IsLineLike());
    EXPECT_EQ(GetBaseArc(&a), static_cast<CBaseArc*>(&a));
    EXPECT_EQ(GetBaseLine(&a), static_cast<CBaseLine*>(&a));
    std::unique_ptr<CDbItem> c(a.Clone());
    EXPECT_TRUE(c->IsEqual(a));
}

}  // namespace
