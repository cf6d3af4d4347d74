// Placing a library footprint onto the flashes of a pad layer: the pad-pair distance test, the flash
// of one pin at an expected place, the fit at a known part location under several turns, and the
// rotation of a group of flashes seen as one instance. Every lookup asks a spatial index of the
// layer's flashes for a window; nothing walks the layer per candidate.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CApertureList;
class CDbFlash;
class CFlashIndex;
class CFootPrint;
class CLayer;
class CPin;

// The design's aperture list of the flash's layer; null when there is none.
const CApertureList* FlashApertures(const CDbFlash& flash);
// The flash's aperture; null when undefined.
const class CAperture* FlashAperture(const CDbFlash& flash);
// The flash at the layer's store index when it is there, not deleted, a flash, and of no part; its
// aperture comes with it (null when undefined). False otherwise, the outputs null.
bool GetFreeFlash(const CLayer& layer, int64_t index, CDbFlash*& flash, const class CAperture*& aperture);
// Layers seen from below: bottom copper, mask and paste.
bool IsBottomSideLayer(const CLayer* layer);

// Integer distance (truncated) and the direction in thousandths of a degree (0..359999).
long long TruncatedDistance(const TPt<int>& a, const TPt<int>& b);
int DirectionAngle(const TPt<int>& from, const TPt<int>& to);

// Two pads whose distance differs from the pin distance by at most the tolerance: the placement
// angle (the direction from q to p less the base angle) comes back.
bool PadPairDistanceFits(const TPt<int>& p, const TPt<int>& q, int pinDistance, int baseAngle, int tolerance,
                         int& angle);

// The first free flash near the pin's expected place (the offset turned by the angle, plus the
// origin) whose aperture the pin's pad matches at that angle; a flash off the place but at the
// offset's length from the origin within the tolerance is considered too. Null when none.
CDbFlash* FindPinFlashAt(const CFlashIndex& index, const TPt<int>& origin, const CFootPrint& fp, int pin,
                         const TPt<int>& offset, int angle, int tolerance);

// Where a part is expected: its location and rotation.
struct PartLocation {
    TPt<int> at;
    int rotation = 0;
};

// The footprint tried at the location: targets are the pins moved so that the centroid lies on the
// location (mirrored about the location's x on a bottom-side layer), turned by the rotation, then
// by 22.5 degrees a try (4 tries for a symmetry of 90000, 8 for 180000, else 16). On a fit the
// flash of every pin comes back in pin order and the record's rotation is the one that fitted.
bool FitAtLocation(CFootPrint& fp, const CFlashIndex& index, PartLocation& record, std::vector<CDbFlash*>& out,
                   int tolerance);

// Whether the flashes are one instance of the footprint: as many as pins, each pin's pad on its
// flash after the rotation found. The flashes are put into pin order on success.
bool FitsFlashes(CFootPrint& fp, std::vector<CDbFlash*>& flashes, int tolerance);
// The rotation under which the flashes are the footprint; found false and 0 when they are not. A
// one-pin footprint takes the flash aperture's rotation, a quarter turn more when the pad is the
// flash's with width and height exchanged.
int GetInstanceRotation(CFootPrint& fp, const std::vector<CDbFlash*>& flashes, int tolerance, bool& found);
