// Drawn openings: the outlines of the directional kinds with their rounded or chamfered
// corners, and the custom definitions they become, shared between pads of equal outline.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "apertures/Graphic.h"
#include "apertures/IntrinsicMatcher.h"
#include "fab/ItemPolys.h"
#include "geom/Polygon.h"
#include "libs/polygon/ZandroPoly.h"
#include "stencil/StencilShape.h"

namespace {

struct DPt {
    double x, y;
};

DPt ToD(TPt<int> p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }
TPt<int> ToI(DPt p) { return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))}; }
double DistD(DPt a, DPt b) { return std::hypot(a.x - b.x, a.y - b.y); }
// Near means at most 20 units apart, since 400 is 20 squared: an offset of (12, 16) still counts,
// (15, 15) does not. The differences are squared in double because an int would overflow on
// distant points.
bool NearPoint(TPt<int> a, TPt<int> b)
{
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return dx * dx + dy * dy <= 400.0;
}

// The point at distance r from c towards far.
TPt<int> TowardsPoint(TPt<int> c, TPt<int> far, double r)
{
    const DPt dc = ToD(c), df = ToD(far);
    const double len = DistD(dc, df);
    // A far equal to c gives no direction, so c itself is returned rather than dividing by zero.
    // Otherwise (0, 0) towards (100, 0) with r = 30 gives (30, 0); an r longer than the distance
    // lands beyond far.
    if (len <= 0) return c;
    return ToI({dc.x + (df.x - dc.x) * r / len, dc.y + (df.y - dc.y) * r / len});
}

// Appends an arc from the outline's last point (start) to end around centre.
void AppendArcTo(CPolygon& poly, TPt<int> centre, TPt<int> end, bool cw)
{
    // An arc is stored as three corners in a row: its start, which the outline must already end
    // with, its centre flagged as arc, and its end. A point added between these two calls would
    // become the arc's end.
    poly.AddCrn(centre, true, cw);
    poly.AddCrn(end);
}

// Centre of the circle through three points; none when they are collinear.
std::optional<DPt> CircleThrough(DPt a, DPt b, DPt c)
{
    // d is four times the signed area of the triangle, so it shrinks to zero as the points line
    // up. For (0, 0), (2, 0), (0, 2) d is 8 and the centre comes out as (1, 1).
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    if (std::fabs(d) < 1e-6) return std::nullopt;
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    return DPt{(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
               (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
}

// Left turn a -> b -> c.
double TurnCross(DPt a, DPt b, DPt c) { return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x); }

// Height of an outline, arcs included (an arc reaches the top or bottom of its circle when its
// sweep passes there).
std::pair<double, double> OutlineYRange(const CPolygon& poly)
{
    // Start values turned inside out, so that the first corner replaces both. An empty outline
    // hands them back unchanged, with lo above hi.
    double lo = 1e300, hi = -1e300;
    const auto& crns = poly.GetCrns();
    for (std::size_t i = 0; i < crns.size(); ++i) {
        const TPt<int> p = crns[i].Loc();
        if (!crns[i].IsArc()) {
            lo = std::min(lo, static_cast<double>(p.y));
            hi = std::max(hi, static_cast<double>(p.y));
            continue;
        }
        // An arc centre at either end of the list lacks its start or its end point and is passed
        // over.
        if (i == 0 || i + 1 >= crns.size()) continue;
        const DPt c = ToD(p), s = ToD(crns[i - 1].Loc()), e = ToD(crns[i + 1].Loc());
        const double rad = DistD(c, s);
        double a0 = std::atan2(s.y - c.y, s.x - c.x), a1 = std::atan2(e.y - c.y, e.x - c.x);
        const bool cw = crns[i].IsCW();
        // Angles are measured from the arc's start in its own direction and brought into 0 to 2
        // pi, so a sweep across the atan2 seam at pi still compares correctly. Counter-clockwise
        // from 0 to pi, the top at pi/2 lies within the sweep, while the bottom at -pi/2 becomes 3
        // pi/2 and does not.
        auto within = [&](double a) {
            // sweep from a0 to a1 in the arc's direction
            const double twoPi = 2 * M_PI;
            auto norm = [&](double v) { return std::fmod(std::fmod(v, twoPi) + twoPi, twoPi); };
            return cw ? norm(a0 - a) <= norm(a0 - a1) : norm(a - a0) <= norm(a1 - a0);
        };
        if (within(M_PI / 2)) hi = std::max(hi, c.y + rad);
        if (within(-M_PI / 2)) lo = std::min(lo, c.y - rad);
    }
    return {lo, hi};
}

// The outline as the one filled polygon of a layer.
class COutlineShapes : public ILayerShapes {
public:
    // Keeps a reference, not a copy: the outline must outlive this object.
    explicit COutlineShapes(const CPolygon& poly) : m_poly(poly) {}
    TRct<int> Extents() override { return m_poly.GetExtents(); }
    void ForEachShape(const std::function<void(const tagLAYERSHAPE&)>& fn) override
    {
        tagLAYERSHAPE s;
        s.kind = tagLAYERSHAPE::Polygon;
        s.outline = &m_poly;
        fn(s);
    }

private:
    const CPolygon& m_poly;
};

// One point of an outline to be drawn: a corner (with its mask bit, -1 for none) or the centre
// of an arc from the point before to the point after.
struct OutlinePt {
    TPt<int> p;
    // Bit number in the corners mask, not a position in the point list; the kinds number their
    // corners differently.
    int corner = -1;
    int radius = 0;
    bool arcCentre = false;
    bool cw = false;
};

}  // namespace

TPt<int> CStencilShape::AddRoundedCorner(int index, CPolygon& poly, TPt<int> prev, TPt<int> corner, TPt<int> next,
                                         int radius) const
{
    // The range test keeps the shift within the 32 bits of the mask. A corner that is not to be
    // rounded is drawn sharp, or dropped when it lies within 20 units of the point before, which
    // would leave a sliver of a side.
    if (index < 0 || index > 31 || !(corners & (1u << index)) || radius <= 0) {
        if (poly.IsEmpty() || !NearPoint(corner, prev)) poly.AddCrn(corner);
        return corner;
    }
    // radius is a distance along the two sides; it equals the radius of the arc only at a right
    // angle. The returned e is where the outline now stands and has to be handed in as prev for
    // the next corner.
    const TPt<int> s = TowardsPoint(corner, prev, radius);
    const TPt<int> e = TowardsPoint(corner, next, radius);
    TPt<int> from = prev;
    if (NearPoint(s, prev)) {
        // s falls on prev, which the outline is taken to end with already, so it is not added
        // again. The direction from prev to s would be close to nothing, so the corner mirrored in
        // prev takes its place: prev (0, 0) and corner (0, 100) give (0, -100), and from -> s
        // still points at the corner.
        from = {2 * prev.x - corner.x, 2 * prev.y - corner.y};
    } else {
        poly.AddCrn(s);
    }
    if (!chamferCorners) {
        // The arc leaves s along from -> s and ends at e.
        const DPt ds = ToD(s), de = ToD(e), df = ToD(from);
        const double len = DistD(df, ds);
        if (len > 0) {
            const DPt d{(ds.x - df.x) / len, (ds.y - df.y) / len};
            const DPt n{-d.y, d.x};
            const DPt se{de.x - ds.x, de.y - ds.y};
            const double dot = se.x * n.x + se.y * n.y;
            // With dot at zero, e lies straight ahead of s and no circle fits; the outline then
            // runs straight from s to e.
            if (std::fabs(dot) > 1e-9) {
                // The centre lies on the normal n, equally far from s and e, which gives t =
                // |se|^2 / (2 se.n). With prev (0, 0), corner (0, 100), next (100, 100) and radius
                // 20, s is (0, 80), e is (20, 100), t is 800 / -40 = -20 and the centre (20, 80).
                // A negative t puts the centre right of the path, hence clockwise.
                const double t = (se.x * se.x + se.y * se.y) / (2 * dot);
                poly.AddCrn(ToI({ds.x + n.x * t, ds.y + n.y * t}), true, t < 0);
            }
        }
    }
    poly.AddCrn(e);
    return e;
}

namespace {

// Draws the listed points closed, rounding each corner with its radius.
void DrawOutline(const CStencilShape& shape, const std::vector<OutlinePt>& pts, CPolygon& poly)
{
    // pts must not be empty, because the last point is read first: on a closed outline it is the
    // one before the first corner. From there stand follows the point on which the last drawn
    // corner ended.
    const std::size_t n = pts.size();
    TPt<int> stand = pts[n - 1].p;
    for (std::size_t i = 0; i < n; ++i) {
        const OutlinePt& pt = pts[i];
        if (pt.arcCentre) {
            poly.AddCrn(pt.p, true, pt.cw);
            continue;
        }
        const bool nextIsArc = pts[(i + 1) % n].arcCentre;
        const bool prevIsArc = pts[(i + n - 1) % n].arcCentre;
        // Corners next to an arc stay sharp, since rounding them would move the arc's start or end
        // off its circle.
        if (pt.corner < 0 || nextIsArc || prevIsArc) {
            poly.AddCrn(pt.p);
            stand = pt.p;
            continue;
        }
        stand = shape.AddRoundedCorner(pt.corner, poly, stand, pt.p, pts[(i + 1) % n].p, pt.radius);
    }
    poly.Close(true);
}

}  // namespace

bool CStencilShape::BuildOutlinePolygon(CPolygon& poly, int nominalHeight, int& error) const
{
    // The resolved sizes must be in place before this runs. nominalHeight replaces the height
    // modifier so that BuildDrawn can ask for a taller outline; the C-notch and pillow builders
    // read the modifier themselves and ignore it.
    const int W = modifiers[kModWidth].resolved;
    const int H = nominalHeight;
    const int I = modifiers[kModInset].resolved;
    const int V = modifiers[kModInsetWidth].resolved;
    const int R = std::max(0, modifiers[kModCornerRadius].resolved);
    // Halves are whole numbers, so an odd size loses one unit: W = 101 gives w = 50 and an outline
    // 100 wide, still symmetric about the origin.
    const int w = W / 2, h = H / 2, v = V / 2;
    std::vector<OutlinePt> pts;
    auto add = [&](int x, int y, int corner, int radius) { pts.push_back({{x, y}, corner, radius}); };
    // The points run clockwise with y upwards. The third argument is the corner's bit in the mask,
    // fixed per kind; masks are saved with the shape, so renumbering would round other corners of
    // stored shapes.
    switch (kind) {
    case kShapeHomePlate:
        add(-w, -h, 4, R), add(-w, h - I, 3, R), add(0, h, 2, R), add(w, h - I, 1, R), add(w, -h, 0, R);
        break;
    case kShapeInvHomePlate:
        add(-w, -h, 4, R), add(-w, h, 3, R), add(0, h - I, 2, R), add(w, h, 1, R), add(w, -h, 0, R);
        break;
    case kShapeMelf: {
        // Two outer corners share the top of each leg, so ro is at most half the leg's width; ri
        // is at most a quarter of the notch width. W = 100 and V = 40 cap them at (50 - 20) / 2 =
        // 15 and at 10, whatever R asks for.
        const int ro = std::min(R, (W / 2 - V / 2) / 2), ri = std::min(R, V / 4);
        add(-w, -h, 7, ro), add(-w, h, 6, ro), add(-v, h, 5, ro), add(-v, h - I, 4, ri), add(v, h - I, 3, ri);
        add(v, h, 2, ro), add(w, h, 1, ro), add(w, -h, 0, ro);
        break;
    }
    case kShapeBullet:
        add(-w, -h, 1, R), add(-w, h - w, -1, 0);
        // Half circle of radius w about (0, h - w), clockwise from the left side over the top, so
        // that it just reaches h. Its two ends carry no mask bit and stay sharp.
        pts.push_back({{0, h - w}, -1, 0, true, true});
        add(w, h - w, -1, 0), add(w, -h, 0, R);
        break;
    case kShapeSnubnose:
        add(-w, -h, 5, R), add(-w, h - I, 4, R), add(-v, h, 3, R), add(v, h, 2, R), add(w, h - I, 1, R);
        add(w, -h, 0, R);
        break;
    case kShapeDogBone:
        add(-w, -h, 2, R), add(-v, 0, 1, R), add(-w, h, 0, R), add(w, h, 5, R), add(v, 0, 4, R), add(w, -h, 3, R);
        break;
    case kShapeTriangle: add(-w, -h, 2, R), add(0, h, 1, R), add(w, -h, 0, R); break;
    case kShapeDiamond: add(-w, 0, 3, R), add(0, h, 2, R), add(w, 0, 1, R), add(0, -h, 0, R); break;
    case kShapeVNotch: {
        const int ro = std::min(R, (W / 2 - V / 2) / 2), ri = std::min(R, V / 4);
        add(-w, -h, 6, ro), add(-w, h, 5, ro), add(-v, h, 4, ro), add(0, h - I, 3, ri), add(v, h, 2, ro);
        add(w, h, 1, ro), add(w, -h, 0, ro);
        break;
    }
    case kShapeCNotch: return BuildCNotchPolygon(poly, error);
    case kShapePillow: return BuildPillowPolygon(poly, error);
    default: error = 11; return false;
    }
    if (kind == kShapeHomePlate && R > 0) {
        // Every rounded corner must fit on its two sides.
        const std::size_t n = pts.size();
        auto rounded = [&](std::size_t i) { return pts[i].corner >= 0 && (corners & (1u << pts[i].corner)) != 0; };
        for (std::size_t i = 0; i < n; ++i) {
            if (!rounded(i)) continue;
            for (std::size_t j : {(i + 1) % n, (i + n - 1) % n}) {
                const double side = DistD(ToD(pts[i].p), ToD(pts[j].p));
                // Two rounded corners share the side between them and get half each; beside a
                // sharp corner the whole side is free. On a side of 100 a radius of 60 is refused
                // when both ends are rounded and accepted when one is.
                if (R > (rounded(j) ? side / 2 : side)) {
                    error = 10;
                    return false;
                }
            }
        }
    }
    DrawOutline(*this, pts, poly);
    return true;
}

bool CStencilShape::BuildCNotchPolygon(CPolygon& poly, int& error) const
{
    const int W = modifiers[kModWidth].resolved;
    const int H = modifiers[kModHeight].resolved;
    const int I = modifiers[kModInset].resolved;
    const int V = modifiers[kModInsetWidth].resolved;
    const int w = W / 2, h = H / 2;
    const int e = cNotchAuto ? I : V / 2;
    const int f = I - e;
    const int R = std::max(0, modifiers[kModCornerRadius].resolved);
    // The flat top beside the notch is at least w - e long and carries two corners, so r is capped
    // at half of it: w = 100 and e = 40 allow 30.
    const int r = R > 0 ? std::min(R, (w - e) / 2) : 0;
    if (e <= 0 || e >= w) {
        error = 4;
        return false;
    }
    // notch circle and its entries on the top edge
    const DPt cn{0.0, static_cast<double>(f < 0 ? h - I + e : (f == 0 ? h : h - f))};
    const bool uShape = f > 0;
    // For f < 0 the centre sits above the top edge and the circle cuts that edge at sqrt(e^2 -
    // f^2): e = 50 and I = 20 give f = -30 and an opening from -40 to 40.
    const double entryX = f < 0 ? std::sqrt(std::max(0.0, double(e) * e - double(f) * f)) : e;
    auto bit = [&](int i) { return r > 0 && (corners & (1u << i)) != 0; };
    std::vector<OutlinePt> pts;
    auto add = [&](int x, int y, int corner, int radius) { pts.push_back({{x, y}, corner, radius}); };
    // The outer corners and the notch, left to right along the top.
    TPt<int> stand = {w, -h};
    // Here bit 0 is the lower left corner, and the bits then fall from 5 to 1 clockwise: upper
    // left, left and right notch entry, upper right, lower right.
    stand = AddRoundedCorner(0, poly, stand, {-w, -h}, {-w, h}, r);
    stand = AddRoundedCorner(5, poly, stand, {-w, h}, {static_cast<int>(-entryX), h}, r);
    auto fillet = [&](bool left, std::vector<TPt<int>>& out, TPt<int>& centre) {
        // centre on the line r below the top edge, at distance e + r from the notch centre
        const double yc = h - r;
        const double dy = yc - cn.y;
        // The fillet circle touches the notch circle from outside, hence the distance e + r; k is
        // the square of its sideways offset. For h = 100, f = 0, e = 40 and r = 10, yc is 90, k is
        // 2500 - 100 = 2400 and xc about 49. With a negative k there is no such circle and the
        // entry is drawn sharp.
        const double k = double(e + r) * (e + r) - dy * dy;
        if (k < 0) return false;
        const double xc = (left ? -1 : 1) * std::sqrt(k) + cn.x;
        const DPt fc{xc, yc};
        const double len = DistD(fc, cn);
        if (len <= 0) return false;
        // Point where the two circles touch, on the line between their centres: about (39.2, 92)
        // on the right in that example. Both sides list their points in drawing order, left to
        // right.
        const DPt onCircle{cn.x + (fc.x - cn.x) * e / len, cn.y + (fc.y - cn.y) * e / len};
        const TPt<int> top = ToI({xc, static_cast<double>(h)});
        out = left ? std::vector<TPt<int>>{top, ToI(onCircle)} : std::vector<TPt<int>>{ToI(onCircle), top};
        centre = ToI(fc);
        return true;
    };
    // Walls at least r long take the rounding as an ordinary square corner. On shorter ones the
    // fillet runs from the top edge straight into the notch circle and skips the wall.
    const bool uCorners = uShape && f >= r;
    std::vector<TPt<int>> lf, rf;
    TPt<int> lc, rc;
    const bool leftFillet = !uCorners && bit(4) && fillet(true, lf, lc);
    const bool rightFillet = !uCorners && bit(3) && fillet(false, rf, rc);
    const TPt<int> cnI = ToI(cn);
    if (uShape) {
        if (uCorners) {
            stand = AddRoundedCorner(4, poly, stand, {-e, h}, {-e, h - f}, r);
        } else if (leftFillet) {
            poly.AddCrn(lf[0]);
            if (chamferCorners)
                poly.AddCrn(lf[1]);
            else
                AppendArcTo(poly, lc, lf[1], true);
        } else {
            poly.AddCrn({-e, h});
        }
        // The next arc starts at the outline's last point, so the foot of the wall has to be
        // there. A fillet has already ended on the circle.
        if (!leftFillet) poly.AddCrn({-e, h - f});
        AppendArcTo(poly, cnI, rightFillet ? rf[0] : TPt<int>{e, h - f}, false);
        if (rightFillet) {
            if (chamferCorners)
                poly.AddCrn(rf[1]);
            else
                AppendArcTo(poly, rc, rf[1], true);
            stand = rf[1];
        } else {
            stand = {e, h - f};
            // Radius 0 draws the entry sharp when the wall is too short for r and no fillet was
            // made.
            stand = AddRoundedCorner(3, poly, stand, {e, h}, {w, h}, uCorners ? r : 0);
        }
    } else {
        const TPt<int> le = ToI({-entryX, static_cast<double>(h)}), re = ToI({entryX, static_cast<double>(h)});
        if (leftFillet) {
            poly.AddCrn(lf[0]);
            if (chamferCorners)
                poly.AddCrn(lf[1]);
            else
                AppendArcTo(poly, lc, lf[1], true);
        } else {
            poly.AddCrn(le);
        }
        AppendArcTo(poly, cnI, rightFillet ? rf[0] : re, false);
        if (rightFillet) {
            if (chamferCorners)
                poly.AddCrn(rf[1]);
            else
                AppendArcTo(poly, rc, rf[1], true);
            stand = rf[1];
        } else {
            stand = re;
        }
    }
    stand = AddRoundedCorner(2, poly, stand, {w, h}, {w, -h}, r);
    AddRoundedCorner(1, poly, stand, {w, -h}, {-w, -h}, r);
    (void)add;
    poly.Close(true);
    return true;
}

bool CStencilShape::BuildPillowPolygon(CPolygon& poly, int& error) const
{
    const int W = modifiers[kModWidth].resolved;
    const int H = modifiers[kModHeight].resolved;
    const int I = modifiers[kModInset].resolved;
    const int V = modifiers[kModInsetWidth].resolved;
    const int R = std::max(0, modifiers[kModCornerRadius].resolved);
    const int w = W / 2, h = H / 2;
    const DPt c[4] = {{-double(w), -double(h)}, {double(w), -double(h)}, {double(w), double(h)}, {-double(w), double(h)}};
    const int indent[4] = {I, V, I, V};
    auto bowPoint = [&](int s) {
        const DPt x = c[s], y = c[(s + 1) % 4];
        const double len = DistD(x, y);
        const DPt mid{(x.x + y.x) / 2, (x.y + y.y) / 2};
        const DPt left{-(y.y - x.y) / len, (y.x - x.x) / len};
        return DPt{mid.x + left.x * indent[s], mid.y + left.y * indent[s]};
    };
    auto sideArc = [&](DPt s, DPt b, DPt e) {
        // the side from the outline's last point s through b to e
        const auto centre = CircleThrough(s, b, e);
        // An indent of 0 puts b on the line from s to e; there is no circle then and the side is
        // drawn straight.
        if (!centre) {
            poly.AddCrn(ToI(e));
            return;
        }
        AppendArcTo(poly, ToI(*centre), ToI(e), TurnCross(s, b, e) < 0);
    };
    if (R <= 0) {
        poly.AddCrn(ToI(c[0]));
        for (int s = 0; s < 4; ++s) sideArc(c[s], bowPoint(s), c[(s + 1) % 4]);
        poly.Close(true);
        return true;
    }
    // Rounded: each side runs tangent from one corner circle to the next.
    DPt inner[4];
    for (int i = 0; i < 4; ++i) inner[i] = {c[i].x - (c[i].x > 0 ? R : -R), c[i].y - (c[i].y > 0 ? R : -R)};
    auto tangentPoint = [&](DPt bow, DPt centre, DPt from, DPt to, DPt& out) {
        // circle around bow with the tangent length meets the corner circle; right of from -> to
        const double d = DistD(bow, centre);
        if (d <= R) return false;
        // The touching point of the tangent from bow is where a circle of the tangent's length
        // about bow cuts the corner circle. With R = 30 and d = 50, tl is 40, a is (900 - 1600 +
        // 2500) / 100 = 18 and hh is 24. A bow inside the corner circle has no tangent, hence the
        // test above.
        const double tl = std::round(std::sqrt(d * d - double(R) * R));
        const double a = (double(R) * R - tl * tl + d * d) / (2 * d);
        const double hh2 = double(R) * R - a * a;
        if (hh2 < 0) return false;
        const double hh = std::sqrt(hh2);
        const DPt m{centre.x + a * (bow.x - centre.x) / d, centre.y + a * (bow.y - centre.y) / d};
        const DPt p1{m.x + hh * (bow.y - centre.y) / d, m.y - hh * (bow.x - centre.x) / d};
        const DPt p2{m.x - hh * (bow.y - centre.y) / d, m.y + hh * (bow.x - centre.x) / d};
        const bool p1Right = TurnCross(from, to, p1) < 0;
        // The two solutions mirror each other across the line from centre to bow; on this
        // counter-clockwise path the outer one lies to the right.
        out = p1Right ? p1 : p2;
        return true;
    };
    DPt starts[4], ends[4], bows[4];
    for (int s = 0; s < 4; ++s) {
        const int t = (s + 1) % 4;
        bows[s] = bowPoint(s);
        if (!tangentPoint(bows[s], inner[s], inner[s], inner[t], starts[s]) ||
            !tangentPoint(bows[s], inner[t], inner[s], inner[t], ends[s])) {
            error = 19;
            return false;
        }
        if (indent[s] == 0) continue;
        const auto side = CircleThrough(starts[s], bows[s], ends[s]);
        if (!side) {
            error = 19;
            return false;
        }
        // The tangent points move to the middle of where each corner circle meets the side's circle.
        const double sideR = DistD(*side, bows[s]);
        auto settle = [&](DPt corner, DPt& point) {
            const double d = DistD(*side, corner);
            if (d <= 0 || d > sideR + R || d < std::fabs(sideR - R)) return false;
            // a runs from the side's centre to the chord on which the circles cross. For a side
            // bowed outwards with sideR = 100, R = 20 and d = 80 it is 16000 / 160 = 100, so mid
            // lies 20 beyond the corner's centre, on the far side, which is where the two circles
            // touch.
            const double a = (sideR * sideR - double(R) * R + d * d) / (2 * d);
            const DPt mid{side->x + a * (corner.x - side->x) / d, side->y + a * (corner.y - side->y) / d};
            const double len = DistD(mid, corner);
            if (len <= 0) return false;
            point = {corner.x + (mid.x - corner.x) * R / len, corner.y + (mid.y - corner.y) * R / len};
            return true;
        };
        if (!settle(inner[s], starts[s]) || !settle(inner[t], ends[s]) ||
            !CircleThrough(starts[s], bows[s], ends[s])) {
            error = 19;
            return false;
        }
    }
    poly.AddCrn(ToI(starts[0]));
    for (int s = 0; s < 4; ++s) {
        const int t = (s + 1) % 4;
        // Side arc first, then the corner arc on to the start of the next side; the last corner
        // arc returns to starts[0], where the outline began.
        sideArc(starts[s], bows[s], ends[s]);
        AppendArcTo(poly, ToI(inner[t]), ToI(starts[t]), false);
    }
    poly.Close(true);
    return true;
}

std::int32_t CStencilShape::MakeCustomFromItem(const std::string& prefix, const CPolygon& outline, int& error) const
{
    if (windowPane && modifiers[kModPaneGap].resolved > 0) {
        std::unique_ptr<CZandroPolyList> polys = PolygonToPolyList(&outline);
        if (!polys || polys->IsEmpty()) {
            error = 11;
            return -1;
        }
        return MakeCustomFromPolys(prefix, *polys, true, true, false, error);
    }
    COutlineShapes shapes(outline);
    return MakeCustomFromShapes(prefix, shapes, true, false, error);
}

std::int32_t CStencilShape::MakeCustomFromShapes(const std::string& prefix, ILayerShapes& shapes, bool share,
                                                 bool exactName, int& error) const
{
    CApertureList* list = GetDesignApertureList();
    if (!list) {
        error = 11;
        return -1;
    }
    std::string name = prefix;
    if (!exactName) {
        // One pass over the definitions for the numbers the prefix has taken, not one look-up per
        // number tried: arrays add a definition per pad.
        std::vector<bool> taken;
        for (int i = 0; i < list->GetCustomApCount(); ++i) {
            const CCustomAp* c = list->GetCustomApAt(i);
            if (!c || c->name.size() <= prefix.size() || c->name.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string_view digits = std::string_view(c->name).substr(prefix.size());
            // Seven digits at most keep taken below ten million entries when a definition carries
            // a huge number. With prefix P and the names P1, P2, P5 and P07, entries 1, 2 and 5
            // are set and the new name is P3.
            if (digits[0] == '0' || digits.size() > 7 ||
                digits.find_first_not_of("0123456789") != std::string_view::npos)
                continue;
            const std::size_t n = std::stoul(std::string(digits));
            if (n >= taken.size()) taken.resize(n + 1, false);
            taken[n] = true;
        }
        std::size_t n = 1;
        while (n < taken.size() && taken[n]) ++n;
        name = prefix + std::to_string(n);
    }
    TPt<int> origin{0, 0};
    const int d = CreateCustomApFromLayer(shapes, *list, name, -1, &origin, true);
    // The index is read before DeleteDCode, because custom points at the aperture that call is
    // asked to remove. The D-code only served to reach the definition; MakeCustomDCode makes the
    // one to flash.
    const auto* custom = d > 0 ? dynamic_cast<const CApCustom*>(list->GetAperture(d)) : nullptr;
    const int index = custom ? custom->GetDefinitionIndex() : -1;
    if (d > 0) list->DeleteDCode(d, false);
    CCustomAp* def = index >= 0 ? list->GetCustomApAt(index) : nullptr;
    if (!def || !def->graphic) {
        error = 11;
        return -1;
    }
    if (!share) return index;
    const TRct<int> ext = def->graphic->GetExtents();
    CZandroPolyList* mine = def->GetPolygons();
    // Compares the cheap extents first, with 2 units allowed per edge, and runs the polygon XOR
    // only on the candidates left. On a match the new definition is deleted and the index of the
    // existing one returned.
    for (int i = 0; i < list->GetCustomApCount(); ++i) {
        CCustomAp* other = list->GetCustomApAt(i);
        if (i == index || !other || !other->graphic || other->name.compare(0, prefix.size(), prefix) != 0) continue;
        const TRct<int> oext = other->graphic->GetExtents();
        if (std::abs(oext.x1 - ext.x1) > 2 || std::abs(oext.y1 - ext.y1) > 2 || std::abs(oext.x2 - ext.x2) > 2 ||
            std::abs(oext.y2 - ext.y2) > 2)
            continue;
        CZandroPolyList* theirs = other->GetPolygons();
        if (!mine || !theirs) continue;
        std::unique_ptr<CZandroPolyList> diff(mine->XOR(theirs, 0));
        std::unique_ptr<CZandroPolyList> left(diff ? diff->Size(20, 0) : nullptr);
        if (diff && (diff->IsEmpty() || (left && left->IsEmpty()))) {
            list->DeleteCustomAp(index);
            return i;
        }
    }
    return index;
}

std::int32_t CStencilShape::MakeCustomDCode(std::int32_t rotation, bool mirror, std::int32_t index) const
{
    CApertureList* list = GetDesignApertureList();
    if (index < 0 || !list) return -1;
    // index names a definition, not a D-code. Definitions are built unrotated and get rotation and
    // mirror here, on the aperture, so one definition can serve pads at several angles.
    std::unique_ptr<CAperture> ap(list->CreateAperture(ApShapeCustom, modifiers[kModWidth].resolved,
                                                       modifiers[kModHeight].resolved, ApTypeSMT, index));
    if (!ap) return -1;
    ap->SetRotation(rotation);
    if (mirror) ap->SetMirror(true);
    return list->FindOrAddAperture(*ap, true);
}

std::int32_t CStencilShape::BuildDrawn(const CAperture* padAperture, std::int32_t clipAngle, int& error)
{
    CPolygon poly;
    if (!BuildOutlinePolygon(poly, modifiers[kModHeight].resolved, error)) return -1;
    const int R = modifiers[kModCornerRadius].resolved;
    const bool rounded = R > 0 && corners != 0;
    if (rounded && ((kind == kShapeHomePlate && !chamferCorners) || kind == kShapeInvHomePlate)) {
        // Rounding lowered the outline: build again taller so that it keeps its height.
        const int H = modifiers[kModHeight].resolved;
        const auto [lo, hi] = OutlineYRange(poly);
        const double measured = hi - lo;
        // The height lost to rounding is added to the nominal one: H = 100 and a measured 92 give
        // a second outline at 200 - 92 = 108. A loss of up to 1 unit is left alone.
        if (measured < H - 1) {
            CPolygon again;
            if (!BuildOutlinePolygon(again, static_cast<int>(std::lround(2.0 * H - measured)), error)) return -1;
            poly = again;
        }
    }
    if (conformToOriginal && padAperture) {
        std::unique_ptr<CZandroPolyList> polys = PolygonToPolyList(&poly);
        if (!polys || polys->IsEmpty() || !ConformToOriginal(*padAperture, *polys, clipAngle, error)) {
            if (error == 0) error = 18;
            return -1;
        }
        return MakeCustomFromPolys(GetNamePrefix(), *polys, true, true, false, error);
    }
    return MakeCustomFromItem(GetNamePrefix(), poly, error);
}

std::int32_t CStencilShape::MakeDCodeForKind(const CAperture* padAperture, std::int32_t padRotation,
                                             std::int32_t rotation, bool mirror, int& error)
{
    error = 0;
    // Returns -1 with error still 0, so -1 alone does not tell the caller that something failed.
    if (kind == kShapeUndefined) return -1;
    if (kind == kShapeAperture) return MakeApertureDCode(rotation, mirror, error);
    const bool panes = windowPane && modifiers[kModPaneGap].resolved > 0;
    if (kind == kShapeOriginal && padAperture && !panes) {
        switch (padAperture->GetShapeType()) {
        case ApShapeRound:
        case ApShapeSquare:
        case ApShapeRectangle:
        case ApShapeOblong:
        case ApShapeBullet:
        case ApShapeEllipse: {
            std::unique_ptr<CAperture> ap = MakeResizedOriginal(*padAperture, rotation, mirror, error);
            CApertureList* list = GetDesignApertureList();
            if (!ap || !list) {
                if (error == 0) error = 11;
                return -1;
            }
            const int d = list->FindOrAddAperture(*ap, true);
            if (d < 0) error = 11;
            return d;
        }
        default: break;
        }
    }
    // The remainder of a negative number is negative in C++, so a full turn is added before the
    // second one: -200000 + 180000 = -20000 becomes 340000. Angles are in thousandths of a degree.
    if (reverseDirection) rotation = ((rotation + 180000) % 360000 + 360000) % 360000;
    if (IsPlainApertureKind()) {
        if (!panes) return MakePlainAperture(rotation, mirror, error);
        // The plain opening is made unrotated and unmirrored, because MakeCustomDCode turns the
        // finished definition; passing the rotation here would apply it twice.
        const int plain = MakePlainAperture(0, false, error);
        if (plain < 0) return -1;
        const int index = WindowPaneDCode(plain, error);
        if (index < 0) return -1;
        const int d = MakeCustomDCode(rotation, mirror, index);
        if (d < 0 && error == 0) error = 11;
        return d;
    }
    // The pad's angle as seen from the unrotated definition: a pad at 90000 under an opening at
    // 270000 gives -180000, hence 180000.
    const int clipAngle = ((padRotation - rotation) % 360000 + 360000) % 360000;
    int index = -1;
    switch (kind) {
    case kShapeHomePlate:
    case kShapeInvHomePlate:
    case kShapeMelf:
    case kShapeBullet:
    case kShapeSnubnose:
    case kShapeDogBone:
    case kShapeTriangle:
    case kShapeDiamond:
    case kShapeVNotch:
    case kShapeCNotch:
    case kShapePillow: index = BuildDrawn(padAperture, clipAngle, error); break;
    case kShapeOriginal:
        if (!padAperture) {
            error = 8;
            return -1;
        }
        index = BuildOriginalFlash(*padAperture, 0, false, error);
        break;
    case kShapeArray: index = BuildArray(padAperture, error); break;
    case kShapeFixedArray: index = BuildFixedArray(error); break;
    case kShapePerimeterBand:
        if (!padAperture) {
            error = 15;
            return -1;
        }
        index = BuildPerimeterBand(*padAperture, 0, false, error);
        break;
    default: error = 11; return -1;
    }
    if (index < 0) {
        if (error == 0) error = 11;
        return -1;
    }
    const int d = MakeCustomDCode(rotation, mirror, index);
    if (d < 0 && error == 0) error = 11;
    return d;
}

namespace {

int NormDrawnAngle(long long a)
{
    a %= 360000;
    if (a < 0) a += 360000;
    return static_cast<int>(a);
}

}  // namespace

std::int32_t CStencilShape::AdjustRotationForSide(std::int32_t rotation, int side) const
{
    if ((side == 1 || side == 3) && !IsNonDirectionalKind(kind))
        return NormDrawnAngle(static_cast<long long>(rotation) + 180000);
    return rotation;
}

std::int32_t CStencilShape::MakeDCodeForPad(const CAperture& padAperture, int side, bool exchange,
                                            std::int32_t rotationIn, std::int32_t& rotationOut,
                                            std::int32_t placementRotation, bool mirror, int& error)
{
    const int a = NormDrawnAngle(placementRotation);
    // Within 45 degrees of a quarter or three-quarter turn, limits included, height and width
    // trade places. The modifiers are swapped in the object itself and swapped back after the
    // call, so nothing may return in between.
    const bool turned = std::abs(a - 90000) <= 45000 || std::abs(a - 270000) <= 45000;
    if (turned) SwapHeightWidthModifiers(*this);
    const int d = MakeDCodeForAperture(padAperture, side, exchange, padAperture.GetWidth(), padAperture.GetHeight(),
                                       rotationIn, rotationOut, turned, mirror, error);
    if (turned) SwapHeightWidthModifiers(*this);
    return d;
}

std::int32_t CStencilShape::MakeDCodeForAperture(const CAperture& padAperture, int side, bool exchange,
                                                 std::int32_t padWidth, std::int32_t padHeight,
                                                 std::int32_t rotationIn, std::int32_t& rotationOut, bool exchanged,
                                                 bool mirror, int& error)
{
    (void)padWidth;
    (void)padHeight;
    error = 0;
    rotationOut = rotationIn;
    // Swapped for this call only. Both ways out below swap back, and a new return would have to do
    // the same.
    if (exchange) SwapHeightWidthModifiers(*this);
    int d = -1;
    if (kind == kShapeOriginal) {
        d = useAreaPercentage ? MatchOriginalAreaPercentage(padAperture, side, rotationIn, mirror, error)
                              : BuildOriginal(padAperture, side, rotationIn, mirror, exchanged, error);
        if (exchange) SwapHeightWidthModifiers(*this);
        OfferIntrinsic(d);
        return d;
    }
    std::unique_ptr<CAperture> copy(padAperture.Clone());
    if (!copy) {
        error = 11;
    } else {
        const long long whole = std::llround(padAperture.GetRotation() / 1000.0) * 1000;
        // Rounded to whole degrees and taken modulo a half turn, after which the pad's box looks
        // the same.
        const int f = NormDrawnAngle(whole) % 180000;
        copy->SetRotationField(0);
        int w = copy->GetWidth(), h = copy->GetHeight();
        int turn = f;
        // The nearest right angle goes into the sizes and the remainder stays in turn. A pad of 60
        // x 20 at 100000 becomes 20 x 60 with turn 10000; at 170000 it stays 60 x 20 with turn
        // -10000.
        if (std::abs(f - 90000) <= 45000) {
            std::swap(w, h);
            turn = f - 90000;
        } else if (std::abs(f - 180000) <= 45000) {
            turn = f - 180000;
        }
        // Together with AdjustRotationForSide a directional kind is turned by 270000 on side 1,
        // 90000 on side 2 and 180000 on side 3. The sizes change places with the quarter turn, so
        // that the opening still lies along the pad.
        if (kind != kShapeAperture && (side == 1 || side == 2)) {
            std::swap(w, h);
            turn += 90000;
        }
        const int rotation = AdjustRotationForSide(NormDrawnAngle(static_cast<long long>(turn) + rotationIn), side);
        if (kind == kShapeArray) {
            const bool byArea = useAreaPercentage;
            if (byArea ? ResolveSizes(w, h, error) : ResolveSizes(h, w, error)) {
                if (byArea) {
                    modifiers[kModWidth].resolved = w;
                    modifiers[kModHeight].resolved = h;
                }
                d = MakeDCodeForKind(copy.get(), 0, rotation, mirror, error);
            }
        } else if (useAreaPercentage) {
            d = MatchAreaPercentage(*copy, w, h, rotation, error);
        } else if (ResolveSizes(w, h, error)) {
            // The copy's rotation was cleared above, so the pad's own angle is passed separately
            // for the clip angle.
            d = MakeDCodeForKind(copy.get(), padAperture.GetRotation(), rotation, mirror, error);
        }
        rotationOut = rotation;
    }
    if (exchange) SwapHeightWidthModifiers(*this);
    OfferIntrinsic(d);
    return d;
}

void CStencilShape::OfferIntrinsic(std::int32_t dcode) const
{
    // Panes cut into a plain opening may still leave a standard shape.
    const bool panedKind = kind == kShapeOriginal || kind == kShapeRound || kind == kShapeSquare ||
                           kind == kShapeRectangle || kind == kShapeOblong || kind == kShapePerimeterBand;
    CApertureList* list = GetDesignApertureList();
    if (dcode > 0 && panedKind && windowPane && modifiers[kModPaneGap].resolved > 0 && list)
        ConvertCustomDCodeAuto(*list, dcode);
}

std::int32_t CStencilShape::MakeDCode(std::int32_t padWidth, std::int32_t padHeight, const CAperture* padAperture,
                                      std::int32_t rotation, bool mirror, int& error)
{
    error = 0;
    if (useAreaPercentage) {
        if (!padAperture) {
            error = 9;
            return -1;
        }
        return MatchAreaPercentage(*padAperture, padWidth, padHeight, rotation, error);
    }
    // Must come first, because MakeDCodeForKind and its builders read the resolved values.
    if (!ResolveSizes(padWidth, padHeight, error)) return -1;
    return MakeDCodeForKind(padAperture, 0, rotation, mirror, error);
}
