// Originals, arrays, bands, window panes, area matching and the paste metrics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "core/Session.h"
#include "fab/ItemPolys.h"
#include "libs/polygon/ZandroPoly.h"
#include "stencil/StencilShape.h"
#include "support/CleanSession.h"

namespace {

// Checks openings derived from the pad itself or assembled from pieces: resized originals, dot
// arrays, perimeter bands, window panes, area matching and clipping, along with the paste ratios
// and volume. Pads are mostly built on the spot and handed to MakeDCode or MakeDCodeForPad, while
// some tests call ResolveSizes and then a single builder to reach one limit. The returned D-code
// is looked up in the list that SetUp installed, and custom results are measured by their
// graphic's extents or as polygons. The last three tests stand outside the fixture and install and
// remove a local list themselves.
class StencilOriginalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignApertureList(&m_list);
    }
    void TearDown() override
    {
        SetDesignApertureList(nullptr);
        ResetSession();
    }
    // Returns the definition behind a D-code, or null when the code is unknown or its aperture is
    // not custom.
    const CCustomAp* DefinitionOf(int d) const
    {
        const auto* c = dynamic_cast<const CApCustom*>(m_list.GetAperture(d));
        return c ? m_list.GetCustomApAt(c->GetDefinitionIndex()) : nullptr;
    }
    // Falls back to a zero rectangle when there is no graphic, so a wrong aperture shows up as a
    // failed size comparison and not as a crash.
    TRct<int> GraphicBox(int d) const
    {
        const CCustomAp* def = DefinitionOf(d);
        return def && def->graphic ? def->graphic->GetExtents() : TRct<int>{0, 0, 0, 0};
    }
    pxtest::TempFolder m_folder;
    CApertureList m_list{true};
};

TEST_F(StencilOriginalTest, ArrayDotCountsWithStagger)
{
    struct Case {
        bool s1, s2;
        // Each flag takes one dot from two of the four rows: 16 - 2 = 14 with one flag, 16 - 4 =
        // 12 with both.
        int dots;
    } cases[] = {{false, false, 16}, {true, false, 14}, {false, true, 14}, {true, true, 12}};
    for (const auto& c : cases) {
        CStencilShape s;
        s.SetKindDefaults(kShapeArray, true, true, true);
        s.rows = s.columns = 4;
        s.row1Stagger = c.s1;
        s.row2Stagger = c.s2;
        EXPECT_EQ(s.GetArrayDotCount(), c.dots);
    }
}

TEST_F(StencilOriginalTest, AreaArrayDotSize)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeArray, true, true, true);
    s.rows = s.columns = 4;
    s.useAreaPercentage = true;
    s.areaPercentage = 75;
    const double area = 75 * 1e10 / 100 / 16;
    EXPECT_DOUBLE_EQ(area, 468750000.0);
    // The diameter of a round dot of that area: the square root of 4 x 468,750,000 / pi is about
    // 24,430.1.
    EXPECT_EQ(s.DotSizeFromArea(area), 24430);
    CApSquare pad(100000, ApTypeSMT);
    int error = 0;
    const int d = s.MakeDCode(100000, 100000, &pad, 0, false, error);
    ASSERT_GT(d, 0) << error;
    // Hidden apertures have codes from 10000 up, which keeps the array's dots apart from ordinary
    // D-codes.
    EXPECT_GE(m_list.FindOrAddHidden(CApRound(24430, ApTypeSMT), false, false), 10000);
    // 16 dots of 24,430 spread over the pad with equal gaps: the extents of the dots
    const TRct<int> box = GraphicBox(d);
    // Four dots take 97,720, and the remaining 2,280 is divided into five gaps, three between the
    // dots and one at each edge: 456 each, so the pitch is 24,886.
    const int pitch = 24430 + (100000 - 4 * 24430) / 5;
    EXPECT_NEAR(box.Width(), 3 * pitch + 24430, 2);
    EXPECT_NEAR(box.Height(), 3 * pitch + 24430, 2);
}

TEST_F(StencilOriginalTest, SizedArrayDotLimit)
{
    struct Case {
        int size;
        int error;
    } cases[] = {{4 * 2540, 0}, {4 * 2540 - 4, 17}};
    // With an inset of 0 the four dots fill the whole side. 10,160 / 4 gives exactly the smallest
    // allowed dot of 2540, while 10,156 / 4 = 2539 falls below it and fails with error 17.
    for (const auto& c : cases) {
        CStencilShape s;
        s.SetKindDefaults(kShapeArray, false, true, true);
        s.rows = s.columns = 4;
        s.Mod(kModHeight).method = s.Mod(kModWidth).method = kModAbsolute;
        s.Mod(kModHeight).absolute = s.Mod(kModWidth).absolute = c.size;
        s.Mod(kModInset).method = kModAbsolute;
        s.Mod(kModInset).absolute = 0;
        int error = 0;
        ASSERT_TRUE(s.ResolveSizes(50000, 50000, error));
        // Resolving the sizes succeeds even for the array that is too small. The limit shows up
        // only here, as -1, and as the error of the builder below.
        EXPECT_EQ(s.GetArrayDotSize(), c.error ? -1 : 2540);
        const int index = s.BuildArrayBySize(error);
        EXPECT_EQ(error, c.error) << c.size;
        EXPECT_EQ(index >= 0, c.error == 0);
    }
}

TEST_F(StencilOriginalTest, FixedArrayNeedsDotAndGap)
{
    struct Case {
        int dot, gap, error;
    } cases[] = {{5000, 2000, 0}, {5000, 0, 21}};
    for (const auto& c : cases) {
        CStencilShape s;
        s.SetKindDefaults(kShapeFixedArray, false, true, true);
        s.rows = 2, s.columns = 3;
        int error = 0;
        ASSERT_TRUE(s.ResolveSizes(50000, 50000, error));
        // Written after ResolveSizes, which would otherwise compute these values itself. For this
        // kind the width is the dot and the inset is the gap between dots.
        s.Mod(kModWidth).resolved = c.dot;
        s.Mod(kModInset).resolved = c.gap;
        const int index = s.BuildFixedArray(error);
        EXPECT_EQ(error, c.error);
        if (c.error) continue;
        ASSERT_GE(index, 0);
        const TRct<int> box = m_list.GetCustomApAt(index)->graphic->GetExtents();
        // The pitch is 5000 + 2000 = 7000. Three columns span two pitches and one dot, 19,000, and
        // two rows span one pitch and one dot, 12,000.
        EXPECT_NEAR(box.Width(), 2 * 7000 + 5000, 2);
        EXPECT_NEAR(box.Height(), 7000 + 5000, 2);
    }
    CStencilShape s;
    s.SetKindDefaults(kShapeFixedArray, false, true, true);
    int error = 0;
    ASSERT_TRUE(s.ResolveSizes(50000, 50000, error));
    // A missing dot is reported as error 20, distinct from the 21 of a missing gap.
    s.Mod(kModWidth).resolved = 0;
    EXPECT_EQ(s.BuildFixedArray(error), -1);
    EXPECT_EQ(error, 20);
}

TEST_F(StencilOriginalTest, PerimeterBandWidth)
{
    struct Case {
        int width;
        int error;
        int boxSide;  // of a 50,000 square pad at 0 % change
    } cases[] = {{99, 16, 0}, {-99, 16, 0}, {-100, 0, 50200}, {5000, 0, 50000}};
    // The sign chooses the side: a positive width runs inward from the pad's edge, a negative one
    // outward, so -100 gives 50,000 + 2 x 100 = 50,200. A magnitude under 100 is refused either
    // way.
    for (const auto& c : cases) {
        CStencilShape s;
        s.SetKindDefaults(kShapePerimeterBand, true, true, true);
        s.Mod(kModHeight).percent = s.Mod(kModWidth).percent = 0;
        s.Mod(kModInset).method = kModAbsolute;
        s.Mod(kModInset).absolute = c.width;
        CApSquare pad(50000, ApTypeSMT);
        int error = 0;
        const int d = s.MakeDCode(50000, 50000, &pad, 0, false, error);
        EXPECT_EQ(error, c.error) << c.width;
        if (c.error) {
            EXPECT_EQ(d, -1);
            continue;
        }
        ASSERT_GT(d, 0);
        const TRct<int> box = GraphicBox(d);
        EXPECT_NEAR(box.Width(), c.boxSide, 4) << c.width;
        // a ring: its centre is open
        std::unique_ptr<CZandroPolyList> polys(ApertureToPolyList(*m_list.GetAperture(d)));
        ASSERT_TRUE(polys);
        EXPECT_FALSE(polys->PointInPoly(CZandroPt(0, 0), nullptr)) << c.width;
        // inner band: 50,000 square less the 40,000 one; outer: a 100 wide ring round the pad
        const double ring = c.width > 0 ? 50000.0 * 50000 - 40000.0 * 40000 : 4 * 50000.0 * 100;
        // The outer estimate of 20,000,000 leaves out the four corners. With square corners the
        // ring would be 20,040,000, well within the 5 % allowed.
        EXPECT_NEAR(polys->Area(), ring, ring * 0.05) << c.width;
    }
}

TEST_F(StencilOriginalTest, TwoHorizontalPanesAtHalfPitch)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeRectangle, true, true, false);
    s.windowPane = true;
    s.horizontalGaps = 2;
    s.verticalGaps = 0;
    int error = 0;
    ASSERT_TRUE(s.ResolveSizes(100000, 100000, error));
    // Set directly after ResolveSizes so that the gap is exactly 10,000 whatever the pane modifier
    // would have resolved to.
    s.Mod(kModPaneGap).resolved = 10000;
    std::unique_ptr<CZandroPolyList> polys = RctToPolyList({-50000, -50000, 50000, 50000});
    ASSERT_TRUE(s.AddWindowPanes(*polys, {-50000, -50000, 50000, 50000}));
    EXPECT_EQ(polys->NumPolys(), 3);
    // f = (100,000 + 10,000) / 3 = 36,666: gaps centred on +-18,333, 10,000 wide
    for (int y : {18333, -18333, 13500, -23100}) EXPECT_FALSE(polys->PointInPoly(CZandroPt(0, y), nullptr)) << y;
    for (int y : {0, 12800, -12800, 23900, -23900, 40000}) EXPECT_TRUE(polys->PointInPoly(CZandroPt(0, y), nullptr)) << y;
    // a gap as wide as the pitch cannot be cut: f = (100,000 + 50,000) / 3
    s.Mod(kModPaneGap).resolved = 50000;
    // The first list has already been cut, so the refused case starts from a whole square.
    std::unique_ptr<CZandroPolyList> again = RctToPolyList({-50000, -50000, 50000, 50000});
    EXPECT_FALSE(s.AddWindowPanes(*again, {-50000, -50000, 50000, 50000}));
}

TEST_F(StencilOriginalTest, WindowPanesOnPlainKind)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeRectangle, true, true, false);
    s.windowPane = true;
    s.horizontalGaps = 1;
    s.verticalGaps = 1;
    s.Mod(kModPaneGap).method = kModAbsolute;
    s.Mod(kModPaneGap).absolute = 5000;
    int error = 0;
    const int d = s.MakeDCode(100000, 60000, nullptr, 0, false, error);
    ASSERT_GT(d, 0) << error;
    // A rectangle cut into panes can no longer be a plain rectangle, so it is stored as a custom
    // aperture.
    EXPECT_EQ(m_list.GetAperture(d)->GetShapeType(), ApShapeCustom);
    std::unique_ptr<CZandroPolyList> polys(ApertureToPolyList(*m_list.GetAperture(d)));
    ASSERT_TRUE(polys);
    // One gap in each direction leaves 2 x 2 panes.
    EXPECT_EQ(polys->NumPolys(), 4);
}

TEST_F(StencilOriginalTest, PasteMetricsOfRound)
{
    const int d = m_list.FindOrAddAperture(CApRound(50000, ApTypeSMT), true);
    ASSERT_GT(d, 0);
    // Opening area over wall area, which for a round is diameter / (4 x thickness): 50,000 /
    // 50,800 = 0.984. The aspect ratio below is diameter / thickness, 50,000 / 12,700 = 3.937.
    EXPECT_NEAR(GetPasteAreaRatio(d, 12700), 0.984, 0.0005);
    EXPECT_NEAR(GetPasteAspectRatio(d, 12700), 3.937, 0.0005);
    EXPECT_EQ(GetPasteAspectRatio(d, 0), 0.0);
    // At zero thickness the area ratio answers 100 instead of dividing by zero, while the aspect
    // ratio answers 0. An unknown D-code gives 0 for area ratio and volume.
    EXPECT_EQ(GetPasteAreaRatio(d, 0), 100.0);
    EXPECT_EQ(GetPasteAreaRatio(999, 12700), 0.0);
    EXPECT_EQ(GetPasteVolume(999, 12700), 0.0);
    // inches: pi x 0.00984^2 / 4 sq.in. times 0.005 in
    const double inchArea = M_PI * 25000.0 * 25000.0 / 6.4516e12;
    EXPECT_NEAR(GetPasteVolume(d, 12700), inchArea * 0.005, 1e-12);
}

TEST_F(StencilOriginalTest, AreaMatchMissRestoresSizes)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeRound, false, true, true);
    s.useAreaPercentage = true;
    // A round of twice the pad's width covers pi / 4 x 4, about 314 % of the square pad, so 400 %
    // is out of reach.
    s.areaPercentage = 400;  // more than any round up to twice the pad can give
    s.Mod(kModHeight).method = s.Mod(kModWidth).method = kModAmount;
    s.Mod(kModHeight).amount = s.Mod(kModWidth).amount = -1000;
    const CStencilShape before = s;
    CApSquare pad(100000, ApTypeSMT);
    int error = 0;
    EXPECT_EQ(s.MakeDCode(100000, 100000, &pad, 0, false, error), -1);
    EXPECT_EQ(error, 9);
    // The search tries sizes through the shape's own modifiers. After a miss they must hold the
    // caller's values again, here the amounts of -1000, and the area switch must still be on.
    EXPECT_TRUE(s.Mod(kModHeight).IsEqual(before.Mod(kModHeight)));
    EXPECT_TRUE(s.Mod(kModWidth).IsEqual(before.Mod(kModWidth)));
    EXPECT_TRUE(s.useAreaPercentage);
}

TEST_F(StencilOriginalTest, AreaMatchFindsPercent)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeRectangle, true, true, true);
    s.useAreaPercentage = true;
    s.areaPercentage = 64;
    CApSquare pad(100000, ApTypeSMT);
    int error = 0;
    const int d = s.MakeDCode(100000, 100000, &pad, 0, false, error);
    ASSERT_GT(d, 0) << error;
    const double area = m_list.GetAperture(d)->GetArea();
    // The match is accepted within 2 % of the pad's area, which is 1e10 / 50 here.
    EXPECT_LT(std::fabs(area - 0.64e10), 1e10 / 50);
    EXPECT_EQ(s.Mod(kModHeight).method, kModPercent);
    // Each side needs the square root of 0.64, which is 0.8, so the change is -20 %. After a
    // successful match the shape keeps the percentage that was found.
    EXPECT_NEAR(s.Mod(kModHeight).percent, -20, 1);
    EXPECT_TRUE(s.areaMatchName.empty());
}

// The search's nearest trial at 398 % is 99 % larger each way (3.9601 times the pad): a miss of
// 1.99 % of the pad, inside the 2 % the match allows.
TEST_F(StencilOriginalTest, AreaMatchAcceptsAMissJustUnderTwoPercent)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeRectangle, true, true, true);
    s.useAreaPercentage = true;
    s.areaPercentage = 398;
    CApSquare pad(100000, ApTypeSMT);
    int error = 0;
    const int d = s.MakeDCode(100000, 100000, &pad, 0, false, error);
    ASSERT_GT(d, 0) << error;
    // 100,000 plus 99 % is 199,000. One percent more would give 4.00 times the pad, a miss of 2.00
    // %.
    EXPECT_EQ(m_list.GetAperture(d)->GetWidth(), 199000);
    EXPECT_EQ(m_list.GetAperture(d)->GetHeight(), 199000);
}

TEST_F(StencilOriginalTest, OriginalKindFollowsPadShape)
{
    struct Case {
        CAperture* pad;
        int shape;
        int w, h;
    } cases[] = {
        {new CApRound(40000, ApTypeSMT), ApShapeRound, 36000, 36000},
        {new CApRectangle(60000, 30000), ApShapeRectangle, 54000, 27000},
        {new CApOblong(60000, 30000), ApShapeOblong, 54000, 27000},
        {new CApSquare(40000, ApTypeSMT), ApShapeSquare, 36000, 36000},
    };
    for (auto& c : cases) {
        // Takes over the pad allocated in the table, so it is freed at the end of each pass.
        std::unique_ptr<CAperture> pad(c.pad);
        CStencilShape s;
        s.SetKindDefaults(kShapeOriginal, true, true, true);
        int error = 0, rotOut = 0;
        const int d = s.MakeDCodeForPad(*pad, 0, false, 0, rotOut, 0, false, error);
        ASSERT_GT(d, 0) << c.shape << " " << error;
        const CAperture* ap = m_list.GetAperture(d);
        // The opening keeps the pad's own shape type, and only its size changes, by the default
        // -10 %.
        EXPECT_EQ(ap->GetShapeType(), c.shape);
        EXPECT_EQ(ap->GetWidth(), c.w);
        EXPECT_EQ(ap->GetHeight(), c.h);
        EXPECT_EQ(ap->GetType(), ApTypeSMT);
    }
    // a thermal cannot be resized
    CStencilShape s;
    s.SetKindDefaults(kShapeOriginal, true, true, true);
    std::unique_ptr<CAperture> thermal(m_list.CreateAperture(ApShapeThermal, 50000, 30000, ApTypeThruHole, -1));
    ASSERT_TRUE(thermal);
    int error = 0, rotOut = 0;
    // Refused with error 7 and no D-code, so nothing is substituted for the thermal.
    EXPECT_EQ(s.MakeDCodeForPad(*thermal, 0, false, 0, rotOut, 0, false, error), -1);
    EXPECT_EQ(error, 7);
}

// A pad turned within 45 degrees of 90 or 270 (45 included) takes its sizes crossed: the width
// modifier then sizes the pad's height.
TEST_F(StencilOriginalTest, PadsTurnedWithinFortyFiveDegreesOfUprightAreCrossed)
{
    // The rotations sit one thousandth of a degree apart on both sides of each limit, so a
    // comparison that wrongly includes or excludes the limit itself fails here.
    const struct {
        int rotation;
        bool crossed;
    } cases[] = {{44999, false}, {45000, true}, {135000, true}, {135001, false},
                 {224999, false}, {225000, true}, {315000, true}, {315001, false}};
    for (const auto& c : cases) {
        std::unique_ptr<CAperture> pad(new CApRectangle(60000, 30000));
        pad->SetRotationField(c.rotation);
        CStencilShape s;
        s.SetKindDefaults(kShapeOriginal, true, true, true);
        s.Mod(kModHeight).percent = 0;  // only the width shrinks, by 10 %
        int error = 0, rotOut = 0;
        const int d = s.MakeDCodeForPad(*pad, 0, false, 0, rotOut, 0, false, error);
        ASSERT_GT(d, 0) << c.rotation << " " << error;
        const CAperture* ap = m_list.GetAperture(d);
        // which side shrank tells, whichever way the opening is then turned
        const int w = ap->GetWidth(), h = ap->GetHeight();
        // Uncrossed, the 10 % comes off the 60,000 side, leaving 30,000 x 54,000. Crossed, it
        // comes off the 30,000 side, leaving 27,000 x 60,000. Sorting the two sides keeps the
        // check independent of the final orientation.
        EXPECT_EQ(std::pair(std::min(w, h), std::max(w, h)), c.crossed ? std::pair(27000, 60000) : std::pair(30000, 54000))
            << c.rotation;
    }
}

TEST_F(StencilOriginalTest, ApertureKind)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeAperture, true, true, true);
    int error = 0;
    ASSERT_TRUE(s.ResolveSizes(40000, 40000, error));
    s.apertureDCode = -1;
    // Without a chosen aperture this kind has nothing to copy and fails with error 8. The sizes
    // were resolved first because this call does not go through MakeDCode.
    EXPECT_EQ(s.MakeDCodeForKind(nullptr, 0, 0, false, error), -1);
    EXPECT_EQ(error, 8);
    s.SetAperture(m_list.FindOrAddHidden(CApOblong(30000, 10000, ApTypeSMT), true, false));
    const int d = s.MakeDCodeForKind(nullptr, 0, 90000, false, error);
    ASSERT_GT(d, 0) << error;
    // The chosen aperture is a hidden one, but the opening must be an ordinary D-code, below the
    // hidden range that starts at 10000.
    EXPECT_LT(d, 10000);
    EXPECT_EQ(m_list.GetAperture(d)->GetShapeType(), ApShapeOblong);
}

TEST_F(StencilOriginalTest, ConformClipsToPad)
{
    // A home plate on a round pad, clipped to the resized round.
    CStencilShape s;
    s.SetKindDefaults(kShapeHomePlate, true, true, true);
    s.conformToOriginal = true;
    CApRound pad(40000, ApTypeSMT);
    int error = 0, rotOut = 0;
    const int d = s.MakeDCodeForPad(pad, 0, false, 0, rotOut, 0, false, error);
    ASSERT_GT(d, 0) << error;
    std::unique_ptr<CZandroPolyList> polys(ApertureToPolyList(*m_list.GetAperture(d)));
    ASSERT_TRUE(polys);
    // inside the 36,000 circle: its corners are cut away
    EXPECT_LE(polys->Area(), M_PI * 18000.0 * 18000 + 1e6);
    // This point lies inside the 36,000 square but about 24,749 from the centre, beyond the
    // circle's radius of 18,000.
    EXPECT_FALSE(polys->PointInPoly(CZandroPt(17500, -17500), nullptr));
}

TEST_F(StencilOriginalTest, CustomPadOutlineOffset)
{
    // A custom pad: a 40,000 square made from a layer of the list.
    CStencilShape maker;
    maker.SetKindDefaults(kShapeRectangle, true, true, true);
    std::unique_ptr<CZandroPolyList> sq = RctToPolyList({-20000, -20000, 20000, 20000});
    int error = 0;
    // The result is an index into the custom definitions, not a D-code. The pad below is an
    // aperture created from that definition.
    const int index = maker.MakeCustomFromPolys("PadCustom", *sq, false, false, true, error);
    ASSERT_GE(index, 0);
    std::unique_ptr<CAperture> pad(m_list.CreateAperture(ApShapeCustom, 40000, 40000, ApTypeSMT, index));
    ASSERT_TRUE(pad);
    CStencilShape s;
    s.SetKindDefaults(kShapeOriginal, true, true, true);  // -10 % both ways: offset by 2,000
    int rotOut = 0;
    const int d = s.MakeDCodeForPad(*pad, 0, false, 0, rotOut, 0, false, error);
    ASSERT_GT(d, 0) << error;
    const TRct<int> box = GraphicBox(d);
    // 40,000 less 2,000 on each side is 36,000.
    EXPECT_NEAR(box.Width(), 36000, 4);
    EXPECT_NEAR(box.Height(), 36000, 4);
}

}  // namespace

namespace {

// Checks how a shape's corner bits are translated to rectangle corner bits when the opening
// becomes narrower than it is tall.
TEST(StencilResizedOriginal, NarrowOpeningMapsCornersAsPerPad)
{
    pxtest::TempFolder folder;
    pxtest::StartCleanSession(folder);
    CApertureList list(true);
    SetDesignApertureList(&list);
    struct Case {
        double widthPercent;
        // At -50 % the opening is 20,000 x 40,000 and corner bit 0 moves to bit 1, value 2. At 0 %
        // it stays square and the bit stays where it is.
        std::uint32_t mask;  // rectangle corner bits for shape corner bit 0
    } cases[] = {{-50, 2}, {0, 1}};
    for (const auto& c : cases) {
        CStencilShape s;
        s.SetKindDefaults(kShapeOriginal, true, true, true);
        s.Mod(kModHeight).percent = 0;
        s.Mod(kModWidth).percent = c.widthPercent;
        s.Mod(kModCornerRadius).method = kModAbsolute;
        s.Mod(kModCornerRadius).absolute = 2000;
        s.corners = 1;
        int error = 0;
        ASSERT_TRUE(s.ResolveSizes(40000, 40000, error));
        CApSquare pad(40000, ApTypeSMT);
        std::unique_ptr<CAperture> ap = s.MakeResizedOriginal(pad, 0, false, error);
        ASSERT_TRUE(ap);
        int kind = 0, size = 0;
        std::uint32_t mask = 0;
        // Fills in the kind of corner, the mask and the size. The size must be the absolute 2000,
        // unaffected by the halved width.
        ASSERT_TRUE(ap->GetCorners(kind, mask, size));
        EXPECT_EQ(mask, c.mask) << c.widthPercent;
        EXPECT_EQ(size, 2000);
    }
    // There is no fixture to do this: the list is a local variable, so the global pointer is
    // cleared before it goes out of scope.
    SetDesignApertureList(nullptr);
    ResetSession();
}

}  // namespace

namespace {

TEST(StencilWindowPaneOffer, PaneWithoutGapsBecomesStandard)
{
    pxtest::TempFolder folder;
    pxtest::StartCleanSession(folder);
    CApertureList list(true);
    SetDesignApertureList(&list);
    CStencilShape s;
    s.SetKindDefaults(kShapeRectangle, true, true, false);
    s.windowPane = true;
    // The pane switch is on, but with no gaps there is nothing to cut. The opening then stays an
    // ordinary rectangle and no custom aperture is made.
    s.horizontalGaps = s.verticalGaps = 0;
    s.Mod(kModPaneGap).method = kModAbsolute;
    s.Mod(kModPaneGap).absolute = 5000;
    CApRectangle pad(60000, 30000);
    int error = 0, rotOut = 0;
    const int d = s.MakeDCodeForPad(pad, 0, false, 0, rotOut, 0, false, error);
    ASSERT_GT(d, 0) << error;
    EXPECT_EQ(list.GetAperture(d)->GetShapeType(), ApShapeRectangle);
    // 60,000 less 10 %, with a small allowance for rounding.
    EXPECT_NEAR(list.GetAperture(d)->GetWidth(), 54000, 60);
    SetDesignApertureList(nullptr);
    ResetSession();
}

}  // namespace

namespace {

// The array's dots are sized from the pad's area, and here the pad is round. The test asks only
// that an opening results and that no error is left behind.
TEST(StencilAreaArrayOnPad, RoundPadGetsDots)
{
    pxtest::TempFolder folder;
    pxtest::StartCleanSession(folder);
    CApertureList list(true);
    SetDesignApertureList(&list);
    CStencilShape s;
    s.SetKindDefaults(kShapeArray, true, true, true);
    s.useAreaPercentage = true;
    CApRound pad(20000, ApTypeSMT);
    int error = 0, rotOut = 0;
    const int d = s.MakeDCodeForPad(pad, 0, false, 0, rotOut, 0, false, error);
    EXPECT_GT(d, 0) << error;
    EXPECT_EQ(error, 0);
    SetDesignApertureList(nullptr);
    ResetSession();
}

}  // namespace
