/*
 * Turns, mirrors, shifts and measures footprints and their pins, with angles in thousandths of a
 * degree. Footprint operations walk the pins, let each pin move itself, and then bring along the
 * points, outline and drawings that the operation covers. A pin does not edit its pad aperture in
 * place: it clones the list entry, changes the clone and asks the list for a hidden D-code that
 * fits, so other users of the old code keep theirs. The two sensitivity tests decide whether that
 * is needed. Whenever a pin's location or aperture changes, its cached extents have to be cleared.
 */
#include "assembly/footprints/FootPrintGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "apertures/Graphic.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PinDistances.h"
#include "core/StringTable.h"
#include "core/Transform.h"
#include "geom/Polygon.h"

namespace {

// One degree is 1000 units, so a quarter turn is 90000.
constexpr int kGeoFullTurn = 360000;

// Takes a long long so that callers can add or negate int angles without overflow before the
// reduction.
int GeoIntoTurn(long long angle)
{
    long long a = angle % kGeoFullTurn;
    // The remainder keeps the sign of the angle, so -90000 stays -90000 here and becomes 270000;
    // 360000 has already become 0.
    if (a < 0)
        a += kGeoFullTurn;
    return static_cast<int>(a);
}

// The test is exact: 90001 is not a quarter multiple, so callers wanting tolerance must round
// first.
bool GeoIsQuarterMultiple(int angle) { return GeoIntoTurn(angle) % 90000 == 0; }
bool GeoIsHalfMultiple(int angle) { return GeoIntoTurn(angle) % 180000 == 0; }

// Rounded or chamfered on some corners but not all four.
bool GeoHasSomeTreatedCorners(const CAperture& ap)
{
    int kind = 0;
    uint32_t mask = 0;
    int size = 0;
    if (!ap.GetCorners(kind, mask, size))
        return false;
    // A corner kind with no size or no corner chosen leaves the outline a plain rectangle.
    if (kind == AP_CORNER_PLAIN || size == 0 || mask == 0)
        return false;
    return (mask & 15u) != 15u;
}

// A donut whose hole (or outline) is not round turns and mirrors with its shape.
bool GeoDonutHasVariant(const CAperture& ap)
{
    // The cast gives null for an aperture of another class, and the answer is then false.
    const auto* donut = dynamic_cast<const CApDonut*>(&ap);
    return donut && (donut->GetInnerShape() != ApShapeRound || donut->GetOuterShape() != ApShapeRound);
}

// One flash of a D-code at the origin, as the custom-from-layer conversion walks a layer.
class GeoCOneFlash : public ILayerShapes {
public:
    // Keeps a reference to the list, so the object must not outlive it; MakePinTempCustom uses it
    // as a local.
    GeoCOneFlash(CApertureList& list, int dcode) : m_list(list), m_dcode(dcode) {}
    TRct<int> Extents() override
    {
        // The aperture is looked up by D-code at each call, so no pointer is held while the
        // conversion adds to the list.
        CAperture* ap = m_list.GetAt(m_dcode);
        return ap ? ap->GetOutlineExtents() : TRct<int>(0, 0, 0, 0);
    }
    void ForEachShape(const std::function<void(const tagLAYERSHAPE&)>& fn) override
    {
        tagLAYERSHAPE shape;
        shape.kind = tagLAYERSHAPE::Flash;
        shape.dcode = m_dcode;
        fn(shape);
    }

private:
    CApertureList& m_list;
    int m_dcode;
};

// A custom pad turned by the angle: its definition's primitives as the pad draws them (turned,
// mirrored), turned further; an existing definition of that outline within 100 units is taken
// at the turn it matches at, else the outline becomes a definition of its own at no turn. False
// for a standard aperture (or a custom without its definition), which turns by its rotation.
bool GeoTurnCustomCopy(CApertureList& list, CAperture& copy, int angle)
{
    // A standard aperture fails the cast, which leaves both the old entry and the definition null
    // and ends in false.
    auto* custom = dynamic_cast<CApCustom*>(&copy);
    const CCustomAp* old = custom ? list.GetCustomApAt(custom->GetDefinitionIndex()) : nullptr;
    const CGraphic* definition = old ? old->graphic : nullptr;
    if (!definition)
        return false;
    // Works on a copy, because the definition may serve other apertures.
    CGraphic turned(*definition);
    if (custom->IsMirrored()) {
        // With a mirror in between, the two turns cannot be added: a rotation of 30000, a mirror
        // and a turn of 90000 equal a mirror and then a turn of 60000, not 120000.
        if (const int r = custom->GetRotation(); r != 0)
            turned.Rotate(r);
        turned.Mirror(1);
        if (angle != 0)
            turned.Rotate(angle);
    } else {
        // Without a mirror the turns simply add: 350000 and 20000 give 10000.
        const int total = GeoIntoTurn(static_cast<long long>(angle) + custom->GetRotation());
        if (total != 0)
            turned.Rotate(total);
    }
    // Flag and name are read before AddCustomAp changes the list, so the old entry's pointer is
    // not needed afterwards.
    const bool hidden = old->IsHidden();
    const std::string oldName = old->name;
    int rotation = 0;
    int index = list.FindCustomByGraphic(turned, rotation, 100, hidden);
    if (index < 0) {
        index = list.AddCustomAp(list.UniqueCustomName(oldName), turned);
        // The new definition already holds the turned outline, so whatever rotation the search
        // left must not be applied on top.
        rotation = 0;
        // The copy is still untouched here, so the caller can fall back to turning it by its
        // rotation.
        if (index < 0)
            return false;
        if (CCustomAp* added = list.GetCustomApAt(index); added && hidden)
            added->flags |= CCustomAp::FLAG_HIDDEN;
    }
    // The mirror is now part of the graphic; leaving the flag set would mirror the pad a second
    // time.
    custom->SetMirror(false);
    custom->SetCustomAp(index);
    custom->SetRotation(GeoIntoTurn(rotation));
    custom->UpdateSizeFromDefinition();
    return true;
}

TPt<int> GeoNegated(const TPt<int>& p) { return TPt<int>(-p.x, -p.y); }

void GeoOffsetDrawing(CFootPrintDrawing& drawing, const TPt<int>& d)
{
    for (auto& poly : drawing.outlines)
        if (poly)
            poly->Offset(d);
    for (auto& mark : drawing.markings)
        if (mark.outline)
            mark.outline->Offset(d);
}

void GeoTransformDrawing(CFootPrintDrawing& drawing, const CTransform& t)
{
    for (auto& poly : drawing.outlines)
        if (poly)
            poly->Transform(t);
    for (auto& mark : drawing.markings)
        if (mark.outline)
            mark.outline->Transform(t);
}

// Computed in double because the product of two int sides can exceed an int; an empty rectangle
// counts as 0 and so loses a comparison against one with area.
double GeoArea(const TRct<int>& r)
{
    if (r.IsEmpty())
        return 0.0;
    return static_cast<double>(r.Width()) * static_cast<double>(r.Height());
}

long long GeoSquaredDistance(const TPt<int>& a, const TPt<int>& b)
{
    // Widened before subtracting, since the difference of two int coordinates may not fit an int.
    // (0, 0) to (3, 4) gives 25.
    const long long dx = static_cast<long long>(a.x) - b.x;
    const long long dy = static_cast<long long>(a.y) - b.y;
    return dx * dx + dy * dy;
}

// Drops the fraction, so 26 gives 5. The cap matters because converting a double beyond the int
// range is undefined.
int GeoTruncatedRoot(long long squared)
{
    const double d = std::sqrt(static_cast<double>(squared));
    return d >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(d);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// angles and corner flags

bool AnglesWithinOneDegree(int angle, int other) { return std::llabs(static_cast<long long>(angle) - other) <= 1000; }

// Rounds first and wraps second, so 359950 rounds to 360000 and ends as 0 rather than 360000.
// 45049 gives 45000, 45050 gives 45100, and -50 gives -100 and then 359900.
int NormalizeAngle(int angle)
{
    // In a long long neither adding 50 to the largest int nor negating the smallest one overflows.
    const long long a = angle;
    const long long rounded = a >= 0 ? (a + 50) / 100 * 100 : -((-a + 50) / 100 * 100);
    return GeoIntoTurn(rounded);
}

int MirrorAngle(int angle)
{
    const int a = NormalizeAngle(angle);
    // Both branches keep the difference from going negative: 30000 gives 150000, and 200000 gives
    // 340000.
    return a <= 180000 ? NormalizeAngle(180000 - a) : NormalizeAngle(540000 - a);
}

// Expects an angle already within one turn. The comparison is strict, so 90000 itself moves on to
// 180000, and from 270000 upwards the answer is 0.
int NextQuarterTurn(int angle)
{
    if (angle < 90000)
        return 90000;
    if (angle < 180000)
        return 180000;
    if (angle < 270000)
        return 270000;
    return 0;
}

std::uint32_t RotateCornerFlags180(std::uint32_t flags)
{
    flags &= 15u;
    if (flags == 0 || flags == 15u)
        return flags;
    return ((flags >> 2) & 3u) | ((flags & 3u) << 2);
}

int AngleInQuadrant(const TPt<int>& point, const TPt<int>& other, int start)
{
    const double dx = static_cast<double>(other.x) - point.x;
    const double dy = static_cast<double>(other.y) - point.y;
    // atan2 copes with dx being 0 and gives -180 to 180 degrees, which NormalizeAngle brings into
    // one turn.
    const double degrees = std::atan2(dy, dx) * 180.0 / M_PI;
    const int angle = NormalizeAngle(static_cast<int>(std::lround(degrees * 1000.0)));
    // The end of the quarter is excluded: with start 90000 a direction of 135000 gives 45000,
    // while 180000 is a miss. Hits stay below 90000, so 360000 cannot be mistaken for one.
    if (angle >= start && static_cast<long long>(angle) < static_cast<long long>(start) + 90000)
        return angle - start;
    return kGeoFullTurn;
}

void RotatePointsOneDegree(TPt<int>* points, int count)
{
    for (int i = 0; points && i < count; ++i)
        points[i].Rotate(1000);
}

long long RectanglePerimeter(const TRct<double>& rect)
{
    // Each side loses its fraction before doubling, so 1.9 by 2.9 gives 6, not 9. The absolute
    // value accepts corners given in reverse order.
    const long long w = static_cast<long long>(std::fabs(rect.x2 - rect.x1));
    const long long h = static_cast<long long>(std::fabs(rect.y2 - rect.y1));
    return 2 * w + 2 * h;
}

// ---------------------------------------------------------------------------------------
// aperture sensitivity

bool IsMirrorSensitive(const CAperture& ap)
{
    const int rotation = ap.GetRotation();
    switch (ap.GetShapeType()) {
    case ApShapeRound:
        return false;
    // A square looks the same after any quarter turn, so it is its own mirror image at those
    // rotations.
    case ApShapeSquare:
    case ApShapeMoire:
        return !GeoIsQuarterMultiple(rotation);
    case ApShapeRectangle:
        return GeoHasSomeTreatedCorners(ap) || !GeoIsQuarterMultiple(rotation);
    case ApShapeOblong:
    case ApShapeOctagon:
    case ApShapeDiamond:
    case ApShapeHexagon:
    case ApShapeEllipse:
        // These pass as unchanged only at 0 and 180000; at 90000 the answer is true and
        // CPin::Mirror looks for a mirrored entry.
        return !GeoIsHalfMultiple(rotation);
    case ApShapeDonut:
        return GeoDonutHasVariant(ap);
    // Shapes not listed, customs among them, count as changed, so the caller makes a variant
    // instead of keeping a pad that may be drawn the wrong way.
    default:
        return true;
    }
}

bool RotationChangesAperture(const CAperture& ap, int angle)
{
    switch (ap.GetShapeType()) {
    case ApShapeRound:
        return false;
    case ApShapeSquare:
    case ApShapeMoire:
        return !GeoIsQuarterMultiple(angle);
    case ApShapeRectangle:
    case ApShapeOblong:
    case ApShapeOctagon:
    case ApShapeDiamond:
    case ApShapeHexagon:
    case ApShapeButterFly:
    case ApShapeEllipse:
        // A quarter turn swaps width and height for shapes like the rectangle, so only half turns
        // are taken to leave these alone.
        return !GeoIsHalfMultiple(angle);
    case ApShapeDonut:
        return GeoDonutHasVariant(ap);
    default:
        return true;
    }
}

int MakePinTempCustom(CApertureList& list, int dcode)
{
    if (!list.GetAt(dcode))
        return dcode;
    // The flash is handed to the conversion directly, so no scratch layer (and no undo record)
    // is made for it.
    GeoCOneFlash flash(list, dcode);
    TPt<int> origin(0, 0);
    const int made = CreateHiddenCustomFromLayer(flash, list, "FPPinTemp", -1, &origin, false);
    // Falling back to the given code means callers can store the result without testing it.
    return made < 0 ? dcode : made;
}

// ---------------------------------------------------------------------------------------
// pins

void CPin::RotateSide(int angle)
{
    if (side == PIN_SIDE_UNKNOWN || side == PIN_SIDE_CENTER)
        return;
    const int c = GeoIntoTurn(angle);
    // Both ends of the turn are tested because a tiny negative turn arrives as, say, 359500, which
    // is far from 0 but within a degree of 360000.
    if (AnglesWithinOneDegree(c, 0) || AnglesWithinOneDegree(c, kGeoFullTurn))
        return;
    int quarters = 0;
    if (AnglesWithinOneDegree(c, 90000))
        quarters = 1;
    else if (AnglesWithinOneDegree(c, 180000))
        quarters = 2;
    else if (AnglesWithinOneDegree(c, 270000))
        quarters = 3;
    if (quarters == 0) {
        // After a turn such as 45000 no side fits; GetPinSide has the sides classified again when
        // it next meets an unknown one.
        side = PIN_SIDE_UNKNOWN;
        return;
    }
    // Listed in the order in which a quarter turn moves the sides: left goes to bottom, and top,
    // at index 3, goes through (3 + 1) % 4 to left.
    static constexpr int cycle[4] = {PIN_SIDE_LEFT, PIN_SIDE_BOTTOM, PIN_SIDE_RIGHT, PIN_SIDE_TOP};
    int p = 0;
    while (p < 4 && cycle[p] != side)
        ++p;
    if (p == 4) {
        side = PIN_SIDE_UNKNOWN;
        return;
    }
    side = cycle[(p + quarters) % 4];
}

void CPin::Mirror(CFootPrint& footprint)
{
    // The location and the transform's origin are both negated, so their sum is mirrored too: 100
    // + 20 becomes -100 - 20.
    location.x = -location.x;
    transform.SetOrigin(-transform.GetX(), transform.GetY());
    // Cleared before the early returns, because the place has changed even when the pad keeps its
    // aperture.
    ClearExtents();
    if (aperture == -1)
        return;
    CApertureList& list = footprint.GetApertures();
    CAperture* ap = list.GetAt(aperture);
    if (!ap || !IsMirrorSensitive(*ap))
        return;
    std::unique_ptr<CAperture> copy(ap->Clone());
    copy->ToggleMirror();
    copy->FreeGraphic();
    copy->ResetMaxSpan();
    // A negative result means no entry could be had, and the pin then keeps its old aperture.
    const int d = list.FindOrAddHidden(*copy, true, false);
    if (d >= 0)
        aperture = d;
    SetPlacedAperture(list);
    // SetPlacedAperture may change the pad that GetExtents measures, so the extents are dropped
    // after it as well.
    ClearExtents();
}

void CPin::UnmirrorAperture(CFootPrint& footprint)
{
    if (aperture == -1)
        return;
    CApertureList& list = footprint.GetApertures();
    CAperture* ap = list.GetAt(aperture);
    if (!ap || !ap->IsMirrored())
        return;
    const int rotation = ap->GetRotation();
    // Set when merely dropping the mirror flag would change the outline. The pad is then turned
    // into a custom one that has the mirror drawn into its shape.
    bool toCustom = false;
    switch (ap->GetShapeType()) {
    case ApShapeRound:
        break;
    case ApShapeRectangle:
        toCustom = GeoHasSomeTreatedCorners(*ap) || !GeoIsQuarterMultiple(rotation);
        break;
    case ApShapeDonut:
        toCustom = GeoDonutHasVariant(*ap) && !GeoIsQuarterMultiple(rotation);
        break;
    case ApShapeSquare:
    case ApShapeOblong:
    case ApShapeOctagon:
    case ApShapeThermal:
    case ApShapeDiamond:
    case ApShapeMoire:
    case ApShapeEllipse:
        toCustom = !GeoIsQuarterMultiple(rotation);
        break;
    case ApShapeHexagon:
    case ApShapeButterFly:
    case ApShapeTriangle:
        toCustom = !GeoIsHalfMultiple(rotation);
        break;
    case ApShapeBullet:
        // A bullet may lose the flag only at 90000 and 270000, where the mirror is taken to leave
        // it as it is.
        toCustom = GeoIntoTurn(rotation) != 90000 && GeoIntoTurn(rotation) != 270000;
        break;
    default:
        toCustom = true;
        break;
    }
    if (toCustom)
        aperture = MakePinTempCustom(list, aperture);
    // Looked up again because the aperture may have been replaced. An entry still mirrored here
    // either needs no custom or could not be converted, and loses just its flag.
    if (CAperture* now = list.GetAt(aperture); now && now->IsMirrored()) {
        std::unique_ptr<CAperture> copy(now->Clone());
        copy->SetMirror(false);
        copy->FreeGraphic();
        copy->ResetMaxSpan();
        const int d = list.FindOrAddHidden(*copy, true, false);
        if (d >= 0)
            aperture = d;
    }
    SetPlacedAperture(list);
    ClearExtents();
}

void CPin::Rotate(CFootPrint& footprint, int angle)
{
    if (angle == 0)
        return;
    // Places turn by the exact angle, while the pad and the side use the angle rounded to a tenth
    // of a degree.
    location.Rotate(angle);
    TPt<int> offset = transform.GetOrigin();
    offset.Rotate(angle);
    transform.SetOrigin(offset);
    const int c = NormalizeAngle(angle);
    CApertureList& list = footprint.GetApertures();
    CAperture* ap = aperture == -1 ? nullptr : list.GetAt(aperture);
    if (ap && RotationChangesAperture(*ap, c)) {
        CAperture* source = ap;
        // A mirrored pad first becomes a custom outline with the mirror drawn in. The transform's
        // own angle changes sign along with it, so 30000 becomes 330000.
        if (ap->IsMirrored()) {
            const int temp = MakePinTempCustom(list, aperture);
            if (CAperture* t = list.GetAt(temp))
                source = t;
            if (const int turn = transform.GetAngle(); turn != 0)
                transform.SetAngle(GeoIntoTurn(-static_cast<long long>(turn)));
        }
        std::unique_ptr<CAperture> copy(source->Clone());
        // False means the copy is unchanged and is an aperture that turns by its rotation value,
        // so the angle is added to that.
        if (!GeoTurnCustomCopy(list, *copy, c))
            copy->SetRotation(GeoIntoTurn(static_cast<long long>(c) + copy->GetRotation()));
        copy->FreeGraphic();
        copy->ResetMaxSpan();
        const int d = list.FindOrAddHidden(*copy, true, false);
        if (d >= 0)
            aperture = d;
        SetPlacedAperture(list);
    }
    ClearExtents();
    RotateSide(c);
}

// ---------------------------------------------------------------------------------------
// footprints

void TranslateFootprintDrawing(CFootPrint& footprint, const TPt<int>& d)
{
    if (d.x == 0 && d.y == 0)
        return;
    footprint.centroid += d;
    // (0, 0) stands for a point not set; moving it would make it look set. The centroid has no
    // such state and moves in every case.
    const TPt<int> unset(0, 0);
    if (footprint.insertionPoint != unset)
        footprint.insertionPoint += d;
    if (footprint.refDesLocation != unset)
        footprint.refDesLocation += d;
    footprint.outline.Offset(d);
    GeoOffsetDrawing(footprint.assembly, d);
    GeoOffsetDrawing(footprint.silkscreen, d);
}

TPt<int> CFootPrint::MoveOriginToPinOne(bool moveAll)
{
    if (pins.empty())
        return TPt<int>(0, 0);
    // With pin 1 at (500, -200) the offset is (-500, 200). The transform is included, so it is the
    // placed position that lands on the origin.
    const TPt<int> offset = GeoNegated(pins.front().GetLocation(true));
    if (offset.x == 0 && offset.y == 0)
        return offset;
    for (CPin& pin : pins) {
        pin.location += offset;
        pin.ClearExtents();
    }
    centroid += offset;
    const TPt<int> unset(0, 0);
    // With moveAll even a point at (0, 0) moves, for callers that need every point to keep its
    // place relative to the pins.
    if (moveAll || insertionPoint != unset)
        insertionPoint += offset;
    if (moveAll || refDesLocation != unset)
        refDesLocation += offset;
    outline.Offset(offset);
    GeoOffsetDrawing(assembly, offset);
    GeoOffsetDrawing(silkscreen, offset);
    // A moved footprint loses its stored symmetry angle, as it does in SetPins. When pin 1 is
    // already at the origin the early return keeps it.
    symmetryAngle = -1;
    return offset;
}

void CFootPrint::MirrorPins(bool mirror)
{
    // The argument sets just the flag. The pins are mirrored either way, so a call with false
    // after one with true takes x from 300 to -300 and back.
    mirrored = mirror ? 1 : 0;
    for (CPin& pin : pins)
        pin.Mirror(*this);
}

void CFootPrint::Mirror()
{
    CApertureList& list = GetApertures();
    for (CPin& pin : pins) {
        pin.Mirror(*this);
        if (pin.aperture != -1 && list.GetAt(pin.aperture)) {
            list.NormalizeDCode(pin.aperture);
            // NormalizeDCode is given the pin's aperture, so the placed aperture and extents are
            // brought up to date after it.
            pin.SetPlacedAperture(list);
            pin.ClearExtents();
        }
    }
    // No test for unset points is needed here, since negating 0 leaves 0.
    centroid.x = -centroid.x;
    insertionPoint.x = -insertionPoint.x;
    refDesLocation.x = -refDesLocation.x;
    outline.Transform(CTransform(0, 0, 0, true));
    ResetPasteCaches();
}

void CFootPrint::UnmirrorPinApertures()
{
    for (CPin& pin : pins)
        pin.UnmirrorAperture(*this);
}

void CFootPrint::Rotate(int angle)
{
    // Asked before the pins turn, while outline and pins still belong together. A default outline
    // is then set afresh instead of being turned.
    const bool wasDefault = IsOutlineDefault();
    for (CPin& pin : pins)
        pin.Rotate(*this, angle);
    const TPt<int> unset(0, 0);
    if (centroid != unset)
        centroid.Rotate(angle);
    if (insertionPoint != unset)
        insertionPoint.Rotate(angle);
    if (refDesLocation != unset)
        refDesLocation.Rotate(angle);
    const CTransform turn(0, 0, angle);
    if (wasDefault)
        SetDefaultOutline();
    else
        outline.Transform(turn);
    GeoTransformDrawing(assembly, turn);
    GeoTransformDrawing(silkscreen, turn);
    // The sum is not wrapped: four quarter turns leave 360000, not 0.
    accumulatedRotation += angle;
    ResetPasteCaches();
}

void CFootPrint::ReversePinOrder()
{
    const int n = GetPinCount();
    if (n < 2)
        return;
    // Paste tables and fixed gaps refer to pins by position, so they have to be reversed together
    // with the pins.
    std::reverse(pins.begin(), pins.end());
    auto reverseTable = [](CPasteShapeTable& table) {
        if (!table.lists.empty())
            std::reverse(table.lists.begin(), table.lists.end());
    };
    reverseTable(pasteShapes);
    for (auto& device : devices)
        if (device)
            reverseTable(device->pasteShapes);
    for (CFixedGap& gap : fixedGaps) {
        // With 8 pins, index 0 becomes 7 and 3 becomes 4. An index outside the pins is left alone.
        if (gap.pinA >= 0 && gap.pinA < n)
            gap.pinA = n - 1 - gap.pinA;
        if (gap.pinB >= 0 && gap.pinB < n)
            gap.pinB = n - 1 - gap.pinB;
    }
    // Another pin is now first, so the origin has to follow it.
    MoveOriginToPinOne(false);
    for (int i = 0; i < n; ++i)
        pins[static_cast<size_t>(i)].orderIndex = i;
}

int CFootPrint::FarthestPinFromFirst() const
{
    if (pins.size() < 2)
        return -1;
    const TPt<int> first = pins.front().GetLocation(true);
    int best = -1;
    // Starting below 0 lets a pin at distance 0 be chosen, so two coinciding pins give index 1. On
    // equal distances the lower index stays.
    long long bestDistance = -1;
    for (size_t i = 1; i < pins.size(); ++i) {
        const long long d = GeoSquaredDistance(first, pins[i].GetLocation(true));
        if (d > bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int CFootPrint::FirstPinSpan(int& index) const
{
    index = FarthestPinFromFirst();
    // With fewer than two pins the index is -1 and INT_MAX says that there is no span.
    if (index < 0)
        return INT_MAX;
    return GeoTruncatedRoot(
        GeoSquaredDistance(pins.front().GetLocation(true), pins[static_cast<size_t>(index)].GetLocation(true)));
}

int CFootPrint::MinPinDistance() const
{
    if (pins.size() < 2)
        return INT_MAX;
    std::vector<TPt<int>> points;
    points.reserve(pins.size());
    for (const CPin& pin : pins)
        points.push_back(pin.GetLocation(true));
    return GeoTruncatedRoot(SmallestSquaredPinDistance(points));
}

int CFootPrint::MaxPinPadSize() const
{
    if (pins.empty())
        return INT_MIN;
    const CApertureList& list = GetApertures();
    int best = INT_MIN;
    for (const CPin& pin : pins) {
        const TRct<int>& r = pin.GetExtents(list);
        best = std::max(best, std::max(r.Width(), r.Height()));
    }
    return best;
}

int CFootPrint::MaxPinSize() const
{
    if (pins.empty())
        return INT_MIN;
    int best = INT_MIN;
    for (int i = 0; i < GetPinCount(); ++i) {
        const TPt<int> cell = GetPinCellSize(i);
        best = std::max(best, std::max(cell.x, cell.y));
    }
    return best;
}

int CFootPrint::MaxPinNameLength() const
{
    size_t longest = 0;
    for (const CPin& pin : pins)
        if (pin.name != 0)
            longest = std::max(longest, std::string(StringPtr(pin.name)).size());
    return static_cast<int>(longest);
}

int CFootPrint::GetPinSide(int index)
{
    if (index < 0 || index >= GetPinCount() || GetPinCount() < 2)
        return 0;
    if (pins[static_cast<size_t>(index)].side == PIN_SIDE_UNKNOWN)
        ClassifyPinSides();
    return pins[static_cast<size_t>(index)].side;
}

// ---------------------------------------------------------------------------------------
// free functions over pin sets

void RotatePins(CFootPrint& footprint, CPin* pins, int count, double degrees)
{
    // Truncated, not rounded: 22.5 gives 22500, and anything beyond three decimals is dropped.
    const int angle = static_cast<int>(degrees * 1000.0);
    for (int i = 0; pins && i < count; ++i)
        pins[i].Rotate(footprint, angle);
}

int RotatePinsToLeft(CFootPrint& footprint, CPin* pins, int count)
{
    if (!pins || count <= 0)
        return 90000;
    // Summed in 64 bits, as many large coordinates would overflow an int.
    long long sx = 0, sy = 0;
    for (int i = 0; i < count; ++i) {
        const TPt<int> p = pins[i].GetLocation(true);
        sx += p.x;
        sy += p.y;
    }
    const int mx = static_cast<int>(sx / count);
    const int my = RoundHalfAway(static_cast<double>(sy) / count);
    const TPt<int> first = pins[0].GetLocation(true);
    // Pin 1 relative to the mean of the pins. The two turns put it at opposite points, so
    // comparing them shows which one brings it left.
    TPt<int> quarter(first.x - mx, first.y - my);
    TPt<int> threeQuarters = quarter;
    quarter.Rotate(90000);
    threeQuarters.Rotate(270000);
    // An offset of (0, 100) goes to (-100, 0) by a quarter turn, so 90000 wins. For (100, 0) the x
    // values tie, and the higher y decides for 90000.
    const bool left = quarter.x < threeQuarters.x || (quarter.x == threeQuarters.x && quarter.y >= threeQuarters.y);
    const int angle = left ? 90000 : 270000;
    RotatePins(footprint, pins, count, angle / 1000.0);
    return angle;
}

CFootPrint* PreferFootPrint(CFootPrint& footprint, CFootPrint& other)
{
    if (footprint.GetPinCount() != other.GetPinCount())
        return footprint.GetPinCount() > other.GetPinCount() ? &footprint : &other;
    // A single pin has no pitch to compare, so it goes straight to the extents.
    if (footprint.GetPinCount() > 1) {
        const int pitch = footprint.GetPitch();
        const int otherPitch = other.GetPitch();
        if (pitch != otherPitch)
            return pitch < otherPitch ? &footprint : &other;
    }
    return GeoArea(footprint.GetExtents()) > GeoArea(other.GetExtents()) ? &footprint : &other;
}
