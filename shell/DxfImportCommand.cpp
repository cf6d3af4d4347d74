#include "shell/DxfImportCommand.h"

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "io/import/dxf/ImportDxf.h"
#include "io/import/dxf/ImportDxfDialog.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "macro/MacroRecorder.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

DxfDialogDesign CurrentDxfDesign()
{
    DxfDialogDesign d;
    CLayerTable* table = GetLayerTable();
    if (!table)
        return d;
    d.layerCount = table->GetCount();
    d.currentLayer = GetDesignEnv().ActiveLayer;
    if (CApertureList* aps = table->GetApertureList())
        for (int code = 10; code <= 9999; ++code)
            if (aps->IsDefined(code))
                ++d.definedApertures;
    return d;
}

}  // namespace

void ImportDXFCommand()
{
    tagDXFIMPORT& settings = GetDesignEnv().DxfImport;
    CImportDXFDialog dialog(settings, CurrentDxfDesign(), true);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowImportDXF(dialog)) {
        dialog.Cancel();
        return;
    }
    RecordMacroCommand(kKeywordImportDxf);
    ImportDXF(settings, 1);
    settings.LayerMap.Free();
    ReloadNavigator();
    ColorBarChanged(true);
    LayerBarChanged();
}

void RegisterDxfImportCommand()
{
    RegisterCommandOperation(1790, [](int) { ImportDXFCommand(); });
}
