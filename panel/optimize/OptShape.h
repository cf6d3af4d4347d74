// The optimiser's simplified outline of one image instance: a rectangle, L or U shape or circle
// found in the image's outline, else the image's extents. An outline drawn at an angle is turned
// upright and the angle kept, to be added to every location written for the instance.
#pragma once

#include <cstdint>
#include <memory>

#include "core/TPt.h"
#include "core/TRct.h"

class CPanelImage;
class CPolygon;
class CZandroPoly;

enum OptShapeKind : int {
    OPTSHAPE_RECT = 0,
    OPTSHAPE_L = 1,
    OPTSHAPE_U = 2,
    OPTSHAPE_CIRCLE = 3,
    OPTSHAPE_EXTENTS = 4,
};

class COptShape {
public:
    static constexpr int kMaxPoints = 8;

    COptShape() = default;
    // The analysis of the image's own outline; the image's anchor becomes its centre.
    explicit COptShape(CPanelImage* image);
    // The same for a given outline (null: the extents rectangle).
    COptShape(CPanelImage* image, const CPolygon* outline);

    CPanelImage* image = nullptr;
    int32_t kind = OPTSHAPE_EXTENTS;
    int32_t pointCount = 0;
    TPt<int> points[kMaxPoints] = {};
    int32_t alignment = 0;  // thousandths of a degree, 0 or minus the longest side's direction

    // The same kind of instance: image, kind and alignment.
    bool operator==(const COptShape& o) const
    {
        return image == o.image && kind == o.kind && alignment == o.alignment;
    }

    TRct<int> GetExtents() const;
    int Width() const;
    int Height() const;
    bool IsSquare() const { return Width() == Height(); }

    // L shape: the step's height, the taller part's width and whether the left part is taller.
    int StepHeight() const;
    int LegWidth() const;
    bool LeftTaller() const;
    // U shape: right and left leg widths, notch width, base thickness.
    int RightLeg() const;
    int LeftLeg() const;
    int NotchWidth() const;
    int BaseThickness() const;
    // Circle: its radius.
    int Radius() const;

    // The shape as a polygon of the polygon library (the caller owns it); null for fewer than two
    // points or a degenerate outline.
    std::unique_ptr<CZandroPoly> MakePoly() const;

private:
    void Analyse(const CPolygon* outline);
    bool CornerTest(const TPt<int>* starts, const TPt<int>* ends, int n);
    bool CircleTest(const CPolygon& outline, const TRct<int>& e);
    void SetExtentsShape();
};
