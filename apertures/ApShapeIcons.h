// Where an aperture's shape sits in the lists' aperture-shape icons: 0 undefined, shape code s
// (0-14) at s + 1, then a rectangle and an oblong taller than wide.
#pragma once

#include "apertures/Aperture.h"

constexpr int kApertureShapeIconCount = 18;
constexpr int kTallRectangleIcon = 16;
constexpr int kTallOblongIcon = 17;

constexpr int ApertureShapeIconIndex(int shape)
{
    return shape >= ApShapeRound && shape <= ApShapeCustom ? shape + 1 : 0;
}

// A D-code's icon: its shape's, with the upright forms for a rectangle or oblong narrower than high.
constexpr int DcodeIconIndex(int shape, int width, int height)
{
    if (shape == ApShapeRectangle && width < height)
        return kTallRectangleIcon;
    if (shape == ApShapeOblong && width < height)
        return kTallOblongIcon;
    return ApertureShapeIconIndex(shape);
}

inline int DcodeIconIndex(const CAperture& aperture)
{
    return DcodeIconIndex(aperture.GetShapeType(), aperture.GetWidth(), aperture.GetHeight());
}
