// The pixels of a stroke at fractions of a pixel: a pixel is covered when its point lies inside,
// edges are half open, so strokes that meet edge to edge share no pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "core/StrokePixels.h"

namespace {

using PixelSet = std::set<std::pair<long long, long long>>;

PixelSet StrokeSet(TPt<double> a, TPt<double> b, double r, bool roundEnds, long long size = 64)
{
    PixelSet s;
    ForEachStrokeSpan(a, b, r, roundEnds, 0, 0, size, size, [&](long long y, long long from, long long to) {
        for (long long x = from; x < to; ++x)
            EXPECT_TRUE(s.emplace(x, y).second) << "a pixel given twice";
    });
    return s;
}

// The same rule point by point: inside when the point a trifle right of and below the pixel's lies
// nearer than r to the segment (or, with square ends, to its line with the foot on the segment).
bool StrokeCoversPoint(TPt<double> a, TPt<double> b, double r, bool roundEnds, long long x, long long y)
{
    const double px = static_cast<double>(x) + 1.0 / 4096, py = static_cast<double>(y) + 1.0 / 4096;
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0;
    if (len2 > 0 && !roundEnds && (t < 0 || t > 1))
        return false;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy)) < r;
}

}  // namespace

TEST(StrokePixelsTest, CoversThePixelsWhosePointsLieInside)
{
    struct Case {
        const char* name;
        TPt<double> a, b;
        double r;
        bool roundEnds;
        size_t pixels;
    } cases[] = {
        // Rows 8 to 11 of columns 10 to 29: the top edge's row in, the bottom edge's out.
        {"horizontal, square ends on whole pixels", {10, 10}, {30, 10}, 2, false, 80},
        // Four pixels wide wherever it lies: a pixel lighter on one side, never heavier.
        {"horizontal, a fraction off the pixels", {10, 10.4}, {30, 10.4}, 2, false, 80},
        {"a disc of radius 1.5", {20, 20}, {20, 20}, 1.5, true, 9},
        {"a disc with square ends is a disc too", {20, 20}, {20, 20}, 1.5, false, 9},
        {"a disc between four pixels", {20.5, 20.5}, {20.5, 20.5}, 0.5, true, 0},
        {"45 degrees, 4 pixels wide", {10, 10}, {40, 40}, 2, true, 0},
        {"shallow slope with round ends", {5.3, 7.8}, {50.1, 19.2}, 2.6, true, 0},
        {"steep slope with square ends", {30.2, 3.1}, {33.7, 55.9}, 1.2, false, 0},
        {"thin 45 degrees", {10.25, 10.6}, {40.25, 40.6}, 0.55, true, 0},
    };
    for (const Case& c : cases) {
        const PixelSet got = StrokeSet(c.a, c.b, c.r, c.roundEnds);
        PixelSet want;
        for (long long y = 0; y < 64; ++y)
            for (long long x = 0; x < 64; ++x)
                if (StrokeCoversPoint(c.a, c.b, c.r, c.roundEnds, x, y))
                    want.emplace(x, y);
        EXPECT_EQ(got, want) << c.name;
        if (c.pixels) {
            EXPECT_EQ(got.size(), c.pixels) << c.name;
        }
    }
}

TEST(StrokePixelsTest, StrokesThatMeetEdgeToEdgeShareNoPixel)
{
    // Two bars one above the other, and two side by side with square ends: together they cover
    // their whole area once.
    const PixelSet top = StrokeSet({4, 10}, {20, 10}, 2, false), below = StrokeSet({4, 14}, {20, 14}, 2, false);
    const PixelSet left = StrokeSet({4, 30}, {12, 30}, 3, false), right = StrokeSet({12, 30}, {20, 30}, 3, false);
    for (const auto& p : top)
        EXPECT_EQ(below.count(p), 0u);
    for (const auto& p : left)
        EXPECT_EQ(right.count(p), 0u);
    EXPECT_EQ(top.size() + below.size(), 16u * 8u);
    EXPECT_EQ(left.size() + right.size(), 16u * 6u);
}

// A thin line at 45 degrees is as heavy as its width: about width * sqrt(2) pixels a column.
TEST(StrokePixelsTest, ThinDiagonalsKeepTheirWidth)
{
    for (double width : {1.0, 2.0, 4.0, 5.0}) {
        const PixelSet s = StrokeSet({10.3, 10.1}, {50.3, 50.1}, width / 2, false);
        std::map<long long, int> column;
        for (const auto& p : s)
            ++column[p.first];
        for (long long x = 20; x < 40; ++x)
            EXPECT_NEAR(column[x], width * std::sqrt(2.0), 1.0) << width << " at column " << x;
    }
}

TEST(StrokePixelsTest, StaysInsideTheAreaAndRefusesBadInput)
{
    PixelSet s;
    ForEachStrokeSpan({-1e12, 5}, {1e12, 5}, 3, true, 10, 0, 20, 8, [&](long long y, long long from, long long to) {
        EXPECT_GE(from, 10);
        EXPECT_LE(to, 20);
        EXPECT_LT(y, 8);
        for (long long x = from; x < to; ++x)
            s.emplace(x, y);
    });
    EXPECT_EQ(s.size(), 10u * 6u);
    const double nan = std::nan("");
    for (const auto& bad : {std::make_pair(TPt<double>(nan, 0), 2.0), std::make_pair(TPt<double>(5, 5), 0.0),
                            std::make_pair(TPt<double>(5, 5), -1.0), std::make_pair(TPt<double>(5, 5), nan)})
        EXPECT_TRUE(StrokeSet(bad.first, {10, 10}, bad.second, true).empty());
}
