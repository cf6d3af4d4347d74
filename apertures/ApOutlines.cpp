// Aperture outlines: each standard shape turned into its graphic, mostly as the statements of an
// aperture macro in inches, a few as outline polygons in database units.

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "apertures/ApMacro.h"
#include "apertures/ApShapes.h"
#include "apertures/ApShapesImpl.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "core/Exceptions.h"
#include "geom/PointOps.h"

using namespace apshape;

namespace {

// Takes database units. Values that are already inches or degrees go straight to Lf, so using In
// on them would scale them twice.
std::string In(double db) { return Lf(Inch(db)); }

// Builds a graphic with the memory failure caught: logged, shown, and no graphic.
template <class F>
CGraphic* Guarded(F&& build)
{
    // Both kinds of allocation failure end in a null result, which the BuildGraphic methods turn
    // into false. Other exceptions pass through to the caller.
    try {
        return build();
    } catch (const std::bad_alloc&) {
        ReportMemoryFailure();
    } catch (const CMallocException&) {
        ReportMemoryFailure();
    }
    return nullptr;
}

// The points must form a closed ring with the first one repeated at the end, because n counts the
// corners without that repeat: a rectangle passes five points and gets n = 4. An empty list breaks
// the rule, as n would be -1.
CGraphic* PolygonGraphic(const std::vector<TPt<int>>& pts)
{
    auto* poly = new tagADPOLYGON();
    poly->exposure = 1;
    poly->n = static_cast<int>(pts.size()) - 1;
    poly->pts.reserve(pts.size());
    for (const TPt<int>& p : pts)
        poly->pts.push_back(ADPoint{p.x, p.y});
    return new CGraphic(static_cast<tagADPRIM*>(poly));
}

// A plain rectangle as its four corners. Turned off the quarters, each corner is turned and rounded
// once; a centre line would round its ends and then its sides again, a unit or two off.
CGraphic* TurnableRectangle(int w, int h)
{
    // Integer halves keep the shape symmetric about the origin, so an odd size loses a unit: 25
    // runs from -12 to 12.
    const int x = w / 2, y = h / 2;
    return PolygonGraphic({{-x, -y}, {x, -y}, {x, y}, {-x, y}, {-x, -y}});
}

// The arc from a to b about c, counter-clockwise, as chord points every step (ends not repeated).
std::vector<TPt<int>> ArcPoints(const TPt<int>& a, const TPt<int>& c, const TPt<int>& b, int step)
{
    std::vector<TPt<int>> out;
    // Angles are in thousandths of a degree. From 270000 to 90000 the difference is -180000, which
    // becomes a sweep of 180000; with a step of 5000 that gives 35 points, at 5000 to 175000.
    // Equal angles count as a full turn. The step must be positive or the loop below would not
    // advance.
    int fa = AngleFrom(a, c), fb = AngleFrom(b, c);
    int sweep = fb - fa;
    if (sweep <= 0)
        sweep += 360000;
    // Each point is turned from this first vector and not from the point before it, so rounding
    // does not add up along the arc.
    TPt<int> v(a.x - c.x, a.y - c.y);
    for (int k = step; k < sweep; k += step) {
        TPt<int> q = RotateInt(v, k);
        out.emplace_back(c.x + q.x, c.y + q.y);
    }
    return out;
}

// Double point turned by an angle in degrees; quarter turns exact.
void TurnDeg(double x, double y, double deg, double& ox, double& oy)
{
    // fmod keeps the sign of its argument, so -90 arrives here as -90 and is lifted to 270 to meet
    // the exact branches below. Those matter to the thermal code, which tests the results for sign
    // and zero: a cosine of 90 degrees would leave a tiny remainder instead of 0.
    double m = std::fmod(deg, 360.0);
    if (m < 0)
        m += 360.0;
    if (m == 0.0) {
        ox = x;
        oy = y;
        return;
    }
    if (m == 90.0) {
        ox = -y;
        oy = x;
        return;
    }
    if (m == 180.0) {
        ox = -x;
        oy = -y;
        return;
    }
    if (m == 270.0) {
        ox = y;
        oy = -x;
        return;
    }
    double a = m * kPi / 180.0;
    ox = x * std::cos(a) - y * std::sin(a);
    oy = y * std::cos(a) + x * std::sin(a);
}

// The oblong outline (intrinsic "O", or "C" when width and height differ by 10 or less).
CGraphic* OblongGraphic(CApertureList* list, int w, int h)
{
    // The difference is taken in long long so that extreme sizes cannot overflow. A near-round
    // oblong takes its diameter from the width alone: 100 by 108 becomes a circle of 100.
    if (std::abs(static_cast<long long>(w) - h) > 10)
        return IntrinsicGraphic(list, "O", {Inch(w), Inch(h)});
    return IntrinsicGraphic(list, "C", {Inch(w)});
}

}  // namespace

// ---- corner treatment as macro statements -----------------------------------------------------------------

bool CRectCorners::WriteMacro(tagAPMACRO& macro, CApertureList* list, double w, double h) const
{
    // w and h come in inches while m_cornerSize is in database units and is converted below. A
    // plain corner kind needs no corner work and takes the intrinsic rectangle.
    if (m_cornerKind != AP_CORNER_ROUNDED && m_cornerKind != AP_CORNER_CHAMFERED) {
        if (!CopyIntrinsic(macro, list, "R", {w, h})) {
            Assume(__LINE__);
            return false;
        }
        return true;
    }
    double c = Inch(m_cornerSize);
    // Two crossing rectangles cover everything but four corner squares of side c. With w = 1, h =
    // 0.6 and c = 0.1 they are 1 by 0.4 and 0.8 by 0.6, and the loop fills the 0.1 squares left
    // over.
    macro.AddPrimitive("21,1," + Lf(w) + "," + Lf(h - 2 * c) + ",0.0,0.0,0.0");
    macro.AddPrimitive("21,1," + Lf(w - 2 * c) + "," + Lf(h) + ",0.0,0.0,0.0");
    struct Corner {
        double sx, sy;  // which corner: -1 or +1
        uint32_t bit;
        int turn;
    };
    // Mask bits: 1 is lower left, 2 upper left, 4 lower right, 8 upper right. The turn carries the
    // lower-left triangle round to the corner in question.
    const Corner corners[4] = {{-1, -1, 1, 0}, {1, -1, 4, 90000}, {1, 1, 8, 180000}, {-1, 1, 2, 270000}};
    for (const Corner& k : corners) {
        // The inner corner of the corner square, which is the centre of the rounding circle and
        // the right angle of the chamfer triangle.
        double cx = k.sx * (w / 2 - c), cy = k.sy * (h / 2 - c);
        if (m_cornerMask & k.bit) {
            if (m_cornerKind == AP_CORNER_ROUNDED) {
                macro.AddPrimitive("1,1," + Lf(2 * c) + "," + Lf(cx) + "," + Lf(cy));
            } else {
                // Drawn for the lower-left corner: the half of the square next to the body, with
                // the outer half left empty. The first point is repeated to close the outline, and
                // each point is turned before it is shifted to the corner.
                const double tri[4][2] = {{0, 0}, {0, -c}, {-c, 0}, {0, 0}};
                std::string s = "4,1,3";
                for (auto& p : tri) {
                    TPt<double> q(p[0], p[1]);
                    q.Rotate(k.turn);
                    s += "," + Lf(q.x + cx) + "," + Lf(q.y + cy);
                }
                macro.AddPrimitive(s + ",0.0");
            }
        } else {
            // A corner whose bit is clear stays sharp, so its square is filled completely. The
            // centre lies half a corner size in from both edges.
            double fx = k.sx * (w / 2 - c / 2), fy = k.sy * (h / 2 - c / 2);
            macro.AddPrimitive("21,1," + Lf(c) + "," + Lf(c) + "," + Lf(fx) + "," + Lf(fy) + ",0.0");
        }
    }
    return true;
}

// ---- the shapes -------------------------------------------------------------------------------------------

bool CApRound::BuildGraphic()
{
    // The old graphic goes first, so a failed build leaves null and not an outdated outline. No
    // turn or mirroring follows, since neither changes a circle about the origin.
    FreeGraphic();
    m_graphic = Guarded([&] { return IntrinsicGraphic(DesignList(), "C", {Inch(m_width)}); });
    return m_graphic != nullptr;
}

bool CApSquare::BuildGraphic()
{
    FreeGraphic();
    m_graphic = Guarded([&] {
        return GetRotation() % 90000 != 0 ? TurnableRectangle(m_width, m_width)
                                          : IntrinsicGraphic(DesignList(), "R", {Inch(m_width), Inch(m_width)});
    });
    // An unturned square looks the same mirrored, so the mirror flag matters only after a turn.
    // The turn comes before the mirroring; swapping them would reverse the sense of the angle.
    if (m_graphic && GetRotation() != 0) {
        m_graphic->Rotate(GetRotation());
        if (IsMirrored())
            m_graphic->Mirror(1);
    }
    return m_graphic != nullptr;
}

bool CApRectangle::BuildGraphic()
{
    FreeGraphic();
    m_graphic = Guarded([&]() -> CGraphic* {
        // Rounded and chamfered rectangles go through the macro at any angle, since the four-point
        // polygon cannot carry their corners.
        if (GetRotation() % 90000 != 0 && m_cornerKind != AP_CORNER_ROUNDED && m_cornerKind != AP_CORNER_CHAMFERED)
            return TurnableRectangle(m_width, m_height);
        tagAPMACRO macro;
        if (!WriteMacro(macro, DesignList(), Inch(m_width), Inch(m_height)))
            return nullptr;
        return GraphicFromMacro(macro);
    });
    // Also reached after a failed build, with m_graphic null.
    TurnAndMirrorGraphic();
    return m_graphic != nullptr;
}

bool CApOblong::BuildGraphic()
{
    FreeGraphic();
    m_graphic = Guarded([&] { return OblongGraphic(DesignList(), m_width, m_height); });
    TurnAndMirrorGraphic();
    return m_graphic != nullptr;
}

bool CApOctagon::BuildGraphic()
{
    FreeGraphic();
    // Sizes a file gave may be anything: the corners are held to the coordinate range.
    const long long c = m_width / 2, a = m_height / 2, b = m_inset;
    // The differences are formed in long long and then saturated, so odd sizes cannot overflow
    // int. With width and height 100 and inset 29, ab and cb are 21, ba and bc are -21, and the
    // ring starts (-50,21), (-21,50), (21,50), (50,21). The inset is thus what is cut from each
    // end of a side.
    const int x = SaturateCoord(c), y = SaturateCoord(a), bc = SaturateCoord(b - c), cb = SaturateCoord(c - b);
    const int ab = SaturateCoord(a - b), ba = SaturateCoord(b - a);
    m_graphic = Guarded([&] {
        return PolygonGraphic({{-x, ab}, {bc, y}, {cb, y}, {x, ab}, {x, ba}, {cb, -y}, {bc, -y}, {-x, ba}, {-x, ab}});
    });
    TurnAndMirrorGraphic();
    return m_graphic != nullptr;
}

bool CApHexagon::BuildGraphic()
{
    FreeGraphic();
    // The tips lie on the x axis and the inset is the distance from a tip to the flat edge,
    // measured along x. Width 100, height 80 and inset 25 give (-50,0), (-25,40), (25,40), (50,0)
    // and the same mirrored below.
    const long long c = m_width / 2, a = m_height / 2, b = m_inset;
    const int x = SaturateCoord(c), y = SaturateCoord(a), bc = SaturateCoord(b - c), cb = SaturateCoord(c - b);
    m_graphic = Guarded([&] {
        return PolygonGraphic({{-x, 0}, {bc, y}, {cb, y}, {x, 0}, {cb, -y}, {bc, -y}, {-x, 0}});
    });
    TurnAndMirrorGraphic();
    return m_graphic != nullptr;
}

bool CApDiamond::BuildGraphic()
{
    FreeGraphic();
    m_graphic = Guarded([&] {
        tagAPMACRO macro;
        // The full width and height become $1 and $2. The halves $3 and $4 must be assigned before
        // the outline statement that uses them, and negative values are written as 0-$3 and 0-$4.
        // The outline has four corners plus the repeated first one.
        SetExactParameters(macro, {Inch(m_width), Inch(m_height)});
        macro.AddPrimitive("$3=$1/2.0");
        macro.AddPrimitive("$4=$2/2.0");
        macro.AddPrimitive("4,1,4,$3,0.0,0.0,$4,0-$3,0.0,0.0,0-$4,$3,0.0,0.0");
        return GraphicFromMacro(macro);
    });
    TurnAndMirrorGraphic();
    return m_graphic != nullptr;
}

bool CApTriangle::BuildGraphic()
{
    FreeGraphic();
    m_graphic = Guarded([&] {
        double w = Inch(m_width), h = Inch(m_height);
        tagAPMACRO macro;
        // Base at the bottom and apex in the middle of the top, so the origin is the centre of the
        // bounding box and not the centroid. The start point is repeated to close the outline.
        macro.AddPrimitive("4,1,3," + Lf(-w / 2) + "," + Lf(-h / 2) + "," + Lf(0.0) + "," + Lf(h / 2) + "," +
                           Lf(w / 2) + "," + Lf(-h / 2) + "," + Lf(-w / 2) + "," + Lf(-h / 2) + ",0.0");
        return GraphicFromMacro(macro);
    });
    TurnAndMirrorGraphic();
    return m_graphic != nullptr;
}

bool CApBullet::BuildGraphic()
{
    FreeGraphic();
    m_graphic = Guarded([&]() -> CGraphic* {
        // A wide bullet is a rectangle plus a circle on its right end. For w = 2 and h = 1 the
        // rectangle runs from -1 to 0.5 and the circle of diameter 1 sits at 0.5, reaching 1, so
        // the whole stays centred.
        if (m_width >= m_height) {
            double w = Inch(m_width), h = Inch(m_height);
            tagAPMACRO macro;
            macro.AddPrimitive("21,1," + Lf(w - h / 2) + "," + Lf(h) + "," + Lf(-h / 4) + "," + Lf(0.0) + ",0.0");
            macro.AddPrimitive("1,1," + Lf(h) + "," + Lf(w / 2 - h / 2) + "," + Lf(0.0));
            return GraphicFromMacro(macro);
        }
        int w = m_width, h = m_height;
        // A bullet taller than wide becomes a polygon with a nose of radius s about (x0, 0). For
        // 80 by 100, q is 40, s is 50 and x0 is -10: the straight part runs from -40 to -10 and
        // the nose reaches 40.
        int q = Round(w / 2.0), s = Round(h / 2.0);
        std::vector<TPt<int>> pts;
        int x0;
        if (s < w) {
            pts = {{w - s - q, h - s}, {q - w, h - s}, {q - w, s - h}, {w - s - q, s - h}};
            x0 = w - s - q;
        } else {
            // With half the height at least the width there is no straight stretch left, so the
            // half circle starts directly from the flat left side.
            pts = {{q - w, h - s}, {q - w, s - h}};
            x0 = q - w;
        }
        // Copies and not references, because push_back may move the points in memory. The arc runs
        // counter-clockwise from the lower end to the upper one; ArcPoints leaves out both ends,
        // so first is added again afterwards to close the ring.
        TPt<int> first = pts.front(), last = pts.back();
        for (const TPt<int>& p : ArcPoints(last, TPt<int>(x0, 0), first, 5000))
            pts.push_back(p);
        pts.push_back(first);
        return PolygonGraphic(pts);
    });
    TurnAndMirrorGraphic();
    return m_graphic != nullptr;
}

bool CApButterFly::BuildGraphic()
{
    FreeGraphic();
    m_graphic = Guarded([&] {
        double w = Inch(m_width);
        tagAPMACRO macro;
        if (m_style == 0)
            macro.AddPrimitive("1,1," + Lf(w) + ",0.0,0.0");
        else
            macro.AddPrimitive("21,1," + Lf(w) + "," + Lf(w) + ",0.0,0.0,0.0");
        // Exposure 0 clears what was drawn before it, so these squares must follow the body. For w
        // = 1 they are 0.5 wide and centred at (0.25, 0.25) and (-0.25, -0.25), which leaves the
        // upper-left and lower-right quarters.
        macro.AddPrimitive("21,0," + Lf(w / 2) + "," + Lf(w / 2) + "," + Lf(w / 4) + "," + Lf(w / 4) + ",0.0");
        macro.AddPrimitive("21,0," + Lf(w / 2) + "," + Lf(w / 2) + "," + Lf(-w / 4) + "," + Lf(-w / 4) + ",0.0");
        return GraphicFromMacro(macro);
    });
    TurnAndMirrorGraphic();
    return m_graphic != nullptr;
}

bool CApMoire::BuildGraphic()
{
    FreeGraphic();
    // A ring count out of range gives no graphic at all; the old one is already freed.
    if (m_rings < 0 || m_rings > kMaxRings)
        return false;
    m_graphic = Guarded([&] {
        tagAPMACRO macro;
        // The rotation goes in as degrees, 45000 becoming 45. Adding TurnAndMirrorGraphic to this
        // method would turn the shape twice.
        macro.AddPrimitive("6,0.0,0.0," + In(OuterDiameter()) + "," + In(m_ringThickness) + "," + In(m_gap) + "," +
                           Dec(m_rings) + "," + In(m_crosshairThickness) + "," + In(m_crosshairLength) + "," +
                           Lf(m_rotation / 1000.0));
        return GraphicFromMacro(macro);
    });
    // The rotation is in the primitive.
    if (m_graphic && IsMirrored())
        m_graphic->Mirror(1);
    return m_graphic != nullptr;
}

bool CApEllipse::BuildGraphic()
{
    FreeGraphic();
    // a is made the longer half axis and b the shorter; the swap is undone by a quarter turn after
    // the polygon is built.
    int a = Round(m_width / 2.0), b = Round(m_height / 2.0);
    bool swapped = a < b;
    if (swapped)
        std::swap(a, b);
    // With c the mean of the half axes, 2c - b is a, so the two turned vectors below give x = a
    // cos and y = b sin. For a = 100 and b = 60, c is 80; at 60 degrees p.x is 40 and q is (30,
    // 52), giving the point (50, 52).
    int c = Round((a + static_cast<double>(b)) / 2.0);
    m_graphic = Guarded([&] {
        std::vector<TPt<int>> pts;
        pts.reserve(73);
        pts.emplace_back(a, 0);
        for (int k = 1; k < 72; ++k) {
            TPt<int> p = RotateInt(TPt<int>(c, 0), k * 5000);
            TPt<int> q = RotateInt(TPt<int>(b, 0), k * 5000);
            pts.emplace_back(2 * p.x - q.x, q.y);
        }
        pts.emplace_back(a, 0);
        return PolygonGraphic(pts);
    });
    // This quarter turn puts the long axis upright and belongs to the shape itself, so it comes in
    // addition to the aperture's own rotation.
    if (m_graphic && swapped)
        m_graphic->Rotate(90000);
    TurnAndMirrorGraphic();
    return m_graphic != nullptr;
}

// ---- Donut ------------------------------------------------------------------------------------------------

bool CApDonut::BuildGraphic()
{
    FreeGraphic();
    CApertureList* list = DesignList();
    int w = m_width, h = m_height, r = m_ringWidth, iw = m_innerSize;
    m_graphic = Guarded([&]() -> CGraphic* {
        switch (m_outerShape) {
        case ApShapeRound: {
            tagAPMACRO macro;
            // The hole's diameter is the inner size and does not depend on the ring width. The
            // clearing circle must come second to cut into the first.
            SetExactParameters(macro, {Inch(w), Inch(iw)});
            macro.AddPrimitive("1,1,$1,0.0,0.0");
            macro.AddPrimitive("1,0,$2,0.0,0.0");
            return GraphicFromMacro(macro);
        }
        case ApShapeSquare:
            // A square with any other inner shape falls through and is built like a rectangle, its
            // hole found from the ring width.
            if (m_innerShape == ApShapeRound) {
                tagAPMACRO macro;
                SetExactParameters(macro, {Inch(w), Inch(iw)});
                macro.AddPrimitive("21,1,$1,$1,0.0,0.0,0.0");
                macro.AddPrimitive("1,0,$2,0.0,0.0");
                return GraphicFromMacro(macro);
            }
            [[fallthrough]];
        case ApShapeRectangle: {
            tagAPMACRO outer;
            if (!WriteMacro(outer, list, Inch(w), Inch(h)))
                return nullptr;
            CGraphic* g = GraphicFromMacro(outer);
            if (!g)
                return nullptr;
            // The hole's corner radius is the outer one less the ring width, which keeps a rounded
            // ring equally wide around the bend: corner 30 with ring 10 gives 20. Once the ring is
            // as wide as the corner, the hole has plain corners.
            int hs = std::max(m_cornerSize - r, 0);
            CRectCorners hole(hs > 0 && m_cornerMask ? AP_CORNER_ROUNDED : AP_CORNER_PLAIN, m_cornerMask, hs);
            tagAPMACRO inner;
            // 2.0 * r makes the sum a double, so large sizes do not overflow int. If the hole
            // yields no graphic, the outer shape is returned solid.
            if (hole.WriteMacro(inner, list, Inch(w - 2.0 * r), Inch(h - 2.0 * r))) {
                CGraphic* hg = GraphicFromMacro(inner);
                if (hg) {
                    hg->InvertPolarity();
                    AppendGraphic(*g, hg);
                }
            }
            return g;
        }
        case ApShapeOblong: {
            CGraphic* g = OblongGraphic(list, w, h);
            if (!g)
                return nullptr;
            // Both sides shrink by twice the ring width, so 100 by 60 with ring 10 has a hole of
            // 80 by 40. The sum is made in long long and clamped back to int.
            CGraphic* hg = OblongGraphic(list, ClampInt(w - 2LL * r), ClampInt(h - 2LL * r));
            if (hg) {
                hg->InvertPolarity();
                AppendGraphic(*g, hg);
            }
            return g;
        }
        default: {
            bool hex = m_outerShape == ApShapeHexagon;
            // The polygon's size is its corner-to-corner diameter. An octagon's width is measured
            // across its flats, so it is divided by cos 22.5: 100 becomes about 108.24, and the
            // 22.5 degree turn lays the flats along the axes. A hexagon's width already runs from
            // corner to corner.
            double k = hex ? 1.0 : std::cos(22.5 * kPi / 180.0);
            const double sides = hex ? 6 : 8, turn = hex ? 0.0 : 22.5;
            CGraphic* g = IntrinsicGraphic(list, "P", {Inch(w) / k, sides, turn});
            if (!g)
                return nullptr;
            CGraphic* hg = IntrinsicGraphic(list, "P", {Inch(iw) / k, sides, turn});
            if (hg) {
                // The cast holds only for a primitive that has an exposure, hence the test before
                // it. Exposure 0 turns the inner polygon into the hole.
                if (hg->Head() && hg->Head()->HasExposure())
                    static_cast<tagADPOLARITY*>(hg->Head())->exposure = 0;
                AppendGraphic(*g, hg);
            }
            return g;
        }
        }
    });
    TurnAndMirrorGraphic();
    return m_graphic != nullptr;
}

// ---- Thermal ----------------------------------------------------------------------------------------------

bool CApThermal::BuildGraphic()
{
    FreeGraphic();
    // No spokes is allowed and gives an unbroken ring.
    if (m_spokeCount < 0 || m_spokeCount > kMaxSpokes)
        return false;
    try {
        // The results of the three builders are not looked at; success is judged by m_graphic
        // alone, so a builder that gives up must leave it null.
        switch (m_style) {
        case ApThermalRound:
            BuildRoundStyle();
            break;
        case ApThermalSquare:
            BuildSquareStyle();
            break;
        default:
            BuildParallel();
            break;
        }
    } catch (const std::bad_alloc&) {
        // BuildParallel sets m_graphic before it adds the spokes, so a failure in between would
        // leave a ring without them. Freeing it makes the outcome null.
        ReportMemoryFailure();
        FreeGraphic();
    } catch (const CMallocException&) {
        ReportMemoryFailure();
        FreeGraphic();
    }
    TurnAndMirrorGraphic();
    return m_graphic != nullptr;
}

bool CApThermal::BuildParallel()
{
    int w = m_width, h = m_height, r = m_ringWidth;
    bool rectOuter = IsRectOrOblongOuter();
    CApDonut donut(w, h, m_outerShape, m_type, 0, false);
    // The second size in the donut's text is the height for rectangular and oblong outlines, but
    // the inner size for the others: height 100 with ring 10 gives 80.
    int second = rectOuter ? h : ClampInt(h - 2LL * r);
    donut.SetSizeText(std::string(ShapeTypeName(m_outerShape)) + " " + ShapeTypeName(m_innerShape) + " " + Hex(w) +
                      " " + Hex(second) + " " + Hex(r) + " " + Hex(static_cast<int>(m_cornerMask)) + " " +
                      Hex(m_cornerSize));
    CGraphic* dg = donut.GetGraphic(true, false);
    if (!dg)
        return false;
    // Copied and not kept, because donut is a local that ends with this method, while the spokes
    // are still to be added to the graphic.
    m_graphic = new CGraphic(*dg);

    int n = m_spokeCount;
    if (n <= 0)
        return true;
    double d = 360.0 / n;
    double a0 = m_spokeAngle / 1000.0;
    double wi = Inch(w), hi = Inch(h);
    double v = rectOuter ? hi : wi;
    // Spokes run from the centre to the outer edge. A round ring needs half the width; the others
    // use 1.414 times the shorter half, so that a diagonal spoke reaches the corner.
    double R = std::min(wi, v) / 2 * (m_outerShape == ApShapeRound ? 1.0 : 1.414);
    tagAPMACRO spokes;
    for (int i = 0; i < n; ++i) {
        double ang = std::fmod(a0 + i * d, 360.0);
        double ex = 0, ey = 0;
        TurnDeg(R, 0, ang, ex, ey);
        double sx = 0, sy = 0;
        if (rectOuter) {
            // On a long shape the spoke is moved along the longer axis towards the end it points
            // at. For 3 by 1 at 45 degrees the end is about (0.5, 0.5) and s is 1, so the spoke
            // runs from (1, 0) to about (1.5, 0.5), the corner. A spoke square to the long axis
            // has ex exactly 0 and stays in the middle.
            if (wi > v) {
                double s = (wi - v) / 2;
                if (ex > 0) {
                    sx += s;
                    ex += s;
                } else if (ex < 0) {
                    sx -= s;
                    ex -= s;
                }
            } else if (v > wi) {
                double s = (v - wi) / 2;
                if (ey > 0) {
                    sy += s;
                    ey += s;
                } else if (ey < 0) {
                    sy -= s;
                    ey -= s;
                }
            }
        }
        spokes.AddPrimitive("20,0," + In(m_spokeWidth) + "," + Lf(sx) + "," + Lf(sy) + "," + Lf(ex) + "," + Lf(ey) +
                            ",0.0");
    }
    // The spokes have exposure 0, so they must be appended after the ring they cut.
    AppendGraphic(*m_graphic, GraphicFromMacro(spokes));
    return true;
}

bool CApThermal::BuildRoundStyle()
{
    double w = Inch(m_width), r = Inch(m_ringWidth), sw = Inch(m_spokeWidth);
    tagAPMACRO macro;
    if (m_spokeCount <= 0) {
        macro.SetParameters(Lf(w) + "X" + Lf(w - 2 * r));
        macro.AddPrimitive("1,1,$1,0.0,0.0");
        macro.AddPrimitive("1,0,$2,0.0,0.0");
    } else {
        int n = m_spokeCount;
        double d = 360.0 / n;
        double a0 = m_spokeAngle / 1000.0;
        double t = r / 2, R = w / 2 - t;
        // The sine of the angle cleared on each side of a spoke: half the spoke width plus half
        // the ring width, seen from the centre line's radius R. With w = 1 and both ring and spoke
        // 0.1, R is 0.45, s is 0.222 and g about 12.84 degrees; four spokes then leave arcs of
        // about 64.3 degrees. A radius of zero or less gets 2.0, which avoids the division and is
        // refused below.
        double s = R > 0 ? (sw / 2 + t) / R : 2.0;
        // Spokes wider than the ring's gaps leave no arc between them.
        if (s >= 1.0)
            return false;
        double g = std::asin(s) * 180.0 / kPi;
        double sweep = d - 2 * g;
        if (sweep <= 0)
            return false;
        double sx, sy, ex, ey;
        // One arc is worked out, from g to d - g, and repeated for each spoke with its own
        // rotation as the last value.
        TurnDeg(R, 0, g, sx, sy);
        TurnDeg(R, 0, d - g, ex, ey);
        for (int i = 0; i < n; ++i) {
            macro.AddPrimitive("80,1," + Lf(r) + ",0.0,0.0," + Lf(sx) + "," + Lf(sy) + "," + Lf(ex) + "," + Lf(ey) +
                               "," + Lf(g) + "," + Lf(sweep) + "," + Lf(R) + "," + Lf(a0 + i * d));
        }
    }
    m_graphic = GraphicFromMacro(macro);
    return m_graphic != nullptr;
}

namespace {

struct Seg {
    double sx, sy, ex, ey;
    // Exact comparison works because the sides are built with two equal coordinates and later
    // moved by the same amount at both ends.
    bool Horizontal() const { return sy == ey; }
};

// Single crossing of the spoke (origin to e) with an axis-parallel side segment.
bool SpokeCrossing(double ex, double ey, const Seg& s, double& px, double& py)
{
    // t is the fraction of the spoke's length at which it meets the side's line, so it must lie
    // between 0 and 1, and the point must also fall within the side. A spoke to (0.7, 0.7) meets a
    // side at y = 0.35 with t = 0.5 and x = 0.35. px and py are set only when true is returned.
    const double eps = 1e-12;
    if (s.Horizontal()) {
        if (std::fabs(ey) < eps)
            return false;  // parallel or collinear
        double t = s.sy / ey;
        if (t < -eps || t > 1 + eps)
            return false;
        double x = t * ex;
        if (x < std::min(s.sx, s.ex) - eps || x > std::max(s.sx, s.ex) + eps)
            return false;
        px = x;
        py = s.sy;
        return true;
    }
    if (std::fabs(ex) < eps)
        return false;
    double t = s.sx / ex;
    if (t < -eps || t > 1 + eps)
        return false;
    double y = t * ey;
    if (y < std::min(s.sy, s.ey) - eps || y > std::max(s.sy, s.ey) + eps)
        return false;
    px = s.sx;
    py = y;
    return true;
}

}  // namespace

bool CApThermal::BuildSquareStyle()
{
    double w = Inch(m_width), h = Inch(m_height), r = Inch(m_ringWidth), sw = Inch(m_spokeWidth);
    // u is the shorter side of a rectangle: the ring is built and cut as a square of that size and
    // pulled out to its real length near the end.
    double u = (m_outerShape == ApShapeRectangle && h < w) ? h : w;
    double spokeLen = u / 2 * (m_outerShape == ApShapeRound ? 1.0 : 1.414);
    double b = (u - 2 * r) / 2;  // half side of the box the ring's inner edge follows
    // Sides lie on the inner box and run a ring width past it at both ends. For u = 1 and r = 0.1,
    // b is 0.4 and the sides go from -0.5 to 0.5.
    std::vector<Seg> segs = {{-b - r, -b, b + r, -b},  // bottom
                             {b, -b - r, b, b + r},  // right
                             {-b - r, b, b + r, b},  // top
                             {-b, -b - r, -b, b + r}};  // left
    int n = m_spokeCount;
    double d = n > 0 ? 360.0 / n : 360.0;
    double a0 = m_spokeAngle / 1000.0;
    for (int i = 0; i < n; ++i) {
        double ang = std::fmod(a0 + i * d, 360.0);
        // A negative angle must be lifted first, or the corner test would miss it: -45 becomes
        // 315, whose remainder by 90 is 45, while -45 itself would leave -45.
        if (ang < 0)
            ang += 360.0;
        double ex, ey;
        TurnDeg(spokeLen, 0, ang, ex, ey);
        double odd = std::fmod(ang, 90.0);
        bool corner = std::fabs(odd - 45.0) < 1e-9;
        size_t count = segs.size();
        std::vector<Seg> kept, added;
        for (size_t k = 0; k < count; ++k) {
            const Seg s = segs[k];
            double px, py;
            if (!SpokeCrossing(ex, ey, s, px, py)) {
                kept.push_back(s);
                continue;
            }
            // The crossed side is split around the spoke, with a gap of one spoke width measured
            // along the side. Crossing at 0 with sw = 0.2, a side from -0.5 to 0.5 becomes -0.5 to
            // -0.1 and 0.1 to 0.5. A piece without length is dropped.
            if (!corner) {
                if (s.Horizontal()) {
                    if (px - sw / 2 > s.sx)
                        added.push_back({s.sx, s.sy, px - sw / 2, s.ey});
                    if (s.ex > px + sw / 2)
                        added.push_back({px + sw / 2, s.sy, s.ex, s.ey});
                } else {
                    if (py - sw / 2 > s.sy)
                        added.push_back({s.sx, s.sy, s.ex, py - sw / 2});
                    if (s.ey > py + sw / 2)
                        added.push_back({s.sx, py + sw / 2, s.ex, s.ey});
                }
            } else {
                // A spoke through a corner shortens the side at that end instead of splitting it.
                // At 45 degrees half the spoke's width covers 0.707 * sw along the side: with b =
                // 0.4 and sw = 0.1 the side ends at 0.3293.
                Seg t = s;
                if (s.Horizontal()) {
                    if (px > 0)
                        t.ex = b - 0.707 * sw;
                    else
                        t.sx = -b + 0.707 * sw;
                } else {
                    if (py > 0)
                        t.ey = b - 0.707 * sw;
                    else
                        t.sy = -b + 0.707 * sw;
                }
                added.push_back(t);
            }
        }
        kept.insert(kept.end(), added.begin(), added.end());
        // The next spoke works on the pieces left by this one, so several spokes can cut the same
        // side.
        segs.swap(kept);
    }
    for (Seg& s : segs) {
        // Pieces wholly past the end of the box stay on its line. The others move outwards by half
        // the ring width, so that a stroke r wide fills the ring: from 0.4 to 0.45 with r = 0.1,
        // covering 0.4 to 0.5. This must follow the cutting, which counts on the sides lying at b.
        bool beyond = s.Horizontal() ? (s.sx >= b || s.ex <= -b) : (s.sy >= b || s.ey <= -b);
        if (beyond)
            continue;
        if (s.Horizontal()) {
            double dy = s.sy < 0 ? -r / 2 : r / 2;
            s.sy += dy;
            s.ey += dy;
        } else {
            double dx = s.sx < 0 ? -r / 2 : r / 2;
            s.sx += dx;
            s.ex += dx;
        }
    }
    if (m_outerShape == ApShapeRectangle && w != h) {
        bool wide = w > h;
        // Each end gets half the difference in length. For 3 by 1, q is 1 and the upright side at
        // 0.45 moves to 1.45.
        double q = (std::max(w, h) - std::min(w, h)) / 2;
        for (Seg& s : segs) {
            double& a = wide ? s.sx : s.sy;
            double& e = wide ? s.ex : s.ey;
            bool along = wide ? s.Horizontal() : !s.Horizontal();
            double lo = std::min(a, e), hi = std::max(a, e);
            // A piece that begins beside a spoke in the middle is lengthened at its outer end and
            // not moved, so the gap keeps its width: 0.05 to 0.5 with sw = 0.1 becomes 0.05 to
            // 1.5. The next branch does the same on the negative side, and a piece across the
            // middle grows both ways.
            if (along && a > 0 && a <= sw) {
                e += q;
            } else if (along && hi < 0 && e >= -sw) {
                a -= q;
            } else if (lo >= 0) {
                a += q;
                e += q;
            } else if (hi <= 0) {
                a -= q;
                e -= q;
            } else {
                a -= q;
                e += q;
            }
        }
    }
    tagAPMACRO macro;
    for (const Seg& s : segs)
        macro.AddPrimitive("20,1," + Lf(r) + "," + Lf(s.sx) + "," + Lf(s.sy) + "," + Lf(s.ex) + "," + Lf(s.ey) +
                           ",0.0");
    m_graphic = GraphicFromMacro(macro);
    return m_graphic != nullptr;
}
