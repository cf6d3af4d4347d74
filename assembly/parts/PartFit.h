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

class CDbFlash;
class CFootPrintLibrary;

// Orders every footprint's pins (CFootPrintLibrary::OrderAllPins) for an imported job, whose parts
// are placed by the origins the job gave: a footprint whose pins the ordering only moved to put pin 1
// at the origin is moved back whole, so that its pins, centroid and outline stay on its parts' pads.
void OrderImportedPins(CFootPrintLibrary& library);

// Association fits the footprint to the flashes its pins were matched to (one per pin, null or
// D-code 0 for none): each pin takes the offset that puts it on its flash's centre and, when it
// has no pad, the flash's aperture. When that changes the footprint and other associated parts
// use it, the part moves to an equal footprint of the library or to a new copy (its device
// following by place); else the footprint itself changes. True when the part's footprint changed
// or it moved to another. With takePads a pin whose pad does not match its flash's takes the flash's:
// a CAD job's library may describe its pads only roughly (a round pad of the smaller size).
bool FitFootprintToFlashes(CPartBlock& part, const std::vector<CDbFlash*>& flashes, bool takePads = false);
