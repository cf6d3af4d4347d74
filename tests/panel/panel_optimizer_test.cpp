// The panel optimiser: the outline shapes it recognises, the blocks and arrangements it builds,
// their ranking and uniqueness, writing a result into the images, and its bounds (rotation
// combinations, cell size, hidden images, the abort check).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/optimize/OptShape.h"
#include "panel/optimize/PanelOptimizer.h"
#include "platform/UiPort.h"

namespace {

// Design units in an inch, so one unit is 10 nanometres. An int ends at about 845 inches, which is
// within reach of the extreme sizes and spacings tried further down.
constexpr int kOptInch = 2540000;


// Needs at least one point; the callers build no polygon at all when a list is empty. The edge
// from the last point back to the first is part of the outline, so a list need not repeat its
// first point.
std::unique_ptr<CPolygon> ClosedPolygon(const std::vector<TPt<int>>& points)
{
    auto p = std::make_unique<CPolygon>(points.data(), static_cast<unsigned>(points.size()));
    p->Close(true);
    return p;
}

// Turns counter-clockwise about (0,0) and rounds to whole units: (300000,0) at 30 degrees becomes
// (259808,150000). The rounding weighs less the larger the coordinates are.
std::vector<TPt<int>> Turned(std::vector<TPt<int>> points, double degrees)
{
    const double a = degrees * 3.14159265358979323846 / 180.0;
    for (TPt<int>& p : points)
        p = TPt<int>(static_cast<int>(std::lround(p.x * std::cos(a) - p.y * std::sin(a))),
                     static_cast<int>(std::lround(p.x * std::sin(a) + p.y * std::cos(a))));
    return points;
}

// The radius runs to the corners, the first of them on the positive x axis. With 72 corners one
// lands on every half axis, since 90 degrees is 18 steps, so the polygon is exactly twice the
// radius wide and high.
std::vector<TPt<int>> RegularPolygon(int radius, int corners)
{
    std::vector<TPt<int>> points;
    for (int i = 0; i < corners; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / corners;
        points.emplace_back(static_cast<int>(std::lround(radius * std::cos(a))),
                            static_cast<int>(std::lround(radius * std::sin(a))));
    }
    return points;
}

}  // namespace

// ------------------------------------------------------------------ shapes

TEST(OptShapeTest, OutlinesAreRecognisedByTheirLongEdges)
{
    struct Case {
        const char* name;
        std::vector<TPt<int>> outline;  // empty: no outline
        int kind;
        // Thousandths of a degree, and the negative of the direction in which the longest side
        // runs: 30 degrees give -30000, a side running straight down, at 270 degrees, gives
        // -270000.
        int alignment;
        int width, height;  // of the shape's extents
    };
    const std::vector<Case> cases = {
        {"axis rectangle", {{0, 0}, {3000, 0}, {3000, 2000}, {0, 2000}}, OPTSHAPE_RECT, 0, 3000, 2000},
        // The longest side runs at 30 degrees from its first corner.
        {"rectangle turned 30 degrees", Turned({{0, 0}, {300000, 0}, {300000, 200000}, {0, 200000}}, 30.0),
         OPTSHAPE_RECT, -30000, 300000, 200000},
        // Chamfers below a tenth of the smaller side are stepped over; the corners are the long
        // edges' intersections.
        {"chamfered rectangle",
         {{50, 0}, {2950, 0}, {3000, 50}, {3000, 1950}, {2950, 2000}, {50, 2000}, {0, 1950}, {0, 50}},
         OPTSHAPE_RECT, 0, 3000, 2000},
        // One chamfer just below the 100 threshold (length 98.99) and one at it (100.4).
        {"chamfer below the threshold", {{0, 0}, {1500, 0}, {1500, 930}, {1430, 1000}, {0, 1000}}, OPTSHAPE_RECT, 0,
         1500, 1000},
        {"chamfer at the threshold", {{0, 0}, {1500, 0}, {1500, 929}, {1429, 1000}, {0, 1000}}, OPTSHAPE_EXTENTS, 0,
         1500, 1000},
        // Of equal sides the closing one (corner 3 to 0, running down) starts the shape.
        {"square", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, OPTSHAPE_RECT, -270000, 1000, 1000},
        {"L shape", {{0, 0}, {4000, 0}, {4000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}}, OPTSHAPE_L, 0, 4000,
         3000},
        // The inside on the right of each side: the direction test fails.
        {"L shape run clockwise", {{0, 3000}, {1000, 3000}, {1000, 1000}, {4000, 1000}, {4000, 0}, {0, 0}},
         OPTSHAPE_EXTENTS, 0, 0, 0},
        {"U shape",
         {{0, 0}, {5000, 0}, {5000, 3000}, {4000, 3000}, {4000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}},
         OPTSHAPE_U, 0, 5000, 3000},
        {"round board", RegularPolygon(100000, 72), OPTSHAPE_CIRCLE, 0, 200000, 200000},
        {"no outline", {}, OPTSHAPE_EXTENTS, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPanelImage image;
        image.Extents = TRct<int>(-2 * kOptInch, -kOptInch, 2 * kOptInch, kOptInch);
        const std::unique_ptr<CPolygon> outline = c.outline.empty() ? nullptr : ClosedPolygon(c.outline);
        const COptShape shape(&image, outline.get());
        EXPECT_EQ(shape.kind, c.kind);
        EXPECT_EQ(shape.alignment, c.alignment);
        EXPECT_EQ(image.Anchor, ANCHOR_CENTER);
        // For this kind the width and height in the table are not compared. The corner opposite
        // (0,0) is checked instead, which shows that the extents were moved to the origin.
        if (c.kind == OPTSHAPE_EXTENTS) {
            // The image's extents from (0,0).
            ASSERT_EQ(shape.pointCount, 4);
            EXPECT_EQ(shape.points[2], TPt<int>(4 * kOptInch, 2 * kOptInch));
            continue;
        }
        // Turning and truncating may cost a unit.
        EXPECT_NEAR(shape.Width(), c.width, 2);
        EXPECT_NEAR(shape.Height(), c.height, 2);
    }
}

// The L is 4000 x 3000 with a base 1000 high, so its left side stands 2000 above the step. In the
// U the left leg is 1500 and the right one 1000, so mixing up the sides would show, and 4000 -
// 1500 leaves 2500 for the notch. Both legs end at 3000, hence no step.
TEST(OptShapeTest, LAndUMeasuresComeFromTheSquaredCorners)
{
    CPanelImage image;
    const auto l = ClosedPolygon({{0, 0}, {4000, 0}, {4000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}});
    const COptShape ls(&image, l.get());
    ASSERT_EQ(ls.kind, OPTSHAPE_L);
    EXPECT_EQ(ls.StepHeight(), 2000);
    EXPECT_TRUE(ls.LeftTaller());
    EXPECT_EQ(ls.LegWidth(), 1000);
    EXPECT_EQ(ls.NotchWidth(), 0);

    const auto u = ClosedPolygon(
        {{0, 0}, {5000, 0}, {5000, 3000}, {4000, 3000}, {4000, 1000}, {1500, 1000}, {1500, 3000}, {0, 3000}});
    const COptShape us(&image, u.get());
    ASSERT_EQ(us.kind, OPTSHAPE_U);
    EXPECT_EQ(us.RightLeg(), 1000);
    EXPECT_EQ(us.LeftLeg(), 1500);
    EXPECT_EQ(us.NotchWidth(), 2500);
    EXPECT_EQ(us.BaseThickness(), 1000);
    EXPECT_EQ(us.StepHeight(), 0);
}

// ------------------------------------------------------------------ the optimiser

namespace {

// An 18 x 24 inch panel, 432 square inches, with 0.75 inch kept free at the edges and 0.5 inch
// between images. This leaves 16.5 x 22.5 inches to fill, the numbers behind the labels and
// percentages in the tests below.
class PanelOptimizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        m_panel.images = std::make_unique<CPanelImageList>();
        m_panel.sizeX = 18 * kOptInch;
        m_panel.sizeY = 24 * kOptInch;
        m_parms.symmetric = true;
        m_parms.symmetricSpacing = 1905000;
        m_parms.imageSpacing = kOptInch / 2;
        m_parms.minUtilization = 25;
        m_parms.maxUtilization = 90;
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        ResetSession();
    }
    // An image of w x h about its centre; outline points in its own coordinates, else none.
    CPanelImage& Image(int w, int h, bool optimize = true, std::vector<TPt<int>> outline = {})
    {
        auto image = std::make_unique<CPanelImage>();
        // The second half is the remainder, so an odd size keeps its full width: 49 gives -24 to
        // 25.
        image->Extents = TRct<int>(-w / 2, -h / 2, w - w / 2, h - h / 2);
        image->Optimize = optimize;
        image->Layout.Type = LAYOUT_MANUAL;
        // Keyed by the image's address, which stays the same when the list grows because the list
        // holds pointers. After the list is cleared a new image may get an old address, so tests
        // that refill it with outlined images clear this map too.
        if (!outline.empty())
            m_outlines[image.get()] = outline;
        m_panel.images->push_back(std::move(image));
        return *m_panel.images->back();
    }
    std::unique_ptr<CPanelOptimizer> Optimizer()
    {
        auto o = std::make_unique<CPanelOptimizer>(&m_parms, m_panel.images.get(), m_panel.sizeX, m_panel.sizeY,
                                                   m_panel.origin);
        o->SetOutlineSource([this](const CPanelImage& image) -> std::unique_ptr<CPolygon> {
            const auto it = m_outlines.find(&image);
            return it == m_outlines.end() ? nullptr : ClosedPolygon(it->second);
        });
        return o;
    }

    CPanelData m_panel;
    tagPANELOPTPARMS m_parms;
    std::map<const CPanelImage*, std::vector<TPt<int>>> m_outlines;
};

const COptSR* FindLabel(const CPanelOptimizer& o, const std::string& label)
{
    for (const auto& r : o.GetResults())
        if (r->GetLabel() == label)
            return r.get();
    return nullptr;
}

}  // namespace

TEST_F(PanelOptimizerTest, AThreeByTwoInchImageStepsStraightAndBestMixed)
{
    CPanelImage& image = Image(3 * kOptInch, 2 * kOptInch);
    auto o = Optimizer();
    ASSERT_GT(o->Run(), 0);
    // Four columns take 4 x 3 + 3 x 0.5 = 13.5 inches, and a fifth would need 17 of the 16.5; nine
    // rows take 22 of 22.5. Centred on the panel, the first copy's centre lies at 2.25 + 1.5 =
    // 3.75 inches across, 9525000 units, and at 1 + 1 = 2 inches up.
    const COptSR* straight = FindLabel(*o, "4x9");
    ASSERT_NE(straight, nullptr);
    EXPECT_FALSE(straight->twoArrays);
    EXPECT_EQ(straight->first.x0, 9525000);
    EXPECT_EQ(straight->first.y0, 5080000);
    EXPECT_EQ(straight->first.dx, 8890000);
    EXPECT_EQ(straight->first.dy, 6350000);
    EXPECT_EQ(straight->utilization, 50);

    const COptSR& best = *o->GetResults().front();
    EXPECT_TRUE(best.mixed);
    // The 36 upright copies leave room for one column of turned ones, 2 inches wide: 13.5 + 0.5 +
    // 2 = 16. Six of them, each 3 inches high, take 20.5 of the 22.5 inches. 42 x 6 of 432 square
    // inches is 58.3 percent, reported as 58.
    EXPECT_EQ(best.GetImageCount(), 42);
    EXPECT_EQ(best.utilization, 58);
    EXPECT_EQ(best.GetLabel(), "4x9_1x6");

    best.Apply(m_panel);
    EXPECT_EQ(image.Layout.Type, LAYOUT_MANUAL);
    EXPECT_EQ(image.Layout.ManualCount, 42);
    // Every copy lies inside the panel.
    for (const tagImageLoc& l : image.Layout.ManualLocations) {
        // A copy turned by 90 degrees swaps its sides, so its half sizes are 1 x 1.5 inches
        // instead of 1.5 x 1.
        const bool turned = l.angle == 90000;
        const int hw = (turned ? 2 : 3) * kOptInch / 2;
        const int hh = (turned ? 3 : 2) * kOptInch / 2;
        EXPECT_GE(l.x - hw, 0);
        EXPECT_LE(l.x + hw, m_panel.sizeX);
        EXPECT_GE(l.y - hh, 0);
        EXPECT_LE(l.y + hh, m_panel.sizeY);
    }
}

TEST_F(PanelOptimizerTest, OneSquareImageGivesOneResult)
{
    Image(2 * kOptInch, 2 * kOptInch);
    auto o = Optimizer();
    // Six columns of nine fill 216 of 432 square inches, 50 percent, well within the bounds. A
    // square looks the same after a quarter turn, so the two blocks do not lead to two results.
    EXPECT_EQ(o->Run(), 1);
    EXPECT_EQ(o->GetBlocks().size(), 2u);
}

TEST_F(PanelOptimizerTest, UtilisationBoundsAreInclusive)
{
    // The straight 4 x 9 reaches 50 exactly.
    struct Case {
        int minimum, maximum;
        bool kept;
    };
    for (const Case c : {Case{50, 90, true}, Case{51, 90, false}, Case{25, 50, true}, Case{25, 49, false}}) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum);
        m_panel.images->clear();
        Image(3 * kOptInch, 2 * kOptInch);
        m_parms.minUtilization = c.minimum;
        m_parms.maxUtilization = c.maximum;
        auto o = Optimizer();
        o->Run();
        EXPECT_EQ(FindLabel(*o, "4x9") != nullptr, c.kept);
    }
}

TEST_F(PanelOptimizerTest, TwoImagesClusterEveryRotationCombination)
{
    const std::vector<TPt<int>> rect = {{0, 0}, {2 * kOptInch, 0}, {2 * kOptInch, kOptInch}, {0, kOptInch}};
    struct Case {
        const char* name;
        bool outline;  // kind 0 with it, kind 4 without
        int w, h;
        int combinations;
        bool clusters;  // grown by half the spacing, two squares no longer fit the grid
    };
    // A rectangle known by its outline is tried in four turns, oblong extents in two and square
    // extents in one. With two images that makes 4 x 4, 2 x 2 and 1 x 1 combinations.
    for (const Case c : {Case{"rectangles", true, 2 * kOptInch, kOptInch, 16, true},
                         Case{"extents", false, 2 * kOptInch, kOptInch, 4, true},
                         Case{"square extents", false, kOptInch, kOptInch, 1, false}}) {
        SCOPED_TRACE(c.name);
        m_panel.images->clear();
        m_outlines.clear();
        Image(c.w, c.h, true, c.outline ? rect : std::vector<TPt<int>>{});
        Image(c.w, c.h, true, c.outline ? rect : std::vector<TPt<int>>{});
        auto o = Optimizer();
        o->Run();
        EXPECT_EQ(o->GetCombinationCount(), c.combinations);
        EXPECT_EQ(o->GetBlocks().empty(), !c.clusters);
        for (const auto& b : o->GetBlocks()) {
            EXPECT_TRUE(b->packed);
            EXPECT_EQ(b->elements.size(), 2u);
        }
    }
}

TEST_F(PanelOptimizerTest, TooManyRotationCombinationsAreRefused)
{
    const std::vector<TPt<int>> rect = {{0, 0}, {2 * kOptInch, 0}, {2 * kOptInch, kOptInch}, {0, kOptInch}};
    CPanelImage& image = Image(2 * kOptInch, kOptInch, true, rect);
    // 4^6 = 4096 combinations.
    image.Ratio = 6;
    auto o = Optimizer();
    try {
        o->Run();
        FAIL() << "no refusal";
    } catch (const CCommandAbortException& e) {
        EXPECT_NE(std::string(e.GetReason()).find("more than 1024 rotation combinations of 6 image instances"),
                  std::string::npos)
            << e.GetReason();
    }
    // Five instances would give 4^5 = 1024, the limit itself; the sixth multiplies it by four. No
    // block and no combination is left behind, so the refusal comes before the search has built
    // anything.
    EXPECT_TRUE(o->GetBlocks().empty());
    EXPECT_EQ(o->GetCombinationCount(), 0);
}

TEST_F(PanelOptimizerTest, TheRatiosAreBoundedBeforeAnyInstanceIsMade)
{
    // Square extents turn once each: only the instance bound stops them.
    struct Case {
        int ratio;
        bool refused;
    };
    for (const Case c : {Case{static_cast<int>(kMaxOptInstances), false}, Case{static_cast<int>(kMaxOptInstances) + 1, true},
                         Case{1 << 30, true}}) {
        SCOPED_TRACE(c.ratio);
        m_panel.images->clear();
        // Grown by half of 20 inches on each side, no two fit on the grid: the walk ends at once.
        m_parms.imageSpacing = 20 * kOptInch;
        // The ratio is the number of instances made of the image. With one turn for each, the
        // product of the turns stays 1 whatever the ratio, so the combination limit never applies.
        // A ratio of 1 << 30 would mean over a billion instances if they were made before the
        // check.
        Image(kOptInch, kOptInch).Ratio = c.ratio;
        auto o = Optimizer();
        if (!c.refused) {
            o->Run();
            EXPECT_EQ(o->GetInstances().size(), static_cast<size_t>(c.ratio));
            continue;
        }
        try {
            o->Run();
            ADD_FAILURE() << "no refusal";
        } catch (const CCommandAbortException& e) {
            EXPECT_NE(std::string(e.GetReason()).find("at most 32 image instances"), std::string::npos) << e.GetReason();
        }
        EXPECT_TRUE(o->GetInstances().empty());
    }
}

TEST_F(PanelOptimizerTest, HiddenImagesTakeNoPart)
{
    CPanelImage& shown = Image(3 * kOptInch, 2 * kOptInch);
    CPanelImage& hiddenOptimized = Image(kOptInch, kOptInch);
    hiddenOptimized.Hidden = true;
    CPanelImage& hiddenStatic = Image(4 * kOptInch, 4 * kOptInch, false);
    hiddenStatic.Hidden = true;
    // Even with a placed location a hidden image counts for nothing. Its 16 square inches would
    // lift the straight result to (216 + 16) / 432, which is 54 percent.
    hiddenStatic.Layout.Locations = {{kOptInch, kOptInch, 0, false, false}};
    auto o = Optimizer();
    o->Run();
    ASSERT_EQ(o->GetInstances().size(), 1u);
    EXPECT_EQ(o->GetInstances()[0]->image, &shown);
    // The static hidden image adds no area: the straight 4 x 9 stays at 50.
    const COptSR* straight = FindLabel(*o, "4x9");
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(straight->utilization, 50);
}

TEST_F(PanelOptimizerTest, StaticImagesAddTheirPlacedArea)
{
    Image(3 * kOptInch, 2 * kOptInch);
    CPanelImage& fixed = Image(6 * kOptInch, 6 * kOptInch, false);
    // The two places lie one inch apart and the image is 6 inches wide, so they overlap; the area
    // still counts in full for each, 2 x 36 = 72. The resulting 66.7 percent is rounded to the
    // nearest whole number, not cut off.
    fixed.Layout.Locations = {{kOptInch, kOptInch, 0, false, false}, {2 * kOptInch, kOptInch, 0, false, false}};
    auto o = Optimizer();
    o->Run();
    const COptSR* straight = FindLabel(*o, "4x9");
    ASSERT_NE(straight, nullptr);
    // (216 + 72) / 432 square inches.
    EXPECT_EQ(straight->utilization, 67);
}

TEST_F(PanelOptimizerTest, AMixedResultPlacesItsColumnsInterleaved)
{
    CPanelImage& image = Image(3 * kOptInch, 2 * kOptInch);
    COptBlock block;
    block.elements.emplace_back(COptShape(&image, nullptr), 0, 0);
    block.rect = TRct<int>(-3 * kOptInch / 2, -kOptInch, 3 * kOptInch / 2, kOptInch);
    COptSR sr(&block);
    sr.twoArrays = sr.mixed = true;
    // A: three columns upright; B: one turned.
    sr.first = tagOptArray{10 * kOptInch, 5 * kOptInch, 4 * kOptInch, 3 * kOptInch, 3, 1, 0};
    // The x start is 0, yet the column lands 3.5 inches right of its A column, at 17.5, so its
    // place comes from the A columns. The next A column moves on by the same amount and stands at
    // 21 inches instead of 18.
    sr.second = tagOptArray{0, 6 * kOptInch, 3 * kOptInch, 4 * kOptInch, 1, 1, 90000};
    sr.Apply(m_panel);
    std::string order;
    for (const tagImageLoc& l : image.Layout.ManualLocations)
        order += l.angle == 0 ? 'A' : 'B';
    EXPECT_EQ(order, "AABA");
    ASSERT_EQ(image.Layout.ManualLocations.size(), 4u);
    // (4 + 3) / 2 inches between an A column and its B column.
    EXPECT_EQ(image.Layout.ManualLocations[1].x, 14 * kOptInch);
    EXPECT_EQ(image.Layout.ManualLocations[2].x, 14 * kOptInch + 7 * kOptInch / 2);
    EXPECT_EQ(image.Layout.ManualLocations[3].x, 14 * kOptInch + 7 * kOptInch);
}

TEST_F(PanelOptimizerTest, LocationsCarryTheShapesAlignment)
{
    const std::vector<TPt<int>> turned = Turned({{0, 0}, {3 * kOptInch, 0}, {3 * kOptInch, 2 * kOptInch}, {0, 2 * kOptInch}}, 30.0);
    CPanelImage& image = Image(3 * kOptInch, 3 * kOptInch, true, turned);
    auto o = Optimizer();
    ASSERT_GT(o->Run(), 0);
    ASSERT_EQ(o->GetInstances()[0]->alignment, -30000);
    const COptSR* straight = nullptr;
    // Looks for a single array of unturned blocks, where the angle written is the shape's
    // alignment and nothing else. In a turned array the rotation would be part of the angle too.
    for (const auto& r : o->GetResults())
        if (!r->twoArrays && r->first.rotation == 0)
            straight = r.get();
    ASSERT_NE(straight, nullptr);
    straight->Apply(m_panel);
    ASSERT_FALSE(image.Layout.ManualLocations.empty());
    for (const tagImageLoc& l : image.Layout.ManualLocations)
        EXPECT_EQ(l.angle, -30000);
}

TEST_F(PanelOptimizerTest, ARoundImageGetsAHexagonalCandidate)
{
    Image(2 * kOptInch, 2 * kOptInch, true, RegularPolygon(kOptInch, 72));
    m_parms.minUtilization = 0;
    m_parms.maxUtilization = 100;
    auto o = Optimizer();
    ASSERT_GT(o->Run(), 0);
    // Turning a circle changes nothing, so one block is enough, where the square image above had
    // two.
    ASSERT_EQ(o->GetBlocks().size(), 1u);
    EXPECT_TRUE(o->GetBlocks()[0]->circular);
    bool hex = false;
    // Two arrays that are not mixed tell a hexagonal result from a mixed one, which has both flags
    // set.
    for (const auto& r : o->GetResults())
        hex = hex || (r->twoArrays && !r->mixed);
    EXPECT_TRUE(hex);
}

TEST_F(PanelOptimizerTest, EqualUtilisationRanksSingleArraysThenMixedThenMoreColumns)
{
    COptBlock block;
    COptSR single(&block), mixed(&block), hex(&block), wide(&block);
    single.utilization = mixed.utilization = hex.utilization = wide.utilization = 40;
    mixed.twoArrays = mixed.mixed = true;
    hex.twoArrays = true;
    single.first.nx = 2;
    wide.first.nx = 3;
    EXPECT_TRUE(single.IsBetterThan(mixed));
    EXPECT_TRUE(single.IsBetterThan(hex));
    EXPECT_TRUE(mixed.IsBetterThan(hex));
    EXPECT_TRUE(wide.IsBetterThan(single));
    EXPECT_FALSE(single.IsBetterThan(single));
    COptSR higher(&block);
    higher.utilization = 41;
    higher.twoArrays = true;
    // Utilisation comes before the tie rules: two arrays at 41 beat a single one at 40, although
    // at equal values the single one would win.
    EXPECT_TRUE(higher.IsBetterThan(wide));
}

TEST_F(PanelOptimizerTest, ClustersNeedACellSizeAboveZero)
{
    // A square of 49 and a 50 x 30 rectangle: 99 units side by side, cell size 0; a square of
    // 50: cell size 1, the rectangle packs above the square.
    struct Case {
        int side;
        bool packed;
    };
    for (const Case c : {Case{49, false}, Case{50, true}}) {
        SCOPED_TRACE(c.side);
        CPanelImage a, b;
        a.Extents = TRct<int>(0, 0, c.side, c.side);
        b.Extents = TRct<int>(0, 0, 50, 30);
        COptBlock block;
        block.elements.emplace_back(COptShape(&a, nullptr), 0, 0);
        block.elements.emplace_back(COptShape(&b, nullptr), 0, 0);
        EXPECT_EQ(ClusterBlock(block), c.packed);
        EXPECT_EQ(block.packed, c.packed);
    }
}

TEST_F(PanelOptimizerTest, AConfirmedAbortEndsTheClusterSearch)
{
    Image(2 * kOptInch, kOptInch);
    Image(2 * kOptInch, kOptInch);
    BeginAbortCheck(true);
    // The request has to be in place before Run: the key press is polled once while the check is
    // active, and the Yes waits for the question that follows when the search notices the press.
    PressEscape();
    AbortPollOnce();
    HeadlessUiPort().PushAnswer(IdYes);
    auto o = Optimizer();
    // EXPECT_THROW catches the exception here, so EndAbortCheck is reached and the check begun
    // above does not stay on for later tests.
    EXPECT_THROW(o->Run(), CCommandAbortException);
    EndAbortCheck(true);
    EXPECT_TRUE(o->GetResults().empty());
}

namespace {

// The cluster search as a plain walk: every cell position of every element, the first element's
// included, a partial placement followed while its extent is not above the best area.
struct tagPlainCluster {
    // 10001 is one more than the 100 x 100 cells of the grid, so the first complete placement is
    // always taken.
    int area = 10001, width = 0, height = 0;
    std::vector<std::pair<int, int>> best;
};

// Puts element k at one position after another, marks its cells and calls itself for the next
// element; ex and ey are the extent of the rasters placed so far. The caller starts with k = 0, an
// extent of 0 and a pos as long as r.
void PlainClusterWalk(const std::vector<COptRaster>& r, std::vector<uint8_t>& grid, std::vector<std::pair<int, int>>& pos,
                      size_t k, int ex, int ey, tagPlainCluster& out)
{
    if (k == r.size()) {
        // The occupied extent from cell (0,0): each raster's highest occupied row and column.
        int w = 0, h = 0;
        for (size_t e = 0; e < r.size(); ++e)
            for (int i = 0; i < r[e].rows; ++i)
                for (int j = 0; j < r[e].columns; ++j)
                    if (r[e].cells[static_cast<size_t>(i * r[e].columns + j)]) {
                        w = std::max(w, pos[e].first + j + 1);
                        h = std::max(h, pos[e].second + i + 1);
                    }
        // Only a smaller area replaces the best, so of several equal ones the first met wins. The
        // order of the walk, x outside and y inside, therefore decides the positions compared at
        // the end.
        if (w * h < out.area) {
            out.area = w * h;
            out.width = w;
            out.height = h;
            out.best = pos;
        }
        return;
    }
    const COptRaster& e = r[k];
    // One loop for two jobs: with test set it reports whether the grid is free under all the
    // raster's occupied cells, without writing; otherwise it sets those cells to the value and
    // returns true.
    const auto cells = [&](int x, int y, bool test, uint8_t value) {
        for (int i = 0; i < e.rows; ++i)
            for (int j = 0; j < e.columns; ++j)
                if (e.cells[static_cast<size_t>(i * e.columns + j)]) {
                    uint8_t& g = grid[static_cast<size_t>((y + i) * 100 + x + j)];
                    if (test && g)
                        return false;
                    if (!test)
                        g = value;
                }
        return true;
    };
    // Keeps x + columns at 98 or less, so no index leaves the 100-cell row of the grid. A raster
    // of 99 or more columns has no position at all.
    for (int x = 0; x < 99 - e.columns; ++x)
        for (int y = 0; y < 99 - e.rows; ++y) {
            // Whole raster sizes count here, empty borders included, while the area at the end
            // goes by occupied cells. A placement equal to the best is therefore still followed,
            // as it may turn out smaller.
            const int ex2 = std::max(ex, x + e.columns), ey2 = std::max(ey, y + e.rows);
            if (k == 0)
                std::fill(grid.begin(), grid.end(), 0);
            else if (ex2 * ey2 > out.area || !cells(x, y, true, 0))
                continue;
            // These cells were found free, so setting them back to 0 after the recursion cannot
            // wipe out another element's cells, and the next position meets the grid as it was.
            cells(x, y, false, 1);
            pos[k] = {x, y};
            PlainClusterWalk(r, grid, pos, k + 1, ex2, ey2, out);
            cells(x, y, false, 0);
        }
}

}  // namespace

TEST_F(PanelOptimizerTest, TheClusterSearchFindsWhatThePlainWalkFinds)
{
    // A 2 x 1 inch board and a 1 x 1 inch one, spaced a tenth of an inch, in several turns.
    CPanelImage a, b;
    a.Extents = TRct<int>(0, 0, 2 * kOptInch, kOptInch);
    b.Extents = TRct<int>(0, 0, kOptInch, kOptInch);
    struct Case {
        CPanelImage* first;
        int ra;
        CPanelImage* second;
        int rb;
    };
    // The last: equal elements, which the search tries in one order only.
    for (const Case c : {Case{&a, 0, &b, 0}, Case{&a, 90000, &b, 0}, Case{&a, 0, &a, 0}}) {
        SCOPED_TRACE(testing::Message() << c.ra << "/" << c.rb);
        COptBlock block;
        block.elements.emplace_back(COptShape(c.first, nullptr), c.ra, kOptInch / 10);
        block.elements.emplace_back(COptShape(c.second, nullptr), c.rb, kOptInch / 10);
        ASSERT_TRUE(ClusterBlock(block));
        std::vector<COptRaster> rasters;
        for (const COptElement& e : block.elements)
            rasters.push_back(e.raster);
        std::vector<uint8_t> grid(100 * 100, 0);
        std::vector<std::pair<int, int>> pos(rasters.size());
        tagPlainCluster plain;
        PlainClusterWalk(rasters, grid, pos, 0, 0, 0, plain);
        EXPECT_EQ(block.bestArea, plain.area);
        EXPECT_EQ(block.bestWidth, plain.width);
        EXPECT_EQ(block.bestHeight, plain.height);
        for (size_t i = 0; i < block.elements.size(); ++i) {
            // Area and extent alone would leave ties open. With the cells compared as well, the
            // search has to settle equal areas the way the plain walk does.
            EXPECT_EQ(block.elements[i].column, plain.best[i].first) << i;
            EXPECT_EQ(block.elements[i].row, plain.best[i].second) << i;
        }
    }
}

TEST_F(PanelOptimizerTest, LAndUShapesGetPairsAndRowsWhereTheyFit)
{
    const int i = kOptInch;
    struct Case {
        const char* name;
        std::vector<TPt<int>> outline;
        int spacing;
        size_t blocks;  // the two single blocks and what fits besides
    };
    const std::vector<Case> cases = {
        // Leg 1: 0.5 + 2 x 1 <= 4 stacks; 0.5 + 2 x (3 - 2) <= 3 pairs side by side.
        {"L with a narrow leg", {{0, 0}, {4 * i, 0}, {4 * i, i}, {i, i}, {i, 3 * i}, {0, 3 * i}}, i / 2, 4},
        // Leg 2: 0.5 + 4 > 4, no stacked pair.
        {"L with a wide leg", {{0, 0}, {4 * i, 0}, {4 * i, i}, {2 * i, i}, {2 * i, 3 * i}, {0, 3 * i}}, i / 2, 3},
        // Notch 3 against legs 1 + 1 and three spacings: 3.5 at 0.5, 2.75 at 0.25.
        {"U, notch too narrow",
         {{0, 0}, {5 * i, 0}, {5 * i, 3 * i}, {4 * i, 3 * i}, {4 * i, i}, {i, i}, {i, 3 * i}, {0, 3 * i}}, i / 2, 2},
        {"U with rows and columns",
         {{0, 0}, {5 * i, 0}, {5 * i, 3 * i}, {4 * i, 3 * i}, {4 * i, i}, {i, i}, {i, 3 * i}, {0, 3 * i}}, i / 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_panel.images->clear();
        m_outlines.clear();
        m_parms.imageSpacing = c.spacing;
        Image(c.outline[1].x, c.outline[2].y, true, c.outline);
        auto o = Optimizer();
        o->Run();
        ASSERT_EQ(o->GetInstances().size(), 1u);
        EXPECT_EQ(o->GetBlocks().size(), c.blocks);
        for (size_t b = 2; b < o->GetBlocks().size(); ++b)
            EXPECT_GE(o->GetBlocks()[b]->elements.size(), 2u);
    }
}

TEST_F(PanelOptimizerTest, AHalfTurnedRectangleReusesTheClusterWalked)
{
    const std::vector<TPt<int>> rect = {{0, 0}, {2 * kOptInch, 0}, {2 * kOptInch, kOptInch}, {0, kOptInch}};
    CPanelImage a, b;
    a.Extents = b.Extents = TRct<int>(0, 0, 2 * kOptInch, kOptInch);
    const auto outline = ClosedPolygon(rect);
    const COptShape sa(&a, outline.get()), sb(&b, outline.get());
    ASSERT_EQ(sa.kind, OPTSHAPE_RECT);
    const auto block = [&](int turn) {
        COptBlock k;
        k.elements.emplace_back(sa, turn, kOptInch / 10);
        k.elements.emplace_back(sb, 0, kOptInch / 10);
        return k;
    };
    COptClusterCache cache;
    COptBlock upright = block(0), turned = block(180000), alone = block(180000);
    ASSERT_TRUE(ClusterBlock(upright, &cache));
    ASSERT_TRUE(ClusterBlock(turned, &cache));
    // A rectangle covers the same cells after half a turn, so the second block finds the first
    // one's cluster in the cache, which stays at one entry. The third block is walked without the
    // cache and shows that the reused answer equals a fresh one.
    EXPECT_EQ(cache.found.size(), 1u);
    ASSERT_TRUE(ClusterBlock(alone));
    for (const COptBlock* k : {&turned, &alone}) {
        EXPECT_EQ(k->bestArea, upright.bestArea);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(k->elements[i].OffsetX(), upright.elements[i].OffsetX());
            EXPECT_EQ(k->elements[i].OffsetY(), upright.elements[i].OffsetY());
        }
    }
    // Only the placement is shared: the element keeps its own turn of 180 degrees.
    EXPECT_EQ(turned.elements[0].Rotation(), 180000);
}

// Image extents and outlines come from the design file: one wider or higher than the optimiser
// measures is refused by name before any instance is made; one at the bound is optimised.
TEST_F(PanelOptimizerTest, ImagesBeyondTheMeasurableSizeAreRefusedByName)
{
    // From -m / 2 to m - m / 2 is exactly m, whether m is odd or even, so one unit more on either
    // side is the first size refused. The whole range is 4294967295 wide, which an int cannot
    // hold; cut to 32 bits it would come out as -1 and pass for small.
    const int m = kMaxOptImageExtent;
    struct Case {
        const char* name;
        TRct<int> extents;
        std::vector<TPt<int>> outline;  // none: the extents
        bool refused;
    } cases[] = {
        {"width at the bound", TRct<int>(-m / 2, 0, m - m / 2, kOptInch), {}, false},
        {"width one above", TRct<int>(-m / 2, 0, m - m / 2 + 1, kOptInch), {}, true},
        {"height one above", TRct<int>(0, -m / 2 - 1, kOptInch, m - m / 2), {}, true},
        {"the whole range", TRct<int>(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), {}, true},
        {"outline one above",
         TRct<int>(0, 0, kOptInch, kOptInch),
         {{0, 0}, {m + 1, 0}, {m + 1, kOptInch}, {0, kOptInch}, {0, 0}},
         true},
        {"outline at the bound",
         TRct<int>(0, 0, kOptInch, kOptInch),
         {{0, 0}, {m, 0}, {m, kOptInch}, {0, kOptInch}, {0, 0}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_panel.images->clear();
        m_outlines.clear();
        // An ordinary image ahead of the wide one: the refusal has to name the image that is too
        // large and must not mention this one.
        Image(kOptInch, kOptInch).FileName = "small.gbr";
        CPanelImage& wide = Image(kOptInch, kOptInch, true, c.outline);
        wide.Extents = c.extents;
        wide.FileName = "wide.gbr";
        auto o = Optimizer();
        if (!c.refused) {
            EXPECT_NO_THROW(o->Run());
            EXPECT_EQ(o->GetInstances().size(), 2u);
            continue;
        }
        try {
            o->Run();
            ADD_FAILURE() << "no refusal";
        } catch (const CCommandAbortException& e) {
            const std::string reason = e.GetReason();
            EXPECT_NE(reason.find("\"wide.gbr\""), std::string::npos) << reason;
            EXPECT_EQ(reason.find("small.gbr"), std::string::npos) << reason;
        }
        EXPECT_TRUE(o->GetInstances().empty());
    }
}

TEST_F(PanelOptimizerTest, ExtremeParametersFromAFileKeepTheArraysInRange)
{
    // Values a design file may hold: the steps and counts stay in range and nothing is placed.
    struct Case {
        const char* name;
        int sizeX, sizeY, symmetricSpacing, imageSpacing;
        bool symmetric;
    };
    // An edge spacing of INT32_MAX taken from both sides of an 18-inch panel gives 45720000 -
    // 4294967294 = -4249247294, below what an int holds. A column step of the image's 7620000
    // units plus INT32_MAX runs over the top in the same way.
    for (const Case c : {Case{"edge spacing beyond the panel", 18 * kOptInch, 24 * kOptInch, INT32_MAX, kOptInch, true},
                         Case{"image spacing at the range's end", 18 * kOptInch, 24 * kOptInch, 0, INT32_MAX, true},
                         Case{"margins below zero", 18 * kOptInch, 24 * kOptInch, 0, kOptInch, false},
                         Case{"a panel of one unit", 1, 1, 0, 0, true}}) {
        SCOPED_TRACE(c.name);
        m_panel.images->clear();
        Image(3 * kOptInch, 2 * kOptInch);
        m_parms.symmetric = c.symmetric;
        m_parms.symmetricSpacing = c.symmetricSpacing;
        m_parms.imageSpacing = c.imageSpacing;
        // Set for all four cases, though symmetric is off in only one of them. Neither the sum of
        // the two margins nor the negative of one fits an int.
        m_parms.leftMargin = m_parms.rightMargin = INT32_MIN;
        m_parms.minUtilization = 0;
        m_parms.maxUtilization = INT32_MAX;
        auto o = Optimizer();
        EXPECT_NO_THROW(o->Run());
        for (const auto& r : o->GetResults()) {
            EXPECT_GE(r->first.nx, 0);
            EXPECT_GE(r->first.ny, 0);
        }
    }
}

TEST_F(PanelOptimizerTest, EveryOriginPutsTheCopiesInsideThePanel)
{
    struct Case {
        int origin;
        TPt<int> borderOffset;
    };
    for (const Case c : {Case{kPanelLowerLeft, {0, 0}}, Case{kPanelCenter, {0, 0}}, Case{kPanelLowerRight, {0, 0}},
                         Case{kPanelUpperLeft, {0, 0}}, Case{kPanelUpperRight, {0, 0}},
                         Case{kPanelLowerLeft, {kOptInch, -2 * kOptInch}}, Case{kPanelCenter, {3 * kOptInch, kOptInch}}}) {
        SCOPED_TRACE(testing::Message() << c.origin << " " << c.borderOffset.x << "," << c.borderOffset.y);
        m_panel.images->clear();
        CPanelImage& image = Image(3 * kOptInch, 2 * kOptInch);
        m_panel.origin = c.origin;
        // Unlike the origin, the border offset is not among the values given to the optimiser's
        // constructor. It reaches a result only through the panel passed to Apply, so a copy is in
        // its final coordinates only after that call.
        m_panel.borderOffset = c.borderOffset;
        auto o = Optimizer();
        ASSERT_GT(o->Run(), 0);
        // Read after origin and offset are set: this is the panel in the same coordinates as the
        // copies, so the limits are its edges and not 0 and sizeX as in the first test.
        const TRct<int> panel = m_panel.GetPanelRect();
        for (const auto& result : o->GetResults()) {
            SCOPED_TRACE(result->GetLabel());
            result->Apply(m_panel);
            ASSERT_FALSE(image.Layout.ManualLocations.empty());
            for (const tagImageLoc& l : image.Layout.ManualLocations) {
                const bool turned = l.angle == 90000;
                const int hw = (turned ? 2 : 3) * kOptInch / 2;
                const int hh = (turned ? 3 : 2) * kOptInch / 2;
                EXPECT_GE(l.x - hw, panel.x1);
                EXPECT_LE(l.x + hw, panel.x2);
                EXPECT_GE(l.y - hh, panel.y1);
                EXPECT_LE(l.y + hh, panel.y2);
            }
        }
    }
}
