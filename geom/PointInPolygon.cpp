#include "geom/PointInPolygon.h"

#include <cmath>
#include <memory>
#include <new>

namespace {

// Corners within this distance of the test line lie on it.
constexpr double kOnLine = 0.001;
// An edge crosses the line only when it runs from beyond this on one side to beyond it on the other.
constexpr double kCrossing = 0.0001;

struct Delta {
    double x, y;
};

}  // namespace

bool DPtInPolygon(const TPt<int>* corners, int n, double x, double y)
{
    if (!corners || n < 2)
        return false;
    std::unique_ptr<Delta[]> e(new (std::nothrow) Delta[static_cast<size_t>(n)]);
    if (!e)
        return false;
    for (int i = 0; i < n - 1; ++i)
        e[i] = Delta{corners[i].x - x, corners[i].y - y};
    e[n - 1] = e[0];
    // Crossings of the half line from the point towards +x.
    int count = 0;
    for (int i = 0; i < n - 1; ++i) {
        const double x0 = e[i].x, y0 = e[i].y;
        const double x1 = e[i + 1].x, y1 = e[i + 1].y;
        if (y0 > kOnLine && y1 > kOnLine)
            continue;
        if (y0 < kOnLine && y1 < kOnLine)
            continue;
        if (std::fabs(y0) <= kOnLine) {
            // The edge rises from a corner on the line: it counts when the outline came from below.
            const Delta& before = i == 0 ? e[n - 2] : e[i - 1];
            if (before.y < 0 && x0 >= 0)
                ++count;
            continue;
        }
        if (std::fabs(y1) <= kOnLine) {
            // The edge comes down onto the line: it counts when the outline goes on below.
            const Delta& after = i + 1 == n - 1 ? e[1] : e[i + 2];
            if (after.y < 0 && x1 >= 0)
                ++count;
            continue;
        }
        if (x0 < 0 && x1 < 0)
            continue;
        if ((y0 > kCrossing && y1 < -kCrossing) || (y0 < -kCrossing && y1 > kCrossing)) {
            if (x0 > kOnLine && x1 > kOnLine)
                ++count;
            else if (x0 + (x1 - x0) * y0 / (y0 - y1) >= 0)
                ++count;
        }
    }
    return (count & 1) != 0;
}

bool PointInPolygon(const TPt<int>* corners, int n, const TPt<int>& point)
{
    double y = point.y;
    for (int i = 0; corners && i < n; ++i) {
        if (corners[i].y == point.y) {
            y = point.y - 1.0;
            break;
        }
    }
    return DPtInPolygon(corners, n, point.x, y);
}
