/*
 * Hands a merge session built from the design's library to the installed window, and commits it
 * only when the window answers true. The library as it was before the commit is kept as a copy,
 * against which the parts are compared afterwards to find those whose pins need checking. Faults
 * gather in an error list that reaches the analysis results only if it holds something. The
 * navigator is updated before any warning is shown.
 */
#include "shell/FootPrintMergeCommand.h"

#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMergeSession.h"
#include "assembly/parts/PinChecks.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "model/PartBlock.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/ShellOperations.h"
#include "view/ItemQuery.h"
#include "view/ZoomPan.h"

namespace {

constexpr int kCmdFootPrintLibraryMerge = 3107;

FootPrintMergeDialog g_dialog = nullptr;

// The parts set up again against the merged library: pin kinds re-bound where they changed, then
// the pins of every part whose footprint the merge changed checked against it. A part on an
// untouched footprint keeps what it had: its old faults are not the merge's.
void UpdateMergedParts(CLayerTable& design, const CFootPrintLibrary& before, CAnalysisErrorList& errors)
{
    const std::vector<CPartBlock*> parts = design.GetPartBlocks();
    UpdateChangedMountParts(parts, &errors);
    const CFootPrintLibrary& library = GetFootPrintLibrary(design);
    for (CPartBlock* part : parts) {
        if (!part)
            continue;
        // The part's footprint id is looked up in both libraries, so the comparison relies on an
        // id meaning the same footprint before and after the merge.
        const int number = static_cast<int>(part->FootPrintId);
        const CFootPrint* fp = library.FindFootPrintById(number);
        const CFootPrint* old = before.FindFootPrintById(number);
        // A footprint with no earlier version is checked, as is one whose pin count differs (8
        // before, 10 now) or whose pins compare unequal. A part whose id is not in the merged
        // library is skipped.
        if (fp && (!old || fp->pins.size() != old->pins.size() || !fp->PinsEqual(*old)))
            CheckPins(*part, &errors, fp->tolerance);
    }
}

}  // namespace

void SetFootPrintMergeDialog(FootPrintMergeDialog dialog) { g_dialog = dialog; }

bool RunFootprintLibraryMerge(CLayerTable& design)
{
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    CFootPrintMergeSession session(library);
    SetPrompt("Footprint Library Merge", "...");
    bool ok = false;
    if (g_dialog) {
        ok = g_dialog(session);
    } else {
        LogMessage(LOG_WARNING, "Footprint Library Merge: no merge window here, nothing merged.");
    }
    // Nothing has been committed yet, so leaving here only has the item query and the prompt to
    // clear.
    if (!ok) {
        ClearItemQuery();
        SetPrompt(nullptr, nullptr);
        return false;
    }
    // Must be copied before Commit; taken after it, old and new would be equal and no part would
    // be checked.
    const CFootPrintLibrary before(library);
    session.Commit(library);
    GetDesignEnv().Modified = 1;
    ClearItemQuery();

    SetPromptText("Updating Parts...");
    auto list = std::make_unique<CAnalysisErrorList>();
    list->name = StringId("Footprint Library Merge");
    list->startTime = CurrentTime();
    UpdateMergedParts(design, before, *list);
    SetPromptText("Updating navigator...");
    NavigatorUpdates().UpdateParts();
    NavigatorUpdates().UpdateNets();
    // Ownership passes to the analysis results through release(); an empty list stays with the
    // unique_ptr and is freed on return.
    if (list->GetCount() > 0) {
        list->stopTime = CurrentTime();
        AddAnalysisErrorList(AnalysisResults(), list.release());
        AddLogLine(kMergePartErrorsLog, LOG_WARNING);
        ShowMessage(MsgOk | MsgIconWarning, "Warning", kMergePartErrorsWarning);
    }
    const tagDESIGNENV& env = GetDesignEnv();
    if (env.ViewTopParts || env.ViewBottomParts)
        RedrawView(false);
    SetPrompt(nullptr, nullptr);
    // True even when pin errors were listed: the merge itself stands.
    return true;
}

void RegisterFootPrintMergeCommand()
{
    RegisterCommandOperation(kCmdFootPrintLibraryMerge, [](int) {
        if (CLayerTable* design = GetLayerTable())
            RunFootprintLibraryMerge(*design);
    });
}
