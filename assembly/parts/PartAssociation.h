// Association of parts with the pads of the outer layers: the Associate Parts command over both
// sides, the run after a CAD import, and the matching of one part's pins to the flashes around it.
#pragma once

#include <string>
#include <vector>

#include "assembly/parts/PartFit.h"
#include "core/TPt.h"

class CAnalysisErrorList;
class CDbFlash;
class CFlashIndex;
class CFootPrint;
class CLayer;
class CLayerTable;
class CPartBlock;

// The list names of a run.
inline constexpr const char* kAssociationTopList = "Part Association (Top)";
inline constexpr const char* kAssociationBottomList = "Part Association (Bottom)";

struct AssociationCounts {
    int associated = 0;
    int remaining = 0;
    int additional = 0;
};

// The part's footprint (by its footprint number, else its device's); null when neither is known.
const CFootPrint* AssociationFootprint(const CPartBlock& part);

// The flashes of the part's pins in pin order, null where no flash lies at a pin. False without a
// footprint or when a pin has no position; missingPins then lists those pins. With a shift, the
// footprint's origin has moved by it since the part was placed: the pins are looked for where
// they were before.
bool MatchPinsToFlashes(const CFlashIndex& index, const CPartBlock& part, std::vector<CDbFlash*>& flashes,
                        std::vector<int>* missingPins = nullptr, const TPt<int>& shift = TPt<int>(0, 0));

// The layer whose flashes are a side's pads: its copper layer, else its paste layer; null when
// the design has neither.
CLayer* AssociationFlashLayer(const CLayerTable& design, bool top);

// The command: the report text it ends with ("No parts exist." and the like when there is
// nothing to do); the counts go to out when given. Error lists with errors go to the analysis
// results.
std::string AssociateParts(CLayerTable& design, AssociationCounts* out = nullptr);

// After an import: every unassociated part, no message box; the log says how many could not be
// associated. With a list both sides use it; without, the two side lists are made and handed to
// the results when they hold errors. With takePads the footprints' pins take the apertures of the
// pads they land on (FitFootprintToFlashes). With the footprints' frames recorded before their
// pins were ordered, each part's pins are matched where the job placed them, and a copy the fit
// makes of a footprint is given its source's frame. The number of parts associated.
int AssociateImportedParts(CLayerTable& design, CAnalysisErrorList* list = nullptr, bool takePads = false,
                           ImportedFrames* frames = nullptr);

// The square around a pad within which its drill hit and opposite pad are looked for.
inline constexpr int kThroughHoleTolerance = 2540;

// Binds the pins to the flashes (one per pin; null leaves the pin unbound) and marks the part
// associated. False when the part is associated already, has no footprint, or the list does not
// have one entry per footprint pin.
bool AssociatePart(CPartBlock& part, const std::vector<CDbFlash*>& flashes, CAnalysisErrorList* errors,
                   bool takePads = false);
