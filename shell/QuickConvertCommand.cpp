#include "shell/QuickConvertCommand.h"

#include <algorithm>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "commands/edit/SelectFilter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/SelectFilterBar.h"
#include "shell/ViewCommands.h"
#include "commands/add/PointEntry.h"
#include "shell/ShellOperations.h"
#include "stencil/StencilConvert.h"
#include "stencil/dialogs/QuickConvert.h"
#include "view/Highlights.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr const char* kTitle = "Quick Conversion";
// Visible layers of every type, as the edit commands offer them.
constexpr unsigned kFlashLayerMask = 0x2FFFFC8;

const std::vector<int>& FlashKinds()
{
    static const std::vector<int> kinds = CSelectFilter::MakeKindArray({ITEM_FLASH});
    return kinds;
}

void EndQuickConvert(std::intptr_t argument)
{
    SetDrawToFlashPattern(GetDesignEnv().DrawToFlash, nullptr);
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    if (argument != kEndStepFinished) {
        FinishStencilInfoList("Quick Conversion Information");
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
    }
}

// One pick: the flash at the point (the filter's other item types held back meanwhile) is the
// template of the conversion.
void PickFlashAt(CLayerTable& design, const TPt<int>& at)
{
    CSelectFilter& filter = CurrentSelectFilter();
    const CSelectFilter saved = filter;
    SetPromptText("searching...");
    CDbItem* hit = PickFilteredItem(design, at);
    if (hit && hit->GetType() == ITEM_FLASH) {
        ShowSelectedCount(1);
        AutoRedraw();
        HighlightItem(hit, QueryHighlightColor(), 1, kHighlightCopyRop);
        filter.SetKindArray(FlashKinds());
        UpdateSelectFilterBar();
        SetStencilTemplateFlash(design, GetDesignEnv().DrawToFlash, *hit);
        int destination = -1;
        bool deleteOriginal = false;
        QuickConvertFlash(design, *hit, destination, deleteOriginal);
        // the conversion may have deleted the flash: the whole view is drawn again
        ShowSelectedCount(0);
        AutoRedraw();
    }
    filter = saved;
    UpdateSelectFilterBar();
    SetPromptText("select flash...");
}

int QuickConvertInput(const tagVIEWEVENT& e)
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    if (CLayerTable* design = GetLayerTable())
        PickFlashAt(*design, AddEventPoint(e));
    if (GetDesignEnv().MacroRunning)
        FinishCommandStep();
    return 0;
}

}  // namespace

int StartQuickConvert(std::intptr_t)
{
    SetCurrentCommand(kCmdQuickConvert);
    QuickConvertTotal() = 0;
    MacroLibrary().SetStatus(0);
    SetPrompt(kTitle, "select flash...");
    SetActiveCommand(EndQuickConvert, 0, StartQuickConvert, 1);
    SetDrawingWndProc(QuickConvertInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    return 1;
}

void QuickConvertCommand()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    CSelectFilter& f = CurrentSelectFilter();
    f.TakeLayerWhenNone(GetDesignEnv().ActiveLayer);
    if (!ShowSelectFilter(f, kTitle, kSelectItem, FlashKinds(), kFlashLayerMask, IsRecordingOnly(), false))
        return;
    StartQuickConvert(0);
}

void QuickConvertPopupFlash(CDbItem& flash)
{
    if (CLayerTable* design = GetLayerTable())
        QuickConvertItem(*design, &flash);
}

void RegisterQuickConvertCommand()
{
    RegisterCommandOperation(kCmdQuickConvert, [](int) { QuickConvertCommand(); });
}
