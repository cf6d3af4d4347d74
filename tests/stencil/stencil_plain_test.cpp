// Openings that are one standard aperture: rotation folding, mirror, corner masks, and where a
// justified opening goes.
#include <gtest/gtest.h>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "stencil/StencilShape.h"
#include "support/CleanSession.h"

namespace {

// The list is installed as the design list because MakePlainAperture and TurnDCode180 take no list
// argument and hand back only a D-code, which the tests then look up in m_list.
class StencilPlainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignApertureList(&m_list);
    }
    void TearDown() override
    {
        // The global pointer is withdrawn before the fixture destroys m_list, so it cannot outlive
        // the list.
        SetDesignApertureList(nullptr);
        ResetSession();
    }
    // Kind defaults shrink height and width by ten percent, so both percents are zeroed after them
    // to make the opening as large as the pad. ResolveSizes comes last, since it turns the
    // modifiers into the sizes an aperture is made from. The check is EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    CStencilShape Resolved(StencilShapeKind kind, int w, int h)
    {
        CStencilShape s;
        s.SetKindDefaults(kind, true, true, true);
        s.Mod(kModHeight).percent = 0;
        s.Mod(kModWidth).percent = 0;
        int error = 0;
        EXPECT_TRUE(s.ResolveSizes(w, h, error));
        return s;
    }
    pxtest::TempFolder m_folder;
    CApertureList m_list{false};
};

TEST_F(StencilPlainTest, RotationAndMirrorPerKind)
{
    // Angles are thousandths of a degree. A rectangle looks the same after a half turn, so 270000
    // folds to 90000 and 225000 to 45000. The mirror is dropped where it changes nothing, as for a
    // triangle at 180000, and kept at 90000 where it does. A bullet gets a quarter turn added, so
    // 0 becomes 90000.
    struct Case {
        StencilShapeKind kind;
        int rotation;
        bool mirror;
        int shape, apRotation;
        bool apMirror;
    } cases[] = {
        {kShapeRectangle, 270000, true, ApShapeRectangle, 90000, false},
        {kShapeRectangle, 225000, true, ApShapeRectangle, 45000, true},
        {kShapeOblong, 180000, true, ApShapeOblong, 0, false},
        {kShapeEllipse, 30000, true, ApShapeEllipse, 30000, true},
        {kShapeTriangle, 180000, true, ApShapeTriangle, 180000, false},
        {kShapeTriangle, 90000, true, ApShapeTriangle, 90000, true},
        {kShapeDiamond, 450000, false, ApShapeDiamond, 90000, false},
        {kShapeBullet, 0, true, ApShapeBullet, 90000, false},
        {kShapeBullet, 90000, true, ApShapeBullet, 180000, true},
        {kShapeRound, 45000, true, ApShapeRound, 0, false},
    };
    for (const auto& c : cases) {
        CStencilShape s = Resolved(c.kind, 60000, 30000);
        int error = 0;
        const int d = s.MakePlainAperture(c.rotation, c.mirror, error);
        ASSERT_GT(d, 0) << c.kind;
        const CAperture* ap = m_list.GetAperture(d);
        ASSERT_NE(ap, nullptr);
        EXPECT_EQ(ap->GetShapeType(), c.shape) << c.kind;
        EXPECT_EQ(ap->GetType(), ApTypeSMT);
        EXPECT_EQ(ap->GetRotationField(), c.apRotation) << c.kind << " " << c.rotation;
        EXPECT_EQ(ap->IsMirrored(), c.apMirror) << c.kind << " " << c.rotation;
    }
    // The turn stays in the rotation field; width and height are not exchanged for it.
    CStencilShape rect = Resolved(kShapeRectangle, 60000, 30000);
    int error = 0;
    const CAperture* ap = m_list.GetAperture(rect.MakePlainAperture(270000, true, error));
    EXPECT_EQ(ap->GetWidth(), 60000);
    EXPECT_EQ(ap->GetHeight(), 30000);
    CStencilShape bullet = Resolved(kShapeBullet, 50000, 30000);
    ap = m_list.GetAperture(bullet.MakePlainAperture(0, false, error));
    EXPECT_EQ(ap->GetWidth(), 30000);  // H as the factory's width
    EXPECT_EQ(ap->GetHeight(), 50000);
    CStencilShape round = Resolved(kShapeRound, 60000, 30000);
    ap = m_list.GetAperture(round.MakePlainAperture(0, false, error));
    EXPECT_EQ(ap->GetWidth(), 30000);
}

TEST_F(StencilPlainTest, CornerMaskTable)
{
    // Corner bits are renumbered one by one: 1 stays, 2 becomes 4, 4 becomes 8 and 8 becomes 2.
    EXPECT_EQ(MapCornerMask(1, false, false), 1u);
    EXPECT_EQ(MapCornerMask(2, false, false), 4u);
    EXPECT_EQ(MapCornerMask(4, false, false), 8u);
    EXPECT_EQ(MapCornerMask(8, false, false), 2u);
    EXPECT_EQ(MapCornerMask(1 | 8, false, true), 4u | 8u);
    EXPECT_EQ(MapCornerMask(1 | 2, true, false), 2u | 1u);
    EXPECT_EQ(MapCornerMask(15, true, true), 15u);
    // Bits above the low four are dropped.
    EXPECT_EQ(MapCornerMask(0xF0, false, false), 0u);
}

TEST_F(StencilPlainTest, SquareWithCornersIsCorneredRectangle)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeSquare, true, true, true);
    s.Mod(kModHeight).percent = 0;
    s.Mod(kModCornerRadius).percent = 10;
    s.corners = 1 | 8;
    int error = 0;
    ASSERT_TRUE(s.ResolveSizes(40000, 40000, error));
    EXPECT_TRUE(s.IsPlainApertureKind());
    const int d = s.MakePlainAperture(0, false, error);
    const auto* rect = dynamic_cast<const CApRectangle*>(m_list.GetAperture(d));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetCornerKind(), AP_CORNER_ROUNDED);
    // The record's corners 1 | 8 have gone through the corner mapping, where 8 becomes 2. The size
    // below is 10 percent of 40000.
    EXPECT_EQ(rect->GetCornerMask(), 1u | 2u);
    EXPECT_EQ(rect->GetCornerSize(), 4000);
    // the same opening again is the same D-code
    EXPECT_EQ(s.MakePlainAperture(0, false, error), d);
    // The radius is still set, but with no corner selected it has no effect and the result is an
    // ordinary square.
    s.corners = 0;
    const CAperture* sq = m_list.GetAperture(s.MakePlainAperture(0, false, error));
    EXPECT_EQ(sq->GetShapeType(), ApShapeSquare);
}

TEST_F(StencilPlainTest, PlainKinds)
{
    CStencilShape s = Resolved(kShapeTriangle, 40000, 40000);
    EXPECT_TRUE(s.IsPlainApertureKind());
    // A triangle stops being plain once it has both a radius and a selected corner, so clearing
    // either one is enough. The resolved value is written directly because that is what the check
    // reads.
    s.Mod(kModCornerRadius).resolved = 100;
    EXPECT_FALSE(s.IsPlainApertureKind());
    s.corners = 0;
    EXPECT_TRUE(s.IsPlainApertureKind());
    CStencilShape b = Resolved(kShapeBullet, 40000, 40000);
    b.conformToOriginal = true;
    EXPECT_FALSE(b.IsPlainApertureKind());
    EXPECT_FALSE(Resolved(kShapeHomePlate, 40000, 40000).IsPlainApertureKind());
}

TEST_F(StencilPlainTest, TurnAndSwap)
{
    CStencilShape s = Resolved(kShapeTriangle, 40000, 30000);
    int error = 0;
    // A triangle is used because its half turn is a different orientation: 30000 becomes 210000
    // under a new D-code.
    const int d = s.MakePlainAperture(30000, false, error);
    const int t = TurnDCode180(d);
    ASSERT_GT(t, 0);
    EXPECT_NE(t, d);
    EXPECT_EQ(m_list.GetAperture(t)->GetRotation(), 210000);
    EXPECT_EQ(TurnDCode180(999), -1);
    s.Mod(kModHeight).percent = 7;
    SwapHeightWidthModifiers(s);
    EXPECT_EQ(s.Mod(kModWidth).percent, 7);
}

TEST_F(StencilPlainTest, ChosenApertureIsKeptInternal)
{
    ASSERT_TRUE(m_list.SetShape(12, ApShapeOblong, 30000, 10000, ApTypeSMT, -1));
    CStencilShape s;
    s.SetAperture(12);
    EXPECT_GE(s.apertureDCode, kFirstHiddenDCode);
    EXPECT_LE(s.apertureDCode, kLastHiddenDCode);
    EXPECT_EQ(m_list.GetWidth(s.apertureDCode), 30000);
    const int hidden = s.apertureDCode;
    // A code that is already hidden is taken as it is, so setting it again does not make another
    // entry.
    s.SetAperture(hidden);
    EXPECT_EQ(s.apertureDCode, hidden);
    s.SetAperture(13);  // undefined
    EXPECT_EQ(s.apertureDCode, -1);
    s.SetKindDefaults(kShapeAperture, true, true, true);
    EXPECT_EQ(s.apertureDCode, 0);
    EXPECT_TRUE(m_list.IsDefined(0, true));
}

TEST_F(StencilPlainTest, JustifiedCenter)
{
    CStencilShape s;
    const TPt<int> l{1000, 2000};
    const TRct<int> shape(0, 0, 400, 200);
    const TRct<int> pad(0, 1000, 2000, 3000);
    EXPECT_EQ(s.GetJustifiedCenter(1, {0, 0}, l, shape, pad), l);
    s.useJustification = true;
    s.justifyOffset = 10;
    // The shape is 400 by 200. Side 1 puts its left edge 10 beyond the pad's left edge: 0 + 200 -
    // 10 = 190. Inward swaps to the opposite side: 2000 - 200 + 10 = 1810. Side 0 picks the side
    // from where q lies relative to l.
    struct Case {
        int side;
        TPt<int> q;
        bool inward;
        TPt<int> want;
    } cases[] = {
        {1, {0, 0}, false, {190, 2000}},    {1, {0, 0}, true, {1810, 2000}},
        {3, {0, 0}, false, {1000, 2910}},   {4, {0, 0}, false, {1000, 1090}},
        {0, {1050, 2050}, false, {1000, 2000}},  // reference within 100
        {0, {5000, 2100}, false, {1810, 2000}},  // to the right: side 2
        {0, {-5000, 2100}, true, {1810, 2000}},  // to the left, inward: side 2
        {0, {1000, 0}, false, {1000, 1090}},     // below: side 4
    };
    for (const auto& c : cases) {
        s.justifyInward = c.inward;
        EXPECT_EQ(s.GetJustifiedCenter(c.side, c.q, l, shape, pad), c.want) << c.side << " " << c.q.x;
    }
    s.justifyByPercent = true;
    s.justifyPercent = 50;
    s.justifyInward = false;
    // The offset is now 50 percent of the shape's width, 200, so the center lands on the pad's
    // edge: 0 + 200 - 200 = 0.
    EXPECT_EQ(s.GetJustifiedCenter(1, {0, 0}, l, shape, pad).x, 0);
}

}  // namespace
