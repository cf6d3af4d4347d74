/*
 * Holds the rules of a stencil opening: the defaults of each kind, the size modifiers, the checks
 * against a pad, comparison, and packing of flags. A shape gets its kind and defaults first;
 * ResolveSizes then normalizes it and turns each modifier into a resolved length, which the
 * outline code reads. Each modifier carries the same size as an absolute length, an amount and a
 * percentage, and its method says which one counts. The kind code drives nearly every switch and
 * also indexes the text table. Shape ids come from one shared counter, and aperture shapes refer
 * to the design's aperture list.
 */
#include "stencil/StencilShape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"

namespace {

// Texts of one kind. prefix is a printf format that must hold exactly one %d, which GetNamePrefix
// fills with the shape id.
struct KindText {
    const char* name;
    const char* prefix;
    const char* insetWord;
};

// Indexed directly by kind code, so the rows must follow the order of the kinds and reach up to
// kShapeUndefined. A new kind needs its row at the matching place, or all later names shift.
constexpr KindText kKindTexts[] = {
    {"Home Plate", "ShapeHP%d_", "protrusion"},
    {"Inverted Home Plate", "ShapeIHP%d_", "inset"},
    {"MELF", "ShapeMELF%d_", "inset"},
    {"Bullet", "ShapeOblong%d_", "?"},
    {"Snubnose", "ShapeSnubNose%d_", "protrusion"},
    {"DogBone", "ShapeDogBone%d_", "?"},
    {"<Original>", "ShapeOriginal%d_", "?"},
    {"<Aperture>", "ShapeAperture%d_", "?"},
    {"Round", "ShapeRound%d_", "?"},
    {"Square", "ShapeSquare%d_", "?"},
    {"Rectangle", "ShapeRectangle%d_", "?"},
    {"Oblong", "ShapeOblong%d_", "?"},
    {"Ellipse", "ShapeEllipse%d_", "?"},
    {"Triangle", "ShapeTriangle%d_", "?"},
    {"Diamond", "ShapeDiamond%d_", "?"},
    {"Array", "ShapeArray%d_", "?"},
    {"Perimeter Band", "ShapePerimeterBand%d_", "?"},
    {"V-Notch", "ShapeVNotch%d_", "inset"},
    {"C-Notch", "ShapeCNotch%d_", "inset"},
    {"Pillow", "ShapePillow%d_", "indentation"},
    {"Fixed Array", "ShapeFixedArray%d_", "?"},
    {"", "ShapeUndefined%d_", "?"},
};

// Guards the table lookups: a code outside the table gets a fallback text instead of an
// out-of-bounds read.
bool KnownKind(StencilShapeKind kind) { return kind >= 0 && kind <= kShapeUndefined; }

// Half away from zero, saturated to 32 bits.
std::int32_t RoundShapeLen(double v)
{
    // NaN is the only value that differs from itself; it becomes 0.
    if (!(v == v)) return 0;
    // The limits are tested before lround, whose long result has only 32 bits on some platforms.
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(std::lround(v));
}

// Adds in 64 bits and then limits the sum, so 2147483647 + 1 stays 2147483647 instead of wrapping
// to a negative length.
std::int32_t AddSat(std::int64_t a, std::int64_t b)
{
    std::int64_t s = a + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(s, INT32_MIN, INT32_MAX));
}

// Tells how many percent of base the amount is; a base of 0 gives 0 rather than a division by
// zero.
double PercentOf(double base, double amount) { return base != 0 ? 100.0 / base * amount : 0.0; }

// Limits the percentage only. A modifier using another method keeps its length, which ResolveSizes
// checks for some kinds.
void ClampPercent(tagSHAPEMODIFIER& m, double lo, double hi) { m.percent = std::clamp(m.percent, lo, hi); }

// A function-local static is created on first use, so shapes built during static initialization
// already find the counter ready.
CSessionCounter& ShapeIdCounter()
{
    static CSessionCounter counter(SessionTier::Domain, "stencil.shapeId", 1);
    return counter;
}

}  // namespace

std::int32_t NextStencilShapeId() { return static_cast<std::int32_t>(ShapeIdCounter().Next()); }

const char* GetStencilShapeKindName(StencilShapeKind kind)
{
    return KnownKind(kind) ? kKindTexts[kind].name : "Unknown Stencil Shape";
}

const char* GetStencilShapeKindPrefix(StencilShapeKind kind)
{
    return KnownKind(kind) ? kKindTexts[kind].prefix : "ShapeUnknown%d_";
}

const char* GetStencilShapeInsetWord(StencilShapeKind kind) { return KnownKind(kind) ? kKindTexts[kind].insetWord : "?"; }

bool IsNonDirectionalKind(StencilShapeKind kind)
{
    return kind == kShapeDogBone || kind == kShapeOriginal || kind == kShapeAperture || kind == kShapeArray ||
           kind == kShapePerimeterBand || kind == kShapeFixedArray;
}

// ---- modifier

std::int32_t tagSHAPEMODIFIER::Resolve(std::int32_t base, bool relative)
{
    // With relative set, the modifier changes base, as for height and width; otherwise it is a
    // length of its own, as for an inset.
    const std::int32_t rel = relative ? base : 0;
    // The method has changed since the last call, so the value of the old method is carried into
    // the other two forms and the size stays the same. With base 1000, relative, and a former
    // method of percent at -10, the amount becomes -100 and the absolute size 900.
    if (previousMethod != method) {
        switch (previousMethod) {
        case kModPercent:
            amount = RoundShapeLen(percent / 100.0 * base);
            absolute = AddSat(amount, rel);
            break;
        case kModAmount:
            percent = PercentOf(base, amount);
            absolute = AddSat(amount, rel);
            break;
        case kModAbsolute:
            amount = AddSat(absolute, -static_cast<std::int64_t>(rel));
            percent = PercentOf(base, amount);
            break;
        default: break;
        }
        // Marks the conversion as done, so the next call does not overwrite values edited since.
        previousMethod = method;
    }
    switch (method) {
    case kModAbsolute:
        // An absolute size of -1 means "same as base".
        resolved = absolute == -1 ? base : absolute;
        amount = AddSat(resolved, -static_cast<std::int64_t>(base));
        break;
    case kModPercent: {
        // At 1000, a relative -10 percent gives 900, while a non-relative 33 percent gives 330.
        const std::int32_t e = RoundShapeLen(percent / 100.0 * base);
        amount = e;
        resolved = relative ? AddSat(base, e) : e;
        break;
    }
    case kModAmount: resolved = relative ? AddSat(base, amount) : amount; break;
    default: resolved = base; break;
    }
    // The -1 is replaced by the size just found, so a later call in absolute mode with another
    // base keeps this size instead of following the new base.
    if (absolute == -1) absolute = resolved;
    return resolved;
}

bool tagSHAPEMODIFIER::IsSet() const
{
    switch (method) {
    case kModAbsolute: return absolute != 0;
    case kModPercent: return percent != 0.0;
    case kModAmount: return amount != 0;
    default: return false;
    }
}

// Not the opposite of IsSet: a percentage of 1e-13 is both set and zero, and a modifier without a
// valid method is neither.
bool tagSHAPEMODIFIER::IsZero() const
{
    switch (method) {
    case kModAbsolute: return absolute == 0;
    case kModPercent: return std::fabs(percent) < 1e-12;
    case kModAmount: return amount == 0;
    default: return false;
    }
}

// Compares only the value of the method in use, because the other two may be left over from an
// earlier base. Percentages must match exactly.
bool tagSHAPEMODIFIER::IsEqual(const tagSHAPEMODIFIER& other) const
{
    if (method != other.method) return false;
    switch (method) {
    case kModAbsolute: return absolute == other.absolute;
    case kModPercent: return percent == other.percent;
    case kModAmount: return amount == other.amount;
    default: return false;
    }
}

// Method -1 belongs to none of the three, so Resolve then simply returns its base. The resolved
// field keeps its old value until then.
void tagSHAPEMODIFIER::Clear()
{
    method = previousMethod = -1;
    absolute = amount = 0;
    percent = 0.0;
}

void tagSHAPEMODIFIER::SetMethodAndValue(std::int32_t newMethod, std::string_view text)
{
    previousMethod = method;
    // Must be set before the text is read, since SetValueText picks the field to fill by method.
    method = newMethod;
    SetValueText(text);
}

// Text that cannot be parsed leaves the old value. Percentages are taken as typed.
void tagSHAPEMODIFIER::SetValueText(std::string_view text)
{
    double v = 0;
    if (method == kModPercent) {
        if (ParseNumber(text, v)) percent = v;
    } else if (method == kModAbsolute || method == kModAmount) {
        if (!ParseNumber(text, v)) return;
        // Lengths are typed in the unit the user is viewing and stored in database units.
        const std::int32_t db = UserToDbUnits(v, GetDesignEnv().ViewMetric != 0);
        (method == kModAbsolute ? absolute : amount) = db;
    }
}

std::int32_t tagSHAPEMODIFIER::GetLength(std::int32_t base) const
{
    return method == kModPercent ? RoundShapeLen(percent / 100.0 * base) : absolute;
}

// ---- shape

CStencilShape::CStencilShape() : id(NextStencilShapeId()) {}

// A copy is a shape of its own with a fresh id, so IsIdentical never holds between it and its
// source. The resets must follow the assignment, which copies all three fields.
CStencilShape::CStencilShape(const CStencilShape& src)
{
    *this = src;
    deleteMark = 0;
    spare = 0;
    id = NextStencilShapeId();
}

// Unlike the copy constructor this takes over the id, so both objects then stand for the same
// shape. Members are listed by hand, so a new one has to be added here or it is silently not
// copied.
CStencilShape& CStencilShape::operator=(const CStencilShape& src)
{
    if (this == &src) return *this;
    // The match name, the packed options and the two marks belong to the target and survive the
    // assignment. Since options is not copied, PackOptions must run before the packed form
    // reflects the new flags.
    const std::string keepName = std::move(areaMatchName);
    const std::uint64_t keepOptions = options;
    const std::uint8_t keepMark1 = mark1, keepMark2 = mark2;
    id = src.id;
    name = src.name;
    kind = src.kind;
    pendingName = src.pendingName;
    apertureDCode = src.apertureDCode;
    useAreaPercentage = src.useAreaPercentage;
    areaPercentage = src.areaPercentage;
    std::copy(std::begin(src.modifiers), std::end(src.modifiers), std::begin(modifiers));
    corners = src.corners;
    chamferCorners = src.chamferCorners;
    reverseDirection = src.reverseDirection;
    conformToOriginal = src.conformToOriginal;
    cNotchAuto = src.cNotchAuto;
    useJustification = src.useJustification;
    justifyInward = src.justifyInward;
    justifyByPercent = src.justifyByPercent;
    justifyOffset = src.justifyOffset;
    justifyPercent = src.justifyPercent;
    rows = src.rows;
    columns = src.columns;
    row1Stagger = src.row1Stagger;
    row2Stagger = src.row2Stagger;
    windowPane = src.windowPane;
    paneUsePercentSizes = src.paneUsePercentSizes;
    horizontalGaps = src.horizontalGaps;
    verticalGaps = src.verticalGaps;
    paneAngle = src.paneAngle;
    diagonal = src.diagonal;
    areaCheck = src.areaCheck;
    areaUsePercentSizes = src.areaUsePercentSizes;
    areaMinPercent = src.areaMinPercent;
    areaMaxPercent = src.areaMaxPercent;
    areaMin = src.areaMin;
    areaMax = src.areaMax;
    further1 = src.further1;
    further2 = src.further2;
    deleteMark = src.deleteMark;
    usedMark = src.usedMark;
    mark1 = keepMark1;
    mark2 = keepMark2;
    spare = src.spare;
    areaMatchName = keepName;
    options = keepOptions;
    return *this;
}

// Changes only the method. previousMethod still names the one last resolved, so the next Resolve
// converts from there.
void CStencilShape::SetAllMethods(std::int32_t method)
{
    for (auto& m : modifiers) m.method = method;
}

// Overwrites the percentages and flags with the standard values of the kind, whatever was there
// before; ApplyKindDefaults is the gentler variant that keeps values already entered. The two
// clear flags decide whether some kinds also lose their justification and window pane.
void CStencilShape::SetKindDefaults(StencilShapeKind newKind, bool usePercentages, bool clearJustification,
                                    bool clearWindowPane)
{
    kind = newKind;
    auto& inset = modifiers[kModInset];
    auto& insetW = modifiers[kModInsetWidth];
    auto& corner = modifiers[kModCornerRadius];
    // Openings start 10 percent smaller than the pad in both directions: a side of 1000 becomes
    // 900.
    modifiers[kModHeight].percent = -10.0;
    modifiers[kModWidth].percent = -10.0;
    reverseDirection = conformToOriginal = false;
    useAreaPercentage = false;
    cNotchAuto = newKind == kShapeCNotch;
    paneUsePercentSizes = true;
    areaPercentage = 75;
    corners = 255;
    SetAllMethods(kModPercent);
    auto plain = [&](double in, double inW) {
        inset.percent = in;
        insetW.percent = inW;
        corner.percent = 0;
        chamferCorners = false;
    };
    // For kinds without a direction, which may also drop their justification.
    auto likeDogBone = [&](double in, double inW) {
        plain(in, inW);
        reverseDirection = false;
        if (clearJustification) useJustification = false;
    };
    auto undefined = [&] {
        plain(0, 0);
        reverseDirection = false;
        if (clearJustification) useJustification = false;
        if (clearWindowPane) windowPane = false;
    };
    switch (newKind) {
    case kShapeHomePlate: plain(33, 0); break;
    case kShapeInvHomePlate: plain(20, 20); break;
    case kShapeMelf: plain(66, 33); break;
    case kShapeSnubnose: plain(33, 33); break;
    case kShapeVNotch:
    case kShapeCNotch: plain(50, 33); break;
    case kShapeBullet:
    case kShapeRound:
    case kShapeSquare:
    case kShapeRectangle:
    case kShapeOblong:
    case kShapeEllipse:
    case kShapeTriangle:
    case kShapeDiamond: plain(0, 0); break;
    case kShapeDogBone: likeDogBone(0, 75); break;
    case kShapeOriginal: likeDogBone(0, 0); break;
    case kShapePerimeterBand: likeDogBone(25, 0); break;
    case kShapeAperture: {
        // D-code zero is set up before SetAperture(0), which stores 0 without looking it up.
        if (CApertureList* list = GetDesignApertureList()) list->InitDCodeZero();
        SetAperture(0);
        undefined();
        break;
    }
    case kShapeArray:
        // An array is sized by its share of the pad area, here 75 percent, so the inset below
        // matters only once that mode is switched off.
        useAreaPercentage = true;
        areaPercentage = 75;
        rows = columns = 4;
        row1Stagger = row2Stagger = false;
        windowPane = false;
        paneUsePercentSizes = false;
        inset.percent = 10;
        insetW.percent = 0;
        insetW.absolute = 0;
        corner.percent = 0;
        chamferCorners = reverseDirection = useJustification = false;
        break;
    case kShapePillow:
        inset.percent = 10;
        insetW.percent = 10;
        corner.percent = 10;
        reverseDirection = conformToOriginal = chamferCorners = false;
        corners = 255;
        break;
    case kShapeFixedArray:
        useAreaPercentage = false;
        areaPercentage = 75;
        rows = columns = 4;
        row1Stagger = row2Stagger = windowPane = false;
        paneUsePercentSizes = false;
        corner.percent = 10;
        // The width and inset are lengths here, and Normalize uses the same two numbers when it
        // forces these modifiers to absolute.
        modifiers[kModWidth].absolute = 25400;
        inset.absolute = 50800;
        chamferCorners = reverseDirection = useJustification = false;
        break;
    default: undefined(); break;
    }
    // Comes last because the code above sets all methods to percent.
    if (!usePercentages) SetAllMethods(kModAmount);
}

// Switches an existing shape to another kind. Defaults fill only percentages that are still 0, so
// values the user entered survive, while modifiers the kind does not use are cleared.
void CStencilShape::ApplyKindDefaults(StencilShapeKind newKind)
{
    kind = newKind;
    cNotchAuto = newKind == kShapeCNotch;
    // The kind and the notch flag are already set at this point; undefined and unknown kinds get
    // nothing more.
    if (newKind < 0 || newKind > kShapeFixedArray) return;
    auto& inset = modifiers[kModInset];
    auto& insetW = modifiers[kModInsetWidth];
    auto setP = [](tagSHAPEMODIFIER& m, double p, std::int32_t reference) {
        if (m.percent != 0) return;
        m.percent = p;
        // No pad is known here, so a modifier not in percent gets its length from a fixed
        // reference: 33 percent of 508000 is 167640.
        if (m.method != kModPercent) m.absolute = RoundShapeLen(p / 100.0 * reference);
    };
    auto setInset = [&](double p) { setP(inset, p, 508000); };
    auto setInsetW = [&](double p) { setP(insetW, p, 254000); };
    switch (newKind) {
    case kShapeHomePlate:
        setInset(33);
        insetW.percent = 0;
        break;
    case kShapeInvHomePlate: setInset(20), setInsetW(20); break;
    case kShapeMelf: setInset(66), setInsetW(33); break;
    case kShapeSnubnose: setInset(33), setInsetW(33); break;
    case kShapeVNotch:
    case kShapeCNotch: setInset(50), setInsetW(33); break;
    case kShapeBullet: inset.Clear(), insetW.Clear(); break;
    case kShapeDogBone: inset.Clear(), setInsetW(75); break;
    case kShapeOriginal:
        inset.Clear(), insetW.Clear();
        corners = 255;
        conformToOriginal = false;
        break;
    case kShapeAperture:
        // An aperture chosen earlier is kept; only a negative D-code, meaning none, is replaced by
        // 0.
        if (apertureDCode < 0) {
            if (CApertureList* list = GetDesignApertureList()) list->InitDCodeZero();
            SetAperture(0);
        }
        // The loop stops at the corner radius, so the pane gap keeps its settings.
        for (int i = 0; i <= kModCornerRadius; ++i) modifiers[i].Clear();
        chamferCorners = useJustification = windowPane = conformToOriginal = false;
        break;
    case kShapeArray:
    case kShapeFixedArray:
        if (rows < 2) rows = 4;
        if (columns < 2) columns = 4;
        if (!useAreaPercentage) {
            // The method changes before setInset runs, so only the percentage is filled and the
            // absolute length is left as it was.
            if (inset.method == kModAbsolute) inset.method = kModPercent;
            setInset(10);
        }
        insetW.Clear();
        row1Stagger = row2Stagger = windowPane = false;
        paneUsePercentSizes = true;
        reverseDirection = conformToOriginal = false;
        break;
    case kShapePerimeterBand:
        setInset(25);
        insetW.Clear();
        corners = 255;
        conformToOriginal = false;
        break;
    case kShapePillow:
        setInset(10), setInsetW(10);
        chamferCorners = reverseDirection = conformToOriginal = false;
        corners = 255;
        break;
    default:  // 8-14
        inset.Clear(), insetW.Clear();
        conformToOriginal = false;
        break;
    }
}

// Gives all modifiers one common method, the one that prevails among those the kind uses. Height,
// width and corner radius always count, the insets only for some kinds. The return value is true
// for percent.
bool CStencilShape::ChooseMethodsByMajority()
{
    auto pc = [&](int i) { return modifiers[i].method == kModPercent ? 1 : 0; };
    int count = pc(kModHeight) + pc(kModWidth) + pc(kModCornerRadius);
    bool result = true;
    switch (kind) {
    case kShapeHomePlate:
    case kShapeInvHomePlate: count += pc(kModInset); break;
    case kShapeMelf:
    case kShapeSnubnose:
    case kShapeVNotch:
    case kShapeCNotch:
    case kShapePillow: count += pc(kModInset) + pc(kModInsetWidth); break;
    case kShapeDogBone: count += pc(kModInsetWidth); break;
    default: break;
    }
    switch (kind) {
    // Five modifiers vote for these kinds, so percent needs three. With only height and width in
    // percent, a MELF goes to amount, while a Home Plate, with four votes, needs just two and goes
    // to percent.
    case kShapeMelf:
    case kShapeSnubnose:
    case kShapeVNotch:
    case kShapeCNotch:
    case kShapePillow: result = count > 2; break;
    case kShapeFixedArray: result = false; break;
    case kShapeAperture:
    case kShapeRound: result = true; break;
    default: result = (kind >= 0 && kind <= kShapePerimeterBand) ? count > 1 : true; break;
    }
    // Covers the pane gap as well, although it had no vote.
    SetAllMethods(result ? kModPercent : kModAmount);
    return result;
}

// Resolves against the aperture's own size, without the normalizing and minimum checks of
// ResolveSizes. The pair is width first, although height is resolved first.
std::pair<std::int32_t, std::int32_t> CStencilShape::ResolveOuterSize(const CAperture& ap)
{
    const std::int32_t h = modifiers[kModHeight].Resolve(ap.GetHeight(), true);
    const std::int32_t w = modifiers[kModWidth].Resolve(ap.GetWidth(), true);
    return {w, h};
}

// Switches the method and resolves at once, so the current size is expressed in the new method.
// Remembering the old method is what triggers that conversion. Height and width use their own pad
// side, the others the shorter one. An index out of range is ignored.
void CStencilShape::SetModifierMethod(int index, std::int32_t method, std::int32_t padWidth, std::int32_t padHeight)
{
    if (index < 0 || index >= kModifierCount) return;
    tagSHAPEMODIFIER& m = modifiers[index];
    m.previousMethod = m.method;
    m.method = method;
    if (index == kModHeight)
        m.Resolve(padHeight, true);
    else if (index == kModWidth)
        m.Resolve(padWidth, true);
    else
        m.Resolve(std::min(padWidth, padHeight), false);
}

// While the area percentage is in use, the height counts as a percentage whatever its own method
// is, and IsModifierAbsolute denies it to match.
bool CStencilShape::IsModifierPercent(int index) const
{
    if (index < 0 || index >= kModifierCount) return false;
    return modifiers[index].method == kModPercent || (index == kModHeight && useAreaPercentage);
}

bool CStencilShape::IsModifierAbsolute(int index) const
{
    if (index < 0 || index >= kModifierCount) return false;
    return modifiers[index].method == kModAbsolute && (index != kModHeight || !useAreaPercentage);
}

// The flag has no field of its own: a Home Plate keeps it in chamferCorners, a MELF in two bits of
// corners that must both be set. The default mask of 255 therefore turns it on for a MELF.
bool CStencilShape::GetInnerRadius() const
{
    if (kind == kShapeHomePlate) return chamferCorners;
    if (kind == kShapeMelf) return (corners & 0x18u) == 0x18u;
    return false;
}

// Writes where GetInnerRadius reads. The other corner bits of a MELF stay as they are, and other
// kinds ignore the call.
void CStencilShape::SetInnerRadius(bool on)
{
    if (kind == kShapeHomePlate)
        chamferCorners = on;
    else if (kind == kShapeMelf)
        corners = on ? (corners | 0x18u) : (corners & ~0x18u);
}

// Zero and D-codes in the hidden range are stored unchecked. Any other D-code is swapped for that
// of a matching hidden aperture, so the stored number can differ from the one passed in. An
// undefined aperture or a failed add leaves -1, which ApplyKindDefaults reads as none chosen.
void CStencilShape::SetAperture(std::int32_t dcode)
{
    if (dcode == 0 || (dcode >= kFirstHiddenDCode && dcode <= kLastHiddenDCode)) {
        apertureDCode = dcode;
        return;
    }
    CApertureList* list = GetDesignApertureList();
    CAperture* ap = list && list->IsDefined(dcode) ? list->GetAperture(dcode) : nullptr;
    if (!ap) {
        apertureDCode = -1;
        return;
    }
    const int hidden = list->FindOrAddHidden(*ap, true, false);
    apertureDCode = hidden > 0 ? hidden : -1;
}

// True when the opening would equal the original: no window pane, no change in size and no corner
// treatment. The radius does not matter when no corner is selected.
bool CStencilShape::KeepsOriginal() const
{
    if (kind != kShapeOriginal || windowPane) return false;
    if (!modifiers[kModHeight].IsZero() || !modifiers[kModWidth].IsZero()) return false;
    return corners == 0 || modifiers[kModCornerRadius].IsZero();
}

// Brings the values into the range of the kind and resets what the kind does not use. It mostly
// handles percentages and settings that need no pad; limits on actual lengths follow in
// ResolveSizes, which calls this first.
void CStencilShape::Normalize()
{
    auto& inset = modifiers[kModInset];
    auto& insetW = modifiers[kModInsetWidth];
    auto& corner = modifiers[kModCornerRadius];
    // Round and square take their width values from the height. The two can still resolve to
    // different lengths on an oblong pad, and MakePlainAperture then uses the shorter.
    auto copyHeightToWidth = [&] {
        modifiers[kModWidth].amount = modifiers[kModHeight].amount;
        modifiers[kModWidth].absolute = modifiers[kModHeight].absolute;
        modifiers[kModWidth].percent = modifiers[kModHeight].percent;
    };
    switch (kind) {
    case kShapeMelf:
    case kShapeSnubnose:
    case kShapeVNotch:
    case kShapeCNotch:
        ClampPercent(inset, 0, 99.99);
        ClampPercent(insetW, 0, 99.99);
        break;
    case kShapeBullet:
    case kShapeOriginal:
    case kShapeTriangle: inset.percent = insetW.percent = 0; break;
    case kShapeDogBone:
        ClampPercent(inset, 0, 99.99);
        // Has a lower limit only, so the value may exceed 100 percent.
        insetW.percent = std::max(insetW.percent, 1.0);
        reverseDirection = false;
        break;
    case kShapeAperture:
        inset.percent = insetW.percent = corner.percent = 0;
        chamferCorners = false;
        break;
    case kShapeRound:
        copyHeightToWidth();
        inset.percent = insetW.percent = corner.percent = 0;
        chamferCorners = reverseDirection = false;
        break;
    case kShapeSquare:
        copyHeightToWidth();
        inset.percent = insetW.percent = 0;
        reverseDirection = false;
        break;
    case kShapeRectangle:
    case kShapeDiamond:
        inset.percent = insetW.percent = 0;
        reverseDirection = false;
        break;
    case kShapeOblong:
    case kShapeEllipse:
        inset.percent = insetW.percent = corner.percent = 0;
        chamferCorners = reverseDirection = false;
        break;
    case kShapeArray:
        if (useAreaPercentage) {
            // A value out of range is replaced rather than limited: 0 and 100 both become 75,
            // while 99 stays.
            if (areaPercentage < 1 || areaPercentage > 99) areaPercentage = 75;
        } else {
            ClampPercent(inset, 0, 50);
        }
        if (rows < 1) rows = 4;
        if (columns < 1) columns = 4;
        break;
    case kShapePerimeterBand:
        ClampPercent(inset, -50, 50);
        // A band needs some thickness, so values between -1 and 1 become 1; -0.4 turns into 1 as
        // well.
        if (std::fabs(inset.percent) < 1) inset.percent = 1;
        reverseDirection = false;
        break;
    case kShapePillow:
        // The inset counts twice, so it has to stay below half.
        ClampPercent(inset, -50, 49.99);
        ClampPercent(insetW, -50, 49.99);
        reverseDirection = conformToOriginal = chamferCorners = false;
        corners = 255;
        break;
    case kShapeFixedArray:
        useAreaPercentage = false;
        if (modifiers[kModWidth].method != kModAbsolute) {
            modifiers[kModWidth].method = kModAbsolute;
            // previousMethod is set too, since Resolve would otherwise see a change of method and
            // overwrite the length with one converted from the old value.
            modifiers[kModWidth].previousMethod = kModAbsolute;
            modifiers[kModWidth].absolute = 25400;
        }
        if (inset.method != kModAbsolute) {
            inset.method = inset.previousMethod = kModAbsolute;
            inset.absolute = 50800;
        }
        if (rows < 1) rows = 4;
        if (columns < 1) columns = 4;
        break;
    default:  // 0, 1, 21 and unknown codes
        ClampPercent(inset, 0, 99.99);
        break;
    }
    // The radius is measured on the shorter side, so 50 percent already makes a full half circle.
    ClampPercent(corner, 0, 50);
    // Relies on the kinds from Home Plate to DogBone having consecutive codes.
    const bool conformKind = (kind >= kShapeHomePlate && kind <= kShapeDogBone) || kind == kShapeVNotch ||
                             kind == kShapeCNotch;
    if (!conformKind) conformToOriginal = false;
}

// Turns all modifiers into lengths for a pad of this size. The outer size comes first because
// insets, radius and gap are shares of it. On failure error says which value was refused, and the
// modifiers resolved so far stay changed.
bool CStencilShape::ResolveSizes(std::int32_t padWidth, std::int32_t padHeight, int& error)
{
    error = 0;
    Normalize();
    const std::int32_t h = modifiers[kModHeight].Resolve(padHeight, true);
    if (h <= 20) {
        error = 2;
        return false;
    }
    std::int32_t w = modifiers[kModWidth].Resolve(padWidth, true);
    if (w <= 20) {
        error = 1;
        return false;
    }
    auto& inset = modifiers[kModInset];
    auto& insetW = modifiers[kModInsetWidth];
    // A pillow takes its inset from the width and its inset width from the height, the reverse of
    // other kinds. At w = 1000 and h = 400, 10 percent gives an inset of 100 here and 40
    // elsewhere.
    if (kind == kShapePillow) {
        inset.Resolve(w, false);
        insetW.Resolve(h, false);
    } else {
        inset.Resolve(h, false);
        insetW.Resolve(w, false);
    }
    // Both use the shorter side of the resolved opening, not of the pad.
    modifiers[kModCornerRadius].Resolve(std::min(h, w), false);
    modifiers[kModPaneGap].Resolve(std::min(h, w), false);
    switch (kind) {
    case kShapeHomePlate:
    case kShapeInvHomePlate:
        // More than 20 units must remain: at a height of 1000, an inset of 979 passes and 980
        // fails.
        if (inset.resolved >= h - 20) {
            error = 3;
            return false;
        }
        break;
    case kShapeMelf:
    case kShapeSnubnose:
    case kShapeVNotch:
    case kShapeCNotch:
        if (inset.resolved >= h - 20) {
            error = 3;
            return false;
        }
        if (insetW.resolved >= static_cast<std::int64_t>(padWidth) - 20) {
            error = 4;
            return false;
        }
        break;
    case kShapeBullet:
        // A bullet is at most twice as wide as high, so 700 by 300 becomes 600 by 300. The
        // resolved field is updated as well, because MakePlainAperture reads it.
        if (static_cast<std::int64_t>(w) > 2 * static_cast<std::int64_t>(h)) {
            w = AddSat(h, h);
            modifiers[kModWidth].resolved = w;
        }
        break;
    case kShapeDogBone:
        if (insetW.resolved < 20) {
            error = 5;
            return false;
        }
        reverseDirection = false;
        break;
    case kShapeTriangle: break;
    case kShapeArray:
    case kShapeFixedArray: windowPane = false; break;
    case kShapePillow:
        // Still needed after the percentage limits, since the inset comes from the other side:
        // with w = 1000 and h = 400, 25 percent is 250, and twice that exceeds the height.
        if (2 * static_cast<std::int64_t>(inset.resolved) >= h) {
            error = 3;
            return false;
        }
        if (2 * static_cast<std::int64_t>(insetW.resolved) >= w) {
            error = 4;
            return false;
        }
        reverseDirection = conformToOriginal = chamferCorners = false;
        corners = 255;
        break;
    case kShapeUndefined: useJustification = windowPane = reverseDirection = false; break;
    default: reverseDirection = false; break;
    }
    if (windowPane) {
        // Folds the angle into 0 to 89999, since a grid repeats after a quarter turn: -30000
        // becomes 330000 and then 60000.
        int a = paneAngle % 360000;
        if (a < 0) a += 360000;
        paneAngle = a % 90000;
    }
    if (areaUsePercentSizes) {
        // The product is formed in double because two 32-bit sides can overflow an int. The limits
        // refer to the pad itself, so a minimum of 25 percent on 1000 by 400 is 100000.
        const double padArea = static_cast<double>(padWidth) * static_cast<double>(padHeight);
        areaMin = areaMinPercent * padArea / 100.0;
        areaMax = areaMaxPercent * padArea / 100.0;
    }
    return true;
}

// Compares only what affects the opening, so a leftover value of a feature that is switched off
// does not count. The feature flags are matched first, so testing this object's flag is enough for
// the blocks below.
bool CStencilShape::IsSameGeometry(const CStencilShape& o) const
{
    if (kind != o.kind || further1 != o.further1 || further2 != o.further2 || reverseDirection != o.reverseDirection ||
        useJustification != o.useJustification || windowPane != o.windowPane || areaCheck != o.areaCheck ||
        useAreaPercentage != o.useAreaPercentage || conformToOriginal != o.conformToOriginal ||
        cNotchAuto != o.cNotchAuto)
        return false;
    // Corner style and selection mean nothing without a radius.
    if (modifiers[kModCornerRadius].IsSet() && (chamferCorners != o.chamferCorners || corners != o.corners)) return false;
    // Under an area percentage that single number replaces the size modifiers.
    if (!useAreaPercentage) {
        for (int i = 0; i <= kModCornerRadius; ++i)
            if (!modifiers[i].IsEqual(o.modifiers[i])) return false;
    } else if (areaPercentage != o.areaPercentage) {
        return false;
    }
    if (useJustification) {
        if (justifyInward != o.justifyInward || justifyByPercent != o.justifyByPercent) return false;
        if (justifyByPercent ? justifyPercent != o.justifyPercent : justifyOffset != o.justifyOffset) return false;
    }
    if (kind == kShapeArray || kind == kShapeFixedArray) {
        // Arrays use the radius in area mode too, where the comparison above skipped it.
        if (useAreaPercentage && !modifiers[kModCornerRadius].IsEqual(o.modifiers[kModCornerRadius])) return false;
        if (rows != o.rows || columns != o.columns || row1Stagger != o.row1Stagger || row2Stagger != o.row2Stagger)
            return false;
    }
    if (windowPane) {
        if (horizontalGaps != o.horizontalGaps || verticalGaps != o.verticalGaps ||
            !modifiers[kModPaneGap].IsEqual(o.modifiers[kModPaneGap]) || paneAngle != o.paneAngle ||
            diagonal != o.diagonal)
            return false;
    }
    if (areaCheck) {
        if (areaUsePercentSizes != o.areaUsePercentSizes || areaMin != o.areaMin || areaMax != o.areaMax ||
            areaMinPercent != o.areaMinPercent || areaMaxPercent != o.areaMaxPercent)
            return false;
    }
    if (kind == kShapeAperture) {
        if (apertureDCode != o.apertureDCode) return false;
        if (useAreaPercentage && areaPercentage != o.areaPercentage) return false;
    }
    return true;
}

bool CStencilShape::IsSameShapeAndName(const CStencilShape& o) const { return IsSameGeometry(o) && name == o.name; }

// The strictest of three nested tests: geometry, then name, then id.
bool CStencilShape::IsIdentical(const CStencilShape& o) const { return IsSameShapeAndName(o) && id == o.id; }

// The position in the list is the bit number, so the order must match UnpackOptions, and a new
// flag belongs at the end or stored options change their meaning. Bits above the list keep their
// value.
void CStencilShape::PackOptions()
{
    const bool bits[] = {useAreaPercentage, chamferCorners,      reverseDirection, conformToOriginal, useJustification,
                         justifyInward,     row1Stagger,         row2Stagger,      windowPane,        paneUsePercentSizes,
                         diagonal,          areaCheck,           areaUsePercentSizes, further1,       further2,
                         cNotchAuto,        justifyByPercent};
    for (std::size_t i = 0; i < std::size(bits); ++i) {
        // The constant is 64 bits wide so that the shift and the inverted mask cover all of
        // options.
        const std::uint64_t bit = std::uint64_t{1} << i;
        options = bits[i] ? (options | bit) : (options & ~bit);
    }
}

void CStencilShape::UnpackOptions()
{
    // If all bits of this pattern are set, the upper part holds no real flags and only the low 16
    // bits are kept. Otherwise bit 16 would turn on justifyByPercent.
    if ((options & 0xCDCD0000u) == 0xCDCD0000u) options &= 0xFFFFu;
    bool* bits[] = {&useAreaPercentage, &chamferCorners,      &reverseDirection, &conformToOriginal, &useJustification,
                    &justifyInward,     &row1Stagger,         &row2Stagger,      &windowPane,        &paneUsePercentSizes,
                    &diagonal,          &areaCheck,           &areaUsePercentSizes, &further1,       &further2,
                    &cNotchAuto,        &justifyByPercent};
    for (std::size_t i = 0; i < std::size(bits); ++i) *bits[i] = (options >> i) & 1u;
}

// Percent uses bit i + 1 and absolute bit i + 8, while amount leaves both clear. With modifier 0
// in percent and modifier 1 absolute, the result is 0x002 | 0x200 = 0x202.
std::uint32_t CStencilShape::GetMethodBits() const
{
    std::uint32_t bits = 0;
    for (int i = 0; i < kModifierCount; ++i) {
        if (modifiers[i].method == kModPercent) bits |= 2u << i;
        if (modifiers[i].method == kModAbsolute) bits |= 0x100u << i;
    }
    return bits;
}

void CStencilShape::SetMethodsFromBits(std::uint32_t bits)
{
    if (bits == 0) {
        SetAllMethods(kModAmount);
        return;
    }
    // Bit 0 means percent for all and overrides the rest; GetMethodBits itself never sets it.
    if (bits & 1u) {
        SetAllMethods(kModPercent);
        return;
    }
    for (int i = 0; i < kModifierCount; ++i) {
        // Absolute is tested first, so it wins if both bits of a modifier are set.
        if (bits & (0x100u << i))
            modifiers[i].method = kModAbsolute;
        else if (bits & (2u << i))
            modifiers[i].method = kModPercent;
        else
            modifiers[i].method = kModAmount;
    }
}

// A Home Plate with id 12 gives "ShapeHP12_". The format comes from the fixed table or its
// fallback, never from user text, and fits the buffer with any id.
std::string CStencilShape::GetNamePrefix() const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, GetStencilShapeKindPrefix(kind), static_cast<int>(id));
    return buf;
}
