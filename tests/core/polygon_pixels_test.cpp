// The pixels of a filled polygon with holes at fractions of a pixel: a pixel is covered when its
// point lies inside the outline and inside no hole, edges half open as for strokes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "core/PolygonPixels.h"

namespace {

using Ring = std::vector<TPt<double>>;
using PolyPixelSet = std::set<std::pair<long long, long long>>;

PolyPixelSet PolygonSet(const Ring& outline, const std::vector<Ring>& holes, long long size = 64)
{
    PolyPixelSet s;
    ForEachPolygonSpan(outline, holes, 0, 0, size, size, [&](long long y, long long from, long long to) {
        for (long long x = from; x < to; ++x)
            EXPECT_TRUE(s.emplace(x, y).second) << "a pixel given twice";
    });
    return s;
}

// The textbook crossing test, a ray to the right from the point a trifle right of and below the
// pixel's.
bool RingHoldsPoint(const Ring& ring, double px, double py)
{
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const TPt<double>&a = ring[i], &b = ring[j];
        if ((a.y > py) != (b.y > py) && px < a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y))
            in = !in;
    }
    return in;
}

PolyPixelSet ReferenceCover(const Ring& outline, const std::vector<Ring>& holes, long long size = 64)
{
    PolyPixelSet s;
    for (long long y = 0; y < size; ++y)
        for (long long x = 0; x < size; ++x) {
            const double px = static_cast<double>(x) + 1.0 / 4096, py = static_cast<double>(y) + 1.0 / 4096;
            bool in = RingHoldsPoint(outline, px, py);
            for (const Ring& h : holes)
                in = in && !RingHoldsPoint(h, px, py);
            if (in)
                s.emplace(x, y);
        }
    return s;
}

Ring Box(double x1, double y1, double x2, double y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

}  // namespace

TEST(PolygonPixelsTest, CoversThePixelsWhosePointsLieInside)
{
    struct Case {
        const char* name;
        Ring outline;
        std::vector<Ring> holes;
        size_t pixels;  // 0: not checked
    } cases[] = {
        // Columns 10 to 29 of rows 10 to 19: the left and top edges in, the right and bottom out.
        {"a box on whole pixels", Box(10, 10, 30, 20), {}, 200},
        {"the same box turned the other way", {{10, 10}, {10, 20}, {30, 20}, {30, 10}}, {}, 200},
        // 20 by 10 wherever it lies: never a pixel heavier.
        {"a box a fraction off the pixels", Box(10.4, 10.7, 30.4, 20.7), {}, 200},
        {"a box thinner than a pixel between two rows", Box(10, 10.2, 30, 10.8), {}, 0},
        {"a triangle", {{5.5, 3.25}, {50.2, 20.1}, {12.7, 60.3}}, {}, 0},
        {"a swept square: a hexagon at 30 degrees",
         {{10.2, 40.1}, {10.2, 34.1}, {16.2, 34.1}, {46.8, 16.4}, {46.8, 22.4}, {40.8, 22.4}},
         {},
         0},
        {"a box with a square hole", Box(10, 10, 40, 40), {Box(20, 20, 30, 30)}, 900 - 100},
        {"overlapping holes take their union once",
         Box(0, 0, 40, 40),
         {Box(10, 10, 30, 30), Box(20, 20, 35, 35)},
         1600 - 400 - 225 + 100},
        {"a hole outside the outline takes nothing", Box(0, 0, 10, 10), {Box(20, 20, 30, 30)}, 100},
        {"a hole at fractions", Box(3.3, 4.6, 55.1, 50.9), {{{20.25, 20.5}, {33.1, 22.9}, {25.6, 37.75}}}, 0},
        {"a crossed outline fills odd-even", {{10, 10}, {30, 30}, {30, 10}, {10, 30}}, {}, 0},
    };
    for (const Case& c : cases) {
        const PolyPixelSet got = PolygonSet(c.outline, c.holes);
        EXPECT_EQ(got, ReferenceCover(c.outline, c.holes)) << c.name;
        if (c.pixels) {
            EXPECT_EQ(got.size(), c.pixels) << c.name;
        }
    }
}

TEST(PolygonPixelsTest, ShapesThatShareAnEdgeShareNoPixel)
{
    // Two triangles that make a box along its slanted diagonal, and two boxes side by side.
    const PolyPixelSet a = PolygonSet({{4.3, 4.1}, {40.7, 4.1}, {40.7, 30.6}}, {}),
                       b = PolygonSet({{4.3, 4.1}, {40.7, 30.6}, {4.3, 30.6}}, {});
    const PolyPixelSet left = PolygonSet(Box(5, 40, 20.5, 50), {}), right = PolygonSet(Box(20.5, 40, 33, 50), {});
    for (const auto& p : a)
        EXPECT_EQ(b.count(p), 0u);
    for (const auto& p : left)
        EXPECT_EQ(right.count(p), 0u);
    PolyPixelSet both = a;
    both.insert(b.begin(), b.end());
    EXPECT_EQ(both, PolygonSet(Box(4.3, 4.1, 40.7, 30.6), {}));
    EXPECT_EQ(left.size() + right.size(), 28u * 10u);
}

TEST(PolygonPixelsTest, StaysInsideTheAreaAndRefusesBadInput)
{
    PolyPixelSet s;
    ForEachPolygonSpan(Box(-1e12, -3, 1e12, 5), {}, 10, 0, 20, 8, [&](long long y, long long from, long long to) {
        EXPECT_GE(from, 10);
        EXPECT_LE(to, 20);
        EXPECT_LT(y, 8);
        for (long long x = from; x < to; ++x)
            s.emplace(x, y);
    });
    EXPECT_EQ(s.size(), 10u * 5u);
    const double nan = std::nan("");
    EXPECT_TRUE(PolygonSet({{1, 1}, {nan, 5}, {9, 9}}, {}).empty());
    EXPECT_TRUE(PolygonSet({{1, 1}, {9, 9}}, {}).empty());
    EXPECT_TRUE(PolygonSet({}, {}).empty());
    // A hole that cannot be read takes nothing away.
    EXPECT_EQ(PolygonSet(Box(0, 0, 10, 10), {{{2, 2}, {nan, 3}, {5, 5}}}).size(), 100u);
}
