// Fewer custom definitions in a design: definitions whose single-polygon shapes are equal up to a
// rotation are merged into the first of them, and definitions whose longest edge is tilted are
// made again upright; the apertures that used them take the matching rotation and their items move
// so that every shape stays where it was. One undo frame "Consolidate Customs" holds the run.
#pragma once

#include "core/TPt.h"

class CApCustom;
class CApertureList;
class CLayerTable;
class CZandroPolyList;

// 0.1 mil, and one degree: what CONSOLIDATECUSTOMS takes when it is given nothing.
constexpr int kConsolidateTolerance = 254;
constexpr double kConsolidateAngleTolerance = 1.0;

// Definitions that have a graphic and are not hidden.
int CountCustoms(const CApertureList& list);

// The centre of the box of a flash of the D-code placed at the origin; (0,0) when it draws nothing.
TPt<int> GetCustomShapeCentre(const CApertureList& list, int dcode);

// The aperture at the D-code takes the new definition with the rotation added; the non-NC items of
// the design that use the D-code move by the shift that keeps the shape in place.
void RetargetCustomDCode(CLayerTable& design, int dcode, int newDefinition, int addedRotation);

// Every custom aperture of the design's list (hidden D-codes too) of the old definition moved to
// the new one, turned by the rotation added.
void RetargetCustomApertures(CLayerTable& design, int oldDefinition, int newDefinition, int addedRotation);

// The first definition after `after` (not hidden, with a graphic of exactly one polygon) whose
// shape matches the polygons within the tolerance, with the rotation (thousandths of a degree) that
// turns it onto them; -1 when none does.
int FindMatchingCustom(CApertureList& list, const CZandroPolyList& polygons, int after, int& rotation,
                       int tolerance);

// The definitions matching the one at the index merged into it (deleted from the list); their number.
int ConsolidateCustom(CLayerTable& design, int index, int tolerance);

// The definition made again upright when its longest edge lies more than the angle tolerance
// (degrees) off both axes; the old one stays, unused. True when it was made again.
bool OrientCustom(CLayerTable& design, int index, double angleTolerance);

// The "Consolidate Customs" run over the design's aperture list: merging, then orienting; the
// outcome in the log. Always true (a failure is reported by its box and log entry).
bool ConsolidateCustoms(CLayerTable& design, int tolerance, double angleTolerance);
