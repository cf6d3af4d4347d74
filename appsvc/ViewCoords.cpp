/*
 * Maps points between window pixels and database units and does the integer geometry that goes
 * with it: grid and angle snapping, arc centres and sweeps, rectangles, lines and rotations. The
 * conversions take the view as a parameter, but read grid, offset, snap angle and back-side state
 * from the shared environment. Intermediate values are mostly held in double or 64-bit form and
 * brought back to int by a few saturating helpers. ScreenToDb undoes DbToScreen only when the
 * latter flips y and both get the same mirror flag, which is how SnapScreenPoint pairs them.
 */
#include "appsvc/ViewCoords.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "appsvc/Env.h"

namespace {

constexpr double kPi = 3.141592653589793;

int ClampInt(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Halves round away from zero and NaN gives 0. The limits are tested before the cast because
// converting a double outside the int range is undefined.
int RoundInt(double v)
{
    if (std::isnan(v))
        return 0;
    double r = std::round(v);
    if (r >= 2147483647.0)
        return INT_MAX;
    if (r <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(r);
}

// Snaps one displayed axis to the grid: g x q - h, kept inside [lo, hi] by one grid step.
int SnapAxis(int v, int g, int offset, int lo, int hi)
{
    // Only the offset's remainder matters for where the grid lines fall. With v = 140, g = 50 and
    // offset = 120, h is 20, s is 160 and m becomes 150, so the result is 130, which is displayed
    // as 250, a multiple of 50. The callers pass g above 1; zero would divide by zero here.
    long long h = static_cast<long long>(offset) % g;
    long long s = static_cast<long long>(v) + h;
    long long q = s / g;
    long long rem = s % g;
    // The remainder has the sign of s, so its size is compared and the step goes away from zero on
    // either side.
    if (std::llabs(rem) >= g / 2)
        q += (s < 0) ? -1 : 1;
    long long m = q * g;
    if (m > hi)
        m -= g;
    else if (m < lo)
        m += g;
    return ClampInt(m - h);
}

// Thousandths of a degree, counter-clockwise from the positive x axis; atan2 gives negative angles
// below the axis, and these are lifted by a full turn, so -90 degrees becomes 270000. A point on
// the centre gives 0.
int PolarAngle(const TPt<int>& p, const TPt<int>& centre)
{
    double a = std::atan2(static_cast<double>(p.y) - centre.y, static_cast<double>(p.x) - centre.x);
    long long t = std::llround(a * 180.0 / kPi * 1000.0);
    if (t < 0)
        t += 360000;
    if (t >= 360000)
        t -= 360000;
    return static_cast<int>(t);
}

}  // namespace

void DbToScreen(const tagVIEWCOORDS& view, int x, int y, int& sx, int& sy, bool flipY, bool mirrorX)
{
    sx = RoundInt((static_cast<double>(x) - view.originX) * view.scale);
    sy = RoundInt((static_cast<double>(y) - view.originY) * view.scale);
    // Pixels count from 0, so in a window 800 wide column 0 mirrors to 799, hence the extra 1; the
    // raster bitmap mirrors about its right edge without it.
    if (mirrorX)
        sx = view.rasterNetlist ? view.right - sx : (view.right - view.left) - sx - 1;
    if (flipY)
        sy = view.rasterNetlist ? view.bottom - sy : (view.bottom - view.top) - sy - 1;
}

void ScreenToDb(const tagVIEWCOORDS& view, int sx, int sy, int& x, int& y, bool snap, bool mirrorX)
{
    long long px = sx;
    if (mirrorX)
        px = view.rasterNetlist ? view.right - sx : static_cast<long long>(view.right - view.left) - sx - 1;
    // Unlike in DbToScreen the y flip is not optional here: the row is always taken as counted
    // from the top.
    long long py = view.rasterNetlist ? view.bottom - sy : static_cast<long long>(view.bottom - view.top) - sy - 1;
    // Written as a negation so that a NaN scale also ends here instead of in the division; the
    // point then becomes the window's lower-left corner.
    if (!(view.scale > 0)) {
        x = view.originX;
        y = view.originY;
    } else {
        x = ClampInt(std::llround(static_cast<double>(px) / view.scale) + view.originX);
        y = ClampInt(std::llround(static_cast<double>(py) / view.scale) + view.originY);
    }
    if (!snap)
        return;
    const tagDESIGNENV& env = GetDesignEnv();
    if (!env.Grid.GridSnap)
        return;
    // A grid of 1 or less leaves the axis as it is, which also keeps zero out of SnapAxis.
    if (env.Grid.GridX > 1)
        x = SnapAxis(x, env.Grid.GridX, env.DesignOffset[0], view.originX, view.maxX);
    if (env.Grid.GridY > 1)
        y = SnapAxis(y, env.Grid.GridY, env.DesignOffset[1], view.originY, view.maxY);
}

int DbToPixels(const tagVIEWCOORDS& view, int d) { return RoundInt(d * view.scale); }

// These two convert lengths, not positions, so the view's origin plays no part; a scale of zero or
// below gives 0.
int PixelsToDb(const tagVIEWCOORDS& view, int p) { return view.scale > 0 ? RoundInt(p / view.scale) : 0; }

double DbToInches(int d) { return d / 2540000.0; }

void SnapScreenPoint(const tagVIEWCOORDS& view, int sx, int sy, int& snappedX, int& snappedY)
{
    // One mirror flag serves both directions; with different ones the snapped pixel would land on
    // the other side of the window.
    bool mirror = GetEnvironment().BacksideView;
    int x = 0, y = 0;
    ScreenToDb(view, sx, sy, x, y, true, mirror);
    DbToScreen(view, x, y, snappedX, snappedY, true, mirror);
}

namespace {
// The lower limit is -INT_MAX, not INT_MIN as in ClampInt, so a result can be negated without
// overflow.
int SaturatedCoord(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -INT_MAX, INT_MAX)); }
}  // namespace

int ShownFromStored(std::int64_t stored, int axis)
{
    // Any axis other than 0 counts as y. A sum that saturated does not come back to its old value
    // through StoredFromShown.
    return SaturatedCoord(stored + GetDesignEnv().DesignOffset[axis ? 1 : 0]);
}

int StoredFromShown(std::int64_t shown, int axis)
{
    return SaturatedCoord(shown - GetDesignEnv().DesignOffset[axis ? 1 : 0]);
}

TPt<int> ShownPoint(const TPt<int>& stored)
{
    return TPt<int>(ShownFromStored(stored.x, 0), ShownFromStored(stored.y, 1));
}

TPt<int> StoredPoint(const TPt<int>& shown)
{
    return TPt<int>(StoredFromShown(shown.x, 0), StoredFromShown(shown.y, 1));
}

void GetMessagePoint(const tagVIEWCOORDS& view, const TPt<int>& point, int& message, int& x, int& y, bool snap)
{
    // Typed coordinates are taken exactly as entered: the view, the pixel point and the snap flag
    // are not used. Changing the message in place lets the caller go on as for a mouse press.
    if (message == kMsgTypedPoint) {
        x = GetDesignEnv().AbsCoords.x;
        y = GetDesignEnv().AbsCoords.y;
        message = kMsgLButtonDown;
        return;
    }
    ScreenToDb(view, point.x, point.y, x, y, snap, GetEnvironment().BacksideView);
}

double SnapToSnapAngle(int& x, int& y, int baseX, int baseY)
{
    double step = GetDesignEnv().Ortho.SnapAngle;
    if (std::fabs(step) < 0.0001)
        return 0.0001;
    double dx = static_cast<double>(x) - baseX, dy = static_cast<double>(y) - baseY;
    // The snap angle is in radians, since it divides the result of atan2 directly; q counts steps
    // and is then rounded to the nearest whole one.
    double q = std::atan2(dy, dx) / step;
    double k = std::trunc(q);
    if (std::fabs(q - k) >= 0.5)
        k += (q < 0) ? -1 : 1;
    double t = k * step;
    double c = std::cos(t), s = std::sin(t);
    // The cosine of a right angle comes out as a tiny number rather than 0, so a plain zero test
    // would let the division give a huge distance.
    bool haveV = std::fabs(c) > 1e-12, haveH = std::fabs(s) > 1e-12;
    double sv = haveV ? dx / c : 0, sh = haveH ? dy / s : 0;
    double along;
    // Both distances run along the ray from the base. With a 45 degree step, base (0, 0) and point
    // (100, 60), sv is about 141.4 and sh about 84.9, so the point moves to (60, 60).
    if (haveV && (!haveH || std::fabs(sv) <= std::fabs(sh)))
        along = sv;
    else
        along = sh;
    x = RoundInt(baseX + along * c);
    y = RoundInt(baseY + along * s);
    return 0;
}

int SweepAngle(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool clockwise)
{
    int sa = PolarAngle(start, centre), ea = PolarAngle(end, centre);
    // Equal angles alone do not make a full circle, the points must coincide too; different points
    // on one ray give a sweep of 0. From 90000 to 0 the sweep is 90000 clockwise and 270000 the
    // other way.
    if (sa == ea && start == end)
        return 360000;
    int sweep = clockwise ? sa - ea : ea - sa;
    if (sweep < 0)
        sweep += 360000;
    return sweep;
}

int ResolveArcCentre(int startX, int startY, const tagARCSTATE& state, tagARCRESOLVE& arc)
{
    bool cw = (state.mode & kArcClockwise) != 0;
    bool multi = (state.mode & kArcMultiQuadrant) != 0;
    long long cx, cy;
    if (multi) {
        cx = static_cast<long long>(startX) + arc.i;
        cy = static_cast<long long>(startY) + arc.j;
    } else {
        // In single-quadrant mode the signs of the offsets are ignored and derived from where the
        // end lies and the direction. Counter-clockwise from (10, 0) to (0, 10) with i = 10 and j
        // = 0, sx is -1, so the centre is (0, 0) and the sweep 90000. Clockwise turns both signs
        // round.
        long long ai = std::llabs(static_cast<long long>(arc.i)), aj = std::llabs(static_cast<long long>(arc.j));
        int sx, sy;
        bool xSmaller = state.endX < startX;
        if (xSmaller && state.endY < startY) {
            sx = cw ? -1 : 1;
            sy = cw ? 1 : -1;
        } else if (xSmaller) {
            sx = cw ? 1 : -1;
            sy = cw ? 1 : -1;
        } else if (state.endY > startY) {
            sx = cw ? 1 : -1;
            sy = cw ? -1 : 1;
        } else {
            sx = cw ? -1 : 1;
            sy = cw ? -1 : 1;
        }
        cx = startX + sx * ai;
        cy = startY + sy * aj;
    }
    arc.centreX = ClampInt(cx);
    arc.centreY = ClampInt(cy);
    arc.clockwise = cw;
    int sweep =
        SweepAngle(TPt<int>(startX, startY), TPt<int>(arc.centreX, arc.centreY), TPt<int>(state.endX, state.endY), cw);
    // Coinciding start and end mean a full circle only in multi-quadrant mode; otherwise the arc
    // is empty.
    if (sweep == 360000 && !multi)
        sweep = 0;
    arc.sweep = sweep;
    return sweep;
}

TRct<int> PointsBounds(int count, const TPt<int>* points)
{
    TRct<int> bounds;
    // Starting inside out lets the first point replace all four sides. Test for x1 > x2 before
    // passing an empty result on, because NormalizeRect would turn it into the whole int range.
    bounds.Set(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    if (!points)
        return bounds;
    for (int i = 0; i < count; ++i) {
        bounds.x1 = std::min(bounds.x1, points[i].x);
        bounds.y1 = std::min(bounds.y1, points[i].y);
        bounds.x2 = std::max(bounds.x2, points[i].x);
        bounds.y2 = std::max(bounds.y2, points[i].y);
    }
    return bounds;
}

void NormalizeRect(TRct<int>& r)
{
    if (r.x1 > r.x2)
        std::swap(r.x1, r.x2);
    if (r.y1 > r.y2)
        std::swap(r.y1, r.y2);
}

bool IntersectRects(const TRct<int>& a, const TRct<int>& b, TRct<int>& out)
{
    TRct<int> na = a, nb = b;
    NormalizeRect(na);
    NormalizeRect(nb);
    // Strict comparisons make rectangles that share just an edge or corner intersect, with a
    // result of zero width or height. When there is no overlap, out is left alone.
    if (na.x2 < nb.x1 || nb.x2 < na.x1 || na.y2 < nb.y1 || nb.y2 < na.y1)
        return false;
    out.Set(std::max(na.x1, nb.x1), std::max(na.y1, nb.y1), std::min(na.x2, nb.x2), std::min(na.y2, nb.y2));
    return true;
}

bool IntersectLines(const TPt<int>& a1, const TPt<int>& a2, const TPt<int>& b1, const TPt<int>& b2, TPt<int>& out)
{
    bool va = a1.x == a2.x, vb = b1.x == b2.x;
    if (va && vb)
        return false;
    auto slope = [](const TPt<int>& p, const TPt<int>& q) {
        double m = (static_cast<double>(q.y) - p.y) / (static_cast<double>(q.x) - p.x);
        // Almost level lines count as level, so two of them compare as parallel below instead of
        // meeting at a far-off point.
        return std::fabs(m) <= 0.001 ? 0.0 : m;
    };
    double ma = va ? 0 : slope(a1, a2), mb = vb ? 0 : slope(b1, b2);
    // For parallel lines out still receives the midpoint of the two first points although the
    // result is false; two vertical lines leave it untouched.
    if (!va && !vb && ma == mb) {
        out.x = RoundInt((static_cast<double>(a1.x) + b1.x) / 2);
        out.y = RoundInt((static_cast<double>(a1.y) + b1.y) / 2);
        return false;
    }
    if (va) {
        out.x = a1.x;
        out.y = RoundInt(mb * (static_cast<double>(a1.x) - b1.x) + b1.y);
    } else if (vb) {
        out.x = b1.x;
        out.y = RoundInt(ma * (static_cast<double>(b1.x) - a1.x) + a1.y);
    } else {
        // Lines (0, 0)-(10, 10) and (0, 10)-(10, 0) have slopes 1 and -1, giving x = 10 / 2 = 5
        // and y = 5.
        double x = (ma * a1.x - mb * b1.x + b1.y - a1.y) / (ma - mb);
        out.x = RoundInt(x);
        out.y = RoundInt(ma * (x - a1.x) + a1.y);
    }
    TRct<int> ra(a1.x, a1.y, a2.x, a2.y), rb(b1.x, b1.y, b2.x, b2.y);
    // The point was computed for endless lines; the rounded point must also lie within the bounds
    // of both segments, ends included. On false, out still holds the crossing.
    return RectContainsPoint(ra, out) && RectContainsPoint(rb, out);
}

void SetRectFromCorners(TRct<int>& r, const TPt<int>& a, const TPt<int>& b)
{
    r.Set(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

bool RectContainsPoint(const TRct<int>& r, const TPt<int>& p)
{
    TRct<int> n = r;
    NormalizeRect(n);
    return PointInRect(n, p);
}

// Needs a normalised rectangle: with x1 > x2 no point is inside. RectContainsPoint accepts corners
// in any order.
bool PointInRect(const TRct<int>& r, const TPt<int>& p)
{
    return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}

// Compares the corners as stored, so the same area with swapped corners is not equal.
bool RectEquals(const TRct<int>& a, const TRct<int>& b)
{
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

void OffsetRect(TRct<int>& r, int dx, int dy)
{
    r.x1 += dx;
    r.x2 += dx;
    r.y1 += dy;
    r.y2 += dy;
}

// Each side moves, so the width shrinks by twice dx and a negative dx widens it. Beyond half the
// width the sides cross: 0 to 10 with dx = 6 becomes 6 to 4.
void DeflateRect(TRct<int>& r, int dx, int dy)
{
    r.x1 += dx;
    r.x2 -= dx;
    r.y1 += dy;
    r.y2 -= dy;
}

int OffsetPoints(int count, TPt<int>* points, int dx, int dy)
{
    if (!points || count <= 0)
        return 0;
    for (int i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return count;
}

int PointDistance(int x1, int y1, int x2, int y2)
{
    double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    // Adding a half before the cast rounds to the nearest unit, since a distance is never
    // negative.
    double d = std::sqrt(dx * dx + dy * dy) + 0.5;
    return d >= 2147483647.0 ? INT_MAX : static_cast<int>(d);
}

void RotateVector(double& x, double& y, double radians)
{
    double c = std::cos(radians), s = std::sin(radians);
    // Both results need the old x and y, so neither may be overwritten before the other is
    // computed.
    double nx = x * c - y * s;
    double ny = x * s + y * c;
    x = nx;
    y = ny;
}

void RotatePointAboutRadians(TPt<int>& point, const TPt<int>& centre, double radians)
{
    if (point == centre)
        return;
    double dx = static_cast<double>(point.x) - centre.x, dy = static_cast<double>(point.y) - centre.y;
    RotateVector(dx, dy, radians);
    // The result is rounded to whole units, so many small turns in a row drift; turn from the
    // original point where that matters.
    point.x = RoundInt(centre.x + dx);
    point.y = RoundInt(centre.y + dy);
}

void RoundPadPointAt(const TRct<int>& square, int tenths, TPt<int>& out)
{
    // The radius comes from the width alone, so the rectangle must be square with x1 below x2. At
    // 900 tenths the point is straight above the centre in y.
    double r = (static_cast<double>(square.x2) - square.x1) / 2;
    double cx = square.x1 + r, cy = square.y1 + r;
    double a = tenths / 10.0 * kPi / 180.0;
    out.x = RoundInt(cx + r * std::cos(a));
    out.y = RoundInt(cy + r * std::sin(a));
}

int RoundPadAngleOf(const TRct<int>& square, const TPt<int>& point)
{
    double r = (static_cast<double>(square.x2) - square.x1) / 2;
    double cx = square.x1 + r, cy = square.y1 + r;
    double dx = point.x - cx, dy = point.y - cy;
    // Level points are settled first, which also keeps the centre itself, at distance 0, out of
    // the division below.
    if (dy == 0)
        return dx < 0 ? 1800 : 0;
    double dist = std::sqrt(dx * dx + dy * dy);
    // The arcsine of the absolute height gives 0 to 900 tenths, and the signs of dx and dy then
    // pick the quadrant: dx = dy = -1 gives 450 and so 2250.
    int a = static_cast<int>(std::floor(10.0 * std::asin(std::fabs(dy) / dist) * 180.0 / kPi + 0.5));
    if (dy > 0)
        return dx >= 0 ? a : 1800 - a;
    return dx < 0 ? 1800 + a : 3600 - a;
}
