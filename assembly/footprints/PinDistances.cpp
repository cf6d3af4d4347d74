/*
 * Finds the closest pair among points or pad outlines without measuring each pair. Both public
 * functions hand boxes to PdSweepBoxes along with two callbacks: one reports the best distance so
 * far, the other measures a pair and may lower it. The sweep relies on that distance never rising,
 * because boxes it has dropped are not looked at again. For points the boxes have no extent, so
 * the box gap is the distance itself; for pads it is a lower bound that spares the costly outline
 * test.
 */
#include "assembly/footprints/PinDistances.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <numeric>
#include <queue>
#include <utility>

#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroPt.h"

namespace {

// The Euclidean gap between two boxes (0 when they meet).
double PdBoxGap(const TRct<int>& a, const TRct<int>& b)
{
    // On each axis at most one difference is positive, and overlapping ranges leave 0. Boxes 3
    // apart in x and 4 apart in y are 5 apart.
    const double dx = std::max({0.0, static_cast<double>(a.x1) - b.x2, static_cast<double>(b.x1) - a.x2});
    const double dy = std::max({0.0, static_cast<double>(a.y1) - b.y2, static_cast<double>(b.y1) - a.y2});
    return std::sqrt(dx * dx + dy * dy);
}

// Visits, in x order, every pair of boxes whose gap may be below the current best that the
// visitor keeps lowering; best(): the current best distance, measure(i, j): compares a pair.
template <class Best, class Measure>
void PdSweepBoxes(const std::vector<TRct<int>>& boxes, Best best, Measure measure)
{
    const size_t n = boxes.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return boxes[a].x1 != boxes[b].x1 ? boxes[a].x1 < boxes[b].x1 : boxes[a].y1 < boxes[b].y1;
    });
    // Active boxes are sorted by their lower edge only. A tall one may start far below and still
    // reach the current box, so the search range is extended downward by the greatest height.
    long long tallest = 0;
    for (const TRct<int>& r : boxes)
        tallest = std::max<long long>(tallest, static_cast<long long>(r.y2) - r.y1);
    using Active = std::multimap<long long, size_t>;
    Active active;  // by the box's lower y
    // Iterators of a multimap survive the insertion and removal of other elements, so each box can
    // later be erased directly through its own.
    std::vector<Active::iterator> where(n);
    using Right = std::pair<long long, size_t>;
    std::priority_queue<Right, std::vector<Right>, std::greater<Right>> rights;  // by the box's right x
    for (size_t k : order) {
        const TRct<int>& box = boxes[k];
        const double reach = best();
        // A box left behind by more than the best distance is also too far from the boxes still to
        // come, since these start no further left.
        while (!rights.empty() && static_cast<double>(rights.top().first) + reach < static_cast<double>(box.x1)) {
            active.erase(where[rights.top().second]);
            rights.pop();
        }
        const double low = static_cast<double>(box.y1) - reach - static_cast<double>(tallest);
        const double high = static_cast<double>(box.y2) + reach;
        // Keeps the cast to an integer within range when the lower bound is extreme.
        auto it = low <= static_cast<double>(LLONG_MIN) ? active.begin()
                                                        : active.lower_bound(static_cast<long long>(std::floor(low)));
        for (; it != active.end() && static_cast<double>(it->first) <= high; ++it) {
            // The best distance is read afresh here, as an earlier pair in this same loop may have
            // lowered it.
            if (PdBoxGap(box, boxes[it->second]) >= best())
                continue;
            measure(it->second, k);
        }
        where[k] = active.emplace(box.y1, k);
        rights.emplace(box.x2, k);
    }
}

}  // namespace

long long SmallestSquaredPinDistance(const std::vector<TPt<int>>& points)
{
    if (points.size() < 2)
        return -1;
    std::vector<TRct<int>> boxes;
    boxes.reserve(points.size());
    for (const TPt<int>& p : points)
        boxes.emplace_back(p.x, p.y, p.x, p.y);
    long long bestSquared = -1;
    // Larger than the distance between any two int points, so the first pair is always measured.
    double bestDistance = static_cast<double>(INT_MAX) * 4.0;
    PdSweepBoxes(
        boxes, [&] { return bestDistance; },
        [&](size_t i, size_t j) {
            const long long dx = static_cast<long long>(points[i].x) - points[j].x;
            const long long dy = static_cast<long long>(points[i].y) - points[j].y;
            const long long d = dx * dx + dy * dy;
            // The exact integer square is kept for the result, and its root serves only as the
            // bound for the sweep. Two points on the same place give 0.
            if (bestSquared < 0 || d < bestSquared) {
                bestSquared = d;
                bestDistance = std::sqrt(static_cast<double>(d));
            }
        });
    return bestSquared;
}

int SmallestPadClearance(const std::vector<tagPADOUTLINE>& pads)
{
    std::vector<TRct<int>> boxes;
    // Pads without an outline or with an empty box are left out, so this maps a box's position
    // back to its pad.
    std::vector<size_t> source;
    for (size_t i = 0; i < pads.size(); ++i) {
        if (!pads[i].polygons || pads[i].box.IsEmpty())
            continue;
        boxes.push_back(pads[i].box);
        source.push_back(i);
    }
    double best = static_cast<double>(INT_MAX);
    bool measured = false;
    PdSweepBoxes(
        boxes, [&] { return best; },
        [&](size_t i, size_t j) {
            if (best <= 0.0)
                return;
            CZandroPt a, b;
            double d = pads[source[i]].polygons->DDist(*pads[source[j]].polygons, a, b);
            // A distance this large counts as no measurement and leaves the best value and the
            // flag untouched.
            if (d >= static_cast<double>(INT_MAX))
                return;
            measured = true;
            if (d < 0.0)
                d = 0.0;
            best = std::min(best, d);
        });
    if (!measured)
        return INT_MAX;
    return static_cast<int>(std::lround(best));
}
