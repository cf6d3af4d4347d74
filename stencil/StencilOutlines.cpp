// Standard-aperture openings, their corner masks and rotations, and justification.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "stencil/StencilShape.h"

namespace {

// Folds an angle into 0 to 359999, where 360000 is a full turn. The parameter is 64-bit so that
// callers can add a quarter or half turn to an int without overflow.
int NormalizeStencilAngle(long long a)
{
    a %= 360000;
    // The remainder keeps the sign of the dividend, so -90000 is still -90000 here and becomes
    // 270000.
    if (a < 0) a += 360000;
    return static_cast<int>(a);
}

// Takes ownership of ap, which is destroyed on return whatever the result. error is written only
// on failure, so it keeps the caller's value on success.
int AddToDesignList(CAperture* ap, bool mirror, int& error)
{
    std::unique_ptr<CAperture> owned(ap);
    CApertureList* list = GetDesignApertureList();
    if (!owned || !list) {
        error = 11;
        return -1;
    }
    owned->SetMirror(mirror);
    const int d = list->FindOrAddAperture(*owned, true);
    if (d < 0) error = 11;
    return d;
}

}  // namespace

// Translates the shape's corner bits 0 to 3 into aperture corner bits; higher bits are ignored, so
// 255 gives 15. Each table row holds 1, 2, 4 and 8 once, so no two corners merge. A mask of 3,
// wide and not mirrored, gives 1 | 4 = 5.
std::uint32_t MapCornerMask(std::uint32_t shapeMask, bool narrow, bool mirror)
{
    static constexpr std::uint32_t kMap[4][4] = {
        {1, 4, 8, 2},  // wide, not mirrored
        {4, 1, 2, 8},  // wide, mirrored
        {2, 1, 4, 8},  // narrow, not mirrored
        {8, 4, 1, 2},  // narrow, mirrored
    };
    const auto& row = kMap[(narrow ? 2 : 0) + (mirror ? 1 : 0)];
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
        if (shapeMask & (1u << i)) out |= row[i];
    return out;
}

// Whole modifiers change places, so the method and the resolved size move along with the values.
void SwapHeightWidthModifiers(CStencilShape& shape)
{
    std::swap(shape.modifiers[kModHeight], shape.modifiers[kModWidth]);
}

// Turns a clone, so the aperture behind dcode stays as it is. A rotation of 270000 becomes 450000
// and folds to 90000. An undefined dcode gives -1.
std::int32_t TurnDCode180(std::int32_t dcode)
{
    CApertureList* list = GetDesignApertureList();
    CAperture* ap = list && list->IsDefined(dcode) ? list->GetAperture(dcode) : nullptr;
    if (!ap) return -1;
    std::unique_ptr<CAperture> turned(ap->Clone());
    if (!turned) return -1;
    turned->SetRotation(NormalizeStencilAngle(static_cast<long long>(ap->GetRotation()) + 180000));
    return list->FindOrAddAperture(*turned, true);
}

// Reads the resolved radius, so sizes must be resolved first. Square and rectangle stay plain with
// treated corners because MakePlainAperture can build them as a cornered rectangle; it has no such
// form for bullet, triangle or diamond.
bool CStencilShape::IsPlainApertureKind() const
{
    const bool roundedCorners = modifiers[kModCornerRadius].resolved > 0 && corners != 0;
    switch (kind) {
    case kShapeRound:
    case kShapeSquare:
    case kShapeRectangle:
    case kShapeOblong:
    case kShapeEllipse: return true;
    case kShapeBullet: return !conformToOriginal && !roundedCorners;
    case kShapeTriangle:
    case kShapeDiamond: return !roundedCorners;
    default: return false;
    }
}

// Works from the resolved sizes, so ResolveSizes has to come first. Rotation and mirror are
// reduced by the symmetry of each kind, so that requests for the same opening can find the same
// aperture.
std::int32_t CStencilShape::MakePlainAperture(std::int32_t rotation, bool mirror, int& error) const
{
    const int w = modifiers[kModWidth].resolved;
    const int h = modifiers[kModHeight].resolved;
    const int r = modifiers[kModCornerRadius].resolved;
    const bool withCorners = r > 0 && corners != 0;
    const int cornerStyle = chamferCorners ? AP_CORNER_CHAMFERED : AP_CORNER_ROUNDED;
    const int norm = NormalizeStencilAngle(rotation);
    CAperture* ap = nullptr;
    int rot = 0;
    bool keepMirror = mirror;
    switch (kind) {
    case kShapeBullet:
        // The bullet is built with height and width exchanged, and this quarter turn makes up for
        // it: a rotation of 0 is stored as 90000.
        rot = NormalizeStencilAngle(static_cast<long long>(norm) + 90000);
        ap = new CApBullet(h, w, ApTypeSMT, 0, false);
        keepMirror = mirror && rot != 90000 && rot != 270000;
        break;
    case kShapeRound:
        ap = new CApRound(std::min(w, h), ApTypeSMT, 0, false);
        keepMirror = false;
        break;
    case kShapeSquare: {
        const int side = std::min(w, h);
        rot = norm % 90000;
        keepMirror = mirror && rot != 0;
        if (withCorners)
            ap = new CApRectangle(side, side, cornerStyle, MapCornerMask(corners, false, mirror), r, ApTypeSMT, 0, false);
        else
            ap = new CApSquare(side, ApTypeSMT, 0, false);
        break;
    }
    case kShapeRectangle:
        rot = norm % 180000;
        keepMirror = mirror && rot != 0 && rot != 90000;
        if (withCorners)
            ap = new CApRectangle(w, h, cornerStyle, MapCornerMask(corners, w < h, mirror), r, ApTypeSMT, 0, false);
        else
            ap = new CApRectangle(w, h, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 0, false);
        break;
    case kShapeOblong:
        // A half turn maps the oblong onto itself, so 270000 is stored as 90000. At 0 or 90000 a
        // mirror changes nothing either and is dropped.
        rot = norm % 180000;
        keepMirror = mirror && rot != 0 && rot != 90000;
        ap = new CApOblong(w, h, ApTypeSMT, 0, false);
        break;
    case kShapeEllipse:
        rot = norm % 180000;
        keepMirror = mirror && rot != 0 && rot != 90000;
        ap = new CApEllipse(w, h, ApTypeSMT, 0, false);
        break;
    case kShapeTriangle:
        rot = norm;
        // The triangle keeps its full rotation, and its mirror is dropped only when it stands
        // upright or upside down.
        keepMirror = mirror && rot != 0 && rot != 180000;
        ap = new CApTriangle(w, h, ApTypeSMT, 0, false);
        break;
    case kShapeDiamond:
        rot = norm % 180000;
        keepMirror = mirror && rot != 0 && rot != 90000;
        ap = new CApDiamond(w, h, ApTypeSMT, 0, false);
        break;
    default: error = 11; return -1;
    }
    // Stored as asked: the list's own turn would fold a quarter turn into W and H.
    if (kind != kShapeRound) ap->SetRotationField(rot);
    return AddToDesignList(ap, keepMirror, error);
}

// Moves the centre along one axis so that an edge of s meets the same edge of p, shifted outward
// by the offset. With p.x1 = 1000, a width of 400 and an offset of 50, side 1 gives x = 1000 + 200
// - 50 = 1150.
TPt<int> CStencilShape::GetJustifiedCenter(int sideType, TPt<int> q, TPt<int> l, const TRct<int>& s,
                                          const TRct<int>& p) const
{
    if (!useJustification) return l;
    int side = 0;
    switch (sideType) {
    case 1: side = justifyInward ? 2 : 1; break;
    case 2: side = justifyInward ? 1 : 2; break;
    case 3: side = justifyInward ? 4 : 3; break;
    case 4: side = justifyInward ? 3 : 4; break;
    default: {
        const long long dx = static_cast<long long>(q.x) - l.x;
        const long long dy = static_cast<long long>(q.y) - l.y;
        const long long ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
        // When the two points are less than 100 apart on both axes there is no clear direction, so
        // the centre stays.
        if (ax < 100 && ay < 100) return l;
        // The larger distance picks the axis, with ties going to y. The edge lies towards q, or on
        // the opposite side when justifyInward is set.
        if (ay < ax)
            side = (dx >= 0) != justifyInward ? 2 : 1;
        else
            side = (dy < 0) != justifyInward ? 4 : 3;
        break;
    }
    }
    // The percentage is taken of the extent along the axis being moved: 10 percent of a width of
    // 400 is 40.
    auto offset = [&](int extent) {
        return justifyByPercent ? static_cast<int>(std::lround(justifyPercent / 100.0 * extent)) : justifyOffset;
    };
    TPt<int> out = l;
    switch (side) {
    case 1: out.x = p.x1 + s.Width() / 2 - offset(s.Width()); break;
    case 2: out.x = p.x2 - s.Width() / 2 + offset(s.Width()); break;
    case 3: out.y = p.y2 - s.Height() / 2 + offset(s.Height()); break;
    default: out.y = p.y1 + s.Height() / 2 - offset(s.Height()); break;
    }
    return out;
}
