// Drawn step areas: the rounded rectangle's corners and the arc checks on both sides of their
// limits (a 91 degree sweep, radii 100 apart).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geom/Polygon.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"
#include "stencil/steps/StepPolygons.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks the geometry functions behind drawn step areas on polygons built in memory, without a
// design or layers. ArcArea() makes outlines with known radii and sweep for the limit checks,
// while StepRectangleOutline() supplies the rectangles for the edge and sharpening tests. The arc
// checks return false on failure and report through the headless UI port, so cases that compare
// messages clear the port first and read it with Shown(). Smallest and largest radius come back
// through two reference parameters.
class StepPolygonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
    }
    void TearDown() override { HeadlessUiPort().Clear(); }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
    pxtest::TempFolder m_folder{"step-polygons"};
};

// An area whose outline holds one anticlockwise arc per radius, each of the sweep (degrees).
CDbPoly ArcArea(const std::vector<int>& radii, double sweep)
{
    CDbPoly area;
    int x = 0;
    for (int r : radii) {
        // The sweep is given in degrees, while cos and sin take radians.
        const double a = sweep * M_PI / 180.0;
        const TPt<int> centre(x, 0);
        area.AddCorner(TPt<int>(x + r, 0), false, false);
        // An arc is three corners: start, centre with the arc flag set, and end.
        area.AddCorner(centre, true, false);
        // The end is rounded to whole units: radius 5000 at 45 degrees ends at (3536, 3536).
        area.AddCorner(TPt<int>(x + static_cast<int>(std::lround(r * std::cos(a))),
                                static_cast<int>(std::lround(r * std::sin(a)))),
                       false, false);
        // Four radii to the next centre keep the arcs apart: after radius 5000 at 0 the next
        // centre is 20000.
        x += 4 * r;
    }
    // Returns to the start of the first arc, which closes the outline.
    area.AddCorner(TPt<int>(radii.front(), 0), false, false);
    return area;
}

TEST_F(StepPolygonsTest, ArcRadiiMayDifferByOneHundred)
{
    // A difference of 100 still passes and 101 fails. The third case has the larger radius first,
    // so the order must not matter.
    const struct {
        int a, b;
        bool ok;
    } cases[] = {{5000, 5100, true}, {5000, 5101, false}, {5100, 5000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b);
        HeadlessUiPort().Clear();
        const CDbPoly area = ArcArea({c.a, c.b}, 45.0);
        int smallest = 0, largest = 0;
        EXPECT_EQ(CheckStepArcRadii(area, smallest, largest), c.ok);
        // Both radii are filled in even when the check fails.
        EXPECT_EQ(smallest, std::min(c.a, c.b));
        EXPECT_EQ(largest, std::max(c.a, c.b));
        if (!c.ok) {
            EXPECT_EQ(Shown(), std::vector<std::string>{
                                   "Polygon contains arcs whose radii differ by too much, polygon has not been modified"});
        }
    }
}

TEST_F(StepPolygonsTest, AnAreaWithoutArcsFailsTheRadiusCheck)
{
    CDbPoly square(0, 0, 1000, 1000);
    int smallest = 0, largest = 0;
    // No arcs means false here, not a trivially passed check.
    EXPECT_FALSE(CheckStepArcRadii(square, smallest, largest));
}

TEST_F(StepPolygonsTest, ArcsSweepAtMostNinetyOneDegrees)
{
    const struct {
        double sweep;
        bool ok;
    } cases[] = {{90.0, true}, {91.0, true}, {91.001, false}, {120.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sweep);
        HeadlessUiPort().Clear();
        // The large radius keeps small angles visible in whole units: 0.001 degrees on 100000000
        // is about 1745 units, while on a small arc it would vanish in rounding.
        const CDbPoly area = ArcArea({100000000}, c.sweep);
        int smallest = 0, largest = 0;
        EXPECT_EQ(CheckStepArcSweep(area.GetOutline(), smallest, largest), c.ok);
        if (!c.ok) {
            EXPECT_EQ(Shown(), std::vector<std::string>{"Polygon contains arcs whose sweep is greater than 90 degrees, "
                                                         "polygon has not been modified"});
        }
    }
    int smallest = 0, largest = 0;
    // A null outline has no arc to refuse, so it passes.
    EXPECT_TRUE(CheckStepArcSweep(nullptr, smallest, largest));
}

TEST_F(StepPolygonsTest, RectangleOutlines)
{
    // The rectangle is given with its corners swapped; the outline still starts at the smallest x
    // and y.
    const CPolygon sharp = StepRectangleOutline(TRct<int>(200, 100, 0, 0), 0);
    ASSERT_EQ(sharp.GetCount(), 5);
    EXPECT_EQ(sharp.GetCrn(0).Loc(), TPt<int>(0, 0));
    EXPECT_EQ(sharp.GetCrn(1).Loc(), TPt<int>(200, 0));
    EXPECT_EQ(sharp.GetCrn(2).Loc(), TPt<int>(200, 100));
    EXPECT_EQ(sharp.GetCrn(4).Loc(), TPt<int>(0, 0));

    // The limit is half the shorter side: 200 / 2 = 100.
    EXPECT_EQ(MaxStepRectangleRadius(TRct<int>(0, 0, 200, 400)), 100);
    // Radius 100 on a side of 200: the two half circles meet in the middle of the long sides.
    const CPolygon round = StepRectangleOutline(TRct<int>(0, 0, 400, 200), 100);
    // Each rounded corner takes three entries, start, centre and end; 4 * 3 plus the closing point
    // makes 13.
    ASSERT_EQ(round.GetCount(), 13);
    int arcs = 0;
    for (int i = 0; i < round.GetCount(); ++i)
        if (round.GetCrn(i).IsArc()) {
            ++arcs;
            EXPECT_FALSE(round.GetCrn(i).IsCW());
        }
    EXPECT_EQ(arcs, 4);
    EXPECT_EQ(round.GetCrn(0).Loc(), TPt<int>(0, 100));
    EXPECT_EQ(round.GetCrn(2).Loc(), TPt<int>(100, 0));
    EXPECT_EQ(round.GetCrn(12).Loc(), TPt<int>(0, 100));
    CDbPoly item(round);
    int smallest = 0, largest = 0;
    EXPECT_TRUE(CheckStepArcRadii(item, smallest, largest));
    EXPECT_EQ(smallest, 100);
}

TEST_F(StepPolygonsTest, ShortestEdges)
{
    CPolygon empty;
    // Without corners the result is 0, but a single corner gives the largest int, as there is no
    // edge to lower it.
    EXPECT_EQ(ShortestEdge(empty), 0);
    CPolygon one;
    one.AddCrn(TPt<int>(5, 5));
    EXPECT_EQ(ShortestEdge(one), 2147483647);
    const CPolygon rect = StepRectangleOutline(TRct<int>(0, 0, 300, 70), 0);
    EXPECT_EQ(ShortestEdge(rect), 70);
    CDbPoly area(0, 0, 500, 500);
    area.AddVoid(std::make_unique<CPolygon>(StepRectangleOutline(TRct<int>(100, 100, 140, 400), 0)));
    // The void's edges count as well: it is 140 - 100 = 40 wide, against 500 for the outer square.
    EXPECT_EQ(ShortestStepEdge(area), 40);
}

TEST_F(StepPolygonsTest, SharpeningARoundedRectangleGivesItsFourCorners)
{
    CPolygon round = StepRectangleOutline(TRct<int>(0, 0, 400000, 200000), 50000);
    ASSERT_TRUE(SharpenStepContour(round));
    const CPolygon sharp = StepRectangleOutline(TRct<int>(0, 0, 400000, 200000), 0);
    ASSERT_EQ(round.GetCount(), 5);
    std::vector<TPt<int>> got, want;
    // The fifth corner only repeats the first, so it is left out of the comparison.
    for (int i = 0; i + 1 < 5; ++i) {
        got.push_back(round.GetCrn(i).Loc());
        want.push_back(sharp.GetCrn(i).Loc());
        EXPECT_FALSE(round.GetCrn(i).IsArc());
    }
    // Sharpening may start the ring at a different corner, so both lists are sorted by x, then y,
    // before they are compared.
    std::sort(got.begin(), got.end(), [](auto a, auto b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    std::sort(want.begin(), want.end(), [](auto a, auto b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    EXPECT_EQ(got, want);
}

TEST_F(StepPolygonsTest, AnArcOverNinetyOneDegreesIsNotSharpened)
{
    CDbPoly area = ArcArea({1000000}, 120.0);
    const int before = area.GetOutline()->GetCount();
    EXPECT_FALSE(SharpenStepArcs(area));
    // A refusal must leave the outline as it was, here checked by its number of corners.
    EXPECT_EQ(area.GetOutline()->GetCount(), before);
}

}  // namespace
