/*
 * Moves apertures into editable field texts and back, with one page class for each shape or group
 * of like shapes. LoadAperture keeps a clone and lets the page fill its fields; BuildAperture
 * makes a fresh aperture from those fields, and IsModified compares such a build with the clone. A
 * page given an aperture of another shape fills in starting values from its size. Field changes
 * reach the dialog only through ValueChanged, which most field handlers here leave to their
 * caller. Pages refer to the aperture list without owning it, so the list must outlive them.
 */
#include "apertures/ApShapePages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Log.h"

namespace {

// Database units in an inch, for starting sizes that do not come from an aperture: 0.08 inch is
// 203200 units.
constexpr int kPageInch = 2540000;

// Rounds to the nearest unit, halves away from zero: 0.15 of 1010 is 151.5 and gives 152.
int PageShare(int value, double factor) { return static_cast<int>(std::lround(value * factor)); }

// 45000 gives "45" and 22500 gives "22.5"; %g drops trailing zeros.
std::string PageDegreesText(int thousandths)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", thousandths / 1000.0);
    return text;
}

// Text that is no integer counts as 0. Larger values are held at the int limits before the cast,
// so the caller can clamp to its own range.
int PageWholeNumber(const std::string& text)
{
    long long v = 0;
    if (!ParseInteger(text, v))
        return 0;
    return static_cast<int>(std::clamp<long long>(v, -2147483647LL, 2147483647LL));
}

}  // namespace

IApShapePageOwner::~IApShapePageOwner() = default;

unsigned ApCornerBoxes::Mask() const
{
    return (lowerLeft ? 1u : 0u) | (upperLeft ? 2u : 0u) | (lowerRight ? 4u : 0u) | (upperRight ? 8u : 0u);
}

// Replaces all four boxes, so corners missing from the mask are cleared: mask 5 ticks lower left
// and lower right only. Higher bits are ignored.
void ApCornerBoxes::SetMask(unsigned mask)
{
    lowerLeft = (mask & 1u) != 0;
    upperLeft = (mask & 2u) != 0;
    lowerRight = (mask & 4u) != 0;
    upperRight = (mask & 8u) != 0;
}

// ---------------------------------------------------------------------------------------

CShpPropPage::~CShpPropPage() = default;

void CShpPropPage::LoadAperture(const CAperture& aperture)
{
    // The copy must be set before Load, because the thermal page's Load may put a substitute in
    // its place.
    m_modified = false;
    SetLoadedCopy(aperture);
    Load(aperture);
}

void CShpPropPage::SetLoadedCopy(const CAperture& aperture) { m_loaded.reset(aperture.Clone()); }

// Builds an aperture from the fields at each call until a difference is found, then remembers the
// result. Without a kept copy, or when nothing can be built, the flag is returned as it is.
bool CShpPropPage::IsModified()
{
    if (m_modified || !m_loaded)
        return m_modified;
    std::unique_ptr<CAperture> built = BuildAperture();
    if (!built)
        return m_modified;
    // The fields hold neither type nor rotation, and BuildAperture fills in a fixed type. Both are
    // taken from the kept copy so that they cannot count as a change by the user.
    built->SetType(m_loaded->GetType());
    built->SetRotation(m_loaded->GetRotation());
    if (built->IsNotEqual(*m_loaded))
        m_modified = true;
    return m_modified;
}

// With auto-apply the owner is only told to apply and gets no aperture from here. Otherwise it
// takes ownership of the preview, which is null when the page cannot build one, such as a custom
// page without any names.
void CShpPropPage::ValueChanged(IApShapePageOwner& owner) const
{
    if (owner.AutoApply())
        owner.ApplyPage();
    else
        owner.SetPreview(BuildAperture());
}

// Reads the text in the units set at the time of the call, so a text written by LengthText must be
// read before the display units change. Text that is no number gives 0, which several pages treat
// as "use the default".
int CShpPropPage::Length(const std::string& text) const
{
    double v = 0;
    return ParseNumber(text, v) ? UserToDbUnits(v, GetDesignEnv().ViewMetric != 0) : 0;
}

std::string CShpPropPage::LengthText(int value) { return FormatCoord(value); }

// ---------------------------------------------------------------------------------------

int CShpRoundPropPage::Shape() const { return ApShapeRound; }

void CShpRoundPropPage::Load(const CAperture& aperture)
{
    // A loaded aperture brings the diameter back in place of the list message.
    messageShown = false;
    diameter = LengthText(aperture.GetWidth());
}

void CShpRoundPropPage::ShowListMessage(const std::string& text)
{
    message = text;
    messageShown = true;
}

std::unique_ptr<CAperture> CShpRoundPropPage::BuildAperture() const
{
    return std::make_unique<CApRound>(Length(diameter), ApTypeThruHole);
}

int CShpSquarePropPage::Shape() const { return ApShapeSquare; }

void CShpSquarePropPage::Load(const CAperture& aperture) { width = LengthText(aperture.GetWidth()); }

std::unique_ptr<CAperture> CShpSquarePropPage::BuildAperture() const
{
    return std::make_unique<CApSquare>(Length(width), ApTypeThruHole);
}

// ---------------------------------------------------------------------------------------

int CShpRectPropPage::Shape() const { return ApShapeRectangle; }

void CShpRectPropPage::Load(const CAperture& aperture)
{
    width = LengthText(aperture.GetWidth());
    height = LengthText(aperture.GetHeight());
    // Only a real rectangle has corner data to show. Its corner kinds count from 1 and the page's
    // styles from 0, so kind 2 becomes style 1; the clamp turns a kind of 0 into style 0.
    // BuildAperture adds the 1 again.
    if (const auto* rect = dynamic_cast<const CApRectangle*>(&aperture)) {
        radius = LengthText(rect->GetCornerSize());
        style = std::clamp(rect->GetCornerKind() - 1, 0, 2);
        corners.SetMask(rect->GetCornerMask());
    } else {
        radius = LengthText(0);
        style = 0;
        corners = {};
    }
}

std::unique_ptr<CAperture> CShpRectPropPage::BuildAperture() const
{
    const int w = Length(width), h = Length(height);
    // The corner size is held to half the shorter side: for 1000 by 600 a radius of 400 becomes
    // 300. The field text keeps what was typed.
    const int r = std::min(Length(radius), std::min(w, h) / 2);
    return std::make_unique<CApRectangle>(w, h, style + 1, corners.Mask(), r, ApTypeSMT);
}

// ---------------------------------------------------------------------------------------

void CShpSizePropPage::Load(const CAperture& aperture)
{
    int w = aperture.GetWidth(), h = aperture.GetHeight();
    // An oblong with equal sides would look round, so a start from a round or square aperture gets
    // three quarters of the width as height: 1000 gives 750. Zero width starts at 0.08 by 0.06
    // inch. The other shapes take the sizes unchanged.
    if (m_shape == ApShapeOblong) {
        if (w == 0) {
            w = PageShare(kPageInch, 0.08);
            h = PageShare(kPageInch, 0.06);
        } else if (h == w) {
            h = PageShare(w, 0.75);
        }
    }
    width = LengthText(w);
    height = LengthText(h);
}

std::unique_ptr<CAperture> CShpSizePropPage::BuildAperture() const
{
    const int w = Length(width), h = Length(height);
    switch (m_shape) {
    case ApShapeOblong:
        return std::make_unique<CApOblong>(w, h, ApTypeSMT);
    case ApShapeDiamond:
        return std::make_unique<CApDiamond>(w, h, ApTypeThruHole);
    case ApShapeEllipse:
        return std::make_unique<CApEllipse>(w, h, ApTypeThruHole);
    case ApShapeTriangle:
        return std::make_unique<CApTriangle>(w, h, ApTypeThruHole);
    case ApShapeBullet:
        return std::make_unique<CApBullet>(w, h, ApTypeThruHole);
    // MakeShapePage creates this page for the five shapes above only; any other shape is logged
    // and gives null, which IsModified and the preview path pass on or skip.
    default:
        LogAssume("ShpPropPage", __LINE__);
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------

void CShpPolygonPropPage::Load(const CAperture& aperture)
{
    const int w = aperture.GetWidth();
    width = LengthText(w);
    int h = 0, inset = 0;
    // The matching shape code is what makes the static casts below valid. Any other aperture gives
    // just its width, from which the regular shape's height and corner size are worked out.
    if (aperture.GetShapeType() == m_shape) {
        h = aperture.GetHeight();
        inset = m_shape == ApShapeOctagon ? static_cast<const CApOctagon&>(aperture).GetInset()
                                          : static_cast<const CApHexagon&>(aperture).GetInset();
    } else if (m_shape == ApShapeOctagon) {
        RegularOctagon(w, h, inset);
    } else {
        RegularHexagon(w, h, inset);
    }
    height = LengthText(h);
    corner = LengthText(inset);
}

// Reads the width alone and overwrites the other two texts. It does not call ValueChanged, so the
// caller has to report the change.
void CShpPolygonPropPage::Equilateral()
{
    int h = 0, inset = 0;
    if (m_shape == ApShapeOctagon)
        RegularOctagon(Length(width), h, inset);
    else
        RegularHexagon(Length(width), h, inset);
    height = LengthText(h);
    corner = LengthText(inset);
}

std::unique_ptr<CAperture> CShpPolygonPropPage::BuildAperture() const
{
    const int w = Length(width), h = Length(height), c = Length(corner);
    if (m_shape == ApShapeOctagon)
        return std::make_unique<CApOctagon>(w, h, c, ApTypeThruHole);
    return std::make_unique<CApHexagon>(w, h, c, ApTypeThruHole);
}

// ---------------------------------------------------------------------------------------

int CShpDonutPropPage::Shape() const { return ApShapeDonut; }

// These texts are compared literally in the enabling rules below and looked up by
// ShapeTypeFromName when building, so a changed spelling must be changed in all those places.
std::vector<std::string> CShpDonutPropPage::ShapeNames()
{
    return {"Round", "Square", "Hexagon", "Octagon", "Rectangle", "Oblong"};
}

bool CShpDonutPropPage::IsRectForm() const { return shape == "Rectangle" || shape == "Oblong"; }
bool CShpDonutPropPage::RoundCenterEnabled() const { return shape == "Square"; }
// A square donut has corners to style only while its hole is square too; a rectangle always has
// them.
bool CShpDonutPropPage::CornersEnabled() const { return (shape == "Square" && !roundCenter) || shape == "Rectangle"; }
bool CShpDonutPropPage::LineWidthEnabled() const { return IsRectForm(); }
const char* CShpDonutPropPage::OuterLabel() const { return IsRectForm() ? "Width:" : "Outer:"; }
const char* CShpDonutPropPage::InnerLabel() const { return IsRectForm() ? "Height:" : "Inner:"; }

void CShpDonutPropPage::Load(const CAperture& aperture)
{
    const int w = aperture.GetWidth();
    // Defaults come first, since the branches below set only what their kind of aperture knows.
    outer = LengthText(w);
    lineWidth = LengthText(0);
    radius = LengthText(0);
    corners = {};
    roundCenter = true;
    if (const auto* donut = dynamic_cast<const CApDonut*>(&aperture)) {
        const int s = donut->GetOuterShape();
        const bool rectForm = s == ApShapeRectangle || s == ApShapeOblong;
        // The inner field has two meanings: the overall height for a rectangle or oblong, the hole
        // size for other shapes. Load and BuildAperture must agree on which one applies.
        inner = LengthText(rectForm ? donut->GetHeight() : donut->GetInnerSize());
        lineWidth = LengthText(donut->GetRingWidth());
        radius = LengthText(donut->GetCornerSize());
        shape = CApertureList::ShapeName(s);
        roundCenter = donut->GetInnerShape() == ApShapeRound;
        corners.SetMask(donut->GetCornerMask());
    } else if (const auto* thermal = dynamic_cast<const CApThermal*>(&aperture)) {
        // The ring lies on both sides of the hole: width 1000 with a ring of 150 leaves 700.
        inner = LengthText(w - 2 * thermal->GetRingWidth());
        shape = CApertureList::ShapeName(thermal->GetOuterShape());
    } else if (aperture.GetShapeType() == ApShapeRectangle || aperture.GetShapeType() == ApShapeOblong) {
        inner = LengthText(aperture.GetHeight());
        shape = "Rectangle";
    } else {
        inner = LengthText(PageShare(w, 0.75));
        shape = "Round";
    }
}

std::unique_ptr<CAperture> CShpDonutPropPage::BuildAperture() const
{
    const int s = m_apertures.ShapeTypeFromName(shape.c_str());
    const int w = Length(outer), in = Length(inner), r = Length(radius);
    if (IsRectForm()) {
        // Empty or zero fields get shares of the width: for 1000 the height is 850 and the line
        // width 150.
        const int h = in ? in : PageShare(w, 0.85);
        int ring = Length(lineWidth);
        if (ring == 0)
            ring = PageShare(w, 0.15);
        return std::make_unique<CApDonut>(w, h, ring, s, corners.Mask(), r, ApTypeThruHole, 0, false);
    }
    // Only the square form passes on the round-center choice and the corners. The shapes after it
    // use outer and inner size alone, whatever the disabled fields still hold.
    if (s == ApShapeSquare)
        return std::make_unique<CApDonut>(w, in, roundCenter, corners.Mask(), r, ApTypeThruHole, 0, false);
    return std::make_unique<CApDonut>(w, in, s, ApTypeThruHole);
}

// ---------------------------------------------------------------------------------------

int CShpThermalPropPage::Shape() const { return ApShapeThermal; }

std::vector<std::string> CShpThermalPropPage::ShapeNames()
{
    return {"Round", "Square", "Rectangle", "Oblong", "Hexagon", "Octagon"};
}

bool CShpThermalPropPage::CornersEnabled() const
{
    return endStyle == "Parallel" && ((shape == "Square" && !roundCenter) || shape == "Rectangle");
}

void CShpThermalPropPage::Load(const CAperture& aperture)
{
    if (aperture.GetShapeType() == ApShapeThermal) {
        LoadThermal(aperture);
        return;
    }
    // Anything else shows as the rectangle thermal of its size.
    const int w = aperture.GetWidth();
    // The substitute also replaces the kept copy, so IsModified compares thermal with thermal and
    // showing the page is not taken for an edit. SetLoadedCopy clones it, so the local object may
    // go out of scope.
    CApThermal substitute(w, aperture.GetHeight(), PageShare(w, 0.15), ApShapeRectangle, ApThermalRound, 0, 0, 0, 0,
                          0, ApTypeThermal, 0, false);
    SetLoadedCopy(substitute);
    LoadThermal(substitute);
}

// The argument must be a CApThermal, as the cast is unchecked. Shape is set first because
// HeightEnabled reads it, and round center and end style are set before RefreshEndStyles, which
// may correct both.
void CShpThermalPropPage::LoadThermal(const CAperture& aperture)
{
    const auto& t = static_cast<const CApThermal&>(aperture);
    shape = CApertureList::ShapeName(t.GetOuterShape());
    height = HeightEnabled() ? LengthText(t.GetHeight()) : std::string();
    width = LengthText(t.GetWidth());
    airGap = LengthText(t.GetRingWidth());
    spokeWidth = LengthText(t.GetSpokeWidth());
    count = t.GetSpokeCount();
    angle = PageDegreesText(t.GetSpokeAngle());
    // Whole steps of 15 degrees: 50000 thousandths gives 3. Anything from 345 degrees up stays at
    // the last step, 23, and negative angles at 0, while the angle text shows the exact value.
    angleSpin = std::clamp(t.GetSpokeAngle() / 15000, 0, kMaxAngleSpin);
    roundCenter = t.GetInnerShape() == ApShapeRound && shape == "Square";
    endStyle = ThermalStyleName(t.GetStyle());
    RefreshEndStyles();
    radius = LengthText(t.GetCornerSize());
    corners.SetMask(t.GetCornerMask());
}

// Must run after each change of shape. "Parallel" fits every shape; a style the new shape does not
// offer falls back to it, so a round thermal with "Square" ends becomes "Parallel". Shapes without
// a choice have the list disabled.
void CShpThermalPropPage::RefreshEndStyles()
{
    m_endStyles = {"Parallel"};
    if (shape == "Round") {
        m_endStyles.push_back("Round");
        if (endStyle == "Square")
            endStyle = "Parallel";
        m_endStylesEnabled = true;
    } else if (shape == "Square" || shape == "Rectangle" || shape == "Diamond") {
        m_endStyles.push_back("Square");
        if (endStyle == "Round")
            endStyle = "Parallel";
        // Square ends exclude a round center; EndStyleChanged keeps the same rule when the user
        // picks the style.
        if (endStyle == "Square")
            roundCenter = false;
        m_endStylesEnabled = true;
    } else {
        endStyle = "Parallel";
        m_endStylesEnabled = false;
    }
}

void CShpThermalPropPage::ShapeChanged(const std::string& name)
{
    shape = name;
    RefreshEndStyles();
}

void CShpThermalPropPage::EndStyleChanged(const std::string& name)
{
    endStyle = name;
    if (endStyle == "Square")
        roundCenter = false;
}

// Moves only the spin and leaves the typed text: 50 gives step 3, 400 gives 23, -20 gives 0. The
// clamp works on doubles, before the cast, so huge angles cannot overflow; NaN would pass through
// it and is therefore replaced by 0 first.
void CShpThermalPropPage::AngleEdited()
{
    double degrees = 0;
    if (!ParseNumber(angle, degrees) || !std::isfinite(degrees))
        degrees = 0;
    angleSpin = static_cast<int>(std::clamp(std::trunc(degrees / 15.0), 0.0, static_cast<double>(kMaxAngleSpin)));
}

// The opposite direction overwrites the text: step 3 writes "45", so a finer typed angle is lost.
void CShpThermalPropPage::AngleSpinMoved(int position)
{
    angleSpin = std::clamp(position, 0, kMaxAngleSpin);
    angle = PageDegreesText(angleSpin * 15000);
}

CShpThermalPropPage::Field CShpThermalPropPage::FocusAfterEnter(Field field)
{
    if (field == kCount)
        return kAngle;
    if (field == kAngle)
        return kSpokeWidth;
    return field;
}

std::unique_ptr<CAperture> CShpThermalPropPage::BuildAperture() const
{
    const int s = m_apertures.ShapeTypeFromName(shape.c_str());
    const int w = Length(width);
    int gap = Length(airGap);
    // Zero or unreadable air gap and spoke width both become 15 percent of the width: 150 for
    // 1000. The fields are not rewritten, so they go on showing what was entered.
    if (gap == 0)
        gap = PageShare(w, 0.15);
    const int style = endStyle.empty() ? 0 : ThermalStyleFromName(endStyle);
    const int spokes = std::clamp(count, 0, CApThermal::kMaxSpokes);
    int spoke = Length(spokeWidth);
    if (spoke == 0)
        spoke = PageShare(w, 0.15);
    double degrees = 0;
    if (!ParseNumber(angle, degrees) || !std::isfinite(degrees))
        degrees = 0;
    // Cut to whole thousandths, 22.5 giving 22500, and held within int range before the cast.
    const int turn = static_cast<int>(std::clamp(std::trunc(degrees * 1000.0), -2147483647.0, 2147483647.0));
    const int r = Length(radius);
    // These two shapes have their own height, 80 percent of the width when the field gives 0. The
    // others use the constructor below, which takes no height but does take the center choice,
    // passed inverted.
    if (s == ApShapeRectangle || s == ApShapeOblong) {
        int h = Length(height);
        if (h == 0)
            h = PageShare(w, 0.8);
        return std::make_unique<CApThermal>(w, h, gap, s, style, spokes, spoke, turn, corners.Mask(), r, ApTypeThermal,
                                            0, false);
    }
    return std::make_unique<CApThermal>(w, gap, style, s, !roundCenter, spokes, spoke, turn, corners.Mask(), r,
                                        ApTypeThermal, 0, false);
}

// ---------------------------------------------------------------------------------------

int CShpButterflyPropPage::Shape() const { return ApShapeButterFly; }

void CShpButterflyPropPage::Load(const CAperture& aperture)
{
    width = LengthText(aperture.GetWidth());
    const auto* b = dynamic_cast<const CApButterFly*>(&aperture);
    // Only a butterfly of style 1 gives 1; other styles and other shapes start at 0.
    style = b && b->GetStyle() == 1 ? 1 : 0;
}

std::unique_ptr<CAperture> CShpButterflyPropPage::BuildAperture() const
{
    return std::make_unique<CApButterFly>(Length(width), style, ApTypeThruHole);
}

// ---------------------------------------------------------------------------------------

int CShpMoirePropPage::Shape() const { return ApShapeMoire; }

void CShpMoirePropPage::Load(const CAperture& aperture)
{
    if (const auto* m = dynamic_cast<const CApMoire*>(&aperture)) {
        count = std::to_string(m->GetRings());
        ringWidth = LengthText(m->GetRingThickness());
        gap = LengthText(m->GetGap());
        lineWidth = LengthText(m->GetCrosshairThickness());
        length = LengthText(m->GetCrosshairLength());
        return;
    }
    const int w = aperture.GetWidth();
    const int ring = PageShare(kPageInch, 0.004);
    count = "2";
    ringWidth = LengthText(ring);
    // Splits the radius left over by the two rings evenly between two gaps. For a width of 254000
    // the ring is 10160, so the gap is (127000 - 20320) / 2 = 53340. The crosshair spans the full
    // width.
    gap = LengthText(static_cast<int>(std::lround((w / 2.0 - 2.0 * ring) / 2.0)));
    lineWidth = LengthText(ring);
    length = LengthText(w);
}

std::unique_ptr<CAperture> CShpMoirePropPage::BuildAperture() const
{
    // A count that is no integer or is negative gives no rings; a large one stops at kMaxRings.
    const int rings = std::clamp(PageWholeNumber(count), 0, CApMoire::kMaxRings);
    return std::make_unique<CApMoire>(rings, Length(ringWidth), Length(gap), Length(lineWidth), Length(length),
                                      ApTypeThruHole);
}

// ---------------------------------------------------------------------------------------

CShpCustomPropPage::CShpCustomPropPage(CApertureList& apertures) : CShpPropPage(apertures) { RefreshNames(); }

// The names are copies taken at this moment, so this must be called again after definitions are
// added, removed, renamed or hidden. The chosen name is left alone even if it is no longer listed.
void CShpCustomPropPage::RefreshNames()
{
    m_names.clear();
    for (int i = 0; i < m_apertures.GetCustomApCount(); ++i)
        if (const CCustomAp* def = m_apertures.GetCustomApAt(i); def && def->graphic && !def->IsHidden())
            m_names.push_back(def->name);
}

int CShpCustomPropPage::Shape() const { return ApShapeCustom; }

void CShpCustomPropPage::Load(const CAperture& aperture)
{
    if (aperture.GetShapeType() == ApShapeCustom) {
        name = aperture.GetName();
        width = LengthText(aperture.GetWidth());
        height = LengthText(aperture.GetHeight());
    } else {
        // An empty name makes BuildAperture take the first listed definition, although the fields
        // show no name and zero sizes.
        name.clear();
        width = LengthText(0);
        height = LengthText(0);
    }
}

std::unique_ptr<CAperture> CShpCustomPropPage::BuildAperture() const
{
    std::string use = name;
    if (use.empty()) {
        if (m_names.empty()) {
            LogAssume("ShpCustomPropPage", __LINE__);
            return nullptr;
        }
        use = m_names.front();
    }
    // The width and height texts are for display and are not read here; the aperture gets the
    // definition's name and the list.
    return std::make_unique<CApCustom>(use, ApTypeThruHole, &m_apertures);
}

void CShpCustomPropPage::ChooseName(const std::string& chosen, IApShapePageOwner& owner)
{
    name = chosen;
    // Calls Load rather than LoadAperture, so the kept copy and modified flag survive and the
    // choice can still be seen as a change. ValueChanged runs even when nothing could be built.
    if (std::unique_ptr<CAperture> built = BuildAperture())
        Load(*built);
    ValueChanged(owner);
}

// ---------------------------------------------------------------------------------------

std::unique_ptr<CShpPropPage> MakeShapePage(int shape, CApertureList& apertures)
{
    // The caller owns the page, whose fields stay at their initial values until LoadAperture is
    // called. Classes serving several shapes are told which one; a null result has to be handled
    // by the caller.
    switch (shape) {
    case ApShapeRound:
        return std::make_unique<CShpRoundPropPage>(apertures);
    case ApShapeSquare:
        return std::make_unique<CShpSquarePropPage>(apertures);
    case ApShapeRectangle:
        return std::make_unique<CShpRectPropPage>(apertures);
    case ApShapeOblong:
    case ApShapeDiamond:
    case ApShapeEllipse:
    case ApShapeTriangle:
    case ApShapeBullet:
        return std::make_unique<CShpSizePropPage>(apertures, shape);
    case ApShapeOctagon:
    case ApShapeHexagon:
        return std::make_unique<CShpPolygonPropPage>(apertures, shape);
    case ApShapeDonut:
        return std::make_unique<CShpDonutPropPage>(apertures);
    case ApShapeThermal:
        return std::make_unique<CShpThermalPropPage>(apertures);
    case ApShapeButterFly:
        return std::make_unique<CShpButterflyPropPage>(apertures);
    case ApShapeMoire:
        return std::make_unique<CShpMoirePropPage>(apertures);
    case ApShapeCustom:
        return std::make_unique<CShpCustomPropPage>(apertures);
    default:
        return nullptr;
    }
}
