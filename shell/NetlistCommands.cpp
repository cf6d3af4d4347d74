#include "shell/NetlistCommands.h"

#include <optional>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "layers/LayerTable.h"
#include "netlist/NetlistCheck.h"
#include "netlist/aot/AotExport.h"
#include "netlist/aot/AotImport.h"
#include "netlist/extract/NetlistDialogs.h"
#include "netlist/extract/NetlistSave.h"
#include "netlist/testpoints/NetTypes.h"
#include "netshared/NetList.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kCmdAotExport = 1679;
constexpr int kCmdAotImport = 1868;
constexpr int kCmdNetlistGenerate = 2540;
constexpr int kCmdNetlistClear = 2555;
constexpr int kCmdNetlistSave = 2560;
constexpr int kCmdNetTypes = 2567;

CLayerTable* OpenDesign()
{
    CLayerTable* design = GetLayerTable();
    return design && IsDesignOpen() ? design : nullptr;
}

}  // namespace

void RegisterNetlistCommands()
{
    RegisterCommandOperation(kCmdNetlistClear, [](int) {
        if (CLayerTable* design = OpenDesign())
            ToolsNetlistClear(*design);
    });
    RegisterCommandOperation(kCmdNetlistGenerate, [](int) {
        CLayerTable* design = OpenDesign();
        if (!design)
            return;
        CNetlistGenerationModel model(*design);
        if (!NetlistDialogs().ShowGeneration(model))
            return;
        model.Ok();
        if (IsRecordingOnly())
            return;
        RecordMacroLine("NETLIST", 0);
        ToolsNetlistGenerate(*design, kCmdNetlistGenerate);
    });
    RegisterCommandOperation(kCmdNetlistSave, [](int) {
        CLayerTable* design = OpenDesign();
        if (!design)
            return;
        CNetlistSaveModel model;
        if (!NetlistDialogs().ShowSave(model) || !model.Ok())
            return;
        RecordMacroLine("NETLIST", 1);
        WriteNetlistFile(*design);
    });
    RegisterCommandOperation(kCmdNetTypes, [](int) {
        if (CLayerTable* design = OpenDesign())
            ToolsNetlistSetInformation(*design);
    });
    RegisterCommandOperation(kCmdAotExport, [](int) {
        CLayerTable* design = OpenDesign();
        if (!design)
            return;
        CAotExportModel model(*design);
        if (!NetlistDialogs().ShowAotExport(model))
            return;
        ExportAOTLayers(*design, std::nullopt);
    });
    RegisterCommandOperation(kCmdAotImport, [](int) {
        CLayerTable* design = OpenDesign();
        if (!design)
            return;
        std::string folder;
        const std::optional<std::string> chosen =
            RunFileDialog("Import Lloyd Doyle AOT Files", "", BuildFileFilter("Lloyd Doyle AOT Files", "aot"), "",
                          "aot", kFileDialogMultiSelect, &folder);
        if (!chosen)
            return;
        std::vector<std::string> files = SplitFileDialogNames(*chosen);
        for (std::string& f : files)
            if (f.find('/') == std::string::npos && !folder.empty())
                f = folder + "/" + f;
        if (ImportAOTFiles(*design, files) > 0)
            AutoRedraw();
    });
}
