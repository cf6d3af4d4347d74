#include "shell/PartAssociationCommand.h"

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "assembly/devices/DeviceCreation.h"
#include "assembly/footprints/FootPrintConsolidation.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintOutlines.h"
#include "assembly/parts/PartAssociation.h"
#include "assembly/parts/PartFit.h"
#include "io/native/DesignContext.h"
#include "io/native/NativeFormat.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "model/UndoRecorder.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"

void ReportAssociateParts(const std::string& text)
{
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(64, "Associate Parts", text);
    AddLogLine("Associate Parts: " + text, LOG_INFORMATION);
}

void AssociatePartsCommand(CLayerTable& design)
{
    AssociationCounts counts;
    const std::string text = AssociateParts(design, &counts);
    if (counts.associated > 0) {
        SetPrompt(nullptr, "Updating navigator...");
        ReloadNavigator();
        AutoRedraw();
        SetDocumentModified(true);
        SetPrompt(nullptr, nullptr);
    }
    ReportAssociateParts(text);
}

void AssociatePartsAfterImport(CLayerTable& design, bool cadJob, int readerSource)
{
    const CDesignFileContext& context = DocumentDesignContext(design);
    if (!cadJob && !context.IsImported() && context.sourceFormat != kSourceGenCad && context.sourceFormat != kSourcePadsAscii &&
        context.sourceFormat != kSourceIpc2581)
        return;
    // A CAD job's reader fills the design through a context of its own: its source is the reader's.
    const int source = context.sourceFormat != kSourceNone ? context.sourceFormat : readerSource;
    SetPrompt("Building parts", "Ordering footprint pins");
    // The ordering moves each footprint's origin onto pin 1 with its centroid and outline, while
    // association puts the pins back onto the job's pads by offsets: the rest follows them back.
    const ImportedFrames frames = RecordImportedFrames(GetFootPrintLibrary(design));
    GetFootPrintLibrary(design).OrderAllPins();
    SetPrompt("Building parts", "Associating parts");
    // Part of the open, as the import's own items are: nothing of it (compound paste flashes) is
    // an undo step.
    const bool recording = UndoRecorder().SetUndoRecording(false);
    // The design writer gives every pin outside IPC-2581 a round pad of its pad's smaller size, which
    // no rectangular pad of the board matches: the pins take the pads their parts sit on.
    AssociateImportedParts(design, nullptr, source != kSourceIpc2581);
    UndoRecorder().SetUndoRecording(recording);
    if (source != kSourceIpc2581)
        RestoreImportedFrames(GetFootPrintLibrary(design), frames);
    if (source == kSourcePadsAscii) {
        SetPrompt("Building parts", "Validating footprint outlines");
        ValidateOutlines(GetFootPrintLibrary(design));
    }
    if (source == kSourceGenCad) {
        SetPrompt("Building parts", "Setting footprint outlines and centroids");
        SetOutlinesAndCentroids(GetFootPrintLibrary(design));
    }
    if (source == kSourceOdb || source == kSourceOdbX) {
        // ODB++ jobs carry a package per component: one footprint per land pattern, and the
        // devices follow the part numbers the parts carry.
        SetPrompt("Building parts", "Consolidating ODB footprints");
        const ConsolidationCounts counts = ConsolidateImportedFootprints(GetFootPrintLibrary(design), design);
        if (DevicesFromPartNumbers(GetFootPrintLibrary(design), design) || counts.merged > 0)
            SetDocumentModified(true);
    }
    SetPrompt(nullptr, nullptr);
}

void RegisterPartAssociationCommands()
{
    RegisterCommandOperation(kCmdAssociateParts, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        SetCurrentCommand(kCmdAssociateParts);
        AssociatePartsCommand(*design);
    });
}
