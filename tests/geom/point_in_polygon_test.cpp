#include <gtest/gtest.h>

#include <vector>

#include "geom/PointInPolygon.h"

namespace {

using P = TPt<int>;

struct Case {
    int x, y;
    bool inside;
};

void ExpectCases(const std::vector<P>& outline, const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(PointInPolygon(outline.data(), static_cast<int>(outline.size()), P(c.x, c.y)), c.inside)
            << "(" << c.x << ", " << c.y << ")";
}

TEST(PointInPolygon, SquareWithPointsLevelWithCorners)
{
    // (5, 10) and (5, 0) share a corner's y and are tested at y 9 and -1.
    ExpectCases({P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)},
                {{5, 5, true}, {15, 5, false}, {-5, 5, false}, {5, 10, true}, {5, 0, false}});
}

TEST(PointInPolygon, TriangleCornerLevelWithThePoint)
{
    // The corner (10, 5) shares the point's y, so (5, 4) is tested.
    ExpectCases({P(0, 0), P(10, 5), P(0, 10), P(0, 0)}, {{5, 5, true}, {11, 5, false}, {5, 11, false}});
}

TEST(PointInPolygon, StepOutlineWithAStretchAlongTheTestLine)
{
    ExpectCases({P(0, 0), P(10, 0), P(10, 5), P(20, 5), P(20, 10), P(0, 10), P(0, 0)},
                {{5, 5, true}, {15, 5, false}, {15, 6, true}, {25, 5, false}, {5, 3, true}, {15, 3, false}});
}

TEST(PointInPolygon, CornersOnTheTestLine)
{
    // A diamond tested without the shift: its left and right corners lie on the test line.
    const std::vector<P> diamond = {P(0, 5), P(5, 0), P(10, 5), P(5, 10), P(0, 5)};
    const int n = static_cast<int>(diamond.size());
    // Right corner counts once (its neighbours lie on both sides), the left one not at all.
    EXPECT_TRUE(DPtInPolygon(diamond.data(), n, 7, 5));
    EXPECT_TRUE(DPtInPolygon(diamond.data(), n, 3, 5));
    // Both corners on the right, or both on the left.
    EXPECT_FALSE(DPtInPolygon(diamond.data(), n, -2, 5));
    EXPECT_FALSE(DPtInPolygon(diamond.data(), n, 12, 5));
    // A corner that touches the line from one side only adds nothing.
    const std::vector<P> roof = {P(0, 0), P(10, 0), P(5, 5), P(0, 0)};
    EXPECT_FALSE(DPtInPolygon(roof.data(), 4, 2, 5));
    EXPECT_FALSE(DPtInPolygon(roof.data(), 4, 8, 5));
}

TEST(PointInPolygon, DegenerateInput)
{
    const P one[] = {P(3, 3)};
    EXPECT_FALSE(PointInPolygon(one, 1, P(3, 3)));
    EXPECT_FALSE(PointInPolygon(one, 0, P(3, 3)));
    EXPECT_FALSE(PointInPolygon(nullptr, 5, P(3, 3)));
    const P two[] = {P(0, 0), P(10, 10)};
    EXPECT_FALSE(PointInPolygon(two, 2, P(5, 5)));
    // Extreme coordinates neither overflow nor wrap.
    const P big[] = {P(-2000000000, -2000000000), P(2000000000, -2000000000), P(2000000000, 2000000000),
                     P(-2000000000, 2000000000), P(-2000000000, -2000000000)};
    EXPECT_TRUE(PointInPolygon(big, 5, P(0, 0)));
    EXPECT_FALSE(PointInPolygon(big, 5, P(2147483647, 0)));
    EXPECT_TRUE(PointInPolygon(big, 5, P(0, -2000000000 + 1)));
}

}  // namespace
