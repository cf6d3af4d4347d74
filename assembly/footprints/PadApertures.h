// Tests on pad apertures that decide whether a flash can be the pad of a footprint pin and under
// which rotations: corner treatments, the rotational symmetry of a shape and the candidate
// rotations between a pin's pad and a flash. Angles are thousandths of a degree.
#pragma once

#include <cstdint>

#include "core/TPt.h"

class CAperture;
class CDbItem;

// A treatment of a kind above 1 with a mask and a size above 20.
bool HasCornerTreatment(const CAperture& ap);
// Rounded or chamfered on some corners but not all four.
bool IsPartlyCornerTreated(const CAperture& ap);
// False only for a treatment of some corners but not all four (size not zero, kind above 1).
bool HasNoPartialCornerTreatment(const CAperture& ap);
// A rectangle with treated corners: true with the treatment.
bool GetRectangleCorners(const CAperture& ap, int& kind, std::uint32_t& mask, int& size);
// Neither treated, or both with the same kind and mask and sizes within 20.
bool CornersMatch(const CAperture& a, const CAperture& b);
// The pin's treated corners, turned by the angle (and mirrored as the two differ), land on the
// flash's.
bool CornersAgreeAt(const CAperture& pin, const CAperture& flash, int angle);
// The smallest turn that maps the aperture onto itself (360000 when none does).
int GetSymmetryStep(const CAperture& ap);
// The rotation as an unmirrored aperture would have it.
int GetNormalisedRotation(const CAperture& ap);
// The rotations under which the pin's pad can lie on the flash, one a call: first with the flag
// set, then without; false when the walk has come round. Two round pads take halving steps down
// to the smallest increment of the settings; one walk at a time.
bool NextPadRotation(const CAperture& pin, const CAperture& flash, int& angle, bool first);
// Corner masks (bits: lower left, upper left, lower right, upper right) turned counter-clockwise
// to the nearest quarter by the angle, and mirrored about the y axis.
std::uint32_t RotateCornerFlags(std::uint32_t flags, int angle);
std::uint32_t MirrorCornerFlags(std::uint32_t flags);
// Both coordinate differences at most 20 units; swapped compares a's x with b's y and a's y with
// b's x.
bool PointsMatch(const TPt<int>& a, const TPt<int>& b, bool swapped);
// Width and height of a flash turned by the angle: its aperture's sizes when neither is turned,
// else the box of its outline turned; 0 x 0 without an aperture.
TPt<int> GetFlashSizeAt(const CDbItem& flash, int angle);

// While one lives (an identification run), the true shape test of a pin's pad against a flash's
// aperture at an angle is answered once per pair of apertures: the polygon comparison behind it
// is the same for every pad of a D-code. The apertures must not be deleted meanwhile.
class CShapeMatchRun {
public:
    CShapeMatchRun();
    ~CShapeMatchRun();
    CShapeMatchRun(const CShapeMatchRun&) = delete;
    CShapeMatchRun& operator=(const CShapeMatchRun&) = delete;

private:
    void* m_previous;
    void* m_results;
};
