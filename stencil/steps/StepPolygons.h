// Drawn step areas: the corners of a rounded step rectangle and the checks a step area's arcs
// must pass before its corners are rounded anew (sweeps of at most 91 degrees, radii within 100).
#pragma once

#include <cstdint>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;
class CDbPoly;
class CLayer;
class CPolygon;

// Largest sweep of a step area arc, in thousandths of a degree, and the allowed spread of radii.
inline constexpr int kMaxStepArcSweep = 91000;
inline constexpr int kMaxStepRadiusSpread = 100;

// Each arc's sweep, and its radius into the range; false (after its warning) on a wider sweep.
// An absent polygon passes.
bool CheckStepArcSweep(const CPolygon* polygon, int& smallest, int& largest);
// Outline and voids; passes only when the radii differ by at most the spread (so an area without
// arcs fails), else a warning and false.
bool CheckStepArcRadii(const CDbPoly& area, int& smallest, int& largest);

// The shortest distance between consecutive corners (truncated); 0 empty, the largest int32 for
// one corner.
std::int32_t ShortestEdge(const CPolygon& polygon);
std::int32_t ShortestStepEdge(const CDbPoly& area);

// Every arc corner of the contour becomes the meeting point of the tangents at its ends, then
// points within 100 units of the line through their neighbours go. False (the contour unchanged)
// on an arc over 91 degrees or tangents that do not meet.
bool SharpenStepContour(CPolygon& contour);
// The outline, then each void; false at the first contour that fails.
bool SharpenStepArcs(CDbPoly& area);

// "Modify Corner Radius" of a step area on its layer: the arcs checked, the corners sharpened, a
// new radius asked (up to half the shortest sharpened edge) and, on OK, the area replaced in one
// undo step. False when nothing changed.
bool ModifyStepAreaCornerRadius(CLayer& layer, CDbItem& area);

// The largest radius a rectangle takes: half its smaller side.
int MaxStepRectangleRadius(const TRct<int>& box);
// The closed outline of the normalised rectangle from bottom-left anticlockwise; a radius above 0
// rounds each corner with a left-turning arc.
CPolygon StepRectangleOutline(const TRct<int>& box, int radius);
