#include "assembly/footprints/PinPatternTests.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "assembly/footprints/PinNumbering.h"
#include "core/TPt.h"
#include "geom/PointOps.h"

namespace {

int TruncatedDistance(const TPt<int>& a, const TPt<int>& b)
{
    return static_cast<int>(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

double SegmentDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    double u = len2 > 0.0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2 : 0.0;
    u = std::clamp(u, 0.0, 1.0);
    return std::hypot(double(p.x) - (a.x + u * dx), double(p.y) - (a.y + u * dy));
}

}  // namespace

int RowDirection(const TPt<int>& p, const TPt<int>& q)
{
    const int angle = AngleFrom(q, p);
    int rounded = RoundHalfAway(angle / 100.0) * 100;
    rounded = ((rounded % 360000) + 360000) % 360000;
    return rounded >= 180000 ? rounded - 180000 : rounded;
}

bool PinsInLine(const std::vector<TPt<int>>& points, TPt<int>& lowEnd, TPt<int>& highEnd, int& angle,
                int tolerance)
{
    if (points.size() < 2)
        return false;
    if (points.size() == 2)
        return true;
    TPt<int> low = points.front(), high = points.front();
    for (size_t i = 1; i < points.size(); ++i) {
        const TPt<int>& p = points[i];
        if (std::abs(static_cast<int64_t>(p.x) - low.x) > tolerance ? p.x < low.x : p.y < low.y)
            low = p;
        if (std::abs(static_cast<int64_t>(p.x) - high.x) > tolerance ? p.x > high.x : p.y > high.y)
            high = p;
    }
    for (const TPt<int>& p : points)
        if (p != low && p != high && SegmentDistance(p, low, high) > tolerance)
            return false;
    lowEnd = low;
    highEnd = high;
    angle = RowDirection(low, high);
    return true;
}

bool PointBeyondEnd(const TPt<int>& point, const TPt<int>& p, const TPt<int>& q, int length)
{
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    const double len2 = dx * dx + dy * dy;
    const double u = len2 > 0.0 ? ((double(point.x) - p.x) * dx + (double(point.y) - p.y) * dy) / len2 : 0.0;
    const TPt<int> foot(RoundHalfAway(p.x + u * dx), RoundHalfAway(p.y + u * dy));
    const int pf = TruncatedDistance(p, foot), pq = TruncatedDistance(p, q), qf = TruncatedDistance(q, foot);
    if (pf < length)
        return pq < qf;
    return qf < length && pq < pf;
}

int RowPattern(const std::vector<TPt<int>>& points, int tolerance, std::vector<int>* codes, int& rotation)
{
    const size_t n = points.size();
    if (n <= 4)
        return 0;
    int w = INT32_MAX;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            w = std::min(w, TruncatedDistance(points[i], points[j]));
    const int64_t threshold = static_cast<int64_t>(w) + tolerance;
    // At most six clusters, each grown in passes until a pass adds nothing.
    std::vector<size_t> remaining(n);
    for (size_t i = 0; i < n; ++i)
        remaining[i] = i;
    std::vector<std::vector<size_t>> clusters;
    while (!remaining.empty() && clusters.size() < 6) {
        std::vector<size_t> cluster{remaining.front()};
        remaining.erase(remaining.begin());
        for (bool moved = true; moved;) {
            moved = false;
            for (size_t k = 0; k < remaining.size();) {
                const TPt<int>& p = points[remaining[k]];
                const bool near = std::any_of(cluster.begin(), cluster.end(),
                                              [&](size_t m) { return TruncatedDistance(points[m], p) < threshold; });
                if (near) {
                    cluster.push_back(remaining[k]);
                    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(k));
                    moved = true;
                } else {
                    ++k;
                }
            }
        }
        clusters.push_back(std::move(cluster));
    }
    if (!remaining.empty())
        return 0;
    std::vector<const std::vector<size_t>*> rows;
    std::vector<size_t> lone;
    for (const auto& c : clusters) {
        if (c.size() == 1)
            lone.push_back(c.front());
        else
            rows.push_back(&c);
    }
    if (lone.size() > 3 || rows.size() > 4 || (rows.size() != 2 && rows.size() != 4))
        return 0;
    const bool dual = rows.size() == 2;
    int pinOneRow = -1;
    bool square = false;
    const auto count = [&](size_t r) { return static_cast<int>(rows[r]->size()); };
    if (dual) {
        if (std::abs(count(0) - count(1)) > 1)
            return 0;
        if (count(0) != count(1))
            pinOneRow = count(0) < count(1) ? 0 : 1;
    } else {
        int most = 0, least = INT32_MAX;
        for (size_t r = 0; r < 4; ++r) {
            most = std::max(most, count(r));
            least = std::min(least, count(r));
        }
        const auto rowsAt = [&](int v) {
            int k = 0;
            for (size_t r = 0; r < 4; ++r)
                k += count(r) == v;
            return k;
        };
        const auto lastAt = [&](int v) {
            int last = -1;
            for (size_t r = 0; r < 4; ++r)
                if (count(r) == v)
                    last = static_cast<int>(r);
            return last;
        };
        if (rowsAt(most) == 1 && rowsAt(least) == 2 && most - 1 > least && rowsAt(most - 1) == 1)
            pinOneRow = lastAt(most - 1);
        else if (rowsAt(most) == 2 && rowsAt(least) == 1 && least + 1 < most && rowsAt(least + 1) == 1)
            pinOneRow = lastAt(least);
        else if (rowsAt(most) == 2 && rowsAt(least) == 2 && most != least)
            pinOneRow = -1;
        else if (rowsAt(most) == 3 && rowsAt(most - 1) == 1) {
            pinOneRow = lastAt(most - 1);
            square = true;
        } else if (rowsAt(most) == 4)
            square = true;
        else
            return 0;
    }
    if (pinOneRow >= 0 && lone.empty())
        return 0;
    // A line through each row.
    std::vector<int> angles(rows.size(), 0);
    std::vector<TPt<int>> lows(rows.size()), highs(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<TPt<int>> pts;
        for (size_t i : *rows[r])
            pts.push_back(points[i]);
        lows[r] = pts.front();
        highs[r] = pts.back();
        if (!PinsInLine(pts, lows[r], highs[r], angles[r], tolerance))
            return 0;
    }
    if (dual) {
        if (std::abs(angles[0] - angles[1]) > 2000)
            return 0;
    } else {
        const int pairs[3][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}};
        bool paired = false;
        for (const auto& p : pairs)
            if (angles[p[0]] == angles[p[1]] && angles[p[2]] == angles[p[3]] &&
                std::abs(angles[p[0]] - angles[p[2]]) == 90000)
                paired = true;
        if (!paired)
            return 0;
    }
    std::vector<int> rowCodes(n, 0);
    if (pinOneRow < 0) {
        if (lone.size() > 2)
            return 0;
        for (size_t i : lone)
            rowCodes[i] = 2;
    } else {
        const int beside = static_cast<int>(w) + tolerance;
        bool found = false;
        for (size_t i : lone) {
            if (!found && PointBeyondEnd(points[i], lows[static_cast<size_t>(pinOneRow)],
                                         highs[static_cast<size_t>(pinOneRow)], beside)) {
                rowCodes[i] = 1;
                found = true;
            } else {
                rowCodes[i] = 2;
            }
        }
        if (!found)
            return 0;
    }
    const size_t start = pinOneRow < 0 ? 0 : static_cast<size_t>(pinOneRow);
    for (size_t k = 0; k < rows.size(); ++k)
        for (size_t i : *rows[(start + k) % rows.size()])
            rowCodes[i] = 3 + static_cast<int>(k);
    if (codes)
        *codes = std::move(rowCodes);
    if (angles[0] == 90000) {
        rotation = 0;
        return dual ? 1 : (square ? 3 : 4);
    }
    rotation = angles[0];
    return dual ? 2 : (square ? 3 : 5);
}

int GridPattern(const std::vector<TPt<int>>& points, int tolerance)
{
    const CPinGrid grid(points, tolerance);
    if (!grid.IsValid() || grid.Rows() < 3 || grid.Columns() < 3)
        return 0;
    const bool staggered = points.size() >= 10 && grid.IsStaggered();
    if (!grid.EndRowsComplete(staggered) || !grid.MiddleRowsAligned(staggered))
        return 0;
    // A staggered row holds every second column.
    const int columns = staggered ? (grid.Columns() + 1) / 2 : grid.Columns();
    const int rows = grid.Rows();
    return rows == columns ? 6 : (rows < columns ? 8 : 7);
}

int GridPatternTurned(const std::vector<TPt<int>>& points, int tolerance, int& rotation)
{
    if (const int code = GridPattern(points, tolerance); code != 0)
        return code;
    std::vector<TPt<int>> turned = points;
    for (TPt<int>& p : turned)
        p.Rotate(45000);
    const int code = GridPattern(turned, tolerance);
    if (code != 0)
        rotation = 45000;
    return code;
}
