// Derived apertures: scaled, sized, grown, undersized, stretched, envelope and flattened copies,
// and the size difference of two apertures.

#include <algorithm>
#include <cmath>
#include <memory>

#include "apertures/ApPorts.h"
#include "apertures/ApShapes.h"
#include "apertures/ApShapesImpl.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "libs/polygon/ZandroPoly.h"

using namespace apshape;

namespace {

// Derives new apertures from an existing one and measures how far two apertures differ in size.
// Scale and ScaleUniform change the object itself; the copy methods keep the source's dimensions
// and return a new aperture for the caller to delete, or null when there is no usable result. A
// copy takes one of two paths: if the shape's own parameters can express the result, a clone or a
// new shape gets new numbers; otherwise the outline polygons are reshaped and become a custom
// aperture through the list from DesignList(). Shape classes override the base rules where
// corners, insets, rings or spokes need their own arithmetic. Cached graphics and outlines depend
// on size and rotation, so code that changes those fields directly must also drop the caches.
bool Positive(long long v) { return v > 0; }

// A copy with another width and height; null when either is not positive.
CAperture* ResizedClone(const CAperture& src, long long w, long long h)
{
    // The sides are tested before cloning, so the null return has nothing to free. They arrive as
    // long long so that a caller's subtraction cannot wrap before this test sees it.
    if (!Positive(w) || !Positive(h))
        return nullptr;
    CAperture* c = src.Clone();
    c->SetSize(ClampInt(w), ClampInt(h));
    return c;
}

// Shrinks by e and grows back by e (rounding convex corners); null when nothing remains.
CZandroPolyList* RoundCorners(const CZandroPolyList* p, int e)
{
    // A positive amount moves the edges inward and a negative one outward. Parts too thin to
    // survive the inward step do not come back in the outward one, so the result can have fewer
    // polygons than the input.
    CZandroPolyList* shrunk = SizePolygons(p, e);
    if (!shrunk || PolygonsEmpty(shrunk)) {
        FreePolygons(shrunk);
        return nullptr;
    }
    CZandroPolyList* back = SizePolygons(shrunk, -e);
    // The intermediate list belongs to this function and is freed on every path. The input p stays
    // with the caller, who must also free the returned list.
    FreePolygons(shrunk);
    if (!back || PolygonsEmpty(back)) {
        FreePolygons(back);
        return nullptr;
    }
    return back;
}

CAperture* PolygonsToCustom(CZandroPolyList* polys, const std::string& name)
{
    if (PolygonsEmpty(polys))
        return nullptr;
    // The polygons are only read here; the caller still owns polys and frees it after this call,
    // whether or not an aperture came back.
    return AperturePolygons().PolyListToCustomAp(*polys, DesignList(), name, TPt<int>(0, 0));
}

// The sides of an undersized copy in its own axes for a relative direction; false for an
// oblique direction (the caller falls back to the base rule).
bool AxisAmounts(int rotation, int direction, int dx, int dy, int& ax, int& ay)
{
    // Angles are in thousandths of a degree, so 90000 is a quarter turn. At 0 or 180000 the copy's
    // width lies along the direction and takes dx; at 90000 or 270000 the two swap, so dx 10 and
    // dy 4 give ax 4 and ay 10. On a false return ax and ay are left unset and must not be read.
    int rel = RelativeAngle(rotation, direction);
    if (rel == 0 || rel == 180000) {
        ax = dx;
        ay = dy;
        return true;
    }
    if (rel == 90000 || rel == 270000) {
        ax = dy;
        ay = dx;
        return true;
    }
    return false;
}

}  // namespace

// ---- in place ---------------------------------------------------------------------------------------------

void CAperture::Scale(double fx, double fy)
{
    // The factors act on the shape's own width and height, whatever its rotation, and a negative
    // product stops at 0. The cached span, graphic and outlines describe the old size, so all
    // three are discarded.
    m_width = std::max(Round(m_width * fx), 0);
    m_height = std::max(Round(m_height * fy), 0);
    m_maxSpan = -1;
    FreeGraphic();
    DropOutlines();
}

void CAperture::ScaleUniform(double f) { Scale(f, f); }

void CApRectangle::ScaleUniform(double f)
{
    Scale(f, f);
    // Scale has already run, so m_width and m_height are the new sides here and the corner is held
    // to half of the shorter one. A 100 by 40 rectangle with corner 20, scaled by 0.5, becomes 50
    // by 20 with corner 10, exactly at that limit.
    m_cornerSize = std::min(Round(m_cornerSize * f), std::min(m_width, m_height) / 2);
}

void CApOctagon::ScaleUniform(double f)
{
    Scale(f, f);
    // Scale changes just the width and height, so the inset has to follow with the same factor or
    // the slanted sides would change their proportion to the whole.
    m_inset = Round(m_inset * f);
}

void CApHexagon::ScaleUniform(double f)
{
    Scale(f, f);
    m_inset = Round(m_inset * f);
}

void CApDonut::ScaleUniform(double f)
{
    Scale(f, f);
    // The hole and the ring width are stored separately, and both are scaled so that they stay in
    // step with the outer size.
    m_innerSize = Round(m_innerSize * f);
    m_ringWidth = Round(m_ringWidth * f);
}

void CApMoire::ScaleUniform(double f)
{
    Scale(f, f);
    // Each dimension is rounded on its own, so after scaling the sums of rings and gaps can differ
    // by a unit or so from the scaled total.
    m_ringThickness = Round(m_ringThickness * f);
    m_gap = Round(m_gap * f);
    m_crosshairThickness = Round(m_crosshairThickness * f);
    m_crosshairLength = Round(m_crosshairLength * f);
}

void CApThermal::ScaleUniform(double f)
{
    Scale(f, f);
    m_ringWidth = Round(m_ringWidth * f);
    m_spokeWidth = Round(m_spokeWidth * f);
}

// ---- conversions to custom apertures ----------------------------------------------------------------------

namespace {

CAperture* CustomFromGraphic(CGraphic* g, const std::string& name, int type)
{
    // Takes ownership of g: it is deleted on the failure path and again after the list has been
    // searched or extended. Callers must not touch g after this call.
    CApertureList* list = DesignList();
    if (!g || !list) {
        delete g;
        return nullptr;
    }
    int index = list->FindOrAddCustomAp(*g, name, true);
    delete g;
    // A negative index means the list gave no entry for the graphic, so there is nothing for a
    // custom aperture to refer to.
    if (index < 0)
        return nullptr;
    return new CApCustom(index, type, list, 0, false);
}

}  // namespace

CAperture* CAperture::FlattenToCustom()
{
    CApertureList* list = DesignList();
    // ExposedOutline hands over a list that this method must free, unlike GetOutline, whose result
    // the other methods here use without freeing.
    CZandroPolyList* polys = ExposedOutline(*this);
    if (PolygonsEmpty(polys)) {
        FreePolygons(polys);
        Assume(__LINE__);
        return nullptr;
    }
    // The graphic is built before the polygons are freed because it is made from them. Without a
    // design list g stays null, and CustomFromGraphic turns that into a null result.
    CGraphic* g = list ? AperturePolygons().PolyListToCustomGraphic(*polys, *list) : nullptr;
    FreePolygons(polys);
    return CustomFromGraphic(g, GetName() + "_flattened", m_type);
}

CAperture* CAperture::ScaleToCustom(double fx, double fy)
{
    CApertureList* list = DesignList();
    // The outline is borrowed from this aperture, so it is neither changed nor freed. The scaling
    // is done on the points of the new graphic instead.
    CZandroPolyList* outline = GetOutline();
    if (PolygonsEmpty(outline) || !list)
        return nullptr;
    CGraphic* g = AperturePolygons().PolyListToCustomGraphic(*outline, *list);
    if (!g)
        return nullptr;
    for (tagADPRIM* p = g->Head(); p; p = p->next) {
        // Polygon primitives are the ones that hold a pts array, so the type must be checked
        // before the cast.
        if (p->type != ADP_POLYGON)
            continue;
        for (ADPoint& pt : static_cast<tagADPOLYGON*>(p)->pts) {
            // Points are scaled about the origin, so the shape keeps its place around it: with
            // factors 1.2 and 0.5 the point (-50, 20) moves to (-60, 10).
            pt.x = Round(pt.x * fx);
            pt.y = Round(pt.y * fy);
        }
    }
    // The points were moved directly, so the graphic's stored size has to be recomputed before the
    // graphic is handed to the list.
    g->UpdateSize();
    return CustomFromGraphic(g, GetName() + "_scaled", m_type);
}

CAperture* CAperture::SizeToCustom(int dx, int dy)
{
    CGraphic* g = GetGraphic(true, false);
    // The width and height are divisors below, so a graphic with a zero side is refused. The
    // graphic is not deleted here, since it is used as the aperture's own.
    if (!g || g->width == 0 || g->height == 0)
        return nullptr;
    double gw = g->width, gh = g->height;
    // Turns amounts into factors: a graphic 200 wide with dx 20 is scaled by 220 / 200 = 1.1.
    // Details inside the shape stretch in the same proportion rather than by a fixed distance.
    return ScaleToCustom((gw + dx) / gw, (gh + dy) / gh);
}

CAperture* CAperture::UndersizeByPolygons(int amount, const PasteRoundingOptions* opts)
{
    // The amount is the total taken off a dimension, so each edge moves in by half. The division
    // is in integers: an amount of 25 moves each edge by 12 and narrows the shape by 24.
    CZandroPolyList* shrunk = SizePolygons(GetOutline(), amount / 2);
    if (!shrunk || PolygonsEmpty(shrunk)) {
        FreePolygons(shrunk);
        return nullptr;
    }
    int e = ApertureCornerSize(opts, *this);
    // Rounding runs only when it is switched on and the corner size is above 30; smaller corners
    // are left as they are. If the shape vanishes during rounding, the whole undersize fails with
    // null.
    if (opts && opts->roundingOn && e > 30) {
        CZandroPolyList* rounded = RoundCorners(shrunk, e);
        FreePolygons(shrunk);
        if (!rounded)
            return nullptr;
        // The old list has been freed, so shrunk now owns the rounded one and the single free at
        // the end covers both cases.
        shrunk = rounded;
    }
    CAperture* result = PolygonsToCustom(shrunk, GetName() + "Under" + Dec(amount));
    FreePolygons(shrunk);
    return result;
}

// ---- sized copies -----------------------------------------------------------------------------------------

CAperture* CAperture::BaseSizedCopy(int dx, int dy)
{
    // At an angle that is not a quarter turn, x and y growth cannot be written as a change of the
    // shape's own width and height, so the copy becomes a custom aperture. Callers that cast the
    // result must rule this case out first.
    if (GetRotation() % 90000 != 0)
        return SizeToCustom(dx, dy);
    // dx and dy are given in the placed directions. At a quarter turn the own width lies along y,
    // so a 100 by 40 shape with dx 10 and dy 0 becomes 100 by 50, which is 10 wider as placed.
    if (dx != dy && (GetRotation() == 90000 || GetRotation() == 270000))
        std::swap(dx, dy);
    CAperture* c = Clone();
    // The sum is formed in long long and clamped, so it cannot overflow an int. A side that would
    // go negative stops at 0 instead of making the method return null.
    c->m_width = std::max(ClampInt(static_cast<long long>(m_width) + dx), 0);
    c->m_height = std::max(ClampInt(static_cast<long long>(m_height) + dy), 0);
    c->m_maxSpan = -1;
    return c;
}

CAperture* CAperture::SizedCopy(int dx, int dy) { return BaseSizedCopy(dx, dy); }

CAperture* CApRound::SizedCopy(int dx, int dy)
{
    if (dx == dy)
        return BaseSizedCopy(dx, dy);
    if (m_width == 0)
        return nullptr;
    // Unequal amounts go through ScaledCopy, which returns an ellipse: a circle of 100 with dx 20
    // and dy 0 gets factors 1.2 and 1 and becomes 120 by 100. The zero width test above protects
    // the division.
    return ScaledCopy((m_width + static_cast<double>(dx)) / m_width, (m_height + static_cast<double>(dy)) / m_height);
}

CAperture* CApSquare::SizedCopy(int dx, int dy)
{
    CAperture* c = BaseSizedCopy(dx, dy);
    // The shape type is tested because BaseSizedCopy may have returned a custom aperture, which
    // must pass through unchanged.
    if (c && c->GetShapeType() == ApShapeSquare && c->GetWidth() != c->GetHeight()) {
        CAperture* r = new CApRectangle(c->GetWidth(), c->GetHeight(), AP_CORNER_PLAIN, 0, 0, m_type, 0, false);
        delete c;
        return r;
    }
    return c;
}

CAperture* CApEllipse::SizedCopy(int dx, int dy)
{
    CAperture* c = BaseSizedCopy(dx, dy);
    // The reverse of what a circle does: once the sides are equal the ellipse is replaced by a
    // true round, which needs no rotation. A custom aperture fails the type test and is returned
    // as it is.
    if (c && c->GetShapeType() == ApShapeEllipse && c->GetWidth() == c->GetHeight()) {
        CAperture* r = new CApRound(c->GetWidth(), m_type);
        delete c;
        return r;
    }
    return c;
}

CAperture* CApRectangle::SizedCopy(int dx, int dy)
{
    // With unequal amounts a treated corner would no longer have equal legs, so such a rectangle
    // goes to polygons. Ruling out oblique rotations here also guarantees that BaseSizedCopy
    // returns a clone, which the cast below relies on.
    if (m_rotation % 90000 != 0 || (dx != dy && m_cornerMask != 0))
        return SizeToCustom(dx, dy);
    CAperture* c = BaseSizedCopy(dx, dy);
    if (c && HasTreatedCorners()) {
        auto* r = static_cast<CApRectangle*>(c);
        int m = std::min(m_width, m_height), m2 = std::min(r->m_width, r->m_height);
        // The corner keeps its proportion to the shorter side: 100 by 40 with corner 10, sized by
        // 20 both ways, is 120 by 60 with corner 60 / 40 * 10 = 15, under the limit of 30. A zero
        // shorter side gives corner 0 instead of a division by zero.
        int size = m > 0 ? Round(static_cast<double>(m2) / m * m_cornerSize) : 0;
        r->m_cornerSize = std::min(size, m2 / 2);
    }
    return c;
}

CAperture* CApOctagon::SizedCopy(int dx, int dy)
{
    if (m_rotation % 90000 != 0 || dx != dy)
        return SizeToCustom(dx, dy);
    // The cast holds because the guard above leaves only quarter turns, for which BaseSizedCopy
    // clones this octagon. The inset moves by half the amount, so dx 20 adds 10.
    auto* c = static_cast<CApOctagon*>(BaseSizedCopy(dx, dy));
    if (c)
        c->m_inset = m_inset + Round(dx / 2.0);
    return c;
}

CAperture* CApHexagon::SizedCopy(int dx, int dy)
{
    // The test is for half turns, not quarter turns, so a hexagon at 90000 becomes a custom
    // aperture. What passes is also a multiple of 90000, which keeps the cast below valid.
    if (m_rotation % 180000 != 0 || dx != dy)
        return SizeToCustom(dx, dy);
    auto* c = static_cast<CApHexagon*>(BaseSizedCopy(dx, dy));
    if (c)
        c->m_inset = m_inset + Round(dx / 2.0);
    return c;
}

CAperture* CApMoire::SizedCopy(int dx, int dy)
{
    if (dx != dy)
        return SizeToCustom(dx, dy);
    if (m_width == 0)
        return nullptr;
    CAperture* c = Clone();
    // Rings, gaps and crosshairs all scale by the width's ratio, so a width of 200 with dx 20
    // enlarges everything by 1.1. Unequal amounts cannot be expressed this way and were sent to
    // polygons above.
    c->ScaleUniform((m_width + static_cast<double>(dx)) / m_width);
    return c;
}

// Thermals and donuts go through polygons even for equal amounts, so ring, hole and spokes are
// scaled along with the outer size.
CAperture* CApThermal::SizedCopy(int dx, int dy) { return SizeToCustom(dx, dy); }
CAperture* CApDonut::SizedCopy(int dx, int dy) { return SizeToCustom(dx, dy); }

// ---- scaled copies ----------------------------------------------------------------------------------------

CAperture* CAperture::BaseScaledCopy(double fx, double fy)
{
    // The factors are compared exactly, so callers that want the native shape must pass the same
    // value twice. Any rotation sends the copy to polygons, even with equal factors.
    if (GetRotation() == 0 && fx == fy) {
        CAperture* c = Clone();
        c->ScaleUniform(fx);
        return c;
    }
    return ScaleToCustom(fx, fy);
}

CAperture* CAperture::ScaledCopy(double fx, double fy) { return BaseScaledCopy(fx, fy); }

CAperture* CApRound::ScaledCopy(double fx, double fy)
{
    CAperture* c = Clone();
    if (fx != fy) {
        // The clone serves only to obtain sides that are rounded and floored at 0 in the same way
        // as elsewhere; the ellipse is built from them and the clone is deleted. Rotation is not
        // looked at, as turning a circle changes nothing.
        c->Scale(fx, fy);
        CAperture* e = new CApEllipse(c->GetWidth(), c->GetHeight(), m_type);
        delete c;
        return e;
    }
    c->ScaleUniform(fx);
    return c;
}

CAperture* CApSquare::ScaledCopy(double fx, double fy)
{
    // Unequal factors on a turned square would skew it into something no rectangle can describe,
    // so a rotated square is scaled as polygons.
    if (m_rotation != 0)
        return ScaleToCustom(fx, fy);
    CAperture* c = Clone();
    if (fx != fy) {
        c->Scale(fx, fy);
        CAperture* r = new CApRectangle(c->GetWidth(), c->GetHeight(), AP_CORNER_PLAIN, 0, 0, m_type, 0, false);
        delete c;
        return r;
    }
    c->ScaleUniform(fx);
    return c;
}

CAperture* CApRectangle::ScaledCopy(double fx, double fy)
{
    // Scale leaves the corner size alone, so only an unturned rectangle with an empty corner mask
    // may take the clone path.
    if (m_rotation != 0 || m_cornerMask != 0)
        return ScaleToCustom(fx, fy);
    CAperture* c = Clone();
    c->Scale(fx, fy);
    return c;
}

CAperture* CApOblong::ScaledCopy(double fx, double fy)
{
    // Unequal factors would turn the round ends into elliptical ones, which an oblong cannot hold.
    // Equal factors act alike in every direction, so rotation does not matter here.
    if (fx != fy)
        return ScaleToCustom(fx, fy);
    CAperture* c = Clone();
    c->ScaleUniform(fx);
    return c;
}

// Unequal factors stretch an octagon or hexagon out of its regular form.
#define PX_INSET_SCALED_COPY(cls)                                                                                      \
    CAperture* cls::ScaledCopy(double fx, double fy)                                                                   \
    {                                                                                                                  \
        if (m_rotation != 0)                                                                                           \
            return ScaleToCustom(fx, fy);                                                                              \
        auto* c = static_cast<cls*>(Clone());                                                                          \
        c->Scale(fx, fy);                                                                                              \
        c->m_inset = Round(m_inset * fx);                                                                              \
        if (fx != fy)                                                                                                  \
            c->m_regular = false;                                                                                      \
        return c;                                                                                                      \
    }
// The inset follows fx alone, so an inset of 30 with fx 0.5 becomes 15 whatever fy is. Equal
// factors leave m_regular as the clone had it.
PX_INSET_SCALED_COPY(CApOctagon)
PX_INSET_SCALED_COPY(CApHexagon)
#undef PX_INSET_SCALED_COPY

CAperture* CApDiamond::ScaledCopy(double fx, double fy)
{
    // Stretching an unturned diamond along its own axes gives another diamond, so changing width
    // and height is enough. The same reasoning serves the triangle and the ellipse below.
    if (m_rotation != 0)
        return ScaleToCustom(fx, fy);
    CAperture* c = Clone();
    c->Scale(fx, fy);
    return c;
}

CAperture* CApTriangle::ScaledCopy(double fx, double fy)
{
    if (m_rotation != 0)
        return ScaleToCustom(fx, fy);
    CAperture* c = Clone();
    c->Scale(fx, fy);
    return c;
}

CAperture* CApEllipse::ScaledCopy(double fx, double fy)
{
    if (m_rotation != 0)
        return ScaleToCustom(fx, fy);
    CAperture* c = Clone();
    // Unlike SizedCopy, this keeps the ellipse type even when the new sides come out equal.
    c->Scale(fx, fy);
    return c;
}

CAperture* CApDonut::ScaledCopy(double fx, double fy)
{
    // For a round outer shape the rotation is ignored when the factors are equal; other turned
    // donuts go to polygons.
    if (fx != fy || (m_rotation != 0 && m_outerShape != ApShapeRound))
        return ScaleToCustom(fx, fy);
    CAperture* c = Clone();
    c->ScaleUniform(fx);
    return c;
}

// ---- grown copies -----------------------------------------------------------------------------------------

namespace {

template <class T>
CAperture* GrowBoth(const T& src, int amount)
{
    // The amount is added once to the full width and height, so each side moves out by half of it;
    // a negative amount shrinks the shape. Both sums are checked before the copy is allocated, and
    // the copy constructor carries over the remaining fields such as rotation.
    long long w = static_cast<long long>(src.GetWidth()) + amount;
    long long h = static_cast<long long>(src.GetHeight()) + amount;
    if (!Positive(w) || !Positive(h))
        return nullptr;
    auto* c = new T(src);
    c->SetSize(ClampInt(w), ClampInt(h));
    return c;
}

}  // namespace

CAperture* CApSquare::GrownCopy(int amount) { return GrowBoth(*this, amount); }
CAperture* CApButterFly::GrownCopy(int amount) { return GrowBoth(*this, amount); }
CAperture* CApOblong::GrownCopy(int amount) { return GrowBoth(*this, amount); }
CAperture* CApDiamond::GrownCopy(int amount) { return GrowBoth(*this, amount); }
CAperture* CApTriangle::GrownCopy(int amount) { return GrowBoth(*this, amount); }
CAperture* CApBullet::GrownCopy(int amount) { return GrowBoth(*this, amount); }
CAperture* CApEllipse::GrownCopy(int amount) { return GrowBoth(*this, amount); }

CAperture* CApRound::GrownCopy(int amount)
{
    long long w = static_cast<long long>(m_width) + amount;
    if (!Positive(w))
        return nullptr;
    return new CApRound(ClampInt(w), m_type);
}

// The outline grows by half the amount on every side, so a rounded corner's radius (a chamfer's
// leg likewise) grows by half the amount, within the new rectangle's half side.
CAperture* CApRectangle::GrownCopy(int amount)
{
    long long w = static_cast<long long>(m_width) + amount, h = static_cast<long long>(m_height) + amount;
    if (!Positive(w) || !Positive(h))
        return nullptr;
    int size = 0;
    if (HasTreatedCorners()) {
        // For 100 by 60 with corner 10, an amount of 40 gives 140 by 100 with corner 30, below the
        // limit of 50. An amount of -30 gives 70 by 30 and a corner of -5, which is raised to 0.
        long long s = m_cornerSize + amount / 2;
        size = static_cast<int>(std::clamp<long long>(s, 0, std::min(w, h) / 2));
    }
    int kind = m_cornerKind;
    uint32_t mask = m_cornerMask;
    // A corner that shrank to nothing is stored as plain with an empty mask, so the new rectangle
    // does not claim treated corners of size 0.
    if (size == 0 && HasTreatedCorners()) {
        kind = AP_CORNER_PLAIN;
        mask = 0;
    }
    return new CApRectangle(ClampInt(w), ClampInt(h), kind, mask, size, m_type, m_rotation, m_mirror);
}

// An octagon or hexagon: a regular one stays regular; an irregular one's inset grows with its larger
// side, and never to 0, which would ask for the regular shape.
#define PX_INSET_GROWN_COPY(cls)                                                                                       \
    CAperture* cls::GrownCopy(int amount)                                                                              \
    {                                                                                                                  \
        long long w = static_cast<long long>(m_width) + amount, h = static_cast<long long>(m_height) + amount;         \
        if (!Positive(w) || !Positive(h))                                                                              \
            return nullptr;                                                                                            \
        int inset = 0;                                                                                                 \
        if (!m_regular) {                                                                                              \
            double M = std::max(m_width, m_height);                                                                    \
            inset = Round(m_inset * (amount + M) / M);                                                                 \
            if (inset == 0)                                                                                            \
                inset = 1;                                                                                             \
        }                                                                                                              \
        return new cls(ClampInt(w), ClampInt(h), inset, m_type, m_rotation, m_mirror);                                 \
    }
// For a 100 by 80 irregular octagon with inset 20, an amount of 50 gives 20 * 150 / 100 = 30. For
// a regular one the constructor receives inset 0.
PX_INSET_GROWN_COPY(CApOctagon)
PX_INSET_GROWN_COPY(CApHexagon)
#undef PX_INSET_GROWN_COPY

CAperture* CApMoire::GrownCopy(int amount)
{
    if (m_width == 0)
        return nullptr;
    double k = (m_width + static_cast<double>(amount)) / m_width;
    int t = static_cast<int>(std::trunc(m_ringThickness * k));
    // The gap gives up what the ring gains, so the distance from ring to ring stays the same. With
    // width 100, amount 50, thickness 10 and gap 8, the ring becomes 15 and the gap 3. An amount
    // of 100 would need a gap of -2, so it returns null. The crosshair length is passed on
    // unscaled.
    int g = m_ringThickness + m_gap - t;
    int ct = static_cast<int>(std::trunc(m_crosshairThickness * k));
    if (t <= 0 || g <= 0 || ct <= 0)
        return nullptr;
    return new CApMoire(m_rings, t, g, ct, m_crosshairLength, m_type, m_rotation, m_mirror);
}

CAperture* CApDonut::GrownCopy(int amount)
{
    long long w = static_cast<long long>(m_width) + amount;
    // The ring grows on both edges: the hole narrows by what the outer size gains. A 100 donut
    // with a 60 hole grown by 10 is 110 with a 50 hole, while -20 gives 80 and 80, no ring at all,
    // hence null.
    long long inner = static_cast<long long>(m_innerSize) - amount;
    if (inner >= w)
        return nullptr;
    if (!Positive(w))
        return nullptr;
    if (inner > 0)
        return new CApDonut(ClampInt(w), ClampInt(inner), m_outerShape, m_type, m_rotation, m_mirror);
    // The hole has closed, so the result is a solid of the outer shape. Only the rectangle and
    // oblong have a separate height, so only those cases check it.
    long long h = static_cast<long long>(m_height) + amount;
    int W = ClampInt(w);
    switch (m_outerShape) {
    case ApShapeSquare:
        return new CApSquare(W, m_type, m_rotation, m_mirror);
    case ApShapeRectangle:
        if (!Positive(h))
            return nullptr;
        return new CApRectangle(W, ClampInt(h), AP_CORNER_PLAIN, 0, 0, m_type, m_rotation, m_mirror);
    case ApShapeOblong:
        if (!Positive(h))
            return nullptr;
        return new CApOblong(W, ClampInt(h), m_type, m_rotation, m_mirror);
    case ApShapeOctagon:
        return new CApOctagon(W, W, 0, m_type, m_rotation, m_mirror);
    case ApShapeHexagon:
        return new CApHexagon(W, W, 0, m_type, m_rotation, m_mirror);
    default:
        return new CApRound(W, m_type);
    }
}

CAperture* CApThermal::GrownCopy(int amount)
{
    long long w = static_cast<long long>(m_width) + amount, h = static_cast<long long>(m_height) + amount;
    if (!Positive(w) || !Positive(h))
        return nullptr;
    if (IsRectOrOblongOuter()) {
        double oldL = std::max(m_width, m_height);
        // Ring and spoke follow the ratio of the longer sides: 200 by 100 grown by 50 gives 1.25,
        // so ring 20 becomes 25 and spoke 10 becomes 12 after truncation. A source with no size
        // gets ratio 0, which makes the ring 0 and ends in null below.
        double k = oldL > 0 ? std::max(w, h) / oldL : 0.0;
        int ring = static_cast<int>(std::trunc(m_ringWidth * k));
        int spoke = static_cast<int>(std::trunc(m_spokeWidth * k));
        if (ring == 0 || spoke == 0)
            return nullptr;
        return new CApThermal(ClampInt(w), ClampInt(h), ring, m_outerShape, m_style, m_spokeCount, spoke, m_spokeAngle,
                              m_cornerMask, Round(m_cornerSize * k), m_type, m_rotation, m_mirror);
    }
    if (m_width == 0)
        return nullptr;
    // For the other outer shapes the width alone sets the ratio, and this constructor takes a
    // single size.
    double k = static_cast<double>(w) / m_width;
    int ring = static_cast<int>(std::trunc(m_ringWidth * k));
    int spoke = static_cast<int>(std::trunc(m_spokeWidth * k));
    if (ring == 0 || spoke == 0)
        return nullptr;
    return new CApThermal(ClampInt(w), ring, m_style, m_outerShape, m_innerShape == ApShapeSquare, m_spokeCount, spoke,
                          m_spokeAngle, m_cornerMask, Round(m_cornerSize * k), m_type, m_rotation, m_mirror);
}

// ---- undersized copies ------------------------------------------------------------------------------------

CAperture* CAperture::BaseUndersizedCopy(int amount, const PasteRoundingOptions* opts)
{
    // Rounding cannot be applied to an arbitrary shape's parameters, so it forces the polygon path
    // and a custom result. Without it the clone keeps its own shape type.
    if (opts && opts->roundingOn)
        return UndersizeByPolygons(amount, opts);
    long long w = static_cast<long long>(m_width) - amount, h = static_cast<long long>(m_height) - amount;
    if (!Positive(w) || !Positive(h))
        return nullptr;
    CAperture* c = Clone();
    c->SetSize(ClampInt(w), ClampInt(h));
    return c;
}

CAperture* CAperture::UndersizedCopy(int amount, const PasteRoundingOptions* opts)
{
    return BaseUndersizedCopy(amount, opts);
}

CAperture* CApRound::UndersizedCopy(int amount, const PasteRoundingOptions*)
{
    // Passing null for the options keeps the base rule off the polygon path, so a round remains a
    // round even when rounding is switched on. The oblong does the same.
    return BaseUndersizedCopy(amount, nullptr);
}

CAperture* CApOblong::UndersizedCopy(int amount, const PasteRoundingOptions*)
{
    return BaseUndersizedCopy(amount, nullptr);
}

CAperture* CApSquare::UndersizedCopy(int amount, const PasteRoundingOptions* opts)
{
    if (!opts || !opts->roundingOn)
        return BaseUndersizedCopy(amount, nullptr);
    long long s = static_cast<long long>(m_width) - amount;
    if (!Positive(s))
        return nullptr;
    int side = ClampInt(s);
    // A square cannot hold rounded corners, so the result is a rectangle with equal sides. It gets
    // type ApTypeSMT instead of the source's type, whereas the unrounded path clones and keeps it.
    return new CApRectangle(side, side, AP_CORNER_ROUNDED, 15, CornerSize(opts, side), ApTypeSMT, m_rotation, m_mirror);
}

CAperture* CApRectangle::UndersizedCopy(int amount, const PasteRoundingOptions* opts)
{
    long long w = static_cast<long long>(m_width) - amount, h = static_cast<long long>(m_height) - amount;
    if (!Positive(w) || !Positive(h))
        return nullptr;
    bool rounding = opts && opts->roundingOn;
    if (!rounding && !HasTreatedCorners())
        return BaseUndersizedCopy(amount, nullptr);
    auto* c = static_cast<CApRectangle*>(Clone());
    c->SetSize(ClampInt(w), ClampInt(h));
    int m2 = static_cast<int>(std::min(w, h));
    if (rounding) {
        // Rounding replaces whatever corner treatment the clone had, and the radius may not exceed
        // half the shorter side.
        c->SetCorners(AP_CORNER_ROUNDED, 15, std::min(CornerSize(opts, m2), m2 / 2));
    } else {
        // The smaller of the two ratios is used so that the corner shrinks at least as much as
        // either side. For 100 by 60 with corner 20 and amount 20, the sides are 80 and 40, the
        // ratio is 40 / 60 and the corner truncates to 13.
        double k = std::min(static_cast<double>(w) / m_width, static_cast<double>(h) / m_height);
        c->m_cornerSize = std::min(static_cast<int>(std::trunc(k * m_cornerSize)), m2 / 2);
    }
    return c;
}

CAperture* CApOctagon::UndersizedCopy(int amount, const PasteRoundingOptions* opts)
{
    // Polygons are used even without rounding, because subtracting from width and height would not
    // move slanted edges inward by the same distance as the others. Hexagon, diamond, triangle and
    // moire follow this rule too.
    return UndersizeByPolygons(amount, opts);
}
CAperture* CApHexagon::UndersizedCopy(int amount, const PasteRoundingOptions* opts)
{
    return UndersizeByPolygons(amount, opts);
}
CAperture* CApDiamond::UndersizedCopy(int amount, const PasteRoundingOptions* opts)
{
    return UndersizeByPolygons(amount, opts);
}
CAperture* CApTriangle::UndersizedCopy(int amount, const PasteRoundingOptions* opts)
{
    return UndersizeByPolygons(amount, opts);
}
CAperture* CApMoire::UndersizedCopy(int amount, const PasteRoundingOptions* opts)
{
    return UndersizeByPolygons(amount, opts);
}

CAperture* CApBullet::UndersizedCopy(int amount, const PasteRoundingOptions* opts)
{
    long long w = static_cast<long long>(m_width) - amount, h = static_cast<long long>(m_height) - amount;
    if (!Positive(w) || !Positive(h))
        return nullptr;
    // The clone is used only while the reduced width is at least twice the reduced height: 100 by
    // 40 less 25 is 75 by 15 and is cloned, but 100 by 60 less 10 is 90 by 50 and goes through
    // polygons.
    if (w < 2 * h || (opts && opts->roundingOn))
        return UndersizeByPolygons(amount, opts);
    CAperture* c = Clone();
    c->SetSize(ClampInt(w), ClampInt(h));
    return c;
}

CAperture* CApThermal::UndersizedCopy(int amount, const PasteRoundingOptions*)
{
    long long w = static_cast<long long>(m_width) - amount, h = static_cast<long long>(m_height) - amount;
    long long ring = static_cast<long long>(m_ringWidth) - amount;
    if (!Positive(w) || !Positive(h) || !Positive(ring))
        return nullptr;
    auto* c = static_cast<CApThermal*>(Clone());
    c->SetSize(ClampInt(w), ClampInt(h));
    c->m_ringWidth = ClampInt(ring);
    // The spoke width moves the opposite way from the ring: with amount 10, a ring of 30 becomes
    // 20 while a spoke width of 10 becomes 20. A ring that would reach 0 has already returned
    // null.
    c->m_spokeWidth = ClampInt(static_cast<long long>(m_spokeWidth) + amount);
    return c;
}

// Growing by the negative amount trims the ring on both edges: 100 with a 60 hole, undersized by
// 10, is 90 with a 70 hole. Once the hole meets the outer size the result is null.
CAperture* CApDonut::UndersizedCopy(int amount, const PasteRoundingOptions*) { return GrownCopy(-amount); }

// ---- undersized copies along a direction ------------------------------------------------------------------

CAperture* CAperture::BaseUndersizedCopyXY(int direction, int dx, int dy, const PasteRoundingOptions* opts)
{
    // Equal amounts do not depend on the direction, so the shape's own UndersizedCopy decides.
    if (dx == dy)
        return UndersizedCopy(dx, opts);
    std::unique_ptr<CAperture> clone(Clone());
    int d = RelativeAngle(GetRotation(), direction);
    // The clone is turned to its angle relative to the direction, so that dx and dy fall on the x
    // and y axes. Its caches must go first, or the extents below could be those of the old angle.
    clone->ReleaseCaches();
    clone->m_rotation = d;
    TRct<int> box = clone->GetOutlineExtents();
    double W = box.x2 - static_cast<double>(box.x1), H = box.y2 - static_cast<double>(box.y1);
    // At least one unit must remain both ways; this also keeps the two divisors usable for
    // non-negative amounts. The clone is held by a unique_ptr, so this early return frees it.
    if (W - dx < 1 || H - dy < 1)
        return nullptr;
    CAperture* result = clone->ScaledCopy((W - dx) / W, (H - dy) / H);
    clone.reset();
    if (!result)
        return nullptr;
    // Only the turn relative to the direction was present during scaling, so the remaining turn is
    // added now: for a source at 45000 and d of 30000 it is 15000. The caches are released again
    // because the outline read for rounding must show the final angle.
    result->m_rotation = GetRotation() - d;
    result->ReleaseCaches();
    int e = ApertureCornerSize(opts, *this);
    if (opts && opts->roundingOn && e > 30) {
        CZandroPolyList* rounded = RoundCorners(result->GetOutline(), e);
        // If rounding leaves nothing or no custom aperture can be made, the unrounded result is
        // kept, whereas UndersizeByPolygons returns null when rounding leaves nothing.
        if (rounded) {
            CAperture* custom = PolygonsToCustom(rounded, GetName() + "Under" + Dec(dx) + Dec(dy));
            FreePolygons(rounded);
            if (custom) {
                delete result;
                result = custom;
            }
        }
    }
    return result;
}

CAperture* CAperture::UndersizedCopyXY(int direction, int dx, int dy, const PasteRoundingOptions* opts)
{
    return BaseUndersizedCopyXY(direction, dx, dy, opts);
}

CAperture* CApOblong::UndersizedCopyXY(int direction, int dx, int dy, const PasteRoundingOptions* opts)
{
    int ax, ay;
    // Oblique directions must leave here, since ax and ay are then unset. On a quarter turn a 100
    // by 40 oblong with dx 10 and dy 4 loses 4 in width and 10 in height, giving 96 by 30.
    if (!AxisAmounts(m_rotation, direction, dx, dy, ax, ay))
        return BaseUndersizedCopyXY(direction, dx, dy, opts);
    if (dx == dy)
        return UndersizedCopy(dx, nullptr);
    return ResizedClone(*this, static_cast<long long>(m_width) - ax, static_cast<long long>(m_height) - ay);
}

CAperture* CApEllipse::UndersizedCopyXY(int direction, int dx, int dy, const PasteRoundingOptions* opts)
{
    int ax, ay;
    if (!AxisAmounts(m_rotation, direction, dx, dy, ax, ay))
        return BaseUndersizedCopyXY(direction, dx, dy, opts);
    if (dx == dy)
        return UndersizedCopy(dx, nullptr);
    return ResizedClone(*this, static_cast<long long>(m_width) - ax, static_cast<long long>(m_height) - ay);
}

CAperture* CApBullet::UndersizedCopyXY(int direction, int dx, int dy, const PasteRoundingOptions* opts)
{
    int ax, ay;
    // Rounding also goes to the base rule, which works on polygons, since a resized bullet could
    // not carry the rounded corners.
    if (!AxisAmounts(m_rotation, direction, dx, dy, ax, ay) || (opts && opts->roundingOn))
        return BaseUndersizedCopyXY(direction, dx, dy, opts);
    if (dx == dy)
        return UndersizedCopy(dx, opts);
    return ResizedClone(*this, static_cast<long long>(m_width) - ax, static_cast<long long>(m_height) - ay);
}

CAperture* CApRectangle::UndersizedCopyXY(int direction, int dx, int dy, const PasteRoundingOptions* opts)
{
    int ax, ay;
    if (!AxisAmounts(m_rotation, direction, dx, dy, ax, ay))
        return BaseUndersizedCopyXY(direction, dx, dy, opts);
    bool rounding = opts && opts->roundingOn;
    // Equal amounts with rounding stay in this method, which sets the corners itself.
    if (dx == dy && !rounding)
        return UndersizedCopy(dx, opts);
    long long w = static_cast<long long>(m_width) - ax, h = static_cast<long long>(m_height) - ay;
    if (!Positive(w) || !Positive(h))
        return nullptr;
    auto* c = static_cast<CApRectangle*>(Clone());
    c->SetSize(ClampInt(w), ClampInt(h));
    int m2 = static_cast<int>(std::min(w, h));
    if (rounding) {
        c->SetCorners(AP_CORNER_ROUNDED, 15, std::min(CornerSize(opts, m2), m2 / 2));
    } else if (HasTreatedCorners()) {
        double k = std::min(static_cast<double>(w) / m_width, static_cast<double>(h) / m_height);
        int size = std::min(static_cast<int>(std::trunc(k * m_cornerSize)), m2 / 2);
        // Truncation can bring a small corner to 0; the rectangle is then made plain with an empty
        // mask, as in GrownCopy. With 100 by 60, corner 20, ax 10 and ay 30, the ratio is 30 / 60
        // and the corner stays at 10.
        if (size == 0)
            c->SetCorners(AP_CORNER_PLAIN, 0, 0);
        else
            c->m_cornerSize = size;
    }
    return c;
}

CAperture* CApSquare::UndersizedCopyXY(int direction, int dx, int dy, const PasteRoundingOptions* opts)
{
    int ax, ay;
    if (!AxisAmounts(m_rotation, direction, dx, dy, ax, ay))
        return BaseUndersizedCopyXY(direction, dx, dy, opts);
    bool rounding = opts && opts->roundingOn;
    if (dx == dy && !rounding)
        return UndersizedCopy(dx, opts);
    long long w = static_cast<long long>(m_width) - ax, h = static_cast<long long>(m_height) - ay;
    if (!Positive(w) || !Positive(h))
        return nullptr;
    int kind = 0, size = 0;
    uint32_t mask = 0;
    // CornerTreatment receives kind, mask and size by reference and may set them from the options;
    // they start at 0 so that the constructor never gets unset values. The result is an ApTypeSMT
    // rectangle even when its sides are equal.
    CornerTreatment(opts, kind, mask, size, static_cast<int>(std::min(w, h)));
    return new CApRectangle(ClampInt(w), ClampInt(h), kind, mask, size, ApTypeSMT, m_rotation, m_mirror);
}

// ---- stretched and envelope copies ------------------------------------------------------------------------

CAperture* CAperture::StretchedCopy(int, bool) { return nullptr; }

CAperture* CApRectangle::StretchedCopy(int amount, bool alongX)
{
    // Each end moves out by the amount, so the chosen side changes by twice that: 100 by 40
    // stretched by 15 along x is 130 by 40. The direction is in the shape's own axes, not the
    // placed ones.
    long long w = m_width, h = m_height;
    (alongX ? w : h) += 2LL * amount;
    auto* c = static_cast<CApRectangle*>(ResizedClone(*this, w, h));
    if (c)
        c->ClampCornerSize(c->m_width, c->m_height);
    return c;
}

CAperture* CApSquare::StretchedCopy(int amount, bool alongX)
{
    long long w = m_width, h = m_width;
    (alongX ? w : h) += 2LL * amount;
    if (!Positive(w) || !Positive(h))
        return nullptr;
    return new CApRectangle(ClampInt(w), ClampInt(h), AP_CORNER_PLAIN, 0, 0, m_type, m_rotation, m_mirror);
}

CAperture* CAperture::EnvelopeCopy(int amount)
{
    CAperture* c = Clone();
    // Unlike the grown copies there is no test for a positive size; the sums are only clamped to
    // the int range.
    c->SetSize(ClampInt(static_cast<long long>(m_width) + amount), ClampInt(static_cast<long long>(m_height) + amount));
    c->ReleaseCaches();
    return c;
}

namespace {

CAperture* SolidOf(int outer, int w, int h, int rotation, bool mirror, bool regularAllowed)
{
    switch (outer) {
    case ApShapeSquare:
        return new CApSquare(w, ApTypeThruHole, rotation, mirror);
    case ApShapeRectangle:
        return new CApRectangle(w, h, AP_CORNER_PLAIN, 0, 0, ApTypeThruHole, rotation, mirror);
    case ApShapeOblong:
        return new CApOblong(w, h, ApTypeThruHole, rotation, mirror);
    case ApShapeOctagon:
        // Octagons and hexagons are made regular, with the width used both ways and inset 0. When
        // the caller does not allow this, the break leads to the round at the end.
        if (regularAllowed)
            return new CApOctagon(w, w, 0, ApTypeThruHole, rotation, mirror);
        break;
    case ApShapeHexagon:
        if (regularAllowed)
            return new CApHexagon(w, w, 0, ApTypeThruHole, rotation, mirror);
        break;
    default:
        break;
    }
    return new CApRound(w, ApTypeThruHole);
}

}  // namespace

CAperture* CApButterFly::EnvelopeCopy(int amount)
{
    int w = ClampInt(static_cast<long long>(m_width) + amount);
    // A nonzero style is enclosed by a square that keeps the rotation; style 0 gets a circle, for
    // which rotation has no effect.
    if (m_style != 0)
        return new CApSquare(w, ApTypeThruHole, m_rotation, m_mirror);
    return new CApRound(w, ApTypeThruHole);
}

CAperture* CApDonut::EnvelopeCopy(int amount)
{
    return SolidOf(m_outerShape, ClampInt(static_cast<long long>(m_width) + amount),
                   ClampInt(static_cast<long long>(m_height) + amount), m_rotation, m_mirror, true);
}

CAperture* CApThermal::EnvelopeCopy(int amount)
{
    // The final false means that a thermal with an octagonal or hexagonal outer shape gets a round
    // envelope as wide as itself, where a donut would get the matching polygon shape.
    return SolidOf(m_outerShape, ClampInt(static_cast<long long>(m_width) + amount),
                   ClampInt(static_cast<long long>(m_height) + amount), m_rotation, m_mirror, false);
}

CAperture* CApMoire::EnvelopeCopy(int amount)
{
    // The circle is sized from the crosshair length, not from m_width, so an envelope of 10 on
    // crosshairs of 120 is 130 across.
    return new CApRound(ClampInt(static_cast<long long>(m_crosshairLength) + amount), ApTypeThruHole);
}

// ---- size difference --------------------------------------------------------------------------------------

int CAperture::SizeDifference(CAperture& other)
{
    CZandroPolyList* a = GetOutline();
    CZandroPolyList* b = other.GetOutline();
    if (PolygonsEmpty(a) || PolygonsEmpty(b))
        return 0;
    CZandroPoly* onA = nullptr;
    CZandroPoly* onB = nullptr;
    CZandroPt pa, pb;
    // The edge distance concerns one side only, so it is doubled to compare with the width
    // differences that the overrides return. The polygons and points reported by the call are
    // required arguments whose values are not used. A result of 0 can also mean that an outline
    // was empty.
    return 2 * CZandroPolyList::Clamp(a->DDistEdge2Edge(*b, &onA, pa, &onB, pb));
}

namespace {

int BoxDifference(const CAperture& a, const CAperture& b)
{
    // Positive means b is larger. From 100 by 50 to 120 by 60 the result is 10, and to 80 by 45 it
    // is -5: the change nearer to 0 wins. If one side grows while the other shrinks or stays
    // equal, the result is 0.
    int dx = b.GetWidth() - a.GetWidth(), dy = b.GetHeight() - a.GetHeight();
    if (dx > 0 && dy > 0)
        return std::min(dx, dy);
    if (dx < 0 && dy < 0)
        return std::max(dx, dy);
    return 0;
}

}  // namespace

int CApRound::SizeDifference(CAperture& o)
{
    // Two circles need no orientation check, so the widths alone decide, with a positive result
    // when the other one is larger.
    if (o.GetShapeType() == ApShapeRound)
        return o.GetWidth() - m_width;
    return CAperture::SizeDifference(o);
}

int CApSquare::SizeDifference(CAperture& o)
{
    if (o.GetShapeType() == ApShapeSquare && IsSameOrientation(o))
        return o.GetWidth() - m_width;
    return CAperture::SizeDifference(o);
}

#define PX_BOX_DIFFERENCE(cls)                                                                                         \
    int cls::SizeDifference(CAperture& o)                                                                              \
    {                                                                                                                  \
        if (o.GetShapeType() == GetShapeType() && IsSameOrientation(o))                                                \
            return BoxDifference(*this, o);                                                                            \
        return CAperture::SizeDifference(o);                                                                           \
    }
// The shortcut needs the same shape type and orientation, since only then do the own widths and
// heights lie along the same directions. All other pairs are measured on their outlines.
PX_BOX_DIFFERENCE(CApRectangle)
PX_BOX_DIFFERENCE(CApOblong)
PX_BOX_DIFFERENCE(CApDiamond)
PX_BOX_DIFFERENCE(CApTriangle)
PX_BOX_DIFFERENCE(CApBullet)
PX_BOX_DIFFERENCE(CApEllipse)
#undef PX_BOX_DIFFERENCE

int CApButterFly::SizeDifference(CAperture& o)
{
    // The type test comes first, so the cast that reads the other's style is reached only for a
    // butterfly.
    if (o.GetShapeType() == ApShapeButterFly && IsSameOrientation(o) &&
        static_cast<CApButterFly&>(o).m_style == m_style)
        return o.GetWidth() - m_width;
    return CAperture::SizeDifference(o);
}

int CApDonut::SizeDifference(CAperture& o)
{
    if (o.GetShapeType() == ApShapeDonut && IsSameOrientation(o)) {
        auto& d = static_cast<CApDonut&>(o);
        // On this path the outer widths alone are compared; the hole sizes do not enter the
        // result.
        if (m_outerShape == ApShapeRound || (m_outerShape == ApShapeSquare && d.m_outerShape == ApShapeSquare))
            return o.GetWidth() - m_width;
    }
    return CAperture::SizeDifference(o);
}

// Two regular octagons (or hexagons) alike in orientation differ by their widths.
#define PX_INSET_SIZE_DIFFERENCE(cls)                                                                                  \
    int cls::SizeDifference(CAperture& o)                                                                              \
    {                                                                                                                  \
        if (o.GetShapeType() == GetShapeType() && m_regular && static_cast<cls&>(o).m_regular && IsSameOrientation(o)) \
            return o.GetWidth() - m_width;                                                                             \
        return CAperture::SizeDifference(o);                                                                           \
    }
// One width fixes a regular shape completely, so an irregular partner on either side means
// measuring outlines. The type test precedes the cast in the condition and must stay there.
PX_INSET_SIZE_DIFFERENCE(CApOctagon)
PX_INSET_SIZE_DIFFERENCE(CApHexagon)
#undef PX_INSET_SIZE_DIFFERENCE
