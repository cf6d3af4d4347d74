#include "assembly/parts/ImportedPartsBuild.h"

#include "appsvc/PromptLine.h"
#include "assembly/devices/DeviceCreation.h"
#include "assembly/footprints/FootPrintConsolidation.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintOutlines.h"
#include "assembly/parts/PartAssociation.h"
#include "assembly/parts/PartFit.h"
#include "layers/LayerTable.h"
#include "model/UndoRecorder.h"

bool BuildImportedParts(CLayerTable& design, ImportedJob job)
{
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    SetPrompt("Building parts", "Ordering footprint pins");
    // The ordering moves each footprint's origin onto pin 1 with its centroid and outline, while
    // association puts the pins back onto the job's pads by offsets: the rest follows them back.
    ImportedFrames frames = RecordImportedFrames(library);
    library.OrderAllPins();
    SetPrompt("Building parts", "Associating parts");
    // Part of the open, as the import's own items are: nothing of it (compound paste flashes) is
    // an undo step.
    const bool recording = UndoRecorder().SetUndoRecording(false);
    // The design writer gives every pin a round pad of its pad's smaller size, and an IPC-2581
    // package without a land pattern its pins' own shapes so: no rectangular pad of the board
    // matches them, and the pins take the pads their parts sit on (a matching pad stays).
    AssociateImportedParts(design, nullptr, true, &frames);
    UndoRecorder().SetUndoRecording(recording);
    RestoreImportedFrames(library, frames);
    bool changed = false;
    if (job == ImportedJob::PadsAscii) {
        SetPrompt("Building parts", "Validating footprint outlines");
        ValidateOutlines(library);
    }
    if (job == ImportedJob::GenCad) {
        SetPrompt("Building parts", "Setting footprint outlines and centroids");
        SetOutlinesAndCentroids(library);
    }
    if (job == ImportedJob::Odb) {
        // ODB++ jobs carry a package per component: one footprint per land pattern, and the
        // devices follow the part numbers the parts carry.
        SetPrompt("Building parts", "Consolidating ODB footprints");
        const ConsolidationCounts counts = ConsolidateImportedFootprints(library, design);
        changed = DevicesFromPartNumbers(library, design) || counts.merged > 0;
    }
    SetPrompt(nullptr, nullptr);
    return changed;
}
