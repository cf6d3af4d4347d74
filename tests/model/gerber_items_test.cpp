/*
 * Checks flashes and draws through their geometry, equality, snapping and cloning, using the
 * design and apertures that the fixture supplies. Items hold only a D code, so width, area and
 * true size extents come from the aperture found under that code when they are asked for. The
 * current D code and the true size switch are shared settings that change results, so tests set
 * them before the calls that depend on them.
 */
#include <gtest/gtest.h>

#include "GerberItemFixture.h"
#include "core/Log.h"
#include "model/GerberItems.h"

namespace {

class GerberItemsTest : public CGerberItemFixture {};

TEST_F(GerberItemsTest, DCodeMinusOneTakesCurrentDCode)
{
    GetDesignEnv().CurrentDcode = 11;
    CDbFlash f(TPt<int>(0, 0), -1);
    EXPECT_EQ(f.GetDCode(), 11);
    // The code -1 is resolved in the constructor. A later change of the current D code must not
    // reach items that already exist, so the flash keeps 11 while the new draw gets 10.
    GetDesignEnv().CurrentDcode = 10;
    EXPECT_EQ(f.GetDCode(), 11);
    CDbDraw d(TPt<int>(0, 0), TPt<int>(1, 1), -1);
    EXPECT_EQ(d.GetDCode(), 10);
}

TEST_F(GerberItemsTest, FlashExtentsWithAndWithoutTrueSize)
{
    CDbFlash f(TPt<int>(100, 200), 11);
    EXPECT_EQ(f.GetExtents(), TRct<int>(100, 200, 100, 200));
    SetTrueSizeExtents(true);
    CAperture* ap = design.apertures.GetAperture(11);
    // The aperture must yield a graphic before its extents mean anything, hence the fatal
    // assertion.
    ASSERT_NE(ap->GetGraphic(true), nullptr);
    const TRct<int> g = ap->GetGraphicExtents();
    const int hw = (g.x2 - g.x1) >> 1, hh = (g.y2 - g.y1) >> 1;
    // One unit of tolerance allows for rounding in the graphic's outline. The exact check below
    // uses the measured half sizes instead of 2000 and 1000.
    EXPECT_NEAR(hw, 2000, 1);
    EXPECT_NEAR(hh, 1000, 1);
    EXPECT_EQ(f.GetExtents(), TRct<int>(100 - hw, 200 - hh, 100 + hw, 200 + hh));
    CDbFlash undefinedCode(TPt<int>(5, 5), 50);
    EXPECT_EQ(undefinedCode.GetExtents(), TRct<int>(5, 5, 5, 5));
}

// A zero-size aperture and an undefined code (read without a definition) flash nothing.
TEST_F(GerberItemsTest, FlashWithoutImageCoversItsLocationWithoutAnInternalCheck)
{
    design.apertures.SetShape(12, ApShapeRound, 0, 0, 0, 0);
    design.apertures.SetAperture(13, design.apertures.CreateAperture(ApShapeUndef, 0, 0, 0, -1));
    SetTrueSizeExtents(true);
    for (int d : {12, 13}) {
        SCOPED_TRACE(d);
        // The extents alone would not show that a failed internal assumption was logged on the
        // way, so the counter is compared too.
        const long before = GetLogAssumeCount();
        CDbFlash f(TPt<int>(40, -7), d);
        EXPECT_EQ(f.GetExtents(), TRct<int>(40, -7, 40, -7));
        EXPECT_EQ(GetLogAssumeCount(), before);
    }
}

TEST_F(GerberItemsTest, DrawExtentsWithAndWithoutTrueSize)
{
    CDbDraw d(TPt<int>(1000, 0), TPt<int>(0, 500), 11);
    EXPECT_EQ(d.GetExtents(), TRct<int>(0, 0, 1000, 500));
    SetTrueSizeExtents(true);
    // The end points run right to left, so they are ordered first. The box then grows by half the
    // aperture, 2000 in x and 1000 in y: 0 - 2000 = -2000 and 500 + 1000 = 1500.
    EXPECT_EQ(d.GetExtents(), TRct<int>(-2000, -1000, 3000, 1500));
}

TEST_F(GerberItemsTest, WidthIsLargerApertureSize)
{
    CDbDraw d(TPt<int>(0, 0), TPt<int>(10, 0), 11);
    // Aperture 11 measures about 4000 by 2000, and the larger side counts whatever the direction
    // of the draw.
    EXPECT_EQ(d.GetWidth(), 4000);
    CDbFlash f(TPt<int>(0, 0), 10);
    EXPECT_EQ(f.GetWidth(), 1000);
}

TEST_F(GerberItemsTest, MirrorTwiceRestores)
{
    CDbFlash f(TPt<int>(30, 7), 10);
    // Mirroring reflects x about the given point and leaves y alone: 2 * 10 - 30 = -10. The 999
    // shows that the point's y has no influence.
    f.Mirror(TPt<int>(10, 999));
    EXPECT_EQ(f.GetLocation(), TPt<int>(-10, 7));
    f.Mirror(TPt<int>(10, 999));
    EXPECT_EQ(f.GetLocation(), TPt<int>(30, 7));
    CDbDraw d(TPt<int>(1, 2), TPt<int>(3, 4), 10);
    d.Mirror(TPt<int>(0, 0));
    EXPECT_EQ(d.GetSegment().p1, TPt<int>(-1, 2));
    EXPECT_EQ(d.GetSegment().p2, TPt<int>(-3, 4));
}

struct RotCase {
    int angle;
    TPt<int> expected;
};

TEST_F(GerberItemsTest, QuarterTurnsAreExact)
{
    // Angles are in thousandths of a degree, counterclockwise, so 90000 maps (x, y) to (-y, x).
    // Negative angles and a full turn must land on exactly the same integers.
    const RotCase cases[] = {
        {90000, {-3, 10}},    {180000, {-10, -3}}, {270000, {3, -10}}, {-90000, {3, -10}},
        {-180000, {-10, -3}}, {-270000, {-3, 10}}, {0, {10, 3}},       {360000, {10, 3}},
    };
    for (const auto& c : cases) {
        CDbFlash f(TPt<int>(10, 3), 10);
        f.Rotate(c.angle, TPt<int>(0, 0));
        EXPECT_EQ(f.GetLocation(), c.expected) << c.angle;
    }
    // Coordinates of this size show a loss of precision that small ones hide. Relative to the
    // centre the point is (123455789, -98766432), which turns into (98766432, 123455789) before
    // the centre is added back.
    CDbFlash big(TPt<int>(123456789, -98765432), 10);
    big.Rotate(90000, TPt<int>(1000, 1000));
    EXPECT_EQ(big.GetLocation(), TPt<int>(1000 + 98765432 + 1000, 1000 + 123456789 - 1000));
}

TEST_F(GerberItemsTest, FortyFiveDegreesTruncates)
{
    CDbFlash f(TPt<int>(10, 0), 10);
    f.Rotate(45000, TPt<int>(0, 0));
    EXPECT_EQ(f.GetLocation(), TPt<int>(7, 7));  // 7.07 truncated toward zero
    CDbFlash g(TPt<int>(-10, 0), 10);
    g.Rotate(45000, TPt<int>(0, 0));
    // Rounding down would give -8 here, so this tells truncation from floor.
    EXPECT_EQ(g.GetLocation(), TPt<int>(-7, -7));
}

TEST_F(GerberItemsTest, ScaleRoundsHalvesAwayFromZero)
{
    CDbDraw d(TPt<int>(3, -3), TPt<int>(5, -5), 10);
    d.Scale(0.5, 0.5);
    // 1.5 becomes 2 and -1.5 becomes -2. The 2.5 of the other end must become 3, which rounding
    // halves to even would miss.
    EXPECT_EQ(d.GetSegment().p1, TPt<int>(2, -2));
    EXPECT_EQ(d.GetSegment().p2, TPt<int>(3, -3));
}

TEST_F(GerberItemsTest, DrawEquality)
{
    CDbDraw a(TPt<int>(0, 0), TPt<int>(10, 10), 10);
    CDbDraw b(TPt<int>(10, 10), TPt<int>(0, 0), 10);
    // Direction does not matter: a draw equals its reverse. The D code, the lead and the item type
    // do matter.
    EXPECT_TRUE(a.IsEqual(b));
    CDbDraw c(TPt<int>(0, 0), TPt<int>(10, 10), 11);
    EXPECT_FALSE(a.IsEqual(c));
    b.SetLead(5);
    EXPECT_FALSE(a.IsEqual(b));
    CDbFlash f(TPt<int>(0, 0), 10);
    EXPECT_FALSE(a.IsEqual(f));
}

TEST_F(GerberItemsTest, FlashEquality)
{
    CDbFlash a(TPt<int>(1, 2), 10), b(TPt<int>(1, 2), 10), c(TPt<int>(1, 3), 10), d(TPt<int>(1, 2), 11);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(c));
    EXPECT_FALSE(a.IsEqual(d));
}

TEST_F(GerberItemsTest, SnapPointTieRules)
{
    CDbDraw d(TPt<int>(0, 0), TPt<int>(100, 0), 10);
    EXPECT_EQ(d.SnapPoint(TPt<int>(1, 0), SnapMode::ItemPoints), TPt<int>(0, 0));
    EXPECT_EQ(d.SnapPoint(TPt<int>(99, 0), SnapMode::ItemPoints), TPt<int>(100, 0));
    EXPECT_EQ(d.SnapPoint(TPt<int>(50, 1), SnapMode::ItemPoints), TPt<int>(50, 0));
    // Start and end equally near, the midpoint nearer: the midpoint.
    EXPECT_EQ(d.SnapPoint(TPt<int>(50, 10), SnapMode::ItemPoints), TPt<int>(50, 0));
    // Truncated distances all equal: the midpoint.
    CDbDraw e(TPt<int>(0, 0), TPt<int>(0, 10), 10);
    // The ends are about 1000.01 away and the midpoint exactly 1000. All three truncate to 1000,
    // so the tie rule decides.
    EXPECT_EQ(e.SnapPoint(TPt<int>(1000, 5), SnapMode::ItemPoints), TPt<int>(0, 5));
    // All three at equal distance cannot be told apart: the midpoint.
    CDbDraw z(TPt<int>(5, 5), TPt<int>(5, 5), 10);
    EXPECT_EQ(z.SnapPoint(TPt<int>(0, 0), SnapMode::ItemPoints), TPt<int>(5, 5));
}

TEST_F(GerberItemsTest, CloneKeepsStepIndexOfSourceAndClearsPartId)
{
    CDbFlash f(TPt<int>(0, 0), 10);
    f.SetPartId(4);
    f.SetStepIndex(3);
    // The caller owns the clone.
    std::unique_ptr<CDbItem> c(f.Clone());
    auto* cf = static_cast<CDbFlash*>(c.get());
    EXPECT_EQ(cf->GetPartId(), -1);
    EXPECT_EQ(cf->GetStepIndex(), 3);
    EXPECT_EQ(f.GetStepIndex(), 3);  // the source keeps its link
    EXPECT_EQ(f.GetPartId(), 4);
    EXPECT_TRUE(f.InBlock());
    // Block membership follows the part id and not the step index, since the clone still has its
    // step index.
    EXPECT_FALSE(cf->InBlock());
}

TEST_F(GerberItemsTest, DrawBasics)
{
    CDbDraw d(TPt<int>(0, 0), TPt<int>(3, 4), 10);
    EXPECT_EQ(d.Length(), 5);
    EXPECT_EQ(d.GetLocation(), TPt<int>(0, 0));
    EXPECT_TRUE(d.IsLineLike());
    EXPECT_TRUE(d.IsStroked());
    EXPECT_EQ(d.GetType(), ITEM_DRAW);
    EXPECT_STREQ(d.GetTypeName(), "Draw");
    d.Reverse();
    EXPECT_EQ(d.GetSegment().p1, TPt<int>(3, 4));
    d.Offset(TPt<int>(10, 10));
    // After Reverse the second point is the old start (0, 0), which the offset moves to (10, 10).
    EXPECT_EQ(d.GetSegment().p2, TPt<int>(10, 10));
    EXPECT_EQ(GetBaseLine(&d), static_cast<CBaseLine*>(&d));
    CDbFlash f(TPt<int>(0, 0), 10);
    EXPECT_EQ(GetBaseLine(&f), nullptr);
    EXPECT_STREQ(f.GetTypeName(), "Flash");
}

TEST_F(GerberItemsTest, EmptySegmentExtentsStayEmpty)
{
    // These corners are the empty marker. Ordering them like a normal segment would turn it into
    // the largest possible rectangle.
    CDbDraw d(TPt<int>(INT_MAX, INT_MAX), TPt<int>(-INT_MAX, -INT_MAX), 10);
    EXPECT_TRUE(d.GetExtents().IsEmptyValue());
}

TEST_F(GerberItemsTest, AreaOfDraw)
{
    CDbDraw d(TPt<int>(0, 0), TPt<int>(1000, 0), 10);
    CAperture* ap = design.apertures.GetAperture(10);
    // The stroke is length times width, and the two ends together add one aperture area.
    EXPECT_DOUBLE_EQ(d.GetArea(), 1000.0 * 1000 + ap->GetArea());
}

}  // namespace
