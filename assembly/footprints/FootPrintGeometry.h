// Geometry shared by the footprint builders, the identification searches and the library pages:
// angle rounding and mirroring, corner-flag turns, which pad apertures a mirror or a turn changes,
// turning pin sets, and which of two footprints to try first. The member operations (moving the
// origin to pin 1, mirroring, rotating, the pin distance measures) are CFootPrint's and CPin's.
#pragma once

#include <cstdint>

#include "core/TPt.h"
#include "core/TRct.h"

class CAperture;
class CApertureList;
class CFootPrint;
class CPin;

// True when mirroring the aperture about the y axis changes its outline.
bool IsMirrorSensitive(const CAperture& ap);
// True when turning the aperture by the angle changes its outline (only the angle counts, not the
// aperture's own rotation).
bool RotationChangesAperture(const CAperture& ap, int angle);
// A hidden custom definition "FPPinTemp" made from a flash of the D-code at the origin; its
// D-code, or the given one when the conversion fails.
int MakePinTempCustom(CApertureList& list, int dcode);

// The two angles differ by at most one degree.
bool AnglesWithinOneDegree(int angle, int other);
// Rounded to a tenth of a degree (halves away from zero) and brought into 0..359999.
int NormalizeAngle(int angle);
// The angle of the mirror image: 180000 - a up to a half turn, else 540000 - a, normalised.
int MirrorAngle(int angle);
// The next quarter turn above the angle: 90000, 180000, 270000, then 0.
int NextQuarterTurn(int angle);
// Corner flags (bit 0 lower left, 1 upper left, 2 lower right, 3 upper right) after a half turn;
// none and all four stay.
std::uint32_t RotateCornerFlags180(std::uint32_t flags);
// The direction from the point to the other (tenths of a degree) less the start when it lies in
// the quarter [start, start + 90000); 360000 otherwise.
int AngleInQuadrant(const TPt<int>& point, const TPt<int>& other, int start);
// Each point turned about the origin by one degree.
void RotatePointsOneDegree(TPt<int>* points, int count);
// The sum of the four sides, each truncated.
long long RectanglePerimeter(const TRct<double>& rect);

// Each pin turned about the footprint origin by the angle in degrees (times 1000, truncated).
void RotatePins(CFootPrint& footprint, CPin* pins, int count, double degrees);
// Turns the pins a quarter or three quarters so that pin 1 lies furthest left (then highest);
// the angle taken, 90000 or 270000.
int RotatePinsToLeft(CFootPrint& footprint, CPin* pins, int count);

// The footprint to try first: more pins, then the smaller pitch, then the larger extents; the
// second on a tie.
CFootPrint* PreferFootPrint(CFootPrint& footprint, CFootPrint& other);

// Moves all of a land pattern but its pins by d in its own frame: centroid, the insertion and
// reference-designator points when set, the outline and both drawings.
void TranslateFootprintDrawing(CFootPrint& footprint, const TPt<int>& d);
