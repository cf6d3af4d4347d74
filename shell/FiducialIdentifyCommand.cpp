/*
 * Lets the user pick flashes on the outer copper layers and mark them as fiducials, either for the
 * board through a dialog or for one given part without it. The two entry functions end any running
 * command, reset the shared pick state and start the same pick mode. Each point goes through
 * FidPickAt, which finds the flash, marks it and then rebuilds the highlighted list of the
 * design's fiducials. That highlight refers to a vector inside the shared state, so it must be
 * released before the state is reset.
 */
#include "shell/FiducialIdentifyCommand.h"

#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/parts/FiducialList.h"
#include "assembly/parts/FiducialMarking.h"
#include "assembly/parts/FlashIndex.h"
#include "commands/edit/SelectFilter.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/TRct.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/PadPick.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ViewWindow.h"

namespace {

constexpr const char* kFidTitle = "Fiducial Identification";

struct FidPickState {
    // Part mode: every flash picked becomes a fiducial of this part.
    bool partMode = false;
    std::string partRefDes;
    // Counts successful marks in part mode. EndFiducialPick leaves it alone, so it can still be
    // read after the pick.
    int marked = 0;
    std::vector<CPartBlock*> topParts, bottomParts;
    // The design's fiducials drawn while the pick runs: the list and its slot.
    std::vector<CDbItem*> shown;
    // The slot in the highlight table, or -1 when nothing is registered.
    int highlight = -1;
};

FidPickState& FidState()
{
    static CSessionValue<FidPickState> state(SessionTier::Commands, "shell.fiducialIdentify");
    return *state;
}

// The dialog's view is held as a plain pointer and may be null; ShowFidDialog handles that case.
IFiducialIdView*& FidView()
{
    static CSessionValue<IFiducialIdView*> view(SessionTier::Shell, "shell.fiducialIdView", nullptr);
    return *view;
}

// The slot is removed only while it still carries the address of this list, so a slot that has
// passed to another user is left alone. The list is emptied after that, since the table draws from
// it.
void ReleaseFidHighlight()
{
    FidPickState& s = FidState();
    IHighlights& table = Highlights();
    if (s.highlight >= 0 && table.IsHighlightProcData(s.highlight, &s.shown))
        table.RemoveHighlightProc(s.highlight);
    s.highlight = -1;
    s.shown.clear();
}

// Every fiducial of the design shown, the list taken anew (a marked flash joins it).
void ShowDesignFiducials()
{
    // The old registration goes first, because it points at the very vector that is refilled
    // below.
    ReleaseFidHighlight();
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    FidPickState& s = FidState();
    for (const tagFiducialEntry& f : DesignFiducials(*design))
        s.shown.push_back(f.flash);
    // An empty list is not registered, and highlight stays -1.
    if (s.shown.empty())
        return;
    IHighlights& table = Highlights();
    s.highlight = table.AddHighlightProc(table.StandardProc(HighlightKind::ItemPtrList), &s.shown, &QueryHighlightColor());
}

// The flash under the point on the top copper, else on the bottom copper; visible layers first.
CDbFlash* FlashAt(CLayerTable& design, const TPt<int>& at)
{
    CLayer* sides[2] = {design.GetTopLayer(), design.GetBottomLayer()};
    // Four tries in order: visible top, visible bottom, then top and bottom whatever their
    // visibility. A flash on a hidden top layer therefore loses to one on a visible bottom layer
    // at the same point.
    for (bool visibleOnly : {true, false})
        for (CLayer* layer : sides) {
            if (!layer || (visibleOnly && layer->Visibility == 0))
                continue;
            const CFlashIndex index(layer, false);
            // The query rectangle has no width or height, so it asks for flashes at the point
            // itself. If several are found, the first is taken.
            const std::vector<CDbFlash*> hit = index.Query(TRct<int>(at.x, at.y, at.x, at.y));
            if (!hit.empty())
                return hit.front();
        }
    return nullptr;
}

bool ShowFidDialog(CFiducialIdModel& dialog)
{
    if (IFiducialIdView* view = FidView())
        return view->Show(dialog);
    // Without a view the dialog's model is accepted with its initial values, so the marking also
    // works with no window to show.
    return dialog.Ok();
}

// The flash marked: for the part in part mode, else through the dialog; true when it was.
bool MarkPickedFlash(CLayerTable& design, CDbFlash& flash)
{
    CLayer* layer = flash.GetLayer();
    if (!layer || (layer->Type != LT_TOP && layer->Type != LT_BOTTOM))
        return false;
    FidPickState& s = FidState();
    // Part mode needs no dialog, because the part is already known. Only a flash that MarkFiducial
    // reports as Marked is counted.
    if (s.partMode) {
        if (MarkFiducial(*layer, flash, false, s.partRefDes) != FiducialMark::Marked)
            return false;
        ++s.marked;
        return true;
    }
    // A part id of 0 or more means that the flash is already a pin of a part.
    if (flash.GetPartId() >= 0) {
        ShowMessage(MSGICON_EXCLAMATION, "Warning", "Part pins may not be defined as fiducials!");
        return false;
    }
    // The flash drawn highlighted while the dialog is up.
    std::vector<CDbItem*> picked{&flash};
    IHighlights& table = Highlights();
    const int slot = table.AddHighlightProc(table.StandardProc(HighlightKind::ItemPtrList), &picked, &QueryHighlightColor());
    AutoRedraw();
    CFiducialIdModel dialog(design, *layer, flash);
    const bool ok = ShowFidDialog(dialog);
    // The table holds the address of the local vector, so the registration has to go before this
    // function returns, whether the dialog was accepted or not.
    if (slot >= 0 && table.IsHighlightProcData(slot, &picked))
        table.RemoveHighlightProc(slot);
    return ok;
}

void FidPickAt(const TPt<int>& at)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    CDbFlash* flash = FlashAt(*design, at);
    // A miss or a refused mark changes nothing, so the document is flagged as modified only after
    // a real mark.
    if (!flash || !MarkPickedFlash(*design, *flash))
        return;
    SetDocumentModified(true);
    UpdateNavigatorPartsAndNets();
    ShowDesignFiducials();
    AutoRedraw();
}

// Limits the filter to single flashes on the top and bottom layers, then enters the mode through
// the same function that resumes it.
void StartFiducialPick()
{
    CSelectFilter& filter = CurrentSelectFilter();
    filter.SetKinds({ITEM_FLASH});
    ShowSelectFilter(filter, kFidTitle, kSelectItem, CSelectFilter::MakeKindArray({ITEM_FLASH}), LFM_TOP | LFM_BOTTOM,
                     false, false);
    RestartFiducialPick(0);
}

}  // namespace

void SetFiducialIdView(IFiducialIdView* view) { FidView() = view; }

int PartFiducialsMarked() { return FidState().marked; }
// Empty outside part mode, and again once the pick has ended for good.
std::string PartFiducialsRefDes() { return FidState().partMode ? FidState().partRefDes : std::string(); }
std::size_t FiducialSideParts(bool top) { return (top ? FidState().topParts : FidState().bottomParts).size(); }

void FiducialIdentifyCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    if (IsCommandActive())
        EndActiveCommand();
    FidPickState& s = FidState();
    // Reset only after the running command has ended. If that was this pick, its end callback
    // needs the old slot number to release the highlight.
    s = FidPickState{};
    // A design without parts can still get board fiducials, so this is a question and not a
    // refusal. Under a macro it is skipped.
    if (!design->ContainsPartBlocks() && !GetDesignEnv().MacroRunning &&
        ShowMessage(MsgOkCancel | MsgIconWarning, "Warning", "No parts are defined, only board fiducials may be created.") ==
            IdCancel)
        return;
    s.topParts = SidePartsByRefDes(*design, true);
    s.bottomParts = SidePartsByRefDes(*design, false);
    SetPrompt(kFidTitle, "select fiducial...");
    ReleaseStalePartPads(*design);
    StartFiducialPick();
}

// Part mode keeps the part's reference designator by value, so the part object is not needed once
// the pick is running. Picks arrive later as view events, and PartFiducialsMarked gives the count
// as it grows.
int IdentifyPartFiducials(const CPartBlock& part)
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return 0;
    if (IsCommandActive())
        EndActiveCommand();
    FidPickState& s = FidState();
    s = FidPickState{};
    s.partMode = true;
    s.partRefDes = part.RefDes;
    SetPrompt(kFidTitle, ("select fiducial for part \"" + part.RefDes + "\"...").c_str());
    StartFiducialPick();
    return s.marked;
}

// Both the first start and the restart callback. The fiducials are gathered anew each time because
// EndFiducialPick has released the former list.
int RestartFiducialPick(std::intptr_t)
{
    SetCurrentCommand(kCmdFiducialIdentify);
    StartPadPickMode(EndFiducialPick, RestartFiducialPick, FiducialPickInput);
    ShowDesignFiducials();
    AutoRedraw();
    return 1;
}

void EndFiducialPick(std::intptr_t reason)
{
    // On an interruption partMode and partRefDes are kept, so the resumed pick goes on marking for
    // the same part. On a real end they are cleared.
    const bool restart = reason == kEndStepFinished;
    FidPickState& s = FidState();
    ReleaseFidHighlight();
    s.topParts.clear();
    s.bottomParts.clear();
    if (restart) {
        // Another command takes over for a while: the pick comes back with its prompt.
        RestoreDrawingWndProc();
        GetEnvironment().ShowPickBox(false);
        return;
    }
    s.partMode = false;
    s.partRefDes.clear();
    EndPadPickMode();
}

// A typed point is read from AbsCoords. A click is converted from pixels and written there first,
// so both kinds leave the last point in the same place. Events that are neither points nor a
// cancel go to the general view input.
int FiducialPickInput(const tagVIEWEVENT& event)
{
    if (event.message == kMsgTypedPoint) {
        FidPickAt(TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y));
        return 0;
    }
    if (event.message == kMsgLButtonDown) {
        const TPt<int> at = PixelToWorld(event.x, event.y, false);
        GetDesignEnv().AbsCoords.x = at.x;
        GetDesignEnv().AbsCoords.y = at.y;
        FidPickAt(at);
        return 0;
    }
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    return ProgramDrawingInput(event);
}

void RegisterFiducialIdentifyCommand()
{
    RegisterCommandOperation(kCmdFiducialIdentify, [](int) { FiducialIdentifyCommand(); });
}
