// The step area boundary: clearance boxes, one rectangle when nothing is near, notches that keep
// the unselected clearance, and the refusals.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "stencil/steps/StepAreaBuilder.h"

namespace {

const StepClearances kDefault{};

bool AxisParallelClosed(const std::vector<StepCorner>& corners)
{
    if (corners.size() < 5 || !(corners.front() == corners.back()))
        return false;
    for (std::size_t k = 0; k + 1 < corners.size(); ++k)
        if (corners[k].x != corners[k + 1].x && corners[k].y != corners[k + 1].y)
            return false;
    return true;
}

// Even-odd test on the closed outline; points on an edge are left out by the callers.
bool Inside(const std::vector<StepCorner>& poly, double x, double y)
{
    bool in = false;
    for (std::size_t k = 0; k + 1 < poly.size(); ++k) {
        const auto& a = poly[k];
        const auto& b = poly[k + 1];
        if ((a.y > y) != (b.y > y)) {
            const double cx = a.x + (y - a.y) * double(b.x - a.x) / double(b.y - a.y);
            if (x < cx)
                in = !in;
        }
    }
    return in;
}

}  // namespace

TEST(StepAreaBuilder, OnePadAloneIsItsExtentsGrownByTheClearance)
{
    const auto made = BuildStepBoundary({{0, 0, 10000, 20000}}, {}, kDefault);
    ASSERT_EQ(made.code, StepAreaCode::Ok);
    const std::vector<StepCorner> want{{-25400, -25400}, {-25400, 45400}, {35400, 45400}, {35400, -25400}, {-25400, -25400}};
    EXPECT_EQ(made.corners, want);
}

TEST(StepAreaBuilder, SeparatePadsWithNothingNearMakeOneRectangle)
{
    const auto made = BuildStepBoundary({{0, 0, 10000, 10000}, {500000, 300000, 510000, 310000}}, {}, kDefault);
    ASSERT_EQ(made.code, StepAreaCode::Ok);
    const std::vector<StepCorner> want{{-25400, -25400}, {-25400, 335400}, {535400, 335400}, {535400, -25400}, {-25400, -25400}};
    EXPECT_EQ(made.corners, want);
}

TEST(StepAreaBuilder, UnselectedPadOnEitherSideOfTheWindowEdge)
{
    // The window reaches 25,400 beyond the 25,400 clearance: a pad starting at 60,800 touches it
    // and still keeps both clearances (the area stays a rectangle), one at 60,801 is not near, one
    // at 60,799 beside the pad cannot be notched away.
    struct Case { std::int64_t left; std::size_t near; StepAreaCode code; };
    for (const Case& c : {Case{60801, 0, StepAreaCode::Ok}, Case{60800, 1, StepAreaCode::Ok},
                          Case{60799, 1, StepAreaCode::TooClose}}) {
        SCOPED_TRACE(c.left);
        const auto made = BuildStepBoundary({{0, 0, 10000, 100000}}, {{c.left, 40000, c.left + 10000, 50000}}, kDefault);
        ASSERT_EQ(made.code, c.code);
        if (c.code != StepAreaCode::Ok)
            continue;
        EXPECT_EQ(made.nearUnselected, c.near);
        EXPECT_TRUE(AxisParallelClosed(made.corners));
        EXPECT_EQ(made.corners.size(), 5u);
    }
}

TEST(StepAreaBuilder, NotchKeepsTheUnselectedClearanceAndTheSelectedOne)
{
    const std::vector<StepRect> selected{{0, 0, 10000, 10000}, {0, 200000, 10000, 210000}};
    // Beside the gap between the pads: cut from the right, the left spine joins both pads.
    const StepRect other{20000, 100000, 40000, 110000};
    const auto made = BuildStepBoundary(selected, {other}, kDefault);
    ASSERT_EQ(made.code, StepAreaCode::Ok);
    ASSERT_TRUE(AxisParallelClosed(made.corners));
    // Inside the pads' clearance boxes, not within the clearance of the unselected pad.
    EXPECT_TRUE(Inside(made.corners, -25000, -25000));
    EXPECT_TRUE(Inside(made.corners, 35000, 235000));
    EXPECT_TRUE(Inside(made.corners, -20000, 105000));
    for (double x : {0.0, 20000.0, 35000.0})
        for (double y : {74700.0, 105000.0, 135300.0})
            EXPECT_FALSE(Inside(made.corners, x, y)) << x << "," << y;
}

TEST(StepAreaBuilder, SqueezedUnselectedPadIsTooClose)
{
    // Between two selected pads, closer than both clearances allow on every axis.
    const std::vector<StepRect> selected{{0, 0, 10000, 10000}, {40000, 0, 50000, 10000}, {20000, -40000, 30000, -30000},
                                         {20000, 40000, 30000, 50000}};
    const auto made = BuildStepBoundary(selected, {{20000, 0, 30000, 10000}}, kDefault);
    EXPECT_EQ(made.code, StepAreaCode::TooClose);
    EXPECT_TRUE(made.corners.empty());
    EXPECT_EQ(StepAreaCodeText(made.code), "Unselected data is too close.");
}

TEST(StepAreaBuilder, RefusesEmptySelectionsAndBoxesWithoutArea)
{
    EXPECT_EQ(BuildStepBoundary({}, {}, kDefault).code, StepAreaCode::Undefined);
    const StepClearances none{0, 0, 0, 0};
    EXPECT_EQ(BuildStepBoundary({{5, 5, 5, 100}}, {}, none).code, StepAreaCode::NotOnePolygon);
    EXPECT_EQ(BuildStepBoundary({{5, 5, 6, 6}}, {}, none).code, StepAreaCode::Ok);
}

TEST(StepAreaBuilder, CodeTexts)
{
    struct Case { StepAreaCode code; const char* text; };
    for (const Case& c : {Case{StepAreaCode::Ok, ""}, Case{StepAreaCode::MissingSides, "Missing side boundary points."},
                          Case{StepAreaCode::JoinFailed, "Unable to join side boundaries."},
                          Case{StepAreaCode::Undefined, "Boundary is undefined."},
                          Case{StepAreaCode::NotOnePolygon, "Polygon is invalid."},
                          Case{StepAreaCode::TooClose, "Unselected data is too close."},
                          Case{StepAreaCode::HasVoid, "Polygon is invalid."}, Case{StepAreaCode::HasArc, "Polygon is invalid."}})
        EXPECT_EQ(StepAreaCodeText(c.code), c.text);
}
