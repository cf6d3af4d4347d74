// A part's angle, mirroring and location found from the pads its pins are bound to: a part built
// from pads knows which pads are its own but not how its footprint lies on them.
#pragma once

#include <vector>

class CDbItem;
class CFootPrint;
class CPartBlock;

// The placement with which every footprint pin lies within the footprint's tolerance of a pad of
// the list (each pad used once) whose aperture matches the pin's pad at the part's angle; pin
// record i is then bound to the pad of pin i. False: nothing changed.
bool TryFit(CPartBlock& part, CFootPrint& fp, const std::vector<CDbItem*>& pads);
// Turns by the pair of pads farthest apart, then quarter turns about each pad on both sides (one
// side with the no-bottom-mirroring switch on). False: the placement is as it was.
bool TryRotations(CPartBlock& part, CFootPrint& fp, const std::vector<CDbItem*>& pads);
// Needs a pad on every footprint pin. Up to six rounds of TryRotations, the footprint's tolerance
// doubled after each failed one (a tolerance of 0 stays) and restored afterwards. False: no fit,
// the placement as it was.
bool FitPlacement(CPartBlock& part);
