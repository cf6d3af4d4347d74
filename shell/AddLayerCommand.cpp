/*
 * Shows the add-layer dialog for the open design, creates the layer from its answers and then
 * refreshes what displays the layers.
 */
#include "shell/AddLayerCommand.h"

#include "appsvc/ServicePorts.h"
#include "commands/add/AddLayerDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

CLayer* AddLayerWithDialog()
{
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!design || !IsDesignOpen() || !dialogs)
        return nullptr;
    CAddLayerDialog dialog(*design);
    if (!dialogs->ShowAddLayer(dialog))
        return nullptr;
    CLayer* layer = AddLayerFromDialog(*design, dialog);
    if (!layer)
        return nullptr;
    // Reached only with a layer in hand, so a cancelled dialog or a failed creation refreshes
    // nothing.
    NotifyLayerViewsChanged();
    ColorBarChanged(true);
    RunViewOperation(ViewOp::Redraw);
    return layer;
}
