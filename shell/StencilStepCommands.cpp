#include "shell/StencilStepCommands.h"

#include "appsvc/LogList.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ItemStore.h"
#include "shell/ShellOperations.h"
#include "stencil/steps/PartStepDialog.h"
#include "stencil/steps/StepMarks.h"

namespace {

struct MenuItem {
    int layer = -1;
    int64_t index = -1;
};

MenuItem& PendingItem()
{
    static CSessionValue<MenuItem> v(SessionTier::Shell, "shell.stepAreaMenuItem");
    return *v;
}

void SetStepAreaCommand()
{
    const MenuItem item = PendingItem();
    PendingItem() = MenuItem();
    CLayerTable* design = GetLayerTable();
    CLayer* layer = design && item.layer >= 0 ? design->GetLayer(item.layer) : nullptr;
    CItemSlot* slot = layer && item.index >= 0 ? layer->GetSlot(item.index) : nullptr;
    if (!slot || !slot->HasLiveItem()) {
        // Choosing the data of a new step area comes with the step geometry commands.
        AddLogLine("Define Step Area by selection is not available yet; pick a polygon's Set Step Area instead.",
                   LOG_WARNING);
        return;
    }
    ChooseStepThicknessForItem(*design, *slot->item);
}

}  // namespace

void SetStepAreaMenuItem(int layer, int64_t index) { PendingItem() = {layer, index}; }

void RegisterStencilStepCommands()
{
    RegisterCommandOperation(kCmdGeneratePartSteps, [](int) {
        if (CLayerTable* design = GetLayerTable())
            GeneratePartStepsCommand(*design);
    });
    RegisterCommandOperation(kCmdSetStepArea, [](int) { SetStepAreaCommand(); });
}
