/*
 * Shows the mill tab dialog on the layer table and, once it is confirmed, has the tabbed mill
 * paths work out their cut paths again before the redraw, so that the view shows the new tabs.
 */
#include "shell/SetupNCTabsCommand.h"

#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/MillTabDialog.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "view/ZoomPan.h"

namespace {

// Looks at NC layers alone. The tests on a slot run in order: the item is read only after the slot
// is known to hold a live one, and the cast relies on the type test before it.
void RebuildTabbedPaths(CLayerTable& design)
{
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || layer->Type != LT_NC)
            continue;
        for (int64_t i = 0, c = layer->GetSlotCount(); i < c; ++i) {
            CItemSlot* s = layer->GetSlot(i);
            if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_MILL_PATH)
                continue;
            auto* path = static_cast<CDbMillPath*>(s->item);
            // Slot 0 answers for the whole path.
            if (path->HasTab(0))
                path->GetOffsetPath();
        }
    }
}

}  // namespace

bool SetupNCTabsCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    CMillTabDialog dialog(*design);
    IWindowDialogs* w = WindowDialogs();
    if (!w || !w->ShowMillTabSetup(dialog))
        return false;
    RebuildTabbedPaths(*design);
    RedrawView(false);
    SetCurrentCommand(-1);
    return true;
}

void RegisterSetupNCTabsCommand()
{
    RegisterCommandOperation(kCmdSetupNCTabs, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            SetupNCTabsCommand();
    });
}
