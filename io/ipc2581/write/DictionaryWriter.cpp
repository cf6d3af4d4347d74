/*
 * Writes the dictionary entries for the apertures in use, and the references to them.
 * WriteStandardDictionary and WriteUserDictionary walk the same selection of D-codes, and
 * IsStandardPrimitive decides which of the two handles an aperture. WritePrimitiveRef asks the
 * same question, so a reference names the dictionary its aperture belongs to, and PrimitiveName
 * gives the id on both sides. Rotation and mirroring go into an Xform or into a turned copy of the
 * outline, depending on the kind of entry and on allowXformInStandardPrimitive. Some entries leave
 * marks on apertures or on custom definitions they share.
 */
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "io/ipc2581/write/Ipc2581Geometry.h"
#include "io/ipc2581/write/Ipc2581Sections.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

// Either bit is enough for Selected to take a D-code above the user range.
constexpr uint32_t kDictionaryFlags = 0x100 | 0x2000;

bool IsHalfTurnMultiple(int rotation)
{
    // Rotation is in thousandths of a degree and is rounded to whole degrees first: 179600 counts
    // as 180 and passes, 90000 does not, 0 does.
    const long degrees = std::lround(rotation / 1000.0);
    return degrees % 180 == 0;
}

bool Turned(const CAperture& a) { return a.GetRotation() != 0 || a.IsMirrored(); }

// The dictionary mark is the aperture's export state; the second work mark its export "used" bit.
bool HasDictionaryMark(const CAperture& a) { return a.IsExportState(); }

// Both ranges need a positive use count. A user D-code must also be defined, while a higher one
// needs a dictionary flag or the export mark.
bool Selected(const CApertureList& list, int d)
{
    const CAperture* a = list.GetAt(d);
    if (!a || a->GetUseCount() <= 0)
        return false;
    if (d <= kLastUserDCode)
        return list.IsDefined(d, false);
    return (a->GetFlags() & kDictionaryFlags) != 0 || HasDictionaryMark(*a);
}

// Visits the selected apertures by rising D-code, the user range first, and does nothing without
// an aperture list. Both dictionaries go through here, so they cannot differ in what they select.
template <class Each>
void ForEachSelected(CIpc2581Context& cx, Each each)
{
    CApertureList* list = cx.Apertures();
    if (!list)
        return;
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        if (Selected(*list, d))
            each(*list->GetAt(d), d);
    for (int d = kLastUserDCode + 1; d < kDCodeCount; ++d)
        if (Selected(*list, d))
            each(*list->GetAt(d), d);
}

void BeginEntryStandard(CIpc2581Context& cx, int dcode)
{
    cx.Begin("EntryStandard", {CIpc2581Context::Attr("id", cx.PrimitiveName(dcode))});
}

// One primitive element: empty, or with the aperture's Xform when the rule asks and primitive
// transforms are on.
void WritePrimitive(CIpc2581Context& cx, int dcode, const char* element, const std::vector<CAttribute>& attributes,
                    bool xformRule, const CAperture& a)
{
    BeginEntryStandard(cx, dcode);
    // With the option off, xformRule has no effect and the element is written without a transform.
    if (xformRule && cx.options.allowXformInStandardPrimitive) {
        cx.Begin(element, attributes);
        WritePrimitiveXform(cx, a);
        cx.End();
    } else {
        cx.Empty(element, attributes);
    }
    cx.End();
}

// Works on a copy because the outline passed in must stay unturned. The mirror has to come before
// the rotation: the other way round, a mirrored shape at 30 degrees would come out at -30.
std::unique_ptr<CZandroPolyList> TurnedCopy(const CZandroPolyList& outline, const CAperture& a)
{
    auto copy = std::make_unique<CZandroPolyList>(outline);
    if (a.IsMirrored())
        copy->Mirror(false);
    if (a.GetRotation() != 0)
        copy->Rotate(a.GetRotation() / 1000.0, true);
    return copy;
}

void WriteContourEntry(CIpc2581Context& cx, CZandroPolyList* outline, int dcode)
{
    // A Contour entry holds exactly one polygon; for a missing outline, or one with none or
    // several, no entry is written.
    if (!outline || outline->NumPolys() != 1)
        return;
    std::unique_ptr<CZandroPolyList> copy;
    // Points to the caller's outline or to the turned copy, which is declared outside the block so
    // that it lives until the polygon is written.
    const CZandroPolyList* written = outline;
    // No Xform can carry the turn when the option is off, so it is worked into the points. With
    // the option on, the outline is written as it stands.
    if (!cx.options.allowXformInStandardPrimitive) {
        if (const CAperture* a = cx.Apertures()->GetAperture(dcode)) {
            copy = TurnedCopy(*outline, *a);
            written = copy.get();
        }
    }
    BeginEntryStandard(cx, dcode);
    cx.Begin("Contour");
    if (const CZandroPoly* first = written->GetFirstPoly())
        WriteEnginePolygon(cx, *first, 0, false);
    cx.End();
    cx.End();
}

std::vector<CAttribute> CornerAttributes(CIpc2581Context& cx, const CRectCorners& corners, const char* sizeName)
{
    std::vector<CAttribute> a{cx.LengthAttr(sizeName, corners.GetCornerSize())};
    const uint32_t mask = corners.GetCornerMask();
    // The attributes follow the order of this table, not of the bits: mask 9 is 8 + 1 and gives
    // upperRight, then lowerLeft. Corners that are not treated get no attribute.
    const std::pair<uint32_t, const char*> flags[] = {{8, "upperRight"}, {2, "upperLeft"}, {1, "lowerLeft"}, {4, "lowerRight"}};
    for (const auto& [bit, name] : flags)
        if (mask & bit)
            a.push_back(CIpc2581Context::Attr(name, "true"));
    return a;
}

void WriteRectangle(CIpc2581Context& cx, CApRectangle& a, int dcode)
{
    std::vector<CAttribute> attrs{cx.LengthAttr("width", a.GetWidth()), cx.LengthAttr("height", a.GetHeight())};
    const char* element = "RectCenter";
    // Both the mask and the kind have to ask for a corner treatment; otherwise the rectangle stays
    // a RectCenter.
    if (a.GetCornerMask() != 0 && a.GetCornerKind() == AP_CORNER_CHAMFERED) {
        element = "RectCham";
        for (CAttribute& c : CornerAttributes(cx, a, "chamfer"))
            attrs.push_back(std::move(c));
    } else if (a.GetCornerMask() != 0 && a.GetCornerKind() == AP_CORNER_ROUNDED) {
        element = "RectRound";
        for (CAttribute& c : CornerAttributes(cx, a, "radius"))
            attrs.push_back(std::move(c));
    }
    // A half turn or a mirror maps a plain rectangle onto itself and needs no Xform, but it would
    // move a treated corner. A quarter turn swaps the sides and needs one in either case.
    const bool plain = !a.HasTreatedCorners();
    WritePrimitive(cx, dcode, element, attrs, Turned(a) && !(IsHalfTurnMultiple(a.GetRotation()) && plain), a);
}

void WriteOblong(CIpc2581Context& cx, CAperture& a, int dcode)
{
    const int x = a.GetWidth(), y = a.GetHeight();
    // With equal sides the oblong is a circle, which no rotation or mirror changes.
    if (x == y) {
        BeginEntryStandard(cx, dcode);
        cx.Empty("Circle", {cx.LengthAttr("diameter", x)});
        cx.End();
        return;
    }
    int rotation = a.GetRotation();
    std::vector<CAttribute> attrs{cx.LengthAttr("width", std::max(x, y)), cx.LengthAttr("height", std::min(x, y))};
    // Oval takes the longer side as its width, so an upright shape is written lying down with a
    // quarter turn added: 20 x 50 at 0 becomes 50 x 20 at 90000. The work mark records that turn
    // and is cleared again once an Xform has been written.
    if (x < y) {
        a.SetWorkMark(90000);
        rotation += 90000;
    }
    // At a multiple of 90 degrees mirroring an oval changes nothing, so the mirror only matters at
    // other angles.
    const bool mirror = a.IsMirrored() && rotation % 90000 != 0;
    BeginEntryStandard(cx, dcode);
    if (cx.options.allowXformInStandardPrimitive && !(IsHalfTurnMultiple(rotation) && !mirror)) {
        cx.Begin("Oval", attrs);
        WriteRotationXform(cx, rotation, mirror);
        cx.End();
        a.SetWorkMark(0);
    } else {
        cx.Empty("Oval", attrs);
    }
    cx.End();
}

void WriteThermal(CIpc2581Context& cx, CApThermal& a, int dcode)
{
    const char* shape = ThermalShapeName(a);
    if (!shape) {
        // This limit has to match the one in IsStandardPrimitive: a thermal without a shape name
        // and with two or more spokes belongs to the user dictionary and gets nothing here.
        if (a.GetSpokeCount() <= 1)
            WriteContourEntry(cx, a.GetOutline(), dcode);
        return;
    }
    // An octagon's size is converted to its width across corners, and the inner diameter is
    // derived from the converted value. With outer 100 and a ring of 10 the inner diameter is 80.
    const int outer = a.GetOuterShape() == ApShapeOctagon ? CIpc2581Context::OctagonAcrossCorners(a.GetWidth()) : a.GetWidth();
    // The spoke width is written as spokeWidth for revision B1 and as gap for the others.
    const std::vector<CAttribute> attrs{
        CIpc2581Context::Attr("shape", shape),
        cx.LengthAttr("outerDiameter", outer),
        cx.LengthAttr("innerDiameter", outer - 2 * a.GetRingWidth()),
        CIpc2581Context::Attr("spokeCount", a.GetSpokeCount()),
        cx.LengthAttr(cx.options.revision == IPC2581_REV_B1 ? "spokeWidth" : "gap", a.GetSpokeWidth()),
        CIpc2581Context::Attr("spokeStartAngle", CIpc2581Context::FormatAngle(a.GetSpokeAngle()))};
    WritePrimitive(cx, dcode, "Thermal", attrs, Turned(a), a);
}

// Uses a Donut where the shape has a name for it and falls back to the outline as a contour
// otherwise. The Xform rule is set per shape, and a round donut never needs one.
void WriteDonut(CIpc2581Context& cx, CApDonut& a, int dcode)
{
    const char* shape = nullptr;
    bool xform = false;
    int outer = a.GetWidth(), inner = a.GetInnerSize();
    switch (a.GetOuterShape()) {
    case ApShapeRound:
        shape = "ROUND";
        break;
    case ApShapeSquare:
        // A square ring with another inner shape or with treated corners leaves shape null, and so
        // ends as a contour.
        if (a.GetInnerShape() == ApShapeSquare && (a.GetCornerKind() == AP_CORNER_PLAIN || a.GetCornerMask() == 0)) {
            shape = "SQUARE";
            xform = Turned(a) && !a.IsOrthogonal(false);
        }
        break;
    case ApShapeOctagon:
        shape = "OCTAGON";
        outer = CIpc2581Context::OctagonAcrossCorners(outer);
        inner = CIpc2581Context::OctagonAcrossCorners(inner);
        xform = Turned(a) && !a.IsOrthogonal(false);
        break;
    case ApShapeHexagon:
        shape = "HEXAGON";
        // A half turn maps a hexagon onto itself but a quarter turn does not, hence a stricter
        // test than for the square and the octagon.
        xform = Turned(a) && !IsHalfTurnMultiple(a.GetRotation());
        break;
    default:
        break;
    }
    if (!shape) {
        WriteContourEntry(cx, a.GetOutline(), dcode);
        return;
    }
    WritePrimitive(cx, dcode, "Donut",
                   {CIpc2581Context::Attr("shape", shape), cx.LengthAttr("outerDiameter", outer),
                    cx.LengthAttr("innerDiameter", inner)},
                   xform, a);
}

void WriteMoire(CIpc2581Context& cx, CApMoire& a, int dcode)
{
    // 64-bit values keep the products below from overflowing an int.
    const int64_t n = a.GetRings(), w = a.GetRingThickness(), g = a.GetGap();
    // The outer edge of the last ring: with 3 rings of 10 and gaps of 5 this is 2 * (3 * 15 - 5) =
    // 80. The half thickness is an integer division, so an odd thickness rounds it down.
    const int64_t diameter = 2 * (n * (w + g) - w / 2);
    WritePrimitive(cx, dcode, "Moire",
                   {cx.LengthAttr("diameter", diameter), cx.LengthAttr("ringWidth", w), cx.LengthAttr("ringGap", g),
                    CIpc2581Context::Attr("ringNumber", static_cast<int>(n)),
                    cx.LengthAttr("lineWidth", a.GetCrosshairThickness()),
                    cx.LengthAttr("lineLength", a.GetCrosshairLength()),
                    CIpc2581Context::Attr("lineAngle", CIpc2581Context::FormatAngle(a.GetRotation()))},
                   Turned(a) && !a.IsOrthogonal(false), a);
}

// A custom definition shared by several D-codes is written once while primitive transforms are
// off (their ids agree then).
bool CustomAlreadyWritten(CIpc2581Context& cx, CAperture& a)
{
    if (cx.options.allowXformInStandardPrimitive || !a.IsCustom())
        return false;
    CCustomAp* def = static_cast<CApCustom&>(a).GetCustomAp();
    if (!def)
        return false;
    // The mark sits in the shared definition and is not cleared in these functions, so it must not
    // be 1 when a dictionary pass starts, or the definition gets no entry.
    if (def->mark == 1)
        return true;
    def->mark = 1;
    return false;
}

// Writes every usable polygon of the outline as a Contour inside one UserSpecial. The turn is
// worked into the points whatever the transform option says, because no Xform is written here.
void WriteUserEntry(CIpc2581Context& cx, CAperture& a, int dcode)
{
    // Set before the early returns, so that an aperture whose shared definition is already written
    // still counts as used; the lowest export bit is cleared with it.
    a.SetExportUsed(true);
    a.SetExportBits(static_cast<uint8_t>(a.GetExportBits() & ~1u));
    if (CustomAlreadyWritten(cx, a))
        return;
    CZandroPolyList* outline = a.GetOutline();
    if (!outline)
        return;
    cx.Begin("EntryUser", {CIpc2581Context::Attr("id", cx.PrimitiveName(dcode))});
    cx.Begin("UserSpecial");
    const auto copy = TurnedCopy(*outline, a);
    for (auto* n = copy->GetFirst(); n; n = copy->GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        // Degenerate polygons are dropped one by one; the entry itself is written even if none
        // remain.
        if (!p || p->IsDegenerate())
            continue;
        cx.Begin("Contour");
        WriteEnginePolygon(cx, *p, 0, false);
        cx.End();
    }
    cx.End();
    cx.End();
}

}  // namespace

// Names a thermal only if it is as wide as it is high and its outer and inner shapes agree; null
// sends the caller to another form. The cast below relies on the shape test made here.
const char* ThermalShapeName(const CAperture& aperture)
{
    if (aperture.GetShapeType() != ApShapeThermal || aperture.GetWidth() != aperture.GetHeight())
        return nullptr;
    const auto& t = static_cast<const CApThermal&>(aperture);
    if (t.GetOuterShape() != t.GetInnerShape())
        return nullptr;
    switch (t.GetOuterShape()) {
    case ApShapeRound:
        return "ROUND";
    case ApShapeSquare:
        return "SQUARE";
    case ApShapeOctagon:
        return "OCTAGON";
    case ApShapeHexagon:
        return "HEXAGON";
    default:
        return nullptr;
    }
}

bool IsStandardPrimitive(const CAperture& aperture)
{
    const int shape = aperture.GetShapeType();
    // Thermals are settled before the range test, so their answer depends only on the shape name
    // and the spoke count.
    if (shape == ApShapeThermal)
        return ThermalShapeName(aperture) || static_cast<const CApThermal&>(aperture).GetSpokeCount() < 2;
    // The bounds are numeric values of the shape constants, so renumbering those would move
    // apertures from one dictionary to the other.
    if (shape >= 0 && shape <= 13)
        return true;
    if (shape == ApShapeCustom) {
        // GetOutline is not const, hence the cast. The one-polygon condition is the one
        // WriteContourEntry sets, so a custom shape accepted here can be written there.
        CZandroPolyList* outline = const_cast<CAperture&>(aperture).GetOutline();
        return outline && outline->NumPolys() == 1;
    }
    return false;
}

// Writes the element that fits the shape type, which the casts below rely on. The fifth argument
// of WritePrimitive says when a turn is visible: never for a circle, for some shapes only off
// certain angles, and at any turn for a triangle or a bullet.
void WriteStandardPrimitive(CIpc2581Context& cx, CAperture& a, int dcode)
{
    const int x = a.GetWidth(), y = a.GetHeight();
    switch (a.GetShapeType()) {
    case ApShapeRound:
        WritePrimitive(cx, dcode, "Circle", {cx.LengthAttr("diameter", x)}, false, a);
        break;
    case ApShapeSquare:
        WritePrimitive(cx, dcode, "RectCenter", {cx.LengthAttr("width", x), cx.LengthAttr("height", x)},
                       Turned(a) && !a.IsOrthogonal(false), a);
        break;
    case ApShapeRectangle:
        WriteRectangle(cx, static_cast<CApRectangle&>(a), dcode);
        break;
    case ApShapeOblong:
        WriteOblong(cx, a, dcode);
        break;
    case ApShapeOctagon:
        // The Octagon element has a single length, so an irregular octagon has to go out as a
        // contour; the hexagon below follows the same rule.
        if (!static_cast<CApOctagon&>(a).IsRegular())
            WriteContourEntry(cx, a.GetOutline(), dcode);
        else
            WritePrimitive(cx, dcode, "Octagon", {cx.LengthAttr("length", CIpc2581Context::OctagonAcrossCorners(x))},
                           Turned(a) && !a.IsOrthogonal(false), a);
        break;
    case ApShapeThermal:
        WriteThermal(cx, static_cast<CApThermal&>(a), dcode);
        break;
    case ApShapeDonut:
        WriteDonut(cx, static_cast<CApDonut&>(a), dcode);
        break;
    case ApShapeDiamond:
        WritePrimitive(cx, dcode, "Diamond", {cx.LengthAttr("width", x), cx.LengthAttr("height", y)},
                       Turned(a) && !a.IsOrthogonal(false), a);
        break;
    case ApShapeHexagon:
        if (!static_cast<CApHexagon&>(a).IsRegular())
            WriteContourEntry(cx, a.GetOutline(), dcode);
        else
            WritePrimitive(cx, dcode, "Hexagon", {cx.LengthAttr("length", x)}, Turned(a) && !a.IsOrthogonal(false), a);
        break;
    case ApShapeButterFly: {
        // The style changes the name of the size attribute along with the shape: a square
        // butterfly has a side, a round one a diameter.
        const bool square = static_cast<CApButterFly&>(a).GetStyle() != 0;
        WritePrimitive(cx, dcode, "Butterfly",
                       {CIpc2581Context::Attr("shape", square ? "SQUARE" : "ROUND"),
                        cx.LengthAttr(square ? "side" : "diameter", x)},
                       Turned(a) && !IsHalfTurnMultiple(a.GetRotation()), a);
        break;
    }
    case ApShapeTriangle:
        WritePrimitive(cx, dcode, "Triangle", {cx.LengthAttr("base", x), cx.LengthAttr("height", y)}, Turned(a), a);
        break;
    case ApShapeBullet:
        // A bullet is a rectangle whose two right corners are rounded by half its height: 60 x 20
        // gets radius 10. As just one end is round, even a half turn shows and calls for an Xform.
        WritePrimitive(cx, dcode, "RectRound",
                       {cx.LengthAttr("width", x), cx.LengthAttr("height", y), cx.LengthAttr("radius", y / 2),
                        CIpc2581Context::Attr("upperRight", "true"), CIpc2581Context::Attr("lowerRight", "true")},
                       Turned(a), a);
        break;
    case ApShapeMoire:
        WriteMoire(cx, static_cast<CApMoire&>(a), dcode);
        break;
    case ApShapeEllipse:
        WritePrimitive(cx, dcode, "Ellipse", {cx.LengthAttr("width", x), cx.LengthAttr("height", y)},
                       Turned(a) && !IsHalfTurnMultiple(a.GetRotation()), a);
        break;
    case ApShapeCustom:
        // The check also marks the definition, so the first D-code that uses it writes the entry
        // and later ones are skipped while primitive transforms are off.
        if (!CustomAlreadyWritten(cx, a))
            WriteContourEntry(cx, a.GetOutline(), dcode);
        break;
    default: {
        char reason[64];
        std::snprintf(reason, sizeof reason, "Invalid aperture type for DCode %d", dcode);
        // Reached by a shape type without a case above, which the range test in
        // IsStandardPrimitive alone does not rule out.
        CIpc2581Context::Fail(reason);
    }
    }
}

void WriteStandardDictionary(CIpc2581Context& cx)
{
    ForEachSelected(cx, [&](CAperture& a, int d) {
        if (IsStandardPrimitive(a))
            WriteStandardPrimitive(cx, a, d);
    });
}

void WriteUserDictionary(CIpc2581Context& cx)
{
    ForEachSelected(cx, [&](CAperture& a, int d) {
        if (!IsStandardPrimitive(a))
            WriteUserEntry(cx, a, d);
    });
}

void WritePrimitiveRef(CIpc2581Context& cx, int dcode)
{
    const CApertureList* list = cx.Apertures();
    const CAperture* a = list ? list->GetAt(dcode) : nullptr;
    // A D-code without an aperture, or a context without a list, is referenced as a user
    // primitive; the id is written in either case.
    cx.Empty(a && IsStandardPrimitive(*a) ? "StandardPrimitiveRef" : "UserPrimitiveRef",
             {CIpc2581Context::Attr("id", cx.PrimitiveName(dcode))});
}
