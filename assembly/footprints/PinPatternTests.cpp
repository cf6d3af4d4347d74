/*
 * Recognises the arrangement a footprint's pins form and returns it as a small code, 0 for no
 * match, usually with a rotation in thousandths of a degree. RowPattern links pins by their
 * smallest distance, GridPattern lays them out in a CPinGrid, PerimeterPattern starts from the
 * outermost pins, and TwoAperturePattern sorts them by pad D-code before testing for rows.
 * ClassifyByOutlineWalk strings the pins into an outline, cuts it into CPinRow pieces, has
 * MergePinRows and SortPinRows tidy them, then judges by row count, length and direction, turning
 * to GridPatternTurned for grids. The tests leave the pins and the footprint unchanged and keep
 * nothing between calls.
 */
#include "assembly/footprints/PinPatternTests.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PinNumbering.h"
#include "core/TPt.h"
#include "geom/PointOps.h"

namespace {

// Beyond the int range (pins at opposite ends of it) the distance stops at its end.
int ClampedInt(double v)
{
    // Written as a negated comparison so that a NaN ends here too; casting a NaN or an
    // out-of-range double to int is undefined.
    if (!(v > double(INT32_MIN)))
        return INT32_MIN;
    if (!(v < double(INT32_MAX)))
        return INT32_MAX;
    return static_cast<int>(v);
}

// Whole units with the fraction dropped: (0, 0) to (10, 10) gives 14. The subtraction runs in
// double because the difference of two ints far apart would overflow.
int TruncatedDistance(const TPt<int>& a, const TPt<int>& b)
{
    return ClampedInt(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

// Projects p on the line and holds the foot between the ends, so a point past an end is measured
// to that end: (130, 40) against (0, 0) to (100, 0) gives 50. Equal ends give the distance to a.
double SegmentDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    double u = len2 > 0.0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2 : 0.0;
    u = std::clamp(u, 0.0, 1.0);
    return std::hypot(double(p.x) - (a.x + u * dx), double(p.y) - (a.y + u * dy));
}

}  // namespace

// Direction of the line through both points, rounded to a tenth of a degree and folded into 0 to
// 179900, so opposite directions fall together: 269960 becomes 270000, then 90000. The rounding is
// what lets callers compare directions with ==.
int RowDirection(const TPt<int>& p, const TPt<int>& q)
{
    const int angle = AngleFrom(q, p);
    int rounded = RoundHalfAway(angle / 100.0) * 100;
    // Reduced after the rounding, because 359960 rounds up to 360000 and must come out as 0.
    rounded = ((rounded % 360000) + 360000) % 360000;
    return rounded >= 180000 ? rounded - 180000 : rounded;
}

// Finds the two end pins, then checks that the pins between lie within the tolerance of the
// segment joining them. The ends and the angle are written only when three or more points pass.
bool PinsInLine(const std::vector<TPt<int>>& points, TPt<int>& lowEnd, TPt<int>& highEnd, int& angle,
                int tolerance)
{
    if (points.size() < 2)
        return false;
    // Two points are always in line, but the out-parameters stay as they were, so the caller has
    // to fill them beforehand.
    if (points.size() == 2)
        return true;
    TPt<int> low = points.front(), high = points.front();
    for (size_t i = 1; i < points.size(); ++i) {
        const TPt<int>& p = points[i];
        // x decides unless the two agree within the tolerance, then y does. In an upright row with
        // tolerance 10, (5, -100) replaces (0, 0) as the low end although its x is greater.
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

// Tells whether the point, projected on the line through p and q, falls outside the row but less
// than length from its nearer end. The sideways distance from the line is not tested.
bool PointBeyondEnd(const TPt<int>& point, const TPt<int>& p, const TPt<int>& q, int length)
{
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    const double len2 = dx * dx + dy * dy;
    const double u = len2 > 0.0 ? ((double(point.x) - p.x) * dx + (double(point.y) - p.y) * dy) / len2 : 0.0;
    const TPt<int> foot(ClampedInt(std::round(p.x + u * dx)), ClampedInt(std::round(p.y + u * dy)));
    const int pf = TruncatedDistance(p, foot), pq = TruncatedDistance(p, q), qf = TruncatedDistance(q, foot);
    // With p (0, 0), q (1000, 0) and length 110, a foot at (-100, 0) has pf 100 and qf 1100, more
    // than pq, so it is beyond p. A foot at (100, 0) has qf 900 and lies inside the row.
    if (pf < length)
        return pq < qf;
    return qf < length && pq < pf;
}

// Looks for two or four straight rows plus a few lone pins. The rows are clusters of pins linked
// by near-smallest distances; their sizes tell which row lacks a pin, and a lone pin must then
// stand beyond an end of that row. Codes and rotation are written only on a match; codes may be
// null.
int RowPattern(const std::vector<TPt<int>>& points, int tolerance, std::vector<int>* codes, int& rotation)
{
    const size_t n = points.size();
    if (n <= 4)
        return 0;
    // The smallest distance between any two pins serves as the pitch. Widened by the tolerance, it
    // is the reach within which two pins count as neighbours.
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
        // Repeated because a pin passed over early may be near one that joins later; a single pass
        // would split a row whose pins are listed out of order.
        for (bool moved = true; moved;) {
            moved = false;
            // k stays put after an erase, since the next pin has moved into its place.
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
    // Pins left over after six clusters mean the layout is too scattered for this test.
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
        // Two rows may differ by one pin. With 7 and 8 pins the row of 7 becomes pinOneRow, and
        // the missing pin is looked for among the lone ones.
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
        // Counts by example: 8, 7, 6, 6 picks the row of 7; 8, 8, 7, 6 picks the row of 6; 8, 8,
        // 6, 6 has no short row; 8, 8, 8, 7 picks the row of 7 and is square, as are four equal
        // rows. Other mixtures are refused.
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
    // A short row needs a lone pin to make up for it.
    if (pinOneRow >= 0 && lone.empty())
        return 0;
    // A line through each row.
    std::vector<int> angles(rows.size(), 0);
    std::vector<TPt<int>> lows(rows.size()), highs(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<TPt<int>> pts;
        for (size_t i : *rows[r])
            pts.push_back(points[i]);
        // Preset for rows of two pins, for which PinsInLine writes no ends.
        lows[r] = pts.front();
        highs[r] = pts.back();
        if (!PinsInLine(pts, lows[r], highs[r], angles[r], tolerance))
            return 0;
    }
    if (dual) {
        // Two rows may differ in direction by up to two degrees.
        if (std::abs(angles[0] - angles[1]) > 2000)
            return 0;
    } else {
        const int pairs[3][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}};
        bool paired = false;
        // Exact comparison works because the angles are rounded to a tenth of a degree. The rows
        // must split into two parallel pairs at a right angle, such as 0, 0, 90000, 90000,
        // whichever rows belong together.
        for (const auto& p : pairs)
            if (angles[p[0]] == angles[p[1]] && angles[p[2]] == angles[p[3]] &&
                std::abs(angles[p[0]] - angles[p[2]]) == 90000)
                paired = true;
        if (!paired)
            return 0;
    }
    std::vector<int> rowCodes(n, 0);
    // Without a short row no lone pin is pin 1, and at most two are accepted.
    if (pinOneRow < 0) {
        if (lone.size() > 2)
            return 0;
        for (size_t i : lone)
            rowCodes[i] = 2;
    } else {
        // The lone pin must be within about one pitch of the row's end. The first one that
        // qualifies gets code 1 and the rest get 2, so the order of the points decides between two
        // candidates.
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
    // Row codes start at 3 with the short row and go round in cluster order: with pinOneRow 2 of
    // four rows, rows 2, 3, 0, 1 get 3, 4, 5, 6.
    const size_t start = pinOneRow < 0 ? 0 : static_cast<size_t>(pinOneRow);
    for (size_t k = 0; k < rows.size(); ++k)
        for (size_t i : *rows[(start + k) % rows.size()])
            rowCodes[i] = 3 + static_cast<int>(k);
    if (codes)
        *codes = std::move(rowCodes);
    // The direction of the first cluster's row decides: upright rows give rotation 0, others their
    // own angle and, unless square, a different code.
    if (angles[0] == 90000) {
        rotation = 0;
        return dual ? 1 : (square ? 3 : 4);
    }
    rotation = angles[0];
    return dual ? 2 : (square ? 3 : 5);
}

// Needs at least three rows and three columns, complete end rows and aligned middle rows, as
// CPinGrid judges them. Gives 6 for as many rows as columns, 8 for fewer rows, 7 for more.
int GridPattern(const std::vector<TPt<int>>& points, int tolerance)
{
    const CPinGrid grid(points, tolerance);
    if (!grid.IsValid() || grid.Rows() < 3 || grid.Columns() < 3)
        return 0;
    // Below ten pins a layout is not considered staggered.
    const bool staggered = points.size() >= 10 && grid.IsStaggered();
    if (!grid.EndRowsComplete(staggered) || !grid.MiddleRowsAligned(staggered))
        return 0;
    // A staggered row holds every second column.
    const int columns = staggered ? (grid.Columns() + 1) / 2 : grid.Columns();
    const int rows = grid.Rows();
    return rows == columns ? 6 : (rows < columns ? 8 : 7);
}

// Tries the pins as they stand, then a copy turned by 45 degrees, in which a diagonal grid becomes
// upright. The rotation is written only when the turned copy matches, so the caller must set it to
// 0 first.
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

// ---------------------------------------------------------------------------------------
// the perimeter and the pad D-codes

namespace {

// Distance to the endless line through a and b, unlike SegmentDistance: a point past an end but on
// the line gives 0. Coinciding ends give the distance to that point, which avoids dividing by
// zero.
double LineDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len = std::hypot(dx, dy);
    if (len == 0.0)
        return std::hypot(double(p.x) - a.x, double(p.y) - a.y);
    return std::fabs(dx * (double(p.y) - a.y) - dy * (double(p.x) - a.x)) / len;
}

// Top and bottom of the leftmost and rightmost columns, left and right of the top and bottom rows.
struct Extremes {
    TPt<int> leftTop, leftBottom, rightTop, rightBottom, topLeft, topRight, bottomLeft, bottomRight;
};

// One pass keeps the two end pins of each outermost column and row. The list must not be empty,
// and the tolerance must be above 0: the comparison is strict, so at 0 not even equal coordinates
// count as in line.
Extremes ExtremePins(const std::vector<TPt<int>>& points, int tolerance)
{
    Extremes e;
    e.leftTop = e.leftBottom = e.rightTop = e.rightBottom = points.front();
    e.topLeft = e.topRight = e.bottomLeft = e.bottomRight = points.front();
    const auto inLine = [tolerance](int u, int v) { return std::abs(static_cast<int64_t>(u) - v) < tolerance; };
    for (size_t i = 1; i < points.size(); ++i) {
        const TPt<int>& p = points[i];
        if (inLine(p.x, e.leftTop.x)) {
            if (p.y > e.leftTop.y)
                e.leftTop = p;
            else if (p.y < e.leftBottom.y)
                e.leftBottom = p;
        } else if (p.x < e.leftTop.x) {
            // A pin clearly further out starts a new outermost column, so both of its ends restart
            // from this pin.
            e.leftTop = e.leftBottom = p;
        }
        // Not an else to the test above: one pin can be an end of several sides, as a corner is.
        if (inLine(p.x, e.rightTop.x)) {
            if (p.y > e.rightTop.y)
                e.rightTop = p;
            else if (p.y < e.rightBottom.y)
                e.rightBottom = p;
        } else if (p.x > e.rightTop.x) {
            e.rightTop = e.rightBottom = p;
        }
        if (inLine(p.y, e.topLeft.y)) {
            if (p.x < e.topLeft.x)
                e.topLeft = p;
            else if (p.x > e.topRight.x)
                e.topRight = p;
        } else if (p.y > e.topLeft.y) {
            e.topLeft = e.topRight = p;
        }
        if (inLine(p.y, e.bottomLeft.y)) {
            if (p.x < e.bottomLeft.x)
                e.bottomLeft = p;
            else if (p.x > e.bottomRight.x)
                e.bottomRight = p;
        } else if (p.y < e.bottomLeft.y) {
            e.bottomLeft = e.bottomRight = p;
        }
    }
    return e;
}

// The placed pad goes before the pin's own; null when neither index is set.
const CAperture* PlacedPadOf(const CPin& pin, const CApertureList& apertures)
{
    const int d = pin.placedAperture >= 0 ? pin.placedAperture : pin.aperture;
    return d >= 0 ? apertures.GetAt(d) : nullptr;
}

int PadCodeOf(const CPin& pin) { return pin.placedAperture >= 0 ? pin.placedAperture : pin.aperture; }

}  // namespace

// Finds four corner pins, then counts the pins lying between them on each side. Pins on sides 1
// and 3 only give 1, on sides 2 and 4 only give 2, and four corners of about equal spacing give 3.
// The rotation is set once the corners are known, so it may change even when the result is 0.
int PerimeterPattern(const std::vector<TPt<int>>& points, int tolerance, int& rotation)
{
    if (points.empty())
        return 0;
    const Extremes e = ExtremePins(points, tolerance);
    TPt<int> k1, k2, k3, k4;
    // Upright outline: the ends of the outer columns and rows are the same four pins. In the other
    // accepted case each outermost side is a single pin, the tip of a turned rectangle.
    if (e.topLeft == e.leftTop && e.bottomLeft == e.leftBottom && e.topRight == e.rightTop &&
        e.bottomRight == e.rightBottom) {
        k1 = e.leftBottom;
        k2 = e.leftTop;
        k3 = e.rightTop;
        k4 = e.rightBottom;
        rotation = 0;
    } else if (e.leftTop == e.leftBottom && e.rightTop == e.rightBottom && e.topLeft == e.topRight &&
               e.bottomLeft == e.bottomRight) {
        k1 = e.leftTop;
        k2 = e.bottomLeft;
        k3 = e.rightTop;
        k4 = e.topLeft;
        rotation = AngleFrom(k2, k3) % 180000;
    } else {
        return 0;
    }
    // S1 = K1 to K2, S2 = K2 to K3, S3 = K4 to K3, S4 = K1 to K4.
    const TPt<int> from[4] = {k1, k2, k4, k1}, to[4] = {k2, k3, k3, k4};
    int onSide[4] = {0, 0, 0, 0}, direction[4];
    for (int s = 0; s < 4; ++s)
        direction[s] = AngleFrom(to[s], from[s]);
    for (const TPt<int>& p : points) {
        // A corner belongs to two sides and would blur the count.
        if (p == k1 || p == k2 || p == k3 || p == k4)
            continue;
        // The first side near enough takes the pin; a pin near none, such as one in the middle, is
        // ignored.
        for (int s = 0; s < 4; ++s)
            if (SegmentDistance(p, from[s], to[s]) < tolerance) {
                ++onSide[s];
                break;
            }
    }
    // Opposite sides are defined to run the same way, so their directions compare without folding;
    // up to one degree apart is accepted.
    const auto parallel = [&](int a, int b) { return std::abs(direction[a] - direction[b]) < 1001; };
    // Pins along sides 1 and 3 rule out pins along 2 and 4, and the two rows may differ by one
    // pin.
    if (onSide[0] + onSide[2] > 0) {
        if (onSide[1] != 0 || onSide[3] != 0 || std::abs(onSide[0] - onSide[2]) > 1)
            return 0;
        return parallel(0, 2) ? 1 : 0;
    }
    if (onSide[1] + onSide[3] > 0) {
        if (std::abs(onSide[1] - onSide[3]) > 1)
            return 0;
        return parallel(1, 3) ? 2 : 0;
    }
    // No pin lies between the corners, so only the spacing is left to decide.
    const int m = TruncatedDistance(from[0], to[0]), o = TruncatedDistance(from[1], to[1]);
    if (std::abs(m - o) < tolerance)
        return 3;
    const int bigM = TruncatedDistance(from[2], to[2]), bigN = TruncatedDistance(from[3], to[3]);
    // The shorter pair of sides is taken as the rows: corners 1000 apart upwards and 3000 across
    // give 1.
    if (std::min(bigM, m) < std::min(o, bigN))
        return parallel(0, 2) ? 1 : 0;
    return parallel(1, 3) ? 2 : 0;
}

// Tells whether the pins with this D-code lie in one row or in two parallel rows, and at what
// angle. The rotation is written only on success.
bool RowTestForAperture(const CFootPrint& footprint, const std::vector<CPin>& pins, int dcode, int& rotation)
{
    std::vector<TPt<int>> at;
    std::vector<const CPin*> with;
    for (const CPin& pin : pins)
        if (PadCodeOf(pin) == dcode) {
            at.push_back(pin.GetLocation(true));
            with.push_back(&pin);
        }
    if (at.empty())
        return false;
    const int t = footprint.tolerance;
    int x1 = at.front().x, x2 = x1, y1 = at.front().y, y2 = y1;
    for (const TPt<int>& p : at) {
        x1 = std::min(x1, p.x);
        x2 = std::max(x2, p.x);
        y1 = std::min(y1, p.y);
        y2 = std::max(y2, p.y);
    }
    const auto within = [t](int a, int b) { return std::abs(static_cast<int64_t>(a) - b) <= t; };
    // Every pin sits in the leftmost or the rightmost column; the next test does the same for the
    // lowest and highest row. A single row passes as well, and either way the rotation is 0.
    const bool acrossX = std::all_of(at.begin(), at.end(), [&](const TPt<int>& p) { return within(p.x, x1) || within(p.x, x2); });
    const bool acrossY = std::all_of(at.begin(), at.end(), [&](const TPt<int>& p) { return within(p.y, y1) || within(p.y, y2); });
    if (acrossX || acrossY) {
        rotation = 0;
        return true;
    }
    // For turned rows the four outermost pins span a slanted rectangle whose opposite sides are
    // the candidates. On equal coordinates the earlier pin stays.
    TPt<int> left = at.front(), low = at.front(), right = at.front(), high = at.front();
    for (size_t i = 1; i < at.size(); ++i) {
        if (at[i].x < left.x)
            left = at[i];
        if (at[i].y < low.y)
            low = at[i];
        if (at[i].x > right.x)
            right = at[i];
        if (at[i].y > high.y)
            high = at[i];
    }
    // Line 1 left to low, 2 low to right, 3 right to high, 4 high to left.
    const TPt<int> from[4] = {left, low, right, high}, to[4] = {low, right, high, left};
    // Each pin has to lie on one of two opposite lines, measured to the endless line rather than
    // to the piece between the corners.
    const auto onPair = [&](int a, int b) {
        return std::all_of(at.begin(), at.end(), [&](const TPt<int>& p) {
            return LineDistance(p, from[a], to[a]) <= t || LineDistance(p, from[b], to[b]) <= t;
        });
    };
    int first = -1;
    if (onPair(0, 2))
        first = 0;
    else if (onPair(1, 3))
        first = 1;
    if (first < 0)
        return false;
    int angle = AngleFrom(to[first], from[first]) % 180000;
    // All pins collected here share one D-code and therefore one pad, so starting at the second
    // pin misses no rotation.
    int greatest = 0;
    const CApertureList& apertures = footprint.GetApertures();
    for (size_t i = 1; i < with.size(); ++i)
        if (const CAperture* pad = PlacedPadOf(*with[i], apertures))
            greatest = std::max(greatest, ((pad->GetRotation() % 90000) + 90000) % 90000);
    // Square pads: a line within a degree of an axis is taken as the axis.
    if (greatest < 1000) {
        // 600 becomes 0 and 89300 becomes 90000, but only when the pad's rotation modulo 90000 is
        // below 1000.
        if (angle < 1000)
            angle = 0;
        else if (std::abs(angle - 90000) <= 1000)
            angle = 90000;
    }
    rotation = angle;
    return true;
}

// Judges the layout by the one or two most common pads. One kind, or a second kind on fewer than
// four pins, gives 1 if the main pad's pins form rows. Two kinds must be the same pad lying
// crosswise, and each must form rows of its own.
int TwoAperturePattern(const CFootPrint& footprint, const std::vector<CPin>& pins, int& rotation)
{
    std::map<int, int> counts;
    for (const CPin& pin : pins)
        ++counts[PadCodeOf(pin)];
    if (counts.empty())
        return 0;
    if (counts.size() == 1)
        return RowTestForAperture(footprint, pins, counts.begin()->first, rotation) ? 1 : 0;
    // The most common D-code (the lowest on a tie), then the most common of the others.
    int a = counts.begin()->first;
    // The map runs in ascending order and only a greater count replaces a, so the lowest D-code
    // wins a tie. Indexing inside the loop inserts nothing, as the key is already there.
    for (const auto& [dcode, n] : counts)
        if (n > counts[a])
            a = dcode;
    int b = INT32_MIN;
    for (const auto& [dcode, n] : counts)
        if (dcode != a && (b == INT32_MIN || n > counts[b]))
            b = dcode;
    const int countA = counts[a], countB = counts[b];
    if (countA < 4)
        return 0;
    // With fewer than four pins of the second kind, only the pins with the main pad are tested.
    if (countB < 4)
        return RowTestForAperture(footprint, pins, a, rotation) ? 1 : 0;
    // Two pad kinds of four or more pins each: the same shape, turned a quarter or not at all.
    const CApertureList& apertures = footprint.GetApertures();
    const CAperture* padA = apertures.GetAt(a);
    const CAperture* padB = apertures.GetAt(b);
    if (!padA || !padB || padA->GetShapeType() != padB->GetShapeType())
        return 0;
    const int t = footprint.tolerance;
    const auto near = [t](int u, int v) { return std::abs(static_cast<int64_t>(u) - v) <= t; };
    // Crosswise comes in two forms: the same 300 by 1000 pad with rotations 90000 apart, or 300 by
    // 1000 and 1000 by 300 with equal rotation. Hence widths are compared with widths in the first
    // case and with heights in the second.
    const int turn = std::abs(padA->GetRotation() - padB->GetRotation());
    if (turn == 90000) {
        if (!near(padA->GetWidth(), padB->GetWidth()) || !near(padA->GetHeight(), padB->GetHeight()))
            return 0;
    } else if (turn == 0) {
        if (!near(padA->GetWidth(), padB->GetHeight()) || !near(padA->GetHeight(), padB->GetWidth()))
            return 0;
    } else {
        return 0;
    }
    int alphaA = 0, alphaB = 0;
    if (!RowTestForAperture(footprint, pins, a, alphaA) || !RowTestForAperture(footprint, pins, b, alphaB))
        return 0;
    if (std::abs(countA - countB) < 2) {
        // Not brought into 0 to 360000 here: an angle of 90000 gives -180000.
        rotation = std::min(alphaA, alphaB) - 270000;
        return 3;
    }
    rotation = (countA > countB ? alphaA : alphaB) - 270000;
    return rotation < 90000 ? 5 : 4;
}

// Sorts the pins into those matching the first pin's pad and those matching the first pin that
// differs; a third kind fails. Only the counts matter, not the order in which the pads follow each
// other.
bool UsesAlternatingApertures(const CFootPrint& footprint, const std::vector<CPin>& pins)
{
    if (pins.size() <= 1)
        return true;
    const CApertureList& apertures = footprint.GetApertures();
    const CPin& a = pins.front();
    const CPin* b = nullptr;
    int countA = 1, countB = 0;
    for (size_t i = 1; i < pins.size(); ++i) {
        int rotation = 0;
        if (pins[i].MatchesPinAperture(apertures, a, footprint.tolerance, &rotation, false)) {
            ++countA;
        } else if (b) {
            if (!pins[i].MatchesPinAperture(apertures, *b, footprint.tolerance, &rotation, false))
                return false;
            ++countB;
        } else {
            b = &pins[i];
            countB = 1;
        }
    }
    // 4 and 4 pass, 8 and 1 pass, 6 and 2 do not. Pads all alike leave countB at 0 and pass too.
    return !(countA > 1 && countB > 1 && countA != countB);
}

// ---------------------------------------------------------------------------------------
// pin rows and the outline walk

namespace {

// Uses the first and last point, so the row must be sorted for these to be its ends. Rows of fewer
// than two points get 0, which is also the direction of a level row.
void UpdateDirection(CPinRow& row)
{
    row.direction = row.points.size() < 2 ? 0 : RowDirection(row.points.front(), row.points.back());
}

// From the index on, the first row of fewer than two points or another direction than d that
// holds a point whose direction from p is d.
bool FindConnectingRow(std::vector<CPinRow>& rows, int d, size_t& index, const TPt<int>& p, size_t& point)
{
    // The index is both input and output: the search starts there and leaves it at the row found,
    // with the point's position in that row. p itself is skipped because it has no direction from
    // itself.
    for (; index < rows.size(); ++index) {
        const CPinRow& row = rows[index];
        if (row.points.size() >= 2 && row.direction == d)
            continue;
        for (size_t k = 0; k < row.points.size(); ++k)
            if (row.points[k] != p && RowDirection(p, row.points[k]) == d) {
                point = k;
                return true;
            }
    }
    return false;
}

}  // namespace

// The bound is fixed and does not follow the footprint's tolerance.
bool PointNearSegment(const TPt<int>& point, const TPt<int>& p, const TPt<int>& q)
{
    return SegmentDistance(point, p, q) < 2540;
}

// Orders rows by their first point, x before y, with empty rows last. Each row has to be sorted
// already, otherwise its first point is not its leftmost.
void SortPinRows(std::vector<CPinRow>& rows)
{
    const auto before = [](const CPinRow& a, const CPinRow& b) {
        if (a.points.empty() || b.points.empty())
            return !a.points.empty() && b.points.empty();
        const TPt<int>& p = a.points.front();
        const TPt<int>& q = b.points.front();
        return p.x != q.x ? p.x < q.x : p.y < q.y;
    };
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        size_t least = i;
        for (size_t j = i + 1; j < rows.size(); ++j)
            if (before(rows[j], rows[least]))
                least = j;
        if (least != i)
            std::swap(rows[i], rows[least]);
    }
}

// Skipped while the flag is set, so code that changes the points must clear it or the old order
// stays.
void CPinRow::Sort()
{
    if (sorted)
        return;
    std::sort(points.begin(), points.end(), [](const TPt<int>& a, const TPt<int>& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    sorted = true;
}

// Moves over the points of the other row that lie near the segment between this row's first and
// last point. They are added at the end, so Sort must run before first and last mean the ends
// again. The other row may end up empty and its direction is not updated.
void CPinRow::AbsorbCollinear(CPinRow& other)
{
    if (points.empty() || &other == this)
        return;
    // Copies, not references: adding points may move the vector's storage, and the segment must
    // stay the same during the scan.
    const TPt<int> first = points.front(), last = points.back();
    for (size_t k = 0; k < other.points.size();) {
        if (PointNearSegment(other.points[k], first, last)) {
            points.push_back(other.points[k]);
            other.points.erase(other.points.begin() + static_cast<std::ptrdiff_t>(k));
            sorted = false;
        } else {
            ++k;
        }
    }
}

// Gathers the pieces of the outline into rows running the way of the longest row. Such rows first
// collect stray points along their line; then single pins join other rows and two-pin rows
// exchange pins with later rows until nothing changes. Empty rows are dropped at the end.
void MergePinRows(std::vector<CPinRow>& rows)
{
    size_t dominant = 0;
    for (size_t j = 0; j < rows.size(); ++j) {
        rows[j].Sort();
        UpdateDirection(rows[j]);
        if (rows[j].points.size() > rows[dominant].points.size())
            dominant = j;
    }
    // Must come before the dominant row is read, which does not exist in an empty list.
    if (rows.empty())
        return;
    const int c = rows[dominant].direction;
    for (size_t j = 0; j < rows.size(); ++j)
        if (rows[j].direction == c)
            for (size_t k = 0; k < rows.size(); ++k)
                if (k != j && rows[k].direction != c)
                    rows[j].AbsorbCollinear(rows[k]);
    // Each pass empties a row or shortens one; bounded all the same.
    size_t total = 0;
    for (const CPinRow& r : rows)
        total += r.points.size();
    // An exchange leaves both rows as long as they were, so this limit, 44 for ten pins, is what
    // ends the loop for certain.
    for (size_t pass = 0, limit = 4 * total + 4; pass < limit; ++pass) {
        bool changed = false;
        for (size_t j = 0; j < rows.size(); ++j) {
            CPinRow& row = rows[j];
            if (row.points.size() == 1) {
                const TPt<int> p = row.points.front();
                for (size_t k = 0; k < rows.size(); ++k) {
                    if (k == j || rows[k].points.empty())
                        continue;
                    CPinRow& other = rows[k];
                    bool takes = false;
                    if (other.points.size() == 1) {
                        takes = RowDirection(p, other.points.front()) == c;
                    } else {
                        // Points may have been added at the end; without sorting, the segment
                        // would not run between the row's true ends.
                        other.Sort();
                        takes = PointNearSegment(p, other.points.front(), other.points.back());
                    }
                    if (takes) {
                        other.points.push_back(p);
                        other.sorted = false;
                        // The emptied row stays in the list for now: erasing it here would shift
                        // the indices and the references in use.
                        row.points.clear();
                        row.direction = 0;
                        changed = true;
                        break;
                    }
                }
            } else if (row.points.size() == 2) {
                // Turns two cross links into two rows of the main direction. With c 90000, the row
                // (0, 0), (1000, 0) and a later (1000, 100), (0, 100) become (0, 0), (0, 100) and
                // (1000, 0), (1000, 100).
                for (size_t which = 0; which < 2; ++which) {
                    const TPt<int> p = row.points[which];
                    size_t v = j + 1, at = 0;
                    if (!FindConnectingRow(rows, c, v, p, at))
                        continue;
                    // Both points are copied before the erase, which would otherwise leave
                    // references to moved elements.
                    const TPt<int> q = rows[v].points[at];
                    const TPt<int> rest = row.points[1 - which];
                    rows[v].points.erase(rows[v].points.begin() + static_cast<std::ptrdiff_t>(at));
                    rows[v].points.push_back(rest);
                    rows[v].sorted = false;
                    rows[v].Sort();
                    UpdateDirection(rows[v]);
                    row.points = {p, q};
                    row.sorted = false;
                    row.Sort();
                    UpdateDirection(row);
                    // The new row now has another line, so points of rows not in the main
                    // direction get another chance to join it.
                    for (size_t k = 0; k < rows.size(); ++k)
                        if (k != j && rows[k].direction != c)
                            row.AbsorbCollinear(rows[k]);
                    changed = true;
                    break;
                }
            }
        }
        if (!changed)
            break;
    }
    std::erase_if(rows, [](const CPinRow& r) { return r.points.empty(); });
}

// Classifies the pins by walking round them and cutting the walk into straight rows. The number of
// rows after merging selects the tests; the rotation is written only with a code other than 0.
int ClassifyByOutlineWalk(const std::vector<TPt<int>>& points, int tolerance, int& rotation)
{
    const size_t n = points.size();
    if (n == 0)
        return 0;
    // Round the outline: from the leftmost (then lowest) pin, each time the next pin in the
    // quarter turn from the current direction on.
    std::vector<bool> taken(n, false);
    size_t current = 0;
    for (size_t i = 1; i < n; ++i)
        if (points[i].x < points[current].x || (points[i].x == points[current].x && points[i].y < points[current].y))
            current = i;
    std::vector<TPt<int>> order{points[current]};
    taken[current] = true;
    int w = 270000;
    while (order.size() < n) {
        size_t best = n;
        // Tries the current quarter first and moves on by a quarter while it holds no free pin, at
        // most once round. w keeps its value for the next pin, so the walk goes on in the
        // direction it has reached.
        for (int turn = 0; turn < 4 && best == n; ++turn) {
            int bestAngle = 0;
            double bestDistance = 0.0;
            for (size_t i = 0; i < n; ++i) {
                if (taken[i])
                    continue;
                const int angle = AngleInQuadrant(points[current], points[i], w);
                if (angle >= 360000)
                    continue;
                const double d = std::hypot(double(points[i].x) - points[current].x, double(points[i].y) - points[current].y);
                // The smallest angle wins, and among pins in the same direction the nearest, so no
                // pin of a straight row is jumped over.
                if (best == n || angle < bestAngle || (angle == bestAngle && d < bestDistance)) {
                    best = i;
                    bestAngle = angle;
                    bestDistance = d;
                }
            }
            if (best == n)
                w = w < 90000 ? 90000 : w < 180000 ? 180000 : w < 270000 ? 270000 : 0;
        }
        if (best == n)
            return 0;  // a pin on top of another: no direction reaches it
        taken[best] = true;
        current = best;
        order.push_back(points[best]);
    }
    // Rows: two pins, then each next while it lies within 2540 of their line.
    std::vector<CPinRow> rows;
    // Every row but the last takes at least two pins, so this bound cuts nothing off: five pins
    // make at most three rows.
    const size_t maxRows = n / 2 + 1;
    for (size_t i = 0; i < n && rows.size() < maxRows;) {
        CPinRow row;
        row.points.push_back(order[i++]);
        if (i < n)
            row.points.push_back(order[i++]);
        // The line is set by the row's first two pins and is not refitted as the row grows.
        while (i < n && row.points.size() >= 2 && LineDistance(order[i], row.points[0], row.points[1]) < 2540)
            row.points.push_back(order[i++]);
        rows.push_back(std::move(row));
    }
    MergePinRows(rows);
    // Merging may leave points added at the end and directions out of date; SortPinRows and the
    // tests below rely on both.
    for (CPinRow& r : rows) {
        r.Sort();
        UpdateDirection(r);
    }
    SortPinRows(rows);
    const size_t k = rows.size();
    const auto m = [&](size_t i) { return rows[i].points.size(); };
    const auto a = [&](size_t i) { return rows[i].direction; };
    int code = 0;
    int turn = 0;
    if (k == 1) {
        // Brings the direction into 90000 to 179900: a level row gives 90000, an upright one stays
        // at 90000.
        turn = a(0) < 90000 ? a(0) + 90000 : a(0);
        code = 10;
    } else if (k == 2) {
        if (m(0) == m(1)) {
            turn = a(0) - 270000;
            code = 1;
        }
    } else if (k == 3) {
        if (m(0) != m(1)) {
            // Two equal rows with two pins between them: 3, 2, 3 is a ring of eight pins, three to
            // a side, and gives 3; longer rows such as 5, 2, 5 give 4.
            if (m(0) == m(2) && m(1) == 2) {
                turn = a(0) - 270000;
                code = m(0) == 3 ? 3 : 4;
            }
        } else if (m(0) == m(2)) {
            code = GridPatternTurned(points, tolerance, turn);
        }
    } else if (k == 4) {
        const bool sameDirection = a(0) == a(1) && a(1) == a(2) && a(2) == a(3);
        if (!sameDirection) {
            if (m(0) == m(1) && m(1) == m(2) && m(2) == m(3)) {
                turn = a(0) - 270000;
                code = 3;
            } else if (m(0) == m(2) && m(1) == m(3)) {
                turn = a(0) - 270000;
                code = m(0) < m(1) ? 4 : 5;
            }
        } else if (m(0) == m(3) && m(1) == 2 && m(2) == 2) {
            turn = a(0) - 270000;
            // Four parallel rows of 4, 2, 2, 4 are a ring of twelve pins, four to a side.
            code = m(0) == 4 ? 3 : (turn < 90000 ? 5 : 4);
        } else {
            code = GridPatternTurned(points, tolerance, turn);
        }
    } else if (k >= 5) {
        code = GridPatternTurned(points, tolerance, turn);
    }
    if (code == 0)
        return 0;
    // Rounds to a tenth of a degree and brings the turn into 0 to 359900: an upright pair of rows
    // has 90000 - 270000 = -180000 and ends at 180000.
    int rounded = RoundHalfAway(turn / 100.0) * 100;
    rotation = ((rounded % 360000) + 360000) % 360000;
    return code;
}
