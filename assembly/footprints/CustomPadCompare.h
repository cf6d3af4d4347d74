// Two custom pad apertures compared for the footprint comparison: the same custom definition, and
// either rotations that differ by the given turn or outlines that agree once turned.
#pragma once

#include <string>

class CAperture;

// True when the pads agree: both custom and of one definition; then either R + A's rotation - B's
// rotation is within the angle tolerance, or A's outline equals B's turned by -R (thousandths of a
// degree) within the shape tolerance. Otherwise false with the message "Pin <n> custom shapes do
// not match" (other definitions) or "Pin <n> custom apertures do not match" (other outlines), n
// being pinIndex + 1.
bool CompareCustomPads(CAperture& a, CAperture& b, int rotation, int pinIndex, std::string& message, int shapeTolerance,
                       int angleTolerance);
