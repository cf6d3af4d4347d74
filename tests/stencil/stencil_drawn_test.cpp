// Drawn openings: outlines, corner fitting, and custom definitions shared between equal pads.
#include <gtest/gtest.h>

#include <cmath>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "stencil/StencilShape.h"
#include "support/CleanSession.h"

namespace {

// Checks the openings that are built from an outline or turned by a side code, by asking a
// CStencilShape for a D-code and then reading the resulting aperture back from the fixture's own
// list. SetUp starts a clean session and installs that list as the design aperture list, so the
// D-codes returned by the shapes can be looked up in m_list. Tests go either through Make, which
// resolves sizes on a copy and then builds, or call ResolveSizes and BuildOutlinePolygon
// themselves to inspect corners. The sizes must be resolved before an outline is built. With the
// default kinds used here, a size shrinks by 10 %.
class StencilDrawnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignApertureList(&m_list);
    }
    void TearDown() override
    {
        // The global pointer is cleared here because m_list is a member and dies right after
        // TearDown.
        SetDesignApertureList(nullptr);
        ResetSession();
    }
    // Resolves and builds on a copy, so the caller's shape keeps its unresolved settings and can
    // be used again with another pad size. Returns the D-code, or -1 with error filled in when the
    // sizes cannot be resolved.
    int Make(CStencilShape& s, int w, int h, int rotation, bool mirror, int& error)
    {
        CStencilShape work = s;
        // The id is set explicitly because it becomes part of the definition names, as in
        // ShapeHP12_1, which the sharing test counts.
        work.id = s.id;
        if (!work.ResolveSizes(w, h, error)) return -1;
        return work.MakeDCodeForKind(nullptr, 0, rotation, mirror, error);
    }
    int CountCustoms(const std::string& prefix) const
    {
        int n = 0;
        for (int i = 0; i < m_list.GetCustomApCount(); ++i) {
            const CCustomAp* c = m_list.GetCustomApAt(i);
            // rfind with position 0 can only match at the start, so this is a prefix test. Empty
            // slots and definitions without a graphic are not counted.
            if (c && c->graphic && c->name.rfind(prefix, 0) == 0) ++n;
        }
        return n;
    }
    pxtest::TempFolder m_folder;
    CApertureList m_list{false};
};

TEST_F(StencilDrawnTest, UndefinedGivesNoOpening)
{
    CStencilShape s;
    // Starting at -1 shows that the 0 expected below was written by the call: an undefined shape
    // yields no D-code, yet that is not an error.
    int error = -1;
    EXPECT_EQ(Make(s, 30000, 30000, 0, false, error), -1);
    EXPECT_EQ(error, 0);
}

TEST_F(StencilDrawnTest, RectangleAtThreeQuarterTurnDropsMirror)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeRectangle, true, true, true);
    int error = 0;
    const int d = Make(s, 50000, 30000, 270000, true, error);
    ASSERT_GT(d, 0);
    const CAperture* ap = m_list.GetAperture(d);
    EXPECT_EQ(ap->GetShapeType(), ApShapeRectangle);
    EXPECT_EQ(ap->GetWidth(), 45000);
    EXPECT_EQ(ap->GetHeight(), 27000);
    // A rectangle looks the same after a half turn, so 270 degrees is stored as 90, and its mirror
    // image is itself, so the mirror flag is dropped. The size stays unturned: 50,000 x 30,000
    // less 10 % is 45,000 x 27,000.
    EXPECT_EQ(ap->GetRotationField(), 90000);
    EXPECT_FALSE(ap->IsMirrored());
}

TEST_F(StencilDrawnTest, HomePlateDefinitionsSharedPerPadSize)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeHomePlate, true, true, true);
    s.id = 12;
    int error = 0;
    const int d1 = Make(s, 40000, 60000, 0, false, error);
    ASSERT_GT(d1, 0) << error;
    // The same shape id and pad size must find the definition made by the first call, giving the
    // same D-code and no ShapeHP12_2.
    const int d2 = Make(s, 40000, 60000, 0, false, error);
    EXPECT_EQ(d2, d1);
    EXPECT_GE(m_list.FindCustomAp("ShapeHP12_1"), 0);
    EXPECT_LT(m_list.FindCustomAp("ShapeHP12_2"), 0);
    EXPECT_EQ(CountCustoms("ShapeHP12_"), 1);
    // Only the width differs, which is enough to need a second definition with the next number.
    const int d3 = Make(s, 50000, 60000, 0, false, error);
    ASSERT_GT(d3, 0);
    EXPECT_NE(d3, d1);
    EXPECT_GE(m_list.FindCustomAp("ShapeHP12_2"), 0);
    EXPECT_EQ(CountCustoms("ShapeHP12_"), 2);
    // another shape never shares
    CStencilShape other = s;
    other.id = 13;
    EXPECT_GT(Make(other, 40000, 60000, 0, false, error), 0);
    EXPECT_EQ(CountCustoms("ShapeHP13_"), 1);
}

TEST_F(StencilDrawnTest, HomePlateCornerFit)
{
    struct Case {
        std::uint32_t mask;
        double cornerPct;
        int error;
    } cases[] = {
        {255, 30, 10},              // the slanted side has both ends rounded: half of 5,990 is too little
        {255, 29, 0},
        {(1u << 1) | (1u << 3), 30, 0},  // only the shoulders: each side has one rounded end
        {(1u << 1) | (1u << 3), 50, 0},
    };
    for (const auto& c : cases) {
        CStencilShape s;
        s.SetKindDefaults(kShapeHomePlate, true, true, true);
        // With both changes at 0 % the opening is the full 10,000 pad, so a corner of 30 % is
        // 3,000 and exceeds 2,995, half of the slanted side, while 29 % is 2,900 and fits. With
        // only the shoulders rounded, a side carries one corner and even 5,000 fits into 5,990.
        s.Mod(kModHeight).percent = 0;
        s.Mod(kModWidth).percent = 0;
        s.Mod(kModCornerRadius).percent = c.cornerPct;
        s.corners = c.mask;
        int error = 0;
        const int d = Make(s, 10000, 10000, 0, false, error);
        EXPECT_EQ(error, c.error) << c.mask << " " << c.cornerPct;
        EXPECT_EQ(d > 0, c.error == 0);
    }
}

TEST_F(StencilDrawnTest, OutlinePoints)
{
    struct Case {
        StencilShapeKind kind;
        // A triangle, for example, has three corners and the closing repeat, so 4.
        int points;  // corners without rounding (arc centres counted), the first repeated to close
    } cases[] = {
        {kShapeHomePlate, 6}, {kShapeInvHomePlate, 6}, {kShapeMelf, 9}, {kShapeSnubnose, 7},
        {kShapeDogBone, 7},   {kShapeTriangle, 4},     {kShapeDiamond, 5}, {kShapeVNotch, 8},
        {kShapeBullet, 6},
    };
    for (const auto& c : cases) {
        CStencilShape s;
        s.SetKindDefaults(c.kind, true, true, true);
        int error = 0;
        ASSERT_TRUE(s.ResolveSizes(40000, 60000, error)) << c.kind;
        CPolygon poly;
        ASSERT_TRUE(s.BuildOutlinePolygon(poly, s.Mod(kModHeight).resolved, error)) << c.kind;
        EXPECT_EQ(poly.GetCount(), c.points) << c.kind;
        const TRct<int> ext = poly.GetExtents();
        // The limits are the 40,000 x 60,000 pad less 10 %. They are upper bounds, so an outline
        // may stay inside its box but must not bulge out of it.
        EXPECT_LE(ext.Width(), 36000) << c.kind;
        EXPECT_LE(ext.Height(), 54000) << c.kind;
    }
}

TEST_F(StencilDrawnTest, PillowWithoutIndentationIsRectangle)
{
    CStencilShape s;
    s.SetKindDefaults(kShapePillow, true, true, true);
    s.Mod(kModInset).percent = 0;
    s.Mod(kModInsetWidth).percent = 0;
    s.Mod(kModCornerRadius).percent = 0;
    int error = 0;
    ASSERT_TRUE(s.ResolveSizes(40000, 20000, error));
    CPolygon poly;
    ASSERT_TRUE(s.BuildOutlinePolygon(poly, s.Mod(kModHeight).resolved, error));
    // Without bow or rounding, four corners and the closing repeat remain, at half of 36,000 and
    // half of 18,000 from the centre.
    ASSERT_EQ(poly.GetCount(), 5);
    for (const auto& c : poly.GetCrns()) {
        EXPECT_FALSE(c.IsArc());
        EXPECT_EQ(std::abs(c.Loc().x), 18000);
        EXPECT_EQ(std::abs(c.Loc().y), 9000);
    }
    // bowed and rounded builds too
    CStencilShape r;
    r.SetKindDefaults(kShapePillow, true, true, true);
    EXPECT_GT(Make(r, 40000, 20000, 0, false, error), 0) << error;
}

TEST_F(StencilDrawnTest, RoundedPillowJointsOnCornerCircles)
{
    CStencilShape s;
    s.SetKindDefaults(kShapePillow, true, true, true);
    s.Mod(kModCornerRadius).method = kModAbsolute;
    s.Mod(kModCornerRadius).absolute = 3000;
    int error = 0;
    ASSERT_TRUE(s.ResolveSizes(40000, 20000, error));
    const int R = s.Mod(kModCornerRadius).resolved;
    ASSERT_EQ(R, 3000);
    CPolygon poly;
    ASSERT_TRUE(s.BuildOutlinePolygon(poly, s.Mod(kModHeight).resolved, error)) << error;
    // Centre of the corner circle in the first quadrant: 36,000 / 2 - 3,000 = 15,000 and 18,000 /
    // 2 - 3,000 = 6,000. The loop folds the other quadrants onto this one with fabs.
    const double cx = s.Mod(kModWidth).resolved / 2 - R, cy = s.Mod(kModHeight).resolved / 2 - R;
    const auto& crns = poly.GetCrns();
    int joints = 0;
    // The last entry repeats the first to close the outline and would be counted twice. Arc
    // entries are skipped because they hold a centre, not a point on the outline.
    for (std::size_t i = 0; i + 1 < crns.size(); ++i) {
        if (crns[i].IsArc()) continue;
        // every joint lies on the circle of its corner
        const double dx = std::fabs(crns[i].Loc().x) - cx, dy = std::fabs(crns[i].Loc().y) - cy;
        EXPECT_NEAR(std::hypot(dx, dy), R, 2.0) << i;
        ++joints;
    }
    // Two joints, one at each end of the rounding, for each of four corners.
    EXPECT_EQ(joints, 8);
}

TEST_F(StencilDrawnTest, CNotchAutoIsSemicircleOfInset)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeCNotch, true, true, true);
    ASSERT_TRUE(s.cNotchAuto);
    int error = 0;
    ASSERT_TRUE(s.ResolveSizes(60000, 40000, error));
    CPolygon poly;
    ASSERT_TRUE(s.BuildOutlinePolygon(poly, s.Mod(kModHeight).resolved, error));
    const int I = s.Mod(kModInset).resolved;
    const int h = s.Mod(kModHeight).resolved / 2;
    bool found = false;
    for (const auto& c : poly.GetCrns())
        if (c.IsArc()) {
            // The arc's centre sits in the middle of the top edge. Together with the entry point
            // at -I on the same edge, this makes the notch radius equal to the inset.
            EXPECT_EQ(c.Loc(), (TPt<int>{0, h}));
            found = true;
        }
    EXPECT_TRUE(found);
    bool entry = false;
    for (const auto& c : poly.GetCrns()) entry = entry || c.Loc() == TPt<int>{-I, h};
    EXPECT_TRUE(entry);
}

}  // namespace

namespace {

TEST_F(StencilDrawnTest, SideCodesTurnDirectionalOpenings)
{
    CApRectangle pad(60000, 30000, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 0, false);
    struct Case {
        int side;
        int rotation;
        int width, height;
    } cases[] = {
        {0, 0, 54000, 27000},
        {1, 270000, 27000, 54000},
        {2, 90000, 27000, 54000},
        {3, 180000, 54000, 27000},
    };
    for (const auto& c : cases) {
        CStencilShape s;
        s.SetKindDefaults(kShapeTriangle, true, true, true);
        int error = 0, rotOut = -1;
        const int d = s.MakeDCodeForPad(pad, c.side, false, 0, rotOut, 0, false, error);
        ASSERT_GT(d, 0) << c.side << " " << error;
        // The turn chosen for the side is reported through rotOut and must agree with the rotation
        // stored in the aperture. For sides 1 and 2 the 54,000 x 27,000 size comes out crossed.
        EXPECT_EQ(rotOut, c.rotation) << c.side;
        const CAperture* ap = m_list.GetAperture(d);
        EXPECT_EQ(ap->GetRotationField(), c.rotation) << c.side;
        EXPECT_EQ(ap->GetWidth(), c.width) << c.side;
        EXPECT_EQ(ap->GetHeight(), c.height) << c.side;
    }
    // a pad placed at a quarter turn: height and width settings swap for the call and back
    CStencilShape s;
    s.SetKindDefaults(kShapeRectangle, true, true, true);
    s.Mod(kModHeight).percent = -50;
    int error = 0, rotOut = 0;
    const int d = s.MakeDCodeForPad(pad, 0, false, 0, rotOut, 90000, false, error);
    ASSERT_GT(d, 0);
    // 60,000 less 50 % is 30,000 and 30,000 less 10 % is 27,000. Without the swap the result would
    // be 54,000 x 15,000.
    EXPECT_EQ(m_list.GetAperture(d)->GetWidth(), 30000);   // the width setting (-50 %) now on the pad's width
    EXPECT_EQ(m_list.GetAperture(d)->GetHeight(), 27000);
    // The swap is made on the shape itself, so it has to be undone before the call returns or the
    // next pad would be sized wrongly.
    EXPECT_EQ(s.Mod(kModHeight).percent, -50);
}

TEST_F(StencilDrawnTest, MakeDCodeForPadSize)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeOblong, true, true, true);
    int error = 0;
    const int d = s.MakeDCode(40000, 20000, nullptr, 0, false, error);
    ASSERT_GT(d, 0);
    EXPECT_EQ(m_list.GetAperture(d)->GetShapeType(), ApShapeOblong);
    CStencilShape bad;
    bad.SetKindDefaults(kShapeRectangle, true, true, true);
    // The pad's 20 unit side is refused: no D-code, and error 2.
    EXPECT_EQ(bad.MakeDCode(40000, 20, nullptr, 0, false, error), -1);
    EXPECT_EQ(error, 2);
}

}  // namespace
