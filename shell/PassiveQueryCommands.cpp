/*
 * Runs the embedded passive query as a view command paired with a modeless dialog, and the passive
 * report as a modal one. The registered query command settles the select filter, starts the view
 * side and then opens the dialog; each pick in the view that hits a flash is passed on to be
 * shown. Either side can end the query: a cancel in the view ends the active command, and the
 * dialog's closer runs the same end routine. The argument of that routine decides whether the
 * dialog stays open.
 */
#include "shell/PassiveQueryCommands.h"

#include <vector>

#include "analysis/passives/PassiveQuery.h"
#include "analysis/passives/PassiveReport.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/SelectFilter.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/ViewSwitches.h"
#include "shell/WindowDialogs.h"
#include "view/ItemQuery.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kCmdQueryPassive = 2195;
constexpr int kCmdPassiveReport = 1235;
constexpr const char* kQueryPassiveTitle = "Query Embedded Passive";
constexpr const char* kQueryPassivePrompt = "select Embedded Passive...";
// The shown, non-empty passive and copper layers.
constexpr unsigned kQueryPassiveLayerMask = LFM_VISIBLE | LFM_NON_EMPTY | LFM_COPPER | LFM_PASSIVE_SUB | LFM_PASSIVE_ADD;

// The dialog goes with its window; the command is dropped without further callbacks.
void CloseQueryDialog()
{
    if (!EPQueryDialog())
        return;
    // The window saves its position into the model as it closes.
    if (IWindowDialogs* windows = WindowDialogs())
        windows->CloseQueryPassive();
    CloseEPQueryDialog();
}

void OpenQueryDialog()
{
    // One dialog serves the whole run, so an open one is kept together with its callbacks.
    if (EPQueryDialog())
        return;
    CEPQueryDialog& dialog = OpenEPQueryDialog();
    // The closer runs the end routine itself, with an argument that also closes the dialog, and
    // then drops the command; ending it instead would run that routine a second time.
    dialog.SetCloser([] {
        EndQueryPassive(kEndCancelled);
        DropActiveCommand();
    });
    // An item that is null or on no layer has no layer number to report, so it is passed over.
    dialog.SetShownListener([](CDbItem* resistor) {
        if (resistor && resistor->GetLayer())
            ShowItemInfo(resistor->GetLayerNumber(), resistor->GetStoreIndex(), std::nullopt, false);
    });
    if (IWindowDialogs* windows = WindowDialogs())
        windows->OpenQueryPassive(dialog);
}

}  // namespace

// Registered as its own restart routine too, so it sets up everything the end routine undoes.
int StartQueryPassive(std::intptr_t)
{
    SetActiveCommand(EndQueryPassive, 0, StartQueryPassive, 1);
    SetDrawingWndProc(QueryPassiveViewInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    SetPrompt(kQueryPassiveTitle, kQueryPassivePrompt);
    SetCurrentCommand(kCmdQueryPassive);
    return 1;
}

void EndQueryPassive(std::intptr_t argument)
{
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    // A finished step is followed by another pick, so the dialog stays; any other argument closes
    // it with the command.
    if (argument != kEndStepFinished)
        CloseQueryDialog();
}

int QueryPassiveViewInput(const tagVIEWEVENT& event)
{
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown) {
        const tagDESIGNENV& env = GetDesignEnv();
        // A typed point is read from the environment's absolute coordinates, while a click has to
        // be converted from pixels.
        const TPt<int> point = event.message == kMsgTypedPoint ? TPt<int>(env.AbsCoords.x, env.AbsCoords.y)
                                                               : PixelToWorld(event.x, event.y, true);
        CDbBrowse browse(CurrentSelectFilter());
        browse.owner = GetLayerTable();
        CDbItem* item = browse.PickScan(point, nullptr, false) > 0 ? browse.GetPickedItem() : nullptr;
        // A miss or an item of another type leaves the shown passive as it is.
        if (item && item->GetType() == ITEM_FLASH)
            ShowPassive(item);
        SetPrompt(kQueryPassiveTitle, kQueryPassivePrompt);
        return 0;
    }
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        // Cancel works in two steps: the first clears the passive being shown and keeps the
        // command, the next, with nothing shown, ends it.
        if (QueryPassiveShown()) {
            ClearQueryHighlight();
            SetPrompt(kQueryPassiveTitle, kQueryPassivePrompt);
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    return ProgramDrawingInput(event);
}

void ShowEPReport()
{
    SetBusy(true, false);
    SetPrompt("Embedded Passive Report", "generating ...");
    CEPReportDialog dialog(GetLayerTable());
    dialog.Fill();
    if (IWindowDialogs* windows = WindowDialogs())
        windows->ShowPassiveReport(dialog);
    SetPrompt(nullptr, nullptr);
    SetBusy(false, false);
}

void RegisterPassiveQueryCommands()
{
    RegisterCommandOperation(kCmdQueryPassive, [](int) {
        if (!GetLayerTable() || !IsDesignOpen())
            return;
        ClearQueryHighlight();
        if (!ShowSelectFilter(CurrentSelectFilter(), kQueryPassiveTitle, kSelectItem, CSelectFilter::MakeKindArray({ITEM_FLASH}),
                              kQueryPassiveLayerMask, IsRecordingOnly(), false))
            return;
        // While only recording, the filter step is all that is carried out; no view command or
        // dialog is started.
        if (IsRecordingOnly())
            return;
        // The query marks its result with a highlight, so highlights are switched on if they are
        // off.
        if (GetDesignEnv().DesignLoaded && !GetDesignEnv().Highlights)
            ToggleHighlightsView();
        StartQueryPassive(0);
        OpenQueryDialog();
    });
    RegisterCommandOperation(kCmdPassiveReport, [](int) {
        if (!GetLayerTable() || !IsDesignOpen())
            return;
        ShowEPReport();
    });
}
