// The standard shapes: construction, rotation and symmetry, mirror, equality and measures.

#include "apertures/ApShapes.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "apertures/ApShapesImpl.h"
#include "appsvc/Units.h"
#include "libs/polygon/ZandroPoly.h"
#include "geom/PointOps.h"

using namespace apshape;

namespace {

// Length of the diagonal with the fraction cut off: 3 by 4 gives 5, 10 by 10 gives 14. Working in
// double keeps the squares from overflowing an int.
int Span(double x, double y) { return ClampInt(static_cast<long long>(std::sqrt(x * x + y * y))); }

bool IsRectOrOblong(int shape) { return shape == ApShapeRectangle || shape == ApShapeOblong; }

// Minimum-circle diameter of an aperture's outline; 0 without one.
int OutlineMinCircle(CAperture& ap)
{
    CZandroPolyList* o = ap.GetOutline();
    return o ? 2 * o->FindMinCircle() : 0;
}

// An inset of 0 asks for the regular form of the width, which sets the height as well.
void InsetOrRegular(void (*regularForm)(int, int&, int&), int width, int inset, int32_t& height, int32_t& insetOut)
{
    // For a regular shape the height passed in by the caller is overwritten; with an inset given,
    // the height stays as it was.
    if (inset == 0)
        regularForm(width, height, insetOut);
    else
        insetOut = inset;
}

// Shapes that repeat under a half turn keep their rotation below a quarter turn: a turn past it
// swaps width and height instead.
int BelowQuarterTurn(int angle, int32_t& w, int32_t& h, int32_t& maxSpan)
{
    // Angles are in thousandths of a degree. A 100 by 40 shape turned to 120000 becomes 40 by 100
    // at 30000, which covers the same area. Exactly 90000 gives 0 with the sides swapped.
    int r = NormMod(angle, 180000);
    if (r >= 90000) {
        r -= 90000;
        std::swap(w, h);
        // -1 marks the stored span as unknown, so that it is computed again for the new sides.
        maxSpan = -1;
    }
    return r;
}

// Size and angle of such a shape with the angle below a quarter turn.
void HalfTurnCanonical(int w, int h, int rotation, TPt<int>& size, int& angle)
{
    // The same folding as BelowQuarterTurn, but the aperture itself is left unchanged. 100 by 40
    // at 120000 and 40 by 100 at 30000 both come out as 40 by 100 at 30000, so shapes that look
    // alike can be compared directly.
    int r = NormMod(rotation, 180000);
    if (r < 90000) {
        size = TPt<int>(w, h);
        angle = r;
    } else {
        size = TPt<int>(h, w);
        angle = r - 90000;
    }
}

// A regular shape is fixed by its width alone, so the height and the inset that the general
// formula needs are derived first. The donut uses this and the three functions below for its outer
// edge and its hole.
double RegularOctagonArea(int w)
{
    int h = 0, inset = 0;
    RegularOctagon(w, h, inset);
    return OctagonArea(w, h, inset);
}

double RegularHexagonArea(int w)
{
    int h = 0, inset = 0;
    RegularHexagon(w, h, inset);
    return HexagonArea(w, h, inset);
}

double RegularOctagonPerimeter(int w)
{
    int h = 0, inset = 0;
    RegularOctagon(w, h, inset);
    return OctagonPerimeter(w, h, inset);
}

double RegularHexagonPerimeter(int w)
{
    int h = 0, inset = 0;
    RegularHexagon(w, h, inset);
    return HexagonPerimeter(w, h, inset);
}

}  // namespace

// ---- corner treatment -------------------------------------------------------------------------------------

void CRectCorners::ClampCornerSize(int w, int h)
{
    // Half the shorter side is the most that two corners on one side can share: 100 by 41 allows
    // at most 20.
    int limit = std::min(w, h) / 2;
    if (m_cornerSize > limit)
        m_cornerSize = limit;
    // A negative size (a record read before its height was settled) means no corner.
    if (m_cornerSize < 0)
        m_cornerSize = 0;
}

int CRectCorners::CornerCount() const
{
    // A kind without a size, or a size without a kind, counts as no corners at all.
    if (m_cornerKind == AP_CORNER_PLAIN || m_cornerSize == 0)
        return 0;
    if (m_cornerMask == 15)
        return 4;
    // Each of the low four mask bits stands for one corner, so mask 5 gives 2; higher bits are
    // ignored.
    return std::popcount(m_cornerMask & 15u);
}

bool CRectCorners::CornersEqual(const CRectCorners& other) const
{
    if (m_cornerKind != other.m_cornerKind)
        return false;
    if (m_cornerKind == AP_CORNER_ROUNDED || m_cornerKind == AP_CORNER_CHAMFERED)
        return m_cornerMask == other.m_cornerMask && ApertureEqualWithin(m_cornerSize, other.m_cornerSize);
    // With other kinds the mask and the size have no effect, so leftover values there don't make
    // two shapes unequal.
    return true;
}

// Treated corners shorten the diagonal only when both diagonals lose an end. With 100 by 60 and a
// corner size of 10, four corners give Span(100, 40) = 107, three give Span(100, 50) = 111, and
// plain corners give Span(100, 60) = 116.
int CRectCorners::MaxSpan(int w, int h) const
{
    int s = std::min(w, h), l = std::max(w, h), c = m_cornerSize;
    if ((m_cornerKind == AP_CORNER_ROUNDED || m_cornerKind == AP_CORNER_CHAMFERED) && c != 0) {
        // Masks 9 and 6 are the pairs of opposite corners. They leave the other diagonal whole, as
        // does a single treated corner, so both cases use the full diagonal below.
        int n = CornerCount();
        if ((n == 2 && m_cornerMask != 9 && m_cornerMask != 6) || n == 3)
            return Span(l, s - c);
        if (n == 4)
            return Span(l, s - 2.0 * c);
    }
    return Span(w, h);
}

// Both the mask and the size must be nonzero for corners to be kept. Constructors call this last,
// because the clamp needs the final width and height; a 1 by 50 shape has a limit of 0 and ends up
// plain.
void CRectCorners::SetRoundedCornersWhere(bool shapeTakesThem, uint32_t mask, int size, int w, int h)
{
    if (shapeTakesThem && mask != 0 && size != 0)
        SetCorners(AP_CORNER_ROUNDED, mask, size);
    else
        SetCorners(AP_CORNER_PLAIN, 0, 0);
    ClampCornerSize(w, h);
    // A size the shape clamps to nothing leaves no corners: plain, as the record then reads back.
    if (m_cornerSize == 0)
        SetCorners(AP_CORNER_PLAIN, 0, 0);
}

// Shared by the shapes that fold their angle without swapping sides: 450000 with a period of
// 360000 is stored as 90000. The graphic was made for the old angle, so it is dropped.
void CAperture::SetRotationWithin(int angle, int period)
{
    m_rotation = NormMod(angle, period);
    FreeGraphic();
}

// ---- Round ------------------------------------------------------------------------------------------------

CApRound::CApRound(int diameter, int type, int, bool) : CAperture(type, diameter, diameter, 0, false) {}
ApShapeType CApRound::GetShapeType() const { return ApShapeRound; }
// Any angle or mirror flag is discarded, so two equal rounds can't differ in a state that has no
// visible effect.
void CApRound::SetRotation(int) { m_rotation = 0; }
void CApRound::SetMirror(bool) { m_mirror = false; }
int CApRound::GetRotation() const { return 0; }
bool CApRound::RotationChangesShape(int) const { return false; }
bool CApRound::IsSameOrientation(const CAperture&) const { return true; }
void CApRound::Mirror(int) {}
void CApRound::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    size = TPt<int>(m_width, m_width);
    angle = 0;
}
double CApRound::GetArea() { return kPi * (m_width / 2.0) * (m_width / 2.0); }
double CApRound::GetPerimeter(bool) { return kPi * m_width; }
void CApRound::ComputeMaxSpan() { m_maxSpan = m_width; }

// ---- Square -----------------------------------------------------------------------------------------------

CApSquare::CApSquare(int side, int type, int rotation, bool mirror) : CAperture(type, side, side, rotation, mirror) {}
ApShapeType CApSquare::GetShapeType() const { return ApShapeSquare; }
// A square repeats every quarter turn, so 135000 is stored as 45000.
void CApSquare::SetRotation(int angle) { SetRotationWithin(angle, 90000); }
bool CApSquare::RotationChangesShape(int a) const { return NormMod(a, 90000) != 0; }
bool CApSquare::IsSameOrientation(const CAperture& o) const { return SameMod(m_rotation, o.GetRotation(), 90000); }
void CApSquare::Mirror(int axis)
{
    // At multiples of 45 degrees a side or a diagonal lies along the mirror axis, and the
    // reflected square covers itself.
    if (m_rotation % 45000 == 0)
        return;
    CAperture::Mirror(axis);
}
void CApSquare::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    size = TPt<int>(m_width, m_width);
    angle = NormMod(m_rotation, 90000);
}
double CApSquare::GetArea() { return static_cast<double>(m_width) * m_width; }
double CApSquare::GetPerimeter(bool) { return 4.0 * m_width; }
void CApSquare::ComputeMaxSpan() { m_maxSpan = Span(m_width, m_width); }

// ---- Rectangle --------------------------------------------------------------------------------------------

CApRectangle::CApRectangle(int width, int height, int cornerKind, uint32_t cornerMask, int cornerSize, int type,
                           int rotation, bool mirror)
    : CAperture(type, width, height, rotation, mirror), CRectCorners(cornerKind, cornerMask, cornerSize)
{
    // The base class has stored the sides by now; the clamp needs them to limit the corner size.
    ClampCornerSize(m_width, m_height);
}

CApRectangle::CApRectangle(const CApRectangle& src) : CAperture(src), CRectCorners(src)
{
    // Clamping again makes the copy keep the corner limit for the sides it received, whatever
    // state the source was in.
    ClampCornerSize(m_width, m_height);
}

ApShapeType CApRectangle::GetShapeType() const { return ApShapeRectangle; }

bool CApRectangle::IsEqual(const CAperture& other) const
{
    if (!BaseEqual(other))
        return false;
    // The cast relies on BaseEqual having refused an aperture of another shape. The other IsEqual
    // methods below depend on the same order.
    return CornersEqual(static_cast<const CApRectangle&>(other));
}

// Three cases: partly treated corners, equal sides, and everything else. Graphic and outlines are
// dropped first, as both belong to the old angle.
void CApRectangle::SetRotation(int angle)
{
    FreeGraphic();
    DropOutlines();
    // Swapping the sides would also mean moving the treated corners in the mask, so the angle is
    // kept instead. Opposite pairs (masks 9 and 6) repeat after a half turn, other partial masks
    // only after a full one.
    if (HasTreatedCorners() && m_cornerMask != 15) {
        m_rotation = NormMod(angle, (m_cornerMask == 9 || m_cornerMask == 6) ? 180000 : 360000);
        return;
    }
    // With equal sides a quarter turn changes nothing, so the angle is folded and no swap is
    // needed.
    if (m_width == m_height) {
        m_rotation = NormMod(angle, 90000);
        return;
    }
    // A 100 by 40 rectangle turned to 90000 is stored as 40 by 100 at 0.
    m_rotation = BelowQuarterTurn(angle, m_width, m_height, m_maxSpan);
}

// Partly treated corners repeat only under the turn that SetRotation keeps; callers need a rotated
// copy exactly when the turn is not a multiple of that period.
bool CApRectangle::RotationChangesShape(int a) const
{
    if (HasTreatedCorners() && m_cornerMask != 15)
        return NormMod(a, (m_cornerMask == 9 || m_cornerMask == 6) ? 180000 : 360000) != 0;
    return NormMod(a, 180000) != 0;
}

bool CApRectangle::IsSameOrientation(const CAperture& o) const
{
    return m_rotation == o.GetRotation() || SameMod(m_rotation, o.GetRotation(), 180000);
}

// Removes corner settings that have no effect and tells whether there were any. Rounded corners of
// size 0 become plain and give true; rounded corners with mask 15 and size 10 stay and give false.
bool CApRectangle::Normalize()
{
    bool changed;
    if (m_cornerKind != AP_CORNER_PLAIN) {
        if (m_cornerMask != 0 && m_cornerSize != 0)
            return false;
        changed = true;
    } else {
        // Already plain, but a leftover mask or size still has to be cleared.
        changed = m_cornerMask != 0 || m_cornerSize != 0;
    }
    if (changed) {
        SetCorners(AP_CORNER_PLAIN, 0, 0);
        m_maxSpan = -1;
        FreeGraphic();
    }
    return changed;
}

bool CApRectangle::IsSimple() const
{
    return m_cornerKind == AP_CORNER_PLAIN || m_cornerSize == 0 || m_cornerMask == 0;
}

void CApRectangle::Mirror(int axis)
{
    // Treated corners rule out the shortcut even at right angles, since a reflection can carry a
    // treated corner to an untreated one.
    if (IsSimple() && IsOrthogonal(false))
        return;
    CAperture::Mirror(axis);
}

bool CApRectangle::GetCorners(int& kind, uint32_t& mask, int& size) const { return CopyCorners(kind, mask, size); }

void CApRectangle::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    HalfTurnCanonical(m_width, m_height, m_rotation, size, angle);
}

double CApRectangle::GetArea()
{
    // Plain rectangles, and those with a leftover mask and size but a plain kind, fall through to
    // the full product. The cast to double comes before the multiplication, which could overflow
    // an int.
    if (m_cornerSize && m_cornerMask) {
        if (m_cornerKind == AP_CORNER_ROUNDED)
            return RoundedRectArea(m_width, m_height, m_cornerSize, static_cast<int>(m_cornerMask));
        if (m_cornerKind == AP_CORNER_CHAMFERED)
            return ChamferedRectArea(m_width, m_height, m_cornerSize, static_cast<int>(m_cornerMask));
    }
    return static_cast<double>(m_width) * m_height;
}

double CApRectangle::GetPerimeter(bool)
{
    if (m_cornerSize && m_cornerMask) {
        if (m_cornerKind == AP_CORNER_ROUNDED)
            return RoundedRectPerimeter(m_width, m_height, m_cornerSize, static_cast<int>(m_cornerMask));
        if (m_cornerKind == AP_CORNER_CHAMFERED)
            return ChamferedRectPerimeter(m_width, m_height, m_cornerSize, static_cast<int>(m_cornerMask));
    }
    return 2.0 * (static_cast<double>(m_width) + m_height);
}

void CApRectangle::ComputeMaxSpan() { m_maxSpan = MaxSpan(m_width, m_height); }

// ---- Oblong -----------------------------------------------------------------------------------------------

CApOblong::CApOblong(int width, int height, int type, int rotation, bool mirror)
    : CAperture(type, width, height, rotation, mirror)
{}
ApShapeType CApOblong::GetShapeType() const { return ApShapeOblong; }
// An oblong has no corner mask to move along, so every angle can be folded below a quarter turn by
// swapping the sides.
void CApOblong::SetRotation(int angle)
{
    FreeGraphic();
    DropOutlines();
    m_rotation = BelowQuarterTurn(angle, m_width, m_height, m_maxSpan);
}
bool CApOblong::RotationChangesShape(int a) const { return NormMod(a, 180000) != 0; }
bool CApOblong::IsSameOrientation(const CAperture& o) const { return SameMod(m_rotation, o.GetRotation(), 180000); }
void CApOblong::Mirror(int axis)
{
    if (IsOrthogonal(false))
        return;
    CAperture::Mirror(axis);
}
void CApOblong::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    HalfTurnCanonical(m_width, m_height, m_rotation, size, angle);
}
double CApOblong::GetArea() { return OblongArea(m_width, m_height); }
double CApOblong::GetPerimeter(bool) { return OblongPerimeter(m_width, m_height); }
// The farthest points lie on the long axis, so 100 by 40 spans 100 and not the diagonal.
void CApOblong::ComputeMaxSpan() { m_maxSpan = std::max(m_width, m_height); }

// ---- Octagon ----------------------------------------------------------------------------------------------

CApOctagon::CApOctagon(int width, int height, int inset, int type, int rotation, bool mirror)
    : CAperture(type, width, height, rotation, mirror), m_regular(inset == 0)
{
    // An inset of 0 requests the regular form, and m_regular has to remember that, because m_inset
    // holds the derived value from here on. For a width of 100, a height of 60 and an inset of 0,
    // the 60 is replaced.
    InsetOrRegular(RegularOctagon, width, inset, m_height, m_inset);
}
ApShapeType CApOctagon::GetShapeType() const { return ApShapeOctagon; }
bool CApOctagon::IsEqual(const CAperture& other) const
{
    return BaseEqual(other) && ApertureEqualWithin(m_inset, static_cast<const CApOctagon&>(other).m_inset);
}
// Eight equal sides repeat every 45 degrees, so a regular octagon stores 50000 as 5000. Others
// keep their angle within a full turn.
void CApOctagon::SetRotation(int angle) { SetRotationWithin(angle, m_regular ? 45000 : 360000); }
// Although an irregular octagon stores angles up to a full turn, a half turn still brings it back
// onto itself, hence the shorter period here.
bool CApOctagon::RotationChangesShape(int a) const { return NormMod(a, m_regular ? 45000 : 180000) != 0; }
bool CApOctagon::IsSameOrientation(const CAperture& o) const
{
    if (m_regular)
        return SameMod(m_rotation, o.GetRotation(), 45000);
    return m_rotation == o.GetRotation();
}
void CApOctagon::Mirror(int axis)
{
    // A regular octagon is symmetric at each multiple of 45 degrees, an irregular one only when
    // its sides are parallel to the axes.
    if (m_regular ? (m_rotation % 45000 == 0) : IsOrthogonal(false))
        return;
    CAperture::Mirror(axis);
}
void CApOctagon::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    size = TPt<int>(m_width, m_height);
    // Equal width and height make the shape repeat every quarter turn: 100000 is reported as
    // 10000, but stays 100000 when the two differ.
    angle = NormMod(m_rotation, m_width == m_height ? 90000 : 180000);
}
double CApOctagon::GetArea() { return OctagonArea(m_width, m_height, m_inset); }
double CApOctagon::GetPerimeter(bool) { return OctagonPerimeter(m_width, m_height, m_inset); }
// The span depends on the inset as well as on the sides, so it is measured on the outline. Without
// an outline it is 0.
void CApOctagon::ComputeMaxSpan() { m_maxSpan = OutlineMinCircle(*this); }

// ---- Thermal ----------------------------------------------------------------------------------------------

void CApThermal::SetCornerRule(uint32_t mask, int size)
{
    // An oblong outer edge has no corners to round, so a mask and size given for it are dropped.
    SetRoundedCornersWhere(m_outerShape != ApShapeOblong, mask, size, m_width, m_height);
}

// The inner edge takes the shape of the outer one. Only the constructors below can give a square
// thermal a round inner edge.
CApThermal::CApThermal(int width, int height, int ringWidth, int outerShape, int style, int spokeCount, int spokeWidth,
                       int spokeAngle, uint32_t cornerMask, int cornerSize, int type, int rotation, bool mirror)
    : CAperture(type, width, height, rotation, mirror), m_innerShape(outerShape), m_outerShape(outerShape),
      m_ringWidth(ringWidth), m_style(style), m_spokeCount(spokeCount), m_spokeWidth(spokeWidth),
      m_spokeAngle(spokeAngle)
{
    SetCornerRule(cornerMask, cornerSize);
}

CApThermal::CApThermal(int size, int ringWidth, int style, int outerShape, bool innerIsSquare, int spokeCount,
                       int spokeWidth, int spokeAngle, uint32_t cornerMask, int cornerSize, int type, int rotation,
                       bool mirror)
    : CAperture(type, size, size, rotation, mirror), m_outerShape(outerShape), m_ringWidth(ringWidth), m_style(style),
      m_spokeCount(spokeCount), m_spokeWidth(spokeWidth), m_spokeAngle(spokeAngle)
{
    // innerIsSquare counts only for a square outer shape; with any other the inner shape follows
    // the outer and the flag is ignored.
    m_innerShape = outerShape == ApShapeSquare ? (innerIsSquare ? ApShapeSquare : ApShapeRound) : outerShape;
    SetRoundedCornersWhere(outerShape == ApShapeSquare, cornerMask, cornerSize, m_width, m_height);
}

// Ring and spokes are derived from the two diameters. An outer diameter of 1000 and an inner one
// of 600 give four spokes 240 wide and a ring of 200.
CApThermal::CApThermal(int outerDiameter, int innerDiameter, bool innerIsSquare, int outerShape, int type,
                       int spokeAngle)
    : CAperture(type, outerDiameter, outerDiameter, 0, false), m_outerShape(outerShape), m_style(ApThermalParallel),
      m_spokeCount(4), m_spokeAngle(spokeAngle)
{
    m_innerShape = outerShape == ApShapeSquare ? (innerIsSquare ? ApShapeSquare : ApShapeRound) : outerShape;
    m_spokeWidth = Round(0.24 * outerDiameter);
    m_ringWidth = Round((static_cast<double>(outerDiameter) - innerDiameter) * 0.5);
    SetCorners(AP_CORNER_PLAIN, 0, 0);
}

CApThermal::CApThermal(const CApThermal& src)
    : CAperture(src), CRectCorners(src), m_innerShape(src.m_innerShape), m_outerShape(src.m_outerShape),
      m_ringWidth(src.m_ringWidth), m_style(src.m_style), m_spokeCount(src.m_spokeCount),
      m_spokeWidth(src.m_spokeWidth), m_spokeAngle(src.m_spokeAngle)
{
    ClampCornerSize(m_width, m_height);
}

ApShapeType CApThermal::GetShapeType() const { return ApShapeThermal; }

// The smallest turn that brings the thermal back onto itself, decided by the outer shape and the
// number of spokes together. 0 means that any turn does, as for a round one without spokes. A
// round one with four spokes has 90000, with three 360000. Callers must test for 0 before using
// the result as a divisor.
int CApThermal::Period() const
{
    if (m_outerShape == ApShapeRound || m_outerShape == ApShapeSquare) {
        if (m_spokeCount == 0)
            return m_outerShape == ApShapeRound ? 0 : 90000;
        if (m_spokeCount == 2)
            return 180000;
        if (m_spokeCount == 4)
            return 90000;
        return 360000;
    }
    // Unequal sides rule out a quarter turn, even with four spokes.
    if (IsRectOrOblong(m_outerShape))
        return (m_spokeCount == 0 || m_spokeCount == 2 || m_spokeCount == 4) ? 180000 : 360000;
    return 360000;
}

bool CApThermal::IsEqual(const CAperture& other) const
{
    if (!BaseEqual(other))
        return false;
    const CApThermal& o = static_cast<const CApThermal&>(other);
    // Shapes, style and spoke count have to match exactly, whereas lengths and the spoke angle go
    // through ApertureEqualWithin.
    return m_outerShape == o.m_outerShape && m_innerShape == o.m_innerShape && m_style == o.m_style &&
        m_spokeCount == o.m_spokeCount && ApertureEqualWithin(m_ringWidth, o.m_ringWidth) &&
        ApertureEqualWithin(m_spokeWidth, o.m_spokeWidth) && ApertureEqualWithin(m_spokeAngle, o.m_spokeAngle) &&
        CornersEqual(o);
}

void CApThermal::SetRotation(int angle)
{
    int p = Period();
    // With a period of 0 there is nothing to fold by, and the angle has no effect. A round thermal
    // with four spokes set to 100000 stores 10000.
    m_rotation = p == 0 ? 0 : NormMod(angle, p);
    FreeGraphic();
    DropOutlines();
}

bool CApThermal::RotationChangesShape(int a) const
{
    if (IsRectOrOblong(m_outerShape)) {
        if (m_spokeCount == 0 || m_spokeCount == 2 || m_spokeCount == 4)
            return NormMod(a, 180000) != 0;
        return true;
    }
    switch (m_spokeCount) {
    case 0:
        return m_outerShape == ApShapeSquare ? NormMod(a, 90000) != 0 : false;
    case 2:
        return NormMod(a, 180000) != 0;
    case 4:
        return NormMod(a, 90000) != 0;
    // With other spoke counts the answer is true for every angle, 0 included, so callers always
    // treat the turn as a change.
    default:
        return true;
    }
}

bool CApThermal::IsSameOrientation(const CAperture& other) const
{
    if (other.GetShapeType() != ApShapeThermal)
        return m_rotation == other.GetRotation();
    // Angles can be compared modulo the period only if both thermals have the same one. If the
    // periods differ, the stored angles have to match exactly.
    int p = Period(), q = static_cast<const CApThermal&>(other).Period();
    if (p == q)
        return p == 0 ? true : SameMod(m_rotation, other.GetRotation(), p);
    return m_rotation == other.GetRotation();
}

void CApThermal::Mirror(int axis) { CAperture::Mirror(axis); }

bool CApThermal::GetCorners(int& kind, uint32_t& mask, int& size) const { return CopyCorners(kind, mask, size); }

void CApThermal::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    size = TPt<int>(m_width, m_height);
    angle = NormMod(m_rotation, 180000);
    // Four spokes look the same after a quarter turn, so 135000 is reported as 45000. A
    // rectangular outer edge doesn't, and keeps its angle within a half turn.
    if (m_outerShape != ApShapeRectangle && m_spokeCount == 4 && angle >= 90000)
        angle -= 90000;
}

void CApThermal::ComputeMaxSpan()
{
    // Round and oblong edges reach farthest along their width or height, square and rectangular
    // ones along the diagonal, which treated corners can shorten for the rectangle.
    switch (m_outerShape) {
    case ApShapeRound:
        m_maxSpan = m_width;
        break;
    case ApShapeSquare:
        m_maxSpan = Span(m_width, m_width);
        break;
    case ApShapeRectangle:
        m_maxSpan = MaxSpan(m_width, m_height);
        break;
    case ApShapeOblong:
        m_maxSpan = std::max(m_width, m_height);
        break;
    default:
        break;  // unknown for other outer shapes
    }
}

// ---- Donut ------------------------------------------------------------------------------------------------

void CApDonut::SetCornerRule(uint32_t mask, int size)
{
    SetRoundedCornersWhere(m_outerShape != ApShapeOblong, mask, size, m_width, m_height);
}

// The hole is what the ring leaves of the width: 100 with a ring of 20 gives 60. A ring of 60
// gives -20, which GetArea and GetPerimeter read as no hole. The subtraction is done in 64 bits,
// then limited to an int.
CApDonut::CApDonut(int width, int height, int ringWidth, int shape, uint32_t cornerMask, int cornerSize, int type,
                   int rotation, bool mirror)
    : CAperture(type, width, height, shape == ApShapeRound ? 0 : rotation, mirror),
      m_innerSize(ClampInt(static_cast<long long>(width) - 2LL * ringWidth)), m_ringWidth(ringWidth),
      m_outerShape(shape), m_innerShape(shape)
{
    SetCornerRule(cornerMask, cornerSize);
}

CApDonut::CApDonut(int outerDiameter, int innerDiameter, int shape, int type, int rotation, bool mirror)
    : CAperture(type, outerDiameter, outerDiameter, shape == ApShapeRound ? 0 : rotation, mirror),
      m_innerSize(innerDiameter), m_outerShape(shape), m_innerShape(shape)
{
    // The reverse of the first constructor: diameters of 100 and 60 give a ring of 20.
    m_ringWidth = Round((static_cast<double>(outerDiameter) - innerDiameter) * 0.5);
    SetCorners(AP_CORNER_PLAIN, 0, 0);
}

// The only constructor that lets the hole differ in shape from the outer edge, a round hole in a
// square.
CApDonut::CApDonut(int outerSide, int innerSize, bool roundHole, uint32_t cornerMask, int cornerSize, int type,
                   int rotation, bool mirror)
    : CAperture(type, outerSide, outerSide, rotation, mirror), m_innerSize(innerSize), m_outerShape(ApShapeSquare),
      m_innerShape(roundHole ? ApShapeRound : ApShapeSquare)
{
    m_ringWidth = Round((static_cast<double>(outerSide) - innerSize) * 0.5);
    SetCornerRule(cornerMask, cornerSize);
}

CApDonut::CApDonut(const CApDonut& src)
    : CAperture(src), CRectCorners(src), m_innerSize(src.m_innerSize), m_ringWidth(src.m_ringWidth),
      m_outerShape(src.m_outerShape), m_innerShape(src.m_innerShape)
{
    ClampCornerSize(m_width, m_height);
}

ApShapeType CApDonut::GetShapeType() const { return ApShapeDonut; }

// Only the outer shape is consulted. The constructors give the hole the same shape, or a round one
// in a square, and neither shortens the period. 0 means that every angle looks alike.
int CApDonut::Period() const
{
    switch (m_outerShape) {
    case ApShapeSquare:
        return 90000;
    case ApShapeRectangle:
    case ApShapeOblong:
        return 180000;
    case ApShapeOctagon:
        return 45000;
    case ApShapeHexagon:
        return 60000;
    default:
        return 0;
    }
}

bool CApDonut::IsEqual(const CAperture& other) const
{
    if (!BaseEqual(other))
        return false;
    const CApDonut& o = static_cast<const CApDonut&>(other);
    // m_ringWidth isn't compared, as the constructors tie it to the width and to m_innerSize.
    return m_outerShape == o.m_outerShape && m_innerShape == o.m_innerShape &&
        ApertureEqualWithin(m_innerSize, o.m_innerSize) && CornersEqual(o);
}

void CApDonut::SetRotation(int angle)
{
    int p = Period();
    m_rotation = p == 0 ? 0 : NormMod(angle, p);
    FreeGraphic();
    DropOutlines();
}

// Answers 0 for a round donut whatever m_rotation holds, so callers needn't ask for the outer
// shape first.
int CApDonut::GetRotation() const { return m_outerShape == ApShapeRound ? 0 : m_rotation; }

bool CApDonut::RotationChangesShape(int a) const
{
    int p = Period();
    // The test for 0 comes first because NormMod needs a period to fold by.
    return p != 0 && NormMod(a, p) != 0;
}

bool CApDonut::IsSameOrientation(const CAperture& other) const
{
    // Checked before the cast to CApDonut in the lines below.
    if (other.GetShapeType() != ApShapeDonut)
        return GetRotation() == other.GetRotation();
    int p = Period(), q = static_cast<const CApDonut&>(other).Period();
    if (p == q)
        return p == 0 ? true : SameMod(GetRotation(), other.GetRotation(), p);
    return GetRotation() == other.GetRotation();
}

void CApDonut::Mirror(int axis)
{
    // Returns early where the reflection gives the same figure. Rectangular and oblong donuts
    // always go on to the base class, whatever their angle.
    switch (m_outerShape) {
    case ApShapeRound:
        return;
    case ApShapeSquare:
    case ApShapeOctagon:
        if (m_rotation % 45000 == 0)
            return;
        break;
    case ApShapeHexagon:
        if (IsOrthogonal(false))
            return;
        break;
    default:
        break;
    }
    CAperture::Mirror(axis);
}

bool CApDonut::GetCorners(int& kind, uint32_t& mask, int& size) const { return CopyCorners(kind, mask, size); }

TPt<int> CApDonut::GetInsidePoint()
{
    // A point in the middle of the ring on the x axis: half the mean of the hole and the width.
    // With a hole of 60 and a width of 100 the ring runs from 30 to 50, and the result is 40.
    TPt<int> p((m_innerSize + m_width) / 4, 0);
    // The ring turns with the aperture, so the point has to turn too.
    if (GetRotation() != 0)
        p = RotateInt(p, GetRotation());
    return p;
}

void CApDonut::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    size = TPt<int>(m_width, m_width);
    angle = m_outerShape == ApShapeSquare ? NormMod(m_rotation, 90000) : 0;
}

// Area of the outer edge less that of the hole. A rectangle of 100 by 60 with a ring of 10 has a
// hole of 80 by 40, so 6000 - 3200 = 2800.
double CApDonut::GetArea()
{
    // A ring wider than half the aperture leaves no hole (never a negative one).
    double w = m_width, h = m_height, r = m_ringWidth, in = std::max(0, m_innerSize);
    // Rectangular and oblong holes have two different sides, so they are worked out from the ring
    // and not from m_innerSize, which holds one size only.
    const double iw = std::max(0.0, w - 2 * r), ih = std::max(0.0, h - 2 * r);
    double outer;
    switch (m_outerShape) {
    case ApShapeSquare:
        outer = w * w;
        break;
    case ApShapeRectangle:
        outer = (m_cornerKind != AP_CORNER_PLAIN && m_cornerSize && m_cornerMask)
            ? RoundedRectArea(w, h, m_cornerSize, static_cast<int>(m_cornerMask))
            : w * h;
        break;
    case ApShapeOblong:
        outer = OblongArea(w, h);
        break;
    case ApShapeOctagon:
        outer = RegularOctagonArea(m_width);
        break;
    case ApShapeHexagon:
        outer = RegularHexagonArea(m_width);
        break;
    default:
        outer = kPi * (w / 2) * (w / 2);
        break;
    }
    double inner;
    switch (m_innerShape) {
    case ApShapeSquare:
        inner = in * in;
        break;
    case ApShapeRectangle:
        inner = iw * ih;
        break;
    case ApShapeOblong:
        inner = OblongArea(iw, ih);
        break;
    case ApShapeOctagon:
        // The regular formulas take an int width, so the hole is computed in 64 bits, raised to at
        // least 0 and then limited to an int.
        inner = RegularOctagonArea(ClampInt(std::max(0LL, static_cast<long long>(m_width) - 2LL * m_ringWidth)));
        break;
    case ApShapeHexagon:
        inner = RegularHexagonArea(ClampInt(std::max(0LL, static_cast<long long>(m_width) - 2LL * m_ringWidth)));
        break;
    default:
        inner = kPi * (in / 2) * (in / 2);
        break;
    }
    double a = outer - inner;
    // Rounding or an oversized hole can make the difference negative; callers get 0 then.
    return a > 0 ? a : 0.0;
}

// With withInner the edge of the hole is added: a round donut of 100 with a hole of 60 has about
// 314.2 without it and 502.7 with it. An outer shape not listed gives 0 in both cases.
double CApDonut::GetPerimeter(bool withInner)
{
    double w = m_width, h = m_height, r = m_ringWidth, in = std::max(0, m_innerSize);
    const double iw2 = std::max(0.0, w - 2 * r), ih2 = std::max(0.0, h - 2 * r);
    double p;
    switch (m_outerShape) {
    case ApShapeRound:
        p = kPi * w;
        break;
    case ApShapeSquare:
    case ApShapeRectangle:
        // Square and rectangle share the rounded formula, where w and h are equal for a square.
        // Without corners the plain sums are used.
        if (CornerCount() != 0)
            p = RoundedRectPerimeter(w, h, m_cornerSize, static_cast<int>(m_cornerMask));
        else
            p = m_outerShape == ApShapeSquare ? 4 * w : 2 * (w + h);
        break;
    case ApShapeOblong:
        p = OblongPerimeter(w, h);
        break;
    case ApShapeOctagon:
        p = RegularOctagonPerimeter(m_width);
        break;
    case ApShapeHexagon:
        p = RegularHexagonPerimeter(m_width);
        break;
    default:
        return 0.0;
    }
    if (withInner) {
        int iw = ClampInt(std::max(0LL, static_cast<long long>(m_width) - 2LL * m_ringWidth));
        switch (m_innerShape) {
        case ApShapeRound:
            p += kPi * in;
            break;
        case ApShapeSquare:
            p += 4 * in;
            break;
        case ApShapeRectangle:
            p += 2 * (iw2 + ih2);
            break;
        case ApShapeOblong:
            p += OblongPerimeter(iw2, ih2);
            break;
        case ApShapeOctagon:
            p += RegularOctagonPerimeter(iw);
            break;
        case ApShapeHexagon:
            p += RegularHexagonPerimeter(iw);
            break;
        default:
            break;
        }
    }
    return p;
}

void CApDonut::ComputeMaxSpan()
{
    switch (m_outerShape) {
    case ApShapeSquare:
        m_maxSpan = Span(m_width, m_height);
        break;
    case ApShapeRectangle:
        m_maxSpan = MaxSpan(m_width, m_height);
        break;
    // An octagon's farthest points are not found from its width and height alone, so they are
    // measured on the outline.
    case ApShapeOctagon:
        m_maxSpan = OutlineMinCircle(*this);
        break;
    default:
        m_maxSpan = std::max(m_width, m_height);
        break;
    }
}

// ---- Diamond ----------------------------------------------------------------------------------------------

CApDiamond::CApDiamond(int width, int height, int type, int rotation, bool mirror)
    : CAperture(type, width, height, rotation, mirror)
{}
ApShapeType CApDiamond::GetShapeType() const { return ApShapeDiamond; }
void CApDiamond::SetRotation(int angle) { SetRotationWithin(angle, 180000); }
bool CApDiamond::RotationChangesShape(int a) const { return NormMod(a, 180000) != 0; }
bool CApDiamond::IsSameOrientation(const CAperture& o) const { return SameMod(m_rotation, o.GetRotation(), 180000); }
void CApDiamond::Mirror(int axis)
{
    if (IsOrthogonal(false))
        return;
    CAperture::Mirror(axis);
}
void CApDiamond::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    size = TPt<int>(m_width, m_height);
    // With equal width and height the diamond is a square standing on its corner and repeats every
    // quarter turn.
    angle = NormMod(m_rotation, m_width == m_height ? 90000 : 180000);
}
// A diamond fills half of its bounding box: 100 by 60 gives 3000.
double CApDiamond::GetArea() { return static_cast<double>(m_width) * m_height / 2.0; }
double CApDiamond::GetPerimeter(bool)
{
    // Four equal sides, each the hypotenuse over half the width and half the height: 60 by 80
    // gives a side of 50 and a perimeter of 200.
    return 4.0 * std::sqrt((m_width / 2.0) * (m_width / 2.0) + (m_height / 2.0) * (m_height / 2.0));
}
// Width and height are the diagonals of a diamond, so the longer one is the span.
void CApDiamond::ComputeMaxSpan() { m_maxSpan = std::max(m_width, m_height); }

// ---- Hexagon ----------------------------------------------------------------------------------------------

CApHexagon::CApHexagon(int width, int height, int inset, int type, int rotation, bool mirror)
    : CAperture(type, width, height, rotation, mirror), m_regular(inset == 0)
{
    // As with the octagon, m_regular keeps the fact that the inset came in as 0, since the derived
    // inset and height replace the given ones.
    InsetOrRegular(RegularHexagon, width, inset, m_height, m_inset);
}
ApShapeType CApHexagon::GetShapeType() const { return ApShapeHexagon; }
bool CApHexagon::IsEqual(const CAperture& other) const
{
    return BaseEqual(other) && ApertureEqualWithin(m_inset, static_cast<const CApHexagon&>(other).m_inset);
}
// Six equal sides repeat every 60 degrees: 75000 is stored as 15000. An irregular hexagon repeats
// after a half turn.
void CApHexagon::SetRotation(int angle) { SetRotationWithin(angle, m_regular ? 60000 : 180000); }
bool CApHexagon::RotationChangesShape(int a) const { return NormMod(a, m_regular ? 60000 : 180000) != 0; }
bool CApHexagon::IsSameOrientation(const CAperture& o) const
{
    // The shape is tested before the cast, and both hexagons have to be regular; otherwise the
    // stored angles must match exactly.
    if (m_regular && o.GetShapeType() == ApShapeHexagon && static_cast<const CApHexagon&>(o).m_regular)
        return SameMod(m_rotation, o.GetRotation(), 60000);
    return m_rotation == o.GetRotation();
}
void CApHexagon::Mirror(int axis)
{
    if (IsOrthogonal(false))
        return;
    CAperture::Mirror(axis);
}
void CApHexagon::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    size = TPt<int>(m_width, m_height);
    angle = NormMod(m_rotation, m_regular ? 60000 : 180000);
}
double CApHexagon::GetArea() { return HexagonArea(m_width, m_height, m_inset); }
double CApHexagon::GetPerimeter(bool) { return HexagonPerimeter(m_width, m_height, m_inset); }
void CApHexagon::ComputeMaxSpan() { m_maxSpan = OutlineMinCircle(*this); }

// ---- ButterFly --------------------------------------------------------------------------------------------

CApButterFly::CApButterFly(int size, int style, int type, int rotation, bool mirror)
    : CAperture(type, size, size, rotation, mirror), m_style(style)
{}
ApShapeType CApButterFly::GetShapeType() const { return ApShapeButterFly; }
bool CApButterFly::IsEqual(const CAperture& other) const
{
    return BaseEqual(other) && m_style == static_cast<const CApButterFly&>(other).m_style;
}
void CApButterFly::SetRotation(int angle) { SetRotationWithin(angle, 180000); }
bool CApButterFly::RotationChangesShape(int a) const { return NormMod(a, 180000) != 0; }
bool CApButterFly::IsSameOrientation(const CAperture& o) const { return SameMod(m_rotation, o.GetRotation(), 180000); }
void CApButterFly::Mirror(int axis)
{
    // At these two angles the opposite halves lie along the axes, so a reflection maps each onto
    // itself. SetRotation keeps the angle below 180000, so no further ones need testing.
    if (m_rotation == 45000 || m_rotation == 135000)
        return;
    CAperture::Mirror(axis);
}
void CApButterFly::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    size = TPt<int>(m_width, m_height);
    angle = NormMod(m_rotation, 180000);
}
double CApButterFly::GetArea()
{
    double w = m_width;
    // Two opposite quarters are filled. A nonzero style takes them from a square, w * w / 2, and
    // style 0 from a circle, half of its area: a size of 100 gives 5000 or about 3927.
    return m_style != 0 ? w * w / 2.0 : kPi * w * w / 8.0;
}
double CApButterFly::GetPerimeter(bool)
{
    double w = m_width;
    // Two squares of side w / 2 have edges of 4 * w together. Two quarter circles have four radii,
    // 2 * w, and half the circumference: a size of 100 gives 400 or about 357.
    return m_style != 0 ? 4.0 * w : 2.0 * w + w * kPi / 2.0;
}
void CApButterFly::ComputeMaxSpan() { m_maxSpan = m_style != 0 ? Span(m_width, m_width) : m_width; }

// ---- Triangle ---------------------------------------------------------------------------------------------

CApTriangle::CApTriangle(int width, int height, int type, int rotation, bool mirror)
    : CAperture(type, width, height, rotation, mirror)
{}
ApShapeType CApTriangle::GetShapeType() const { return ApShapeTriangle; }
void CApTriangle::SetRotation(int angle) { SetRotationWithin(angle, 360000); }
// True even for 0 and for a full turn, since the angle isn't looked at.
bool CApTriangle::RotationChangesShape(int) const { return true; }
bool CApTriangle::IsSameOrientation(const CAperture& o) const { return m_rotation == o.GetRotation(); }
void CApTriangle::Mirror(int axis)
{
    // The triangle is symmetric about its height. At 0 and 180000 a reflection about axis 1 leaves
    // it unchanged, at 90000 and 270000 one about axis 2 does.
    if (axis == 1 && (m_rotation == 0 || m_rotation == 180000))
        return;
    if (axis == 2 && (m_rotation == 90000 || m_rotation == 270000))
        return;
    CAperture::Mirror(axis);
}
void CApTriangle::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    size = TPt<int>(m_width, m_height);
    angle = m_rotation;
}
double CApTriangle::GetArea() { return static_cast<double>(m_width) * m_height / 2.0; }
double CApTriangle::GetPerimeter(bool)
{
    double w = m_width, h = m_height;
    // Two equal legs over half the base, plus the base: 60 by 40 gives legs of 50 and a perimeter
    // of 160.
    return 2.0 * std::sqrt(h * h + (w / 2) * (w / 2)) + w;
}
void CApTriangle::ComputeMaxSpan() { m_maxSpan = Span(m_width / 2, m_height); }

// ---- Bullet -----------------------------------------------------------------------------------------------

CApBullet::CApBullet(int width, int height, int type, int rotation, bool mirror)
    : CAperture(type, width, height, rotation, mirror)
{}
ApShapeType CApBullet::GetShapeType() const { return ApShapeBullet; }
void CApBullet::SetRotation(int angle) { SetRotationWithin(angle, 360000); }
bool CApBullet::RotationChangesShape(int) const { return true; }
bool CApBullet::IsSameOrientation(const CAperture& o) const { return m_rotation == o.GetRotation(); }
void CApBullet::Mirror(int axis)
{
    // The angles are the reverse of the triangle's, because the bullet's line of symmetry runs
    // along its width and not along its height.
    if (axis == 1 && (m_rotation == 90000 || m_rotation == 270000))
        return;
    if (axis == 2 && (m_rotation == 0 || m_rotation == 180000))
        return;
    CAperture::Mirror(axis);
}
void CApBullet::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    size = TPt<int>(m_width, m_height);
    angle = m_rotation;
}
double CApBullet::GetArea()
{
    double w = m_width, h = m_height;
    // A rectangle shortened by the radius, plus a half circle of radius h / 2: 100 by 40 gives 80
    // * 40 = 3200 and about 628, together 3828.
    return (w - h / 2) * h + (h / 2) * (h / 2) * kPi / 2;
}
// The two long sides are each h / 2 shorter than the width, and the flat end of length h makes up
// for exactly that, leaving 2 * width plus the half circle. 100 by 40 gives about 262.8.
double CApBullet::GetPerimeter(bool) { return 2.0 * m_width + m_height * kPi / 2.0; }
// Measured from a corner of the flat end to the tip of the round one: 100 by 40 gives Span(100,
// 20) = 101.
void CApBullet::ComputeMaxSpan() { m_maxSpan = Span(m_width, m_height / 2); }

// ---- Moire ------------------------------------------------------------------------------------------------

CApMoire::CApMoire(int rings, int ringThickness, int gap, int crosshairThickness, int crosshairLength, int type,
                   int rotation, bool mirror)
    : CAperture(type, 0, 0, rotation, mirror), m_rings(rings), m_ringThickness(ringThickness), m_gap(gap),
      m_crosshairThickness(crosshairThickness), m_crosshairLength(crosshairLength)
{
    // The size isn't given but follows from the parts, so the base class starts with 0 and the
    // larger of crosshair and outer ring is set once the members are filled.
    m_width = m_height = std::max(m_crosshairLength, OuterDiameter());
}

CApMoire::CApMoire(int targetSize, int, int type, int rotation, bool mirror)
    : CAperture(type, 0, 0, rotation, mirror), m_rings(2)
{
    m_ringThickness = m_crosshairThickness = ToDbUnits(0.004, false, kUnitInch);
    // The gap is chosen so that two rings fill the target. With a target of 1000 and a thickness
    // of 40 it is 210, and OuterDiameter gives 2 * 2 * (40 + 210) = 1000 again.
    m_gap = Round((targetSize / 2.0 - 2.0 * m_ringThickness) / 2.0);
    m_crosshairLength = Round(1.4 * targetSize);
    // At 1.4 times the target the crosshair reaches beyond the rings, so it alone sets the size.
    m_width = m_height = m_crosshairLength;
}

ApShapeType CApMoire::GetShapeType() const { return ApShapeMoire; }

int CApMoire::OuterDiameter() const
{
    // Each ring adds its thickness and one gap on both sides: three rings of 10 with gaps of 20
    // give 180. The 64-bit product is limited to an int at the end.
    return ClampInt(2LL * m_rings * (static_cast<long long>(m_ringThickness) + m_gap));
}

bool CApMoire::IsEqual(const CAperture& other) const
{
    if (!BaseEqual(other))
        return false;
    const CApMoire& o = static_cast<const CApMoire&>(other);
    // Ring count, thickness and gap must match exactly, while the crosshair sizes go through
    // ApertureEqualWithin.
    return m_rings == o.m_rings && m_ringThickness == o.m_ringThickness && m_gap == o.m_gap &&
        ApertureEqualWithin(m_crosshairThickness, o.m_crosshairThickness) &&
        ApertureEqualWithin(m_crosshairLength, o.m_crosshairLength);
}
// Rings look the same at any angle, but the crosshair repeats only every quarter turn.
void CApMoire::SetRotation(int angle) { SetRotationWithin(angle, 90000); }
bool CApMoire::RotationChangesShape(int a) const { return NormMod(a, 90000) != 0; }
bool CApMoire::IsSameOrientation(const CAperture& o) const { return SameMod(m_rotation, o.GetRotation(), 90000); }
void CApMoire::Mirror(int axis)
{
    if (m_rotation % 45000 == 0)
        return;
    CAperture::Mirror(axis);
}
void CApMoire::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    size = TPt<int>(m_width, m_height);
    angle = NormMod(m_rotation, 90000);
}
void CApMoire::ComputeMaxSpan() { m_maxSpan = std::max(m_crosshairLength, OuterDiameter()); }

// ---- Ellipse ----------------------------------------------------------------------------------------------

CApEllipse::CApEllipse(int width, int height, int type, int rotation, bool mirror)
    : CAperture(type, width, height, rotation, mirror)
{}
ApShapeType CApEllipse::GetShapeType() const { return ApShapeEllipse; }
void CApEllipse::SetRotation(int angle) { SetRotationWithin(angle, 180000); }
bool CApEllipse::RotationChangesShape(int a) const { return NormMod(a, 180000) != 0; }
bool CApEllipse::IsSameOrientation(const CAperture& o) const { return SameMod(m_rotation, o.GetRotation(), 180000); }
void CApEllipse::Mirror(int axis)
{
    if (IsOrthogonal(false))
        return;
    CAperture::Mirror(axis);
}
void CApEllipse::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    size = TPt<int>(m_width, m_height);
    // Equal axes make a circle, for which the angle means nothing, so 0 is reported and circles at
    // different angles compare alike.
    angle = m_width == m_height ? 0 : NormMod(m_rotation, 180000);
}
// The factor is a quarter of pi, from pi times half the width times half the height: 100 by 60
// gives about 4712.
double CApEllipse::GetArea() { return static_cast<double>(m_width) * m_height * 0.7853981633974483; }
void CApEllipse::ComputeMaxSpan() { m_maxSpan = std::max(m_width, m_height); }
