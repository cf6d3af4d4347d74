// Dot arrays sized by area, by the opening or fixed; perimeter bands; and the paste metrics of
// an opening (area ratio, aspect ratio, volume).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomFromLayer.h"
#include "fab/ItemPolys.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "stencil/StencilShape.h"

namespace {

constexpr double kStencilPi = 3.14159265358979;

// A flash per dot of the array on a layer of its own.
class CDotLayer : public ILayerShapes {
public:
    // The size serves Extents only; the flashes carry just the D-code, so both arguments must
    // describe the same dot.
    CDotLayer(int dcode, int size) : m_dcode(dcode), m_size(size) {}
    void Add(TPt<int> p) { m_dots.push_back(p); }
    std::size_t Count() const { return m_dots.size(); }
    TRct<int> Extents() override
    {
        TRct<int> r{0, 0, 0, 0};
        for (std::size_t i = 0; i < m_dots.size(); ++i) {
            const TPt<int> p = m_dots[i];
            // The upper half takes the remainder of an odd size: size 5 reaches from -2 to +3 and
            // stays 5 wide.
            const TRct<int> b{p.x - m_size / 2, p.y - m_size / 2, p.x + (m_size - m_size / 2),
                              p.y + (m_size - m_size / 2)};
            if (i == 0) {
                r = b;
                continue;
            }
            r.x1 = std::min(r.x1, b.x1), r.y1 = std::min(r.y1, b.y1);
            r.x2 = std::max(r.x2, b.x2), r.y2 = std::max(r.y2, b.y2);
        }
        return r;
    }
    void ForEachShape(const std::function<void(const tagLAYERSHAPE&)>& fn) override
    {
        for (const TPt<int>& p : m_dots) {
            tagLAYERSHAPE s;
            s.kind = tagLAYERSHAPE::Flash;
            s.dcode = m_dcode;
            s.start = p;
            fn(s);
        }
    }

private:
    int m_dcode;
    int m_size;
    std::vector<TPt<int>> m_dots;
};

// Spreads the dots with equal gaps between them and at both ends: length 1000 with 4 dots of 100
// leaves 600 for 5 gaps of 120, so the pitch is 220. When the dots do not fit, the result falls
// below the dot size (300 / 4 = 75), which BuildArrayByArea rejects.
int ArrayPitch(long long length, int dot, int count)
{
    // Avoids the division by zero; a pitch of 0 is below any dot size and is rejected by the
    // caller too.
    if (count <= 0) return 0;
    const long long rest = length - static_cast<long long>(dot) * count;
    if (rest > 0) return static_cast<int>(dot + rest / (count + 1));
    return static_cast<int>(length / count);
}

}  // namespace

int CStencilShape::GetArrayDotCount() const
{
    // A staggered row has one dot less. The first flag covers rows 0, 2, 4, the second rows 1, 3:
    // 5 rows of 4 columns with the first flag set give 20 - 3 = 17. LayOutArray must skip the same
    // dots, or the area per dot would be wrong.
    int n = rows * columns;
    if (row1Stagger) n -= (rows + 1) / 2;
    if (row2Stagger) n -= rows / 2;
    return n;
}

// Picks the dot's form: round normally, square in the reverse direction, with worked corners when
// a corner modifier and corner flags are set. Returns -1 without an aperture list or for a size
// that is not positive.
std::int32_t CStencilShape::MakeDotDCode(int size) const
{
    CApertureList* list = GetDesignApertureList();
    if (!list || size <= 0) return -1;
    std::unique_ptr<CAperture> dot;
    const int R = modifiers[kModCornerRadius].resolved;
    if (!reverseDirection) {
        dot.reset(new CApRound(size, ApTypeSMT, 0, false));
    } else if (R > 0 && corners != 0) {
        // The resolved corner value only switches the corners on; the radius is worked out anew
        // from the dot's size and held to half of it.
        const int radius = std::min(size / 2, modifiers[kModCornerRadius].GetLength(size));
        dot.reset(new CApRectangle(size, size, chamferCorners ? AP_CORNER_CHAMFERED : AP_CORNER_ROUNDED, corners,
                                   radius, ApTypeSMT, 0, false));
    } else {
        dot.reset(new CApSquare(size, ApTypeSMT, 0, false));
    }
    return list->FindOrAddHidden(*dot, true, false);
}

// Inverts the area formula of the form MakeDotDCode chooses, so the two must branch alike. A
// circle of area 7854 gives 2 * sqrt(7854 / pi) = 100.
int CStencilShape::DotSizeFromArea(double area) const
{
    if (area <= 0) return 0;
    if (!reverseDirection) return static_cast<int>(std::lround(2 * std::sqrt(area / kStencilPi)));
    int s = static_cast<int>(std::lround(std::sqrt(area)));
    if (modifiers[kModCornerRadius].resolved > 0 && corners != 0) {
        // Area lost at four corners: chamfers cut four triangles of c * c / 2, roundings leave out
        // 4 * c * c less a circle of radius c.
        auto loss = [&](double c) { return chamferCorners ? 2 * c * c : 4 * c * c - kStencilPi * c * c; };
        // The corner length can depend on the side, so the side is refined until the corner moves
        // by no more than 1, for at most 100 rounds. With area 10000 and a corner of 20, the loss
        // is about 343 and the side becomes 102 instead of 100.
        for (int guard = 0; guard < 100; ++guard) {
            const int c = modifiers[kModCornerRadius].GetLength(s);
            s = static_cast<int>(std::lround(std::sqrt(loss(c) + area)));
            if (modifiers[kModCornerRadius].GetLength(s) - c <= 1) break;
        }
    }
    return s;
}

std::int32_t CStencilShape::LayOutArray(int dotDCode, int dot, int px, int py, int& error) const
{
    // Bounds the work to a million dots and keeps negative counts out of the loops.
    if (rows <= 0 || columns <= 0 || rows > 1000 || columns > 1000) {
        error = 9;
        return -1;
    }
    CDotLayer layer(dotDCode, dot);
    const int x0 = -(columns / 2) * px - (columns % 2 ? px / 2 : 0);
    const int y0 = -(rows / 2) * py - (rows % 2 ? py / 2 : 0);
    for (int r = 0; r < rows; ++r) {
        const bool staggered = (r % 2 == 0) ? row1Stagger : row2Stagger;
        const int count = staggered ? columns - 1 : columns;
        // A staggered row starts half a pitch further on, so its dots sit between those of a full
        // row.
        const int start = x0 + (staggered ? px / 2 : 0);
        for (int c = 0; c < count; ++c) layer.Add({start + c * px, y0 + r * py});
    }
    // Happens with a single column when the existing rows are all staggered.
    if (layer.Count() == 0) {
        error = 9;
        return -1;
    }
    return MakeCustomFromShapes(GetNamePrefix(), layer, false, false, error);
}

std::int32_t CStencilShape::BuildArray(const CAperture* pad, int& error)
{
    // Only the sizing by area needs the pad; the other way works from the resolved modifiers
    // alone.
    if (useAreaPercentage) {
        if (!pad) {
            error = 9;
            return -1;
        }
        return BuildArrayByArea(*pad, error);
    }
    return BuildArrayBySize(error);
}

std::int32_t CStencilShape::BuildArrayByArea(const CAperture& pad, int& error)
{
    const int n = GetArrayDotCount();
    if (n <= 0) {
        error = 9;
        return -1;
    }
    std::unique_ptr<CAperture> copy(pad.Clone());
    const double padArea = copy ? copy->GetArea() : 0.0;
    // Each dot gets an equal share of the wanted area: 80 percent of a pad of 1000000 over 16 dots
    // is 50000 each, a round dot of 252. A failed clone counts as area 0 and ends in error 9
    // below.
    const double perDot = areaPercentage * padArea / 100.0 / n;
    const int d = DotSizeFromArea(perDot);
    if (d <= 9) {
        error = 9;
        return -1;
    }
    const int W = modifiers[kModWidth].resolved, H = modifiers[kModHeight].resolved;
    const int px = ArrayPitch(W, d, columns), py = ArrayPitch(H, d, rows);
    // A pitch below the dot size means overlapping dots and is refused; dots that just touch pass.
    const int dot = px < d || py < d ? -1 : MakeDotDCode(d);
    if (dot < 0) {
        error = 9;
        return -1;
    }
    return LayOutArray(dot, d, px, py, error);
}

int CStencilShape::GetArrayDotSize() const
{
    if (rows <= 0 || columns <= 0) return -1;
    const int W = modifiers[kModWidth].resolved, H = modifiers[kModHeight].resolved;
    const int I = modifiers[kModInset].resolved;
    // A quotient under 2540 becomes -1, and the minimum then carries it through, so one axis that
    // is too tight fails the whole array.
    auto part = [](long long l, int k) {
        const long long q = l / k;
        return q < 2540 ? -1 : static_cast<int>(q);
    };
    // The inset is taken once from each side length. Width 30000, height 20000, inset 2000, 4
    // columns and 2 rows give 28000 / 4 = 7000 and 18000 / 2 = 9000, so the dot is 7000.
    return std::min(part(static_cast<long long>(H) - I, rows), part(static_cast<long long>(W) - I, columns));
}

int CStencilShape::GetDotSize(const CAperture& pad)
{
    int error = 0;
    // The sizes must be resolved for this pad first, because GetArrayDotSize reads the resolved
    // values. The error code is dropped; the caller sees only -1.
    if (!ResolveSizes(pad.GetWidth(), pad.GetHeight(), error)) return -1;
    return GetArrayDotSize();
}

std::int32_t CStencilShape::BuildArrayBySize(int& error)
{
    const int d = GetArrayDotSize();
    if (d < 0) {
        error = 17;
        return -1;
    }
    const long long W = modifiers[kModWidth].resolved, H = modifiers[kModHeight].resolved;
    // Here the outer dots reach the edges, so n dots share n - 1 gaps: width 30000 with 4 dots of
    // 7000 gives 7000 + 2000 / 3 = 7666. A single row or column has no gap to divide by and gets
    // pitch 0.
    const int px = columns >= 2 ? static_cast<int>(d + (W - static_cast<long long>(d) * columns) / (columns - 1)) : 0;
    const int py = rows >= 2 ? static_cast<int>(d + (H - static_cast<long long>(d) * rows) / (rows - 1)) : 0;
    const int dot = MakeDotDCode(d);
    if (dot < 0) {
        error = 9;
        return -1;
    }
    return LayOutArray(dot, d, px, py, error);
}

std::int32_t CStencilShape::BuildFixedArray(int& error)
{
    // The width modifier is the dot size itself and the inset is the gap between dots, equal on
    // both axes; the height plays no part.
    const int d = modifiers[kModWidth].resolved;
    const int dot = d > 0 ? MakeDotDCode(d) : -1;
    if (dot < 0) {
        error = 20;
        return -1;
    }
    const int gap = modifiers[kModInset].resolved;
    if (gap <= 0) {
        error = 21;
        return -1;
    }
    // Added in 64 bits, so that two large ints cannot overflow before the limit is tested.
    const long long pitch = static_cast<long long>(d) + gap;
    if (pitch > 100000000) {
        error = 21;
        return -1;
    }
    return LayOutArray(dot, d, static_cast<int>(pitch), static_cast<int>(pitch), error);
}

// ---- perimeter band

namespace {

// Each inner polygon, reversed, becomes the void of the first outer polygon without voids whose
// box holds it.
bool NestBandVoids(CZandroPolyList& outer, CZandroPolyList& inner)
{
    // Each host takes one void, so equal counts mean that on success no outer polygon is left
    // solid. On failure the inner list may already be partly emptied, and the caller gives up
    // both.
    if (outer.NumPolys() != inner.NumPolys()) return false;
    while (CZandroPoly* in = inner.Pop()) {
        // Frees the popped polygon on each way out; its outline is released first when it moves to
        // the host.
        std::unique_ptr<CZandroPoly> owned(in);
        const CZandroRect box = in->BBox();
        CZandroPoly* host = nullptr;
        for (auto* n = outer.GetFirst(); n && !host; n = outer.GetNext(n)) {
            CZandroPoly* o = n->Obj();
            if (o && !o->HasVoids() && o->BBox().Contains(box)) host = o;
        }
        if (!host) return false;
        CZandroPEdgeList* contour = owned->ReleaseOutline();
        if (!contour) return false;
        contour->Reverse();
        host->AddVoid(contour);
    }
    return true;
}

}  // namespace

std::int32_t CStencilShape::BuildPerimeterBand(const CAperture& pad, std::int32_t rotation, bool mirror, int& error)
{
    std::unique_ptr<CAperture> original = MakeResizedOriginal(pad, rotation, mirror, error);
    std::unique_ptr<CZandroPolyList> outline(original ? ApertureToPolyList(*original) : nullptr);
    if (!outline || outline->IsEmpty()) {
        error = 15;
        return -1;
    }
    // The band follows the outer contours only. The box is recomputed afterwards, as a percentage
    // inset is measured on it.
    outline->DeleteVoids();
    outline->RecomputeBBox();
    const tagSHAPEMODIFIER& inset = modifiers[kModInset];
    int b;
    if (inset.method == kModAbsolute) {
        b = inset.absolute;
    } else {
        const CZandroRect& box = outline->BBox();
        // The shorter side of the box around the whole outline counts: 25 percent of 4000 by 10000
        // is 1000. The subtraction is done in double to avoid int overflow.
        const double side = std::min(static_cast<double>(box.maxX) - box.minX, static_cast<double>(box.maxY) - box.minY);
        b = static_cast<int>(std::lround(inset.percent / 100.0 * side));
    }
    // Widened before abs, since the lowest int has no positive counterpart.
    if (std::abs(static_cast<long long>(b)) <= 99) {
        error = 16;
        return -1;
    }
    std::unique_ptr<CZandroPolyList> sized(outline->Size(b, 0));
    if (!sized || sized->IsEmpty()) {
        error = 15;
        return -1;
    }
    // A positive inset puts the band inside the outline, a negative one outside it. Resizing may
    // split, merge or remove polygons; NestBandVoids then refuses the pair if the counts differ.
    CZandroPolyList& outer = b > 0 ? *outline : *sized;
    CZandroPolyList& inner = b > 0 ? *sized : *outline;
    if (!NestBandVoids(outer, inner)) {
        error = 15;
        return -1;
    }
    return MakeCustomFromPolys(GetNamePrefix(), outer, true, true, false, error);
}

// ---- paste metrics

namespace {

CAperture* MetricAperture(std::int32_t dcode)
{
    CApertureList* list = GetDesignApertureList();
    return list && list->IsDefined(dcode, true) ? list->GetAperture(dcode) : nullptr;
}

}  // namespace

double GetPasteAreaRatio(std::int32_t dcode, std::int32_t thickness)
{
    CAperture* ap = MetricAperture(dcode);
    if (!ap) return 0.0;
    // Opening area over wall area: a 1000 square in a thickness of 500 gives 1000000 / (4000 *
    // 500) = 0.5. Without any wall, as at thickness 0, the result is 100, while an undefined
    // aperture gives 0.
    const double wall = ap->GetPerimeter(true) * thickness;
    return wall > 0 ? ap->GetArea() / wall : 100.0;
}

double GetPasteAspectRatio(std::int32_t dcode, std::int32_t thickness)
{
    CAperture* ap = MetricAperture(dcode);
    if (!ap || thickness <= 0) return 0.0;
    // The narrower side decides: 1000 by 3000 at thickness 500 gives 2.
    return std::min(ap->GetWidth(), ap->GetHeight()) / static_cast<double>(thickness);
}

double GetPasteVolume(std::int32_t dcode, std::int32_t thickness)
{
    CAperture* ap = MetricAperture(dcode);
    if (!ap) return 0.0;
    const int code = GetDesignEnv().Units;
    // Square database units in one square of the user's unit, as for a mil 2540 * 2540 = 6451600.
    // The thickness is converted to the same unit below, so the product is in that unit cubed;
    // codes not listed use 2540000 squared.
    double perSquare;
    switch (code) {
    case kUnitMil: perSquare = 6451600.0; break;
    case kUnitCentimetre: perSquare = 1e12; break;
    case kUnitMillimetre: perSquare = 1e10; break;
    case kUnitMicron: perSquare = 10000.0; break;
    default: perSquare = 6.4516e12; break;
    }
    return ap->GetArea() / perSquare * FromDbUnits(thickness, IsMetricUnits(code), code);
}
