// How a footprint's pins are arranged (rows, columns, quads, grids), which side of the body each
// pin sits on, and the ordering entry points the builders and the import use.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PinPatternTests.h"
#include "appsvc/Env.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "geom/PointOps.h"

namespace {

// One column or row of pins. The coordinate is that of the pin that opened the bucket and doesn't
// move as others join, so the buckets depend on pin order and stand in the order they were opened,
// not sorted by coordinate.
struct Bucket {
    int coord = 0;
    int count = 0;
};

// A pin joins the first bucket within the tolerance of its coordinate, else opens the next one.
std::vector<Bucket> MakeBuckets(const std::vector<TPt<int>>& points, bool byX, int tolerance)
{
    std::vector<Bucket> buckets;
    for (const TPt<int>& p : points) {
        const int c = byX ? p.x : p.y;
        // The distance is taken to the bucket's opening pin, not to its latest one. With a
        // tolerance of 10, the coordinates 0, 8, 16 give two buckets: 8 joins 0, but 16 is 16 away
        // from 0 and opens its own.
        auto it = std::find_if(buckets.begin(), buckets.end(),
                               [&](const Bucket& b) { return std::abs(b.coord - c) <= tolerance; });
        if (it == buckets.end())
            buckets.push_back({c, 1});
        else
            ++it->count;
    }
    return buckets;
}

// The distance is to the infinite line through a and b, not to the segment between them. When a
// and b coincide there is no line, so it falls back to the distance from that point, which also
// avoids a division by zero.
double DistanceToLine(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len = std::hypot(dx, dy);
    if (len == 0.0)
        return std::hypot(double(p.x) - a.x, double(p.y) - a.y);
    return std::fabs(dx * (double(p.y) - a.y) - dy * (double(p.x) - a.x)) / len;
}

// Squared distance, enough for comparing lengths without a root. The differences are taken in
// double, so squaring large coordinates can't overflow int.
double Distance2(const TPt<int>& a, const TPt<int>& b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

// Columns (rows) are regular when every one holds the first one's count; among the others, those
// with more than two pins are at most two and agree on one count (0 when there are none).
struct Regularity {
    bool regular = true;
    bool bigAgree = true;
    int big = 0;
};

// The buckets must not be empty. The first one serves only as the reference for the regular test
// and never counts as a big one, so the result for a quad depends on which side pin one lies.
Regularity CheckBuckets(const std::vector<Bucket>& buckets)
{
    Regularity r;
    const int first = buckets.front().count;
    int bigCount = 0;
    for (size_t i = 1; i < buckets.size(); ++i) {
        const int c = buckets[i].count;
        if (c != first)
            r.regular = false;
        if (c > 2) {
            if (bigCount > 0 && c != r.big)
                r.bigAgree = false;
            r.big = c;
            ++bigCount;
        }
    }
    // More than two big buckets besides the first is more than a ring of four sides would give, so
    // the agreement is dropped even when their counts match.
    if (bigCount > 2)
        r.bigAgree = false;
    return r;
}

// Steps 2-5 of the bucket rules: one row or column, two columns, two rows, the diamond of four;
// -1 when none of them applies.
int BucketSteps(const std::vector<TPt<int>>& points, int tolerance, bool squarePads, int& rotation)
{
    // The results fall into three groups: a positive code is a match, 0 means the two-column or
    // two-row shape was found but its counts differ, and -1 leaves the question to later tests.
    // Rotation is written only for the diamond, so for the other codes the caller's value stands.
    const std::vector<Bucket> cols = MakeBuckets(points, true, tolerance);
    const std::vector<Bucket> rows = MakeBuckets(points, false, tolerance);
    if (cols.empty())
        return -1;
    // These are one less than the numbers of columns and rows, so 0 means a single one and 1 means
    // two.
    const int nc = static_cast<int>(cols.size()) - 1, nr = static_cast<int>(rows.size()) - 1;
    if (nr == 0)
        return 9;
    if (nc == 0)
        return 10;
    if (nc == 1) {
        // Two columns with three or more rows need equal counts. Columns of 4 and 4 give 1,
        // columns of 5 and 3 give 0.
        if (nr != 1)
            return cols[0].count == cols[1].count ? 1 : 0;
        if (cols[0].count != cols[1].count || rows[0].count != rows[1].count)
            return 0;
        if (rows[0].count == 2)
            return 1;
        return cols[0].count == 2 ? 2 : 3;
    }
    if (nr == 1)
        return rows[0].count == rows[1].count ? 2 : 0;
    // Four pins at (0, 10), (-10, 0), (10, 0) and (0, -10) give three columns holding 1, 2 and 1
    // pins and three rows holding the same. The pads must also be square to the axes, which the
    // caller reports in squarePads.
    if (points.size() == 4 && nc == 2 && nr == 2) {
        // Buckets stand in pin order, so they are sorted by coordinate on a copy before the middle
        // one can be picked out.
        auto middle = [](std::vector<Bucket> b) {
            std::sort(b.begin(), b.end(), [](const Bucket& l, const Bucket& r) { return l.coord < r.coord; });
            return b[0].count == 1 && b[1].count == 2 && b[2].count == 1;
        };
        if (middle(cols) && middle(rows) && squarePads) {
            rotation = 0;
            return 11;
        }
    }
    return -1;
}

// Step 8: the regularity of the buckets.
int BucketRegularity(const std::vector<TPt<int>>& points, int tolerance)
{
    const std::vector<Bucket> cols = MakeBuckets(points, true, tolerance);
    const std::vector<Bucket> rows = MakeBuckets(points, false, tolerance);
    const Regularity c = CheckBuckets(cols), r = CheckBuckets(rows);
    // e is the number of pins in the first row and cf the number in the first column. Three
    // columns of four pins each give cf = 4 and e = 3, hence 8; four columns of three give 7, and
    // equal counts give 6.
    const int e = rows.front().count, cf = cols.front().count;
    if (c.regular && r.regular && cf > 1 && e > 1)
        return cf == e ? 6 : (e < cf ? 8 : 7);
    // Here the crowded columns and rows are the sides of a ring. With 4 pins on the left and right
    // and 6 on the top and bottom, facing pins share the small buckets of two, c.big is 4 and
    // r.big is 6, so the code is 4.
    if (c.bigAgree && r.bigAgree && c.big > 0 && r.big > 0)
        return c.big == r.big ? 3 : (c.big < r.big ? 4 : 5);
    return 0;
}

// The pin's pad as placed; null without one.
const CAperture* PlacedPad(const CPin& pin, const CApertureList& apertures)
{
    // The placed aperture takes precedence, and a negative index in either field means that it is
    // not set.
    const int d = pin.placedAperture >= 0 ? pin.placedAperture : pin.aperture;
    return d >= 0 ? apertures.GetAt(d) : nullptr;
}

// Every pin has a pad whose rotation, modulo a quarter turn, lies within a degree of the angle's.
bool PadsTurnedBy(const std::vector<CPin>& pins, const CApertureList& apertures, int angle)
{
    // The remainder of a negative angle is negative in C++, so a quarter turn is added and the
    // remainder taken again: -30000 becomes 60000. The pad's rotation is brought into the same
    // range below.
    const int want = ((angle % 90000) + 90000) % 90000;
    for (const CPin& pin : pins) {
        const CAperture* pad = PlacedPad(pin, apertures);
        if (!pad)
            return false;
        const int have = ((pad->GetRotation() % 90000) + 90000) % 90000;
        if (std::abs(have - want) > 1000)
            return false;
    }
    return true;
}

// Three pins off a line: an apex over the middle of a base (two pins in a column or a row, else
// two equal legs) gives 12, turned from the apex towards the base.
int ThreePinPattern(const std::vector<TPt<int>>& p, int tolerance, int& rotation)
{
    const auto near = [&](double a, double b) { return std::fabs(a - b) < tolerance; };
    const double d01 = std::sqrt(Distance2(p[0], p[1])), d02 = std::sqrt(Distance2(p[0], p[2])),
                 d12 = std::sqrt(Distance2(p[1], p[2]));
    // The first pair that matches becomes the base, and no later pair is tried if its apex turns
    // out to be off the middle. Shared columns come before shared rows, and both come before equal
    // legs.
    int a = -1, b = -1, apex = -1;
    if (near(p[0].x, p[1].x))
        a = 0, b = 1, apex = 2;
    else if (near(p[0].x, p[2].x))
        a = 0, b = 2, apex = 1;
    else if (near(p[1].x, p[2].x))
        a = 1, b = 2, apex = 0;
    else if (near(p[0].y, p[1].y))
        a = 0, b = 1, apex = 2;
    else if (near(p[0].y, p[2].y))
        a = 0, b = 2, apex = 1;
    else if (near(p[1].y, p[2].y))
        a = 1, b = 2, apex = 0;
    else if (near(d01, d02))
        a = 1, b = 2, apex = 0;
    else if (near(d01, d12))
        a = 0, b = 2, apex = 1;
    else if (near(d02, d12))
        a = 0, b = 1, apex = 2;
    else
        return 0;
    const double bx = double(p[b].x) - p[a].x, by = double(p[b].y) - p[a].y;
    const double len2 = bx * bx + by * by;
    // u is where the apex projects onto the base, from 0 at pin a to 1 at pin b; a base of zero
    // length gives 0 instead of a division by zero. For a base from (0, 0) to (0, 200) and an apex
    // at (150, 100), u is 100 * 200 / 40000 = 0.5 and the foot is (0, 100).
    double u = len2 > 0.0 ? ((double(p[apex].x) - p[a].x) * bx + (double(p[apex].y) - p[a].y) * by) / len2 : 0.0;
    u = std::clamp(u, 0.0, 1.0);
    const TPt<int> foot(static_cast<int>(std::lround(p[a].x + u * bx)), static_cast<int>(std::lround(p[a].y + u * by)));
    const TPt<int> middle(static_cast<int>(std::lround((double(p[a].x) + p[b].x) / 2.0)),
                          static_cast<int>(std::lround((double(p[a].y) + p[b].y) / 2.0)));
    // Rejects an L: with that same base and the apex at (150, 0), the foot is (0, 0), 100 away
    // from the middle, so a tolerance of 100 or less gives 0.
    if (std::sqrt(Distance2(foot, middle)) >= tolerance)
        return 0;
    rotation = AngleFrom(foot, p[apex]);
    return 12;
}

// Four pins: a box of two columns (1), two rows (2) or a square (3) when the extreme pins line up
// with the axes; four on a line are a row (9).
int FourPinPattern(const std::vector<TPt<int>>& p, int tolerance, int& rotation)
{
    // a and b become the top and bottom pins of the leftmost column, c and d those of the
    // rightmost one. e and f become the left and right pins of the top row, g and h those of the
    // bottom one. When a pin further out is found, both ends of that column or row restart from
    // it.
    TPt<int> a = p[0], b = p[0], c = p[0], d = p[0], e = p[0], f = p[0], g = p[0], h = p[0];
    const auto inLine = [tolerance](int u, int v) { return std::abs(u - v) < tolerance; };
    for (size_t i = 1; i < 4; ++i) {
        const TPt<int>& q = p[i];
        if (inLine(q.x, a.x)) {
            if (q.y > a.y)
                a = q;
            else if (q.y < b.y)
                b = q;
        } else if (q.x < a.x) {
            a = b = q;
        }
        if (inLine(q.x, c.x)) {
            if (q.y > c.y)
                c = q;
            else if (q.y < d.y)
                d = q;
        } else if (q.x > c.x) {
            c = d = q;
        }
        if (inLine(q.y, e.y)) {
            if (q.x < e.x)
                e = q;
            else if (q.x > f.x)
                f = q;
        } else if (q.y > e.y) {
            e = f = q;
        }
        if (inLine(q.y, g.y)) {
            if (q.x < g.x)
                g = q;
            else if (q.x > h.x)
                h = q;
        } else if (q.y < g.y) {
            g = h = q;
        }
    }
    // The pins form a box when each corner is the same pin whether reached by column or by row. A
    // box 100 high and 300 wide gives 1, one 300 high and 100 wide gives 2, and sides that differ
    // by less than the tolerance give 3.
    if (e == a && g == b && f == c && h == d) {
        const double v = std::sqrt(Distance2(a, b)), across = std::sqrt(Distance2(a, c));
        rotation = 0;
        if (std::fabs(v - across) < tolerance)
            return 3;
        return v < across ? 1 : 2;
    }
    // Not a box, so the pins may still lie on a slanted line. The farthest pair defines it and the
    // other two must lie within the tolerance of it; for (0, 0), (100, 100), (200, 200), (300,
    // 300) the pair is the first and the last pin.
    int fa = 0, fb = 1;
    double best = -1.0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (Distance2(p[i], p[j]) > best) {
                best = Distance2(p[i], p[j]);
                fa = i;
                fb = j;
            }
    for (int i = 0; i < 4; ++i)
        if (i != fa && i != fb && DistanceToLine(p[i], p[fa], p[fb]) > tolerance)
            return 0;
    rotation = AngleFrom(p[fb], p[fa]);
    return 9;
}

}  // namespace

int CFootPrint::GetPinPattern(const std::vector<CPin>& pinSet, int& rotation) const
{
    return ClassifyPinPattern(*this, pinSet, rotation, nullptr);
}

// Runs from the most specific test to the most general and returns at the first that decides, so
// the order of the steps is part of the result. Sets of two and three pins are settled completely
// in their own branches. Rotation is reset to 0 on entry, and codes, when given, gets one entry
// per pin; only RowPattern is handed it, so it stays all zero if an earlier step returns.
int ClassifyPinPattern(const CFootPrint& footprint, const std::vector<CPin>& pinSet, int& rotation,
                       std::vector<int>* codes)
{
    rotation = 0;
    if (codes)
        codes->assign(pinSet.size(), 0);
    const int n = static_cast<int>(pinSet.size());
    if (n < 2)
        return 0;
    std::vector<TPt<int>> points;
    points.reserve(pinSet.size());
    for (const CPin& pin : pinSet)
        points.push_back(pin.GetLocation(true));
    const int t = footprint.tolerance;
    if (n == 2) {
        if (std::abs(points[0].x - points[1].x) <= t)
            return 10;
        if (std::abs(points[0].y - points[1].y) <= t)
            return 9;
        // Not reduced: the caller normalises where it needs to.
        rotation = AngleFrom(points[0], points[1]) + 90000;
        return 10;
    }
    if (n == 3) {
        // Picks the longest of the three distances as the line and leaves the remaining pin in
        // off. The default pair 0 and 2 stands when neither of the other two distances wins.
        // Testing against a shorter side instead would let a small error in its direction grow
        // along the line.
        const double d01 = Distance2(points[0], points[1]), d12 = Distance2(points[1], points[2]),
                     d02 = Distance2(points[0], points[2]);
        int a = 0, b = 2, off = 1;
        if (d01 > d12 && d01 > d02) {
            a = 0; b = 1; off = 2;
        } else if (d12 >= d02) {
            a = 1; b = 2; off = 0;
        }
        if (DistanceToLine(points[off], points[a], points[b]) <= t) {
            const int angle = AngleFrom(points[b], points[a]);
            // Pads turned against the line are no row of this footprint.
            if (PadsTurnedBy(pinSet, footprint.GetApertures(), angle)) {
                rotation = angle;
                return 9;
            }
            return 0;
        }
        return ThreePinPattern(points, t, rotation);
    }
    if (n == 4) {
        if (const int code = FourPinPattern(points, t, rotation); code != 0)
            return code;
        rotation = 0;
    }
    // Comparing every pair makes this quadratic in the number of pins.
    if (n >= 5) {
        // The farthest pair; the first four pins must lie on its line.
        int fa = 0, fb = 1;
        double best = -1.0;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                const double d = Distance2(points[i], points[j]);
                if (d > best) {
                    best = d;
                    fa = i;
                    fb = j;
                }
            }
        bool onLine = true;
        for (int i = 0; i < 4 && onLine; ++i)
            if (i != fa && i != fb && DistanceToLine(points[i], points[fa], points[fb]) > t)
                onLine = false;
        // The angle is taken from the farthest pair, whose length keeps small position errors from
        // tilting it much.
        if (onLine) {
            rotation = AngleFrom(points[fa], points[fb]);
            return 9;
        }
    }
    const CApertureList& apertures = footprint.GetApertures();
    // A result of 0 ends the classification here as well; only -1 lets the later tests run. The
    // pads are looked at for four pins alone, because no other count can reach the diamond test.
    if (const int code = BucketSteps(points, t, n == 4 && PadsTurnedBy(pinSet, apertures, 0), rotation); code >= 0)
        return code;
    // Round pins beside more than three square, rectangular or oblong ones: the latter alone first.
    int round = 0, rectangular = 0;
    std::vector<TPt<int>> rectangularPoints;
    for (size_t i = 0; i < pinSet.size(); ++i) {
        const int shape = pinSet[i].GetApertureShape(apertures);
        if (shape == ApShapeRound) {
            ++round;
        } else if (shape == ApShapeSquare || shape == ApShapeRectangle || shape == ApShapeOblong) {
            ++rectangular;
            rectangularPoints.push_back(points[i]);
        }
    }
    // Applies only if every pin is round or one of the three listed shapes and at least four are
    // not round. Eight rectangular pads and one round pad qualify. Unlike above, a result of 0 is
    // not final here, and the whole set goes on to the next tests.
    if (round > 0 && n - round > 3 && round + rectangular == n) {
        int turned = 0;
        if (const int code = BucketSteps(rectangularPoints, t, false, turned); code > 0) {
            rotation = turned;
            return code;
        }
    }
    // The outline walk: its tests (rows, perimeter, pad D-codes), then the walk itself.
    if (const int code = RowPattern(points, t, codes, rotation); code != 0)
        return code;
    // Each test gets the rotation by reference and may have written to it before failing, so it is
    // cleared before the next one.
    rotation = 0;
    if (const int code = PerimeterPattern(points, t, rotation); code != 0)
        return code;
    rotation = 0;
    if (const int code = TwoAperturePattern(footprint, pinSet, rotation); code != 0)
        return code;
    rotation = 0;
    // A false result ends the classification with 0, so the outline walk and BucketRegularity run
    // only for pin sets that pass this test.
    if (!UsesAlternatingApertures(footprint, pinSet))
        return 0;
    if (const int code = ClassifyByOutlineWalk(points, t, rotation); code != 0)
        return code;
    rotation = 0;
    return BucketRegularity(points, t);
}

int CFootPrint::GetOwnPinPattern(int& rotation) const { return GetPinPattern(pins, rotation); }

bool CFootPrint::IsGridPattern() const
{
    int rotation = 0;
    // The rotation is required by the call but plays no part in the answer; 6 to 8 are the codes
    // BucketRegularity gives for equal columns and equal rows.
    const int code = GetPinPattern(pins, rotation);
    return code >= 6 && code <= 8;
}

// The index must be valid for pins, as it isn't checked. Flat extents are handled first, because a
// box without width or height gives no useful corner directions. After that, the pin's direction
// from the centre is compared with the directions of the four corners.
int CFootPrint::GetPinSideCode(const TRct<int>& rect, const TPt<int>& centre, int index) const
{
    const TPt<int> p = pins[static_cast<size_t>(index)].GetLocation(true);
    const int t = tolerance;
    if (rect.Width() <= t)
        return p.y < centre.y ? PIN_SIDE_BOTTOM : PIN_SIDE_TOP;
    // One horizontal line: left of the centre is the right-hand side of the body seen from the row.
    if (rect.Height() <= t)
        return p.x < centre.x ? PIN_SIDE_RIGHT : PIN_SIDE_LEFT;
    if (std::abs(p.x - centre.x) <= t && std::abs(p.y - centre.y) <= t)
        return PIN_SIDE_CENTER;
    const int l = AngleFrom(p, centre);
    // The corners are taken in the order top right, top left, bottom left, bottom right, so their
    // angles rise around the box. For a square they are 45000, 135000, 225000 and 315000, and the
    // chain of comparisons at the end relies on this rising order.
    const int m = AngleFrom(TPt<int>(rect.x2, rect.y2), centre);
    const int u = AngleFrom(TPt<int>(rect.x1, rect.y2), centre);
    const int w = AngleFrom(TPt<int>(rect.x1, rect.y1), centre);
    const int z = AngleFrom(TPt<int>(rect.x2, rect.y1), centre);
    const int corners[4] = {m, u, w, z};
    const int candidates[4][2] = {{PIN_SIDE_RIGHT, PIN_SIDE_TOP},
                                  {PIN_SIDE_LEFT, PIN_SIDE_TOP},
                                  {PIN_SIDE_LEFT, PIN_SIDE_BOTTOM},
                                  {PIN_SIDE_RIGHT, PIN_SIDE_BOTTOM}};
    // Within a degree of a corner the direction can't tell the two adjoining sides apart, so the
    // neighbours decide: a pin whose nearer neighbour is in its column belongs to the left or
    // right side, otherwise to the top or bottom.
    for (int k = 0; k < 4; ++k)
        if (std::abs(l - corners[k]) <= 1000)
            return GetColumnNeighbourGap(index) < GetRowNeighbourGap(index) ? candidates[k][0] : candidates[k][1];
    if (l < m)
        return PIN_SIDE_RIGHT;
    if (l < u)
        return PIN_SIDE_TOP;
    if (l < w)
        return PIN_SIDE_LEFT;
    if (l < z)
        return PIN_SIDE_BOTTOM;
    // Directions past the bottom right corner, up to the full turn, belong to the right side
    // again.
    return PIN_SIDE_RIGHT;
}

// Two and three pins are settled here directly. For larger footprints the three classifiers are
// tried in turn, and each sets sides only once it has decided, so a failed one leaves the sides as
// they were for the next. With fewer than two pins nothing is changed, not even singleColumn.
void CFootPrint::ClassifyPinSides()
{
    const int n = GetPinCount();
    const int t = tolerance;
    auto set = [&](int i, int side) {
        CPin& pin = pins[static_cast<size_t>(i)];
        if (pin.side != side)
            pin.ResetPasteCache();  // the paste shape follows the side
        pin.side = side;
    };
    if (n < 2)
        return;
    singleColumn = 0;
    if (n == 2) {
        const TPt<int> a = pins[0].GetLocation(false), b = pins[1].GetLocation(false);
        // Reduced to a half turn, since a line has the same slope whichever pin comes first. The
        // limit puts an exact diagonal with the horizontal pairs: for 45000 the difference is
        // 45000, which is above 44999, so the pins become left and right.
        const int dir = AngleFrom(b, a) % 180000;
        if (std::abs(dir - 90000) > 44999) {
            const bool firstLeft = a.x < b.x;
            set(0, firstLeft ? PIN_SIDE_LEFT : PIN_SIDE_RIGHT);
            set(1, firstLeft ? PIN_SIDE_RIGHT : PIN_SIDE_LEFT);
        } else {
            const bool firstLow = a.y < b.y;
            set(0, firstLow ? PIN_SIDE_BOTTOM : PIN_SIDE_TOP);
            set(1, firstLow ? PIN_SIDE_TOP : PIN_SIDE_BOTTOM);
        }
        return;
    }
    std::vector<TPt<int>> p;
    for (const CPin& pin : pins)
        p.push_back(pin.GetLocation(false));
    if (n == 3) {
        const std::vector<Bucket> xs = MakeBuckets(p, true, t), ys = MakeBuckets(p, false, t);
        int nx = static_cast<int>(xs.size()), ny = static_cast<int>(ys.size());
        if (nx == 2 && ny == 2) {
            // An L: which pair is closer decides whether it reads as two columns or two rows.
            int shareA = -1, shareB = -1;
            // Two columns among three pins mean that one pin joined another's bucket, so a pair is
            // found here and shareA and shareB are valid indexes afterwards.
            for (int i = 0; i < 3; ++i)
                for (int j = i + 1; j < 3; ++j)
                    if (std::abs(p[i].x - p[j].x) <= t) {
                        shareA = i;
                        shareB = j;
                    }
            // The three indexes add up to 3, so the remaining one follows by subtraction: a pair
            // of 0 and 2 leaves 1.
            const int other = 3 - shareA - shareB;
            const double along = std::sqrt(Distance2(p[shareA], p[shareB]));
            const double across = std::abs(double(p[other].x) - p[shareA].x);
            // For pins at (0, 0), (0, 100) and (300, 0), along is 100 and across is 300, so the L
            // reads as two columns: the first two pins go to the left side and the third to the
            // right.
            if (along < across) {
                nx = 2;
                ny = 3;
            } else {
                nx = 3;
                ny = 2;
            }
        }
        std::vector<int> order = {0, 1, 2};
        if (nx == 1) {
            singleColumn = 1;
            std::sort(order.begin(), order.end(), [&](int l, int r) { return p[l].y < p[r].y; });
            set(order[0], PIN_SIDE_BOTTOM);
            set(order[1], PIN_SIDE_CENTER);
            set(order[2], PIN_SIDE_TOP);
            return;
        }
        if (ny == 1) {
            std::sort(order.begin(), order.end(), [&](int l, int r) { return p[l].x < p[r].x; });
            set(order[0], PIN_SIDE_LEFT);
            set(order[1], PIN_SIDE_CENTER);
            set(order[2], PIN_SIDE_RIGHT);
            return;
        }
        // Finds the pin that shares its column, or its row, with neither of the others. It returns
        // -1 when each has a partner: with a tolerance of 10 and coordinates 0, 10 and 20, the
        // middle pin is a partner to both ends. The caller then falls through to the extents
        // below.
        auto lone = [&](bool byX) {
            for (int i = 0; i < 3; ++i) {
                int same = 0;
                for (int j = 0; j < 3; ++j)
                    if (j != i && std::abs(byX ? p[i].x - p[j].x : p[i].y - p[j].y) <= t)
                        ++same;
                if (same == 0)
                    return i;
            }
            return -1;
        };
        if (nx == 2 && ny == 3) {
            const int i = lone(true);
            if (i >= 0) {
                const int j = (i + 1) % 3;
                const int side = p[i].x < p[j].x ? PIN_SIDE_LEFT : PIN_SIDE_RIGHT;
                for (int k = 0; k < 3; ++k)
                    set(k, k == i ? side : (side == PIN_SIDE_LEFT ? PIN_SIDE_RIGHT : PIN_SIDE_LEFT));
                return;
            }
        }
        if (ny == 2 && nx == 3) {
            const int i = lone(false);
            if (i >= 0) {
                const int j = (i + 1) % 3;
                const int side = p[i].y > p[j].y ? PIN_SIDE_TOP : PIN_SIDE_BOTTOM;
                for (int k = 0; k < 3; ++k)
                    set(k, k == i ? side : (side == PIN_SIDE_TOP ? PIN_SIDE_BOTTOM : PIN_SIDE_TOP));
                return;
            }
        }
        // Last resort for three pins, such as those on a slanted line. Left and right are tested
        // before bottom and top, so for (0, 0), (50, 100), (100, 200) the outer two become left
        // and right and the middle one becomes the centre.
        int x1 = p[0].x, x2 = x1, y1 = p[0].y, y2 = y1;
        for (const TPt<int>& q : p) {
            x1 = std::min(x1, q.x);
            x2 = std::max(x2, q.x);
            y1 = std::min(y1, q.y);
            y2 = std::max(y2, q.y);
        }
        for (int k = 0; k < 3; ++k)
            set(k, p[k].x == x1   ? PIN_SIDE_LEFT
                   : p[k].x == x2 ? PIN_SIDE_RIGHT
                   : p[k].y == y1 ? PIN_SIDE_BOTTOM
                   : p[k].y == y2 ? PIN_SIDE_TOP
                                  : PIN_SIDE_CENTER);
        return;
    }
    const TRct<int> b = GetPinCentreExtents();
    // The order matters, as the first classifier to return true stops the others. It must have
    // given the sides itself, because nothing is set after this return.
    if (ClassifyRectangularPinSides() || ClassifyByEdges(b) || ClassifyByPadExtents())
        return;
    // Per-pin fallback.
    if (b.Width() <= t)
        singleColumn = 1;
    const TPt<int> centre = b.GetCenter();
    for (int i = 0; i < n; ++i)
        set(i, GetPinSideCode(b, centre, i));
}

// Gathers two views of the pins against the box b of their centres: which edges each pin centre
// lies near, and which edges each pad's extents cross. The centre counts are tried first, then the
// pad lists. Sides are written only on the paths that return true, while singleColumn is cleared
// in any case.
bool CFootPrint::ClassifyByEdges(const TRct<int>& b)
{
    const int n = GetPinCount();
    const int t = tolerance;
    const CApertureList& apertures = GetApertures();
    auto set = [&](int i, int side) {
        CPin& pin = pins[static_cast<size_t>(i)];
        if (pin.side != side)
            pin.ResetPasteCache();  // the paste shape follows the side
        pin.side = side;
    };
    // Indexed by side code, with entry 0 for pads in the middle. A pad at a corner crosses two
    // edges and goes into two lists, so the sizes can add up to more than the number of pins.
    std::vector<int> lists[5];
    std::vector<uint8_t> nearL(n), nearR(n), nearB(n), nearT(n);
    int leftNear = 0, rightNear = 0, bottomNear = 0, topNear = 0, inner = 0, innerPads = 0, tallyL = 0, tallyV = 0;
    for (int i = 0; i < n; ++i) {
        const TPt<int> p = pins[static_cast<size_t>(i)].GetLocation(false);
        // A pin at a corner of the box is near two edges and counts in both totals.
        nearL[i] = std::abs(p.x - b.x1) < t;
        nearR[i] = std::abs(p.x - b.x2) < t;
        nearB[i] = std::abs(p.y - b.y1) < t;
        nearT[i] = std::abs(p.y - b.y2) < t;
        leftNear += nearL[i];
        rightNear += nearR[i];
        bottomNear += nearB[i];
        topNear += nearT[i];
        if (!nearL[i] && !nearR[i] && !nearB[i] && !nearT[i])
            ++inner;
        const TRct<int> e = pins[static_cast<size_t>(i)].GetExtents(apertures);
        const bool inside = e.x1 > b.x1 && e.x2 < b.x2 && e.y1 > b.y1 && e.y2 < b.y2;
        const bool holdsCentroid =
            centroid.x >= e.x1 && centroid.x <= e.x2 && centroid.y >= e.y1 && centroid.y <= e.y2;
        const bool crossL = e.x1 <= b.x1 && e.x2 >= b.x1, crossR = e.x1 <= b.x2 && e.x2 >= b.x2;
        const bool crossB = e.y1 <= b.y1 && e.y2 >= b.y1, crossT = e.y1 <= b.y2 && e.y2 >= b.y2;
        if (inside || holdsCentroid) {
            lists[0].push_back(i);
            // These three branches share list 0 but keep separate tallies, so that a stack of pads
            // spanning the full width or height can be told from pads that are really inside.
            ++innerPads;
        } else if (crossL && crossR) {
            lists[0].push_back(i);
            ++tallyL;
        } else if (crossT && crossB) {
            lists[0].push_back(i);
            ++tallyV;
        } else {
            if (crossL)
                lists[PIN_SIDE_LEFT].push_back(i);
            if (crossR)
                lists[PIN_SIDE_RIGHT].push_back(i);
            if (crossT)
                lists[PIN_SIDE_TOP].push_back(i);
            if (crossB)
                lists[PIN_SIDE_BOTTOM].push_back(i);
        }
    }
    singleColumn = 0;
    const TPt<int> centre = b.GetCenter();
    // Used for a single column, where left and right mean nothing: the pins are split by height
    // about the centre of the box. byColumn does the same by x for a single row, but leaves
    // singleColumn at 0.
    auto byRow = [&](const std::vector<int>& which) {
        singleColumn = 1;
        for (int i : which) {
            const int y = pins[static_cast<size_t>(i)].GetLocation(false).y;
            set(i, std::abs(y - centre.y) <= t ? PIN_SIDE_CENTER : (y > centre.y ? PIN_SIDE_TOP : PIN_SIDE_BOTTOM));
        }
    };
    auto byColumn = [&](const std::vector<int>& which) {
        for (int i : which) {
            const int x = pins[static_cast<size_t>(i)].GetLocation(false).x;
            set(i, std::abs(x - centre.x) <= t ? PIN_SIDE_CENTER : (x > centre.x ? PIN_SIDE_RIGHT : PIN_SIDE_LEFT));
        }
    };
    std::vector<int> all(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        all[static_cast<size_t>(i)] = i;
    // A pin in both lists ends up with s2, because the second loop overwrites the first.
    auto assign = [&](int s1, int s2) {
        for (int i : lists[s1])
            set(i, s1);
        for (int i : lists[s2])
            set(i, s2);
        for (int i : lists[0])
            set(i, PIN_SIDE_CENTER);
    };
    // The centre counts are used only when at most one pin lies away from the edges and the pads
    // agree on the number in the middle.
    if (inner <= 1 && static_cast<int>(lists[0].size()) == inner) {
        if (inner == 0 && leftNear == n) {
            byRow(all);
            return true;
        }
        if (inner == 0 && topNear == n) {
            byColumn(all);
            return true;
        }
        // Four pins at the corners of a box also satisfy the top and bottom test that follows, so
        // this one coming first makes them left and right.
        if ((n == 4 || n == 5) && leftNear + rightNear == n) {
            for (int i = 0; i < n; ++i)
                set(i, nearL[i] ? PIN_SIDE_LEFT : PIN_SIDE_RIGHT);
            return true;
        }
        if ((n == 4 || n == 5) && topNear + bottomNear == n) {
            for (int i = 0; i < n; ++i)
                set(i, nearB[i] ? PIN_SIDE_BOTTOM : PIN_SIDE_TOP);
            return true;
        }
        // The one possible inner pin is left out of the halves. With 9 pins of which one is in the
        // middle, m is 8, so 4 on the left and 4 on the right match and the ninth becomes the
        // centre.
        const int m = n - inner;
        if (2 * leftNear == m && 2 * rightNear == m) {
            for (int i = 0; i < n; ++i)
                set(i, nearL[i] ? PIN_SIDE_LEFT : nearR[i] ? PIN_SIDE_RIGHT : PIN_SIDE_CENTER);
            return true;
        }
        if (2 * topNear == m && 2 * bottomNear == m) {
            for (int i = 0; i < n; ++i)
                set(i, nearB[i] ? PIN_SIDE_BOTTOM : nearT[i] ? PIN_SIDE_TOP : PIN_SIDE_CENTER);
            return true;
        }
        // Each outer pin is near at least one edge, so a total of m means that none is near two.
        // The order of the tests in the chain below therefore doesn't affect the outcome.
        if (leftNear == rightNear && topNear == bottomNear && leftNear + rightNear + topNear + bottomNear == m) {
            for (int i = 0; i < n; ++i)
                set(i, nearL[i]   ? PIN_SIDE_LEFT
                       : nearR[i] ? PIN_SIDE_RIGHT
                       : nearB[i] ? PIN_SIDE_BOTTOM
                       : nearT[i] ? PIN_SIDE_TOP
                                  : PIN_SIDE_CENTER);
            return true;
        }
    }
    // Each pad either spans the box from left to right or lies in the middle, so the pins form a
    // single stack and are split by height. The next test is the same for pads spanning from
    // bottom to top.
    if (tallyL + innerPads == n) {
        byRow(all);
        return true;
    }
    if (tallyV + innerPads == n) {
        byColumn(all);
        return true;
    }
    if (static_cast<int>(lists[PIN_SIDE_LEFT].size()) == n) {
        byRow(lists[PIN_SIDE_LEFT]);
        return true;
    }
    if (static_cast<int>(lists[PIN_SIDE_TOP].size()) == n) {
        byColumn(lists[PIN_SIDE_TOP]);
        return true;
    }
    const auto count = [&](int k) { return static_cast<int>(lists[k].size()); };
    if (n == 4) {
        // Four pins with a pad in the middle are left to ClassifyByPadExtents.
        if (!lists[0].empty())
            return false;
        const int l = count(PIN_SIDE_LEFT), r = count(PIN_SIDE_RIGHT), tp = count(PIN_SIDE_TOP),
                  bt = count(PIN_SIDE_BOTTOM);
        if ((l == 3 && r == 1) || (l == 1 && r == 3))
            assign(PIN_SIDE_LEFT, PIN_SIDE_RIGHT);
        else if ((tp == 3 && bt == 1) || (tp == 1 && bt == 3) || (tp == 2 && bt == 2))
            assign(PIN_SIDE_TOP, PIN_SIDE_BOTTOM);
        else if (r == 2 && l == 2)
            assign(PIN_SIDE_LEFT, PIN_SIDE_RIGHT);
        else if (tp == 1 && bt == 1) {
            // Left and right are assigned second, so a pad that is in a list of each pair keeps
            // its left or right side.
            assign(PIN_SIDE_TOP, PIN_SIDE_BOTTOM);
            assign(PIN_SIDE_LEFT, PIN_SIDE_RIGHT);
        } else
            return false;
        return true;
    }
    if (lists[0].size() > 1) {
        int i = 0, j = 0;
        for (int k : lists[0]) {
            const TPt<int> p = pins[static_cast<size_t>(k)].GetLocation(false);
            // i counts the middle pads on the vertical line through the centroid and j those on
            // the horizontal one. If both have more than one, the middle is no single line and
            // this method gives up.
            i += std::abs(p.x - centroid.x) <= t;
            j += std::abs(p.y - centroid.y) <= t;
        }
        if (i > 1 && j > 1)
            return false;
        if (i > 1 || j > 1) {
            // A line of pads through the centroid: split it about the centroid; the pin on it keeps
            // its code.
            const std::vector<int> line = std::move(lists[0]);
            // A moved-from vector is valid but its contents are unspecified, so it is cleared
            // explicitly; the counts below read its size.
            lists[0].clear();
            for (int k : line) {
                const TPt<int> p = pins[static_cast<size_t>(k)].GetLocation(false);
                if (i > 1) {
                    if (std::abs(p.y - centroid.y) > t)
                        lists[p.y < centroid.y ? PIN_SIDE_BOTTOM : PIN_SIDE_TOP].push_back(k);
                } else if (std::abs(p.x - centroid.x) > t) {
                    lists[p.x < centroid.x ? PIN_SIDE_RIGHT : PIN_SIDE_LEFT].push_back(k);
                }
            }
        }
    }
    // Two middle pads are accepted only from ten pins up, for instance with four on each side.
    if (lists[0].size() == 2 && n <= 9)
        return false;
    if (count(PIN_SIDE_LEFT) + count(PIN_SIDE_RIGHT) + count(0) == n) {
        assign(PIN_SIDE_LEFT, PIN_SIDE_RIGHT);
        return true;
    }
    if (count(PIN_SIDE_TOP) + count(PIN_SIDE_BOTTOM) + count(0) == n) {
        assign(PIN_SIDE_TOP, PIN_SIDE_BOTTOM);
        return true;
    }
    return false;
}

// Sides come from the rectangular pads alone, and the round ones are all put in the centre. It
// needs at least one round pin and an even number, six or more, of the others; a pin of any other
// shape makes it decline. Nothing is written unless the counts match one of the layouts at the
// end.
bool CFootPrint::ClassifyRectangularPinSides()
{
    // Only footprints of round pins mixed with square, rectangular or oblong ones.
    const CApertureList& apertures = GetApertures();
    std::vector<int> rectangular;
    int round = 0;
    for (int i = 0; i < GetPinCount(); ++i) {
        const int shape = pins[static_cast<size_t>(i)].GetApertureShape(apertures);
        if (shape == ApShapeRound)
            ++round;
        else if (shape == ApShapeSquare || shape == ApShapeRectangle || shape == ApShapeOblong)
            rectangular.push_back(i);
        else
            return false;
    }
    const int h = static_cast<int>(rectangular.size());
    if (round == 0 || h < 6 || h % 2 != 0)
        return false;
    const TPt<int> first = pins[static_cast<size_t>(rectangular.front())].GetLocation(false);
    // This box spans the centres of the rectangular pins only, so round pins lying further out
    // don't widen it.
    TRct<int> box(first.x, first.y, first.x, first.y);
    for (int i : rectangular) {
        const TPt<int> p = pins[static_cast<size_t>(i)].GetLocation(false);
        box = TRct<int>(std::min(box.x1, p.x), std::min(box.y1, p.y), std::max(box.x2, p.x), std::max(box.y2, p.y));
    }
    const int t = tolerance;
    std::vector<int> lists[5];
    for (int i = 0; i < GetPinCount(); ++i) {
        if (std::find(rectangular.begin(), rectangular.end(), i) == rectangular.end()) {
            lists[0].push_back(i);
            continue;
        }
        const TRct<int>& e = pins[static_cast<size_t>(i)].GetExtents(apertures);
        if (e.x1 - t <= box.x1)
            lists[PIN_SIDE_LEFT].push_back(i);
        if (e.x2 + t >= box.x2)
            lists[PIN_SIDE_RIGHT].push_back(i);
        if (e.y2 + t >= box.y2)
            lists[PIN_SIDE_TOP].push_back(i);
        if (e.y1 - t <= box.y1)
            lists[PIN_SIDE_BOTTOM].push_back(i);
    }
    auto set = [&](int i, int side) {
        CPin& pin = pins[static_cast<size_t>(i)];
        if (pin.side != side)
            pin.ResetPasteCache();
        pin.side = side;
    };
    auto assign = [&](int s1, int s2) {
        for (int i : lists[s1])
            set(i, s1);
        for (int i : lists[s2])
            set(i, s2);
        for (int i : lists[0])
            set(i, PIN_SIDE_CENTER);
    };
    const auto count = [&](int k) { return static_cast<int>(lists[k].size()); };
    const int l = count(PIN_SIDE_LEFT), r = count(PIN_SIDE_RIGHT), tp = count(PIN_SIDE_TOP),
              bt = count(PIN_SIDE_BOTTOM);
    // For two rows of four pads whose end pads alone reach the left and right edges, l + r is 2 +
    // 2 = 4 and not 8, while tp + bt is 8, so the pins become top and bottom. In the third case
    // the total of h keeps out layouts in which a pad is counted twice.
    if (l + r == h)
        assign(PIN_SIDE_LEFT, PIN_SIDE_RIGHT);
    else if (tp + bt == h)
        assign(PIN_SIDE_TOP, PIN_SIDE_BOTTOM);
    else if (l + r + tp + bt == h && l == r && tp == bt) {
        assign(PIN_SIDE_LEFT, PIN_SIDE_RIGHT);
        assign(PIN_SIDE_TOP, PIN_SIDE_BOTTOM);
    } else
        return false;
    return true;
}

// Sorts the pads by their inner edges, the ones facing the middle of the footprint, so pads of
// different lengths on one side still match as long as those edges line up. More than 100 pins are
// declined at once.
bool CFootPrint::ClassifyByPadExtents()
{
    const int n = GetPinCount();
    if (n > 100)
        return false;
    const int t = tolerance;
    const CApertureList& apertures = GetApertures();
    std::vector<TRct<int>> pads;
    pads.reserve(pins.size());
    // pins must not be empty here; ClassifyPinSides calls this only with four or more pins.
    TRct<int> e = pins.front().GetExtents(apertures);
    for (const CPin& pin : pins) {
        pads.push_back(pin.GetExtents(apertures));
        const TRct<int>& r = pads.back();
        e = TRct<int>(std::min(e.x1, r.x1), std::min(e.y1, r.y1), std::max(e.x2, r.x2), std::max(e.y2, r.y2));
    }
    // The inner edges of the outermost pads on each side.
    int topRef = INT32_MAX, leftRef = INT32_MIN, bottomRef = INT32_MIN, rightRef = INT32_MAX;
    // The extents e are the union of these pads, so each of its edges is matched exactly by at
    // least one pad and every starting value gets replaced. Among several outermost pads, the edge
    // reaching furthest inwards is kept.
    for (const TRct<int>& r : pads) {
        if (r.y2 == e.y2)
            topRef = std::min(topRef, r.y1);
        if (r.x1 == e.x1)
            leftRef = std::max(leftRef, r.x2);
        if (r.y1 == e.y1)
            bottomRef = std::max(bottomRef, r.y2);
        if (r.x2 == e.x2)
            rightRef = std::min(rightRef, r.x1);
    }
    // Widened before subtracting, because the difference of two int values can exceed the range of
    // int.
    const auto near = [t](int a, int b) { return std::abs(static_cast<int64_t>(a) - b) < t; };
    std::vector<int> lists[5];
    for (int i = 0; i < n; ++i) {
        const TRct<int>& r = pads[static_cast<size_t>(i)];
        bool entered = false;
        // With leftRef at 60, a pad from 0 to 60 and a shorter one from 20 to 60 both enter the
        // left list, though their outer edges are 20 apart.
        if (near(r.x2, leftRef)) {
            lists[PIN_SIDE_LEFT].push_back(i);
            entered = true;
        }
        if (near(r.x1, rightRef)) {
            lists[PIN_SIDE_RIGHT].push_back(i);
            entered = true;
        }
        if (near(r.y2, bottomRef)) {
            lists[PIN_SIDE_BOTTOM].push_back(i);
            entered = true;
        }
        const bool top = near(r.y1, topRef);
        if (top)
            lists[PIN_SIDE_TOP].push_back(i);
        if (!entered && !top)
            lists[0].push_back(i);
    }
    singleColumn = 0;
    auto set = [&](int i, int side) {
        CPin& pin = pins[static_cast<size_t>(i)];
        if (pin.side != side)
            pin.ResetPasteCache();
        pin.side = side;
    };
    auto assign = [&](int s1, int s2) {
        for (int i : lists[s1])
            set(i, s1);
        for (int i : lists[s2])
            set(i, s2);
        for (int i : lists[0])
            set(i, PIN_SIDE_CENTER);
    };
    const TPt<int> centre = GetPinCentreExtents().GetCenter();
    const auto count = [&](int k) { return static_cast<int>(lists[k].size()); };
    // All pads share one inner edge on the left or on the right, so they form a single column and
    // are told apart by height. The loop after it does the same by x for a single row.
    for (int k : {PIN_SIDE_LEFT, PIN_SIDE_RIGHT})
        if (count(k) == n) {
            singleColumn = 1;
            for (int i : lists[k]) {
                const int y = pins[static_cast<size_t>(i)].GetLocation(false).y;
                set(i, std::abs(y - centre.y) <= t ? PIN_SIDE_CENTER : (y > centre.y ? PIN_SIDE_TOP : PIN_SIDE_BOTTOM));
            }
            return true;
        }
    for (int k : {PIN_SIDE_BOTTOM, PIN_SIDE_TOP})
        if (count(k) == n) {
            for (int i : lists[k]) {
                const int x = pins[static_cast<size_t>(i)].GetLocation(false).x;
                set(i, std::abs(x - centre.x) <= t ? PIN_SIDE_CENTER : (x > centre.x ? PIN_SIDE_RIGHT : PIN_SIDE_LEFT));
            }
            return true;
        }
    const int l = count(PIN_SIDE_LEFT), r = count(PIN_SIDE_RIGHT), tp = count(PIN_SIDE_TOP),
              bt = count(PIN_SIDE_BOTTOM), z = count(0);
    if (n != 4) {
        if (l + r + z == n) {
            // Once all pins fall into left, right and middle, unequal sides or more than two
            // middle pads end the search; top and bottom are not tried afterwards.
            if (l != r || z > 2)
                return false;
            assign(PIN_SIDE_LEFT, PIN_SIDE_RIGHT);
            return true;
        }
        if (tp + bt + z == n) {
            if (tp != bt || z > 2)
                return false;
            assign(PIN_SIDE_TOP, PIN_SIDE_BOTTOM);
            return true;
        }
        // Both pairs can be assigned in either order here when the lists don't overlap, since each
        // pin then gets one side.
        if (l + r + tp + bt + z == n && z <= 2 && l == r && tp == bt) {
            assign(PIN_SIDE_LEFT, PIN_SIDE_RIGHT);
            assign(PIN_SIDE_TOP, PIN_SIDE_BOTTOM);
            return true;
        }
        return false;
    }
    // From here on there are exactly four pins, and 3 + 1 splits are accepted as well as even
    // ones, which the branch above refuses.
    if (z != 0)
        return false;
    if ((l == 3 && r == 1) || (l == 1 && r == 3))
        assign(PIN_SIDE_LEFT, PIN_SIDE_RIGHT);
    else if ((tp == 3 && bt == 1) || (tp == 1 && bt == 3) || (tp == 2 && bt == 2))
        assign(PIN_SIDE_TOP, PIN_SIDE_BOTTOM);
    else if (r == 2 && l == 2)
        assign(PIN_SIDE_LEFT, PIN_SIDE_RIGHT);
    else if (tp == 1 && bt == 1) {
        assign(PIN_SIDE_TOP, PIN_SIDE_BOTTOM);
        assign(PIN_SIDE_LEFT, PIN_SIDE_RIGHT);
    } else
        return false;
    return true;
}

void CFootPrint::OrderBuiltPins(bool nameByPattern, bool bottomSide)
{
    // Mirroring comes before the ordering so that the walk sees the pins where they end up.
    if (bottomSide && !GetEnvironment().SqueegeeView)
        MirrorPins(false);
    // The ordering moves the origin itself, whether its walk finds an order or not.
    if (!pins.empty() && FarthestPinFromFirst() >= 0)
        OrderPinsByPattern(nameByPattern);
    else
        MoveOriginToPinOne(false);
}

void CFootPrintLibrary::OrderAllPins()
{
    for (const auto& footprint : footprints)
        if (footprint)
            footprint->OrderPinsByPattern(false);
}
