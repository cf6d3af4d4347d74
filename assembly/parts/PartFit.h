// A part's angle, mirroring and location found from the pads its pins are bound to: a part built
// from pads knows which pads are its own but not how its footprint lies on them.
#pragma once

#include <unordered_map>
#include <vector>

#include "core/TPt.h"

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
class CFootPrint;

// An imported job's footprints as the job gave them: centroid, insertion and reference points and
// the pins' placed points, kept across the pin ordering (which moves each origin onto pin 1).
struct ImportedFrame {
    TPt<int> centroid, insertion, refDes;
    std::vector<TPt<int>> pins;  // with their transforms, in order of x then y
};
using ImportedFrames = std::unordered_map<const CFootPrint*, ImportedFrame>;
ImportedFrames RecordImportedFrames(const CFootPrintLibrary& library);

// After association has put the ordered pins back onto their pads by offsets in their transforms,
// a footprint whose pins are again where the job had them gets its centroid, reference points,
// outline and drawings back into that frame too; the ordering had moved them with the origin.
void RestoreImportedFrames(CFootPrintLibrary& library, const ImportedFrames& frames);

// Association fits the footprint to the flashes its pins were matched to (one per pin, null or
// D-code 0 for none): each pin takes the offset that puts it on its flash's centre and, when it
// has no pad, the flash's aperture. When that changes the footprint and other associated parts
// use it, the part moves to an equal footprint of the library or to a new copy (its device
// following by place); else the footprint itself changes. True when the part's footprint changed
// or it moved to another. With takePads a pin whose pad does not match its flash's takes the flash's:
// a CAD job's library may describe its pads only roughly (a round pad of the smaller size).
bool FitFootprintToFlashes(CPartBlock& part, const std::vector<CDbFlash*>& flashes, bool takePads = false);
