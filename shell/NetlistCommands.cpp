#include "shell/NetlistCommands.h"

#include <optional>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "layers/LayerTable.h"
#include "netlist/ipc356/IpcImport.h"
#include "netshared/NetList.h"
#include "platform/Paths.h"
#include "shell/CommandState.h"
#include "shell/Document.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kCmdNetlistClear = 2555;
constexpr int kCmdImportIpc356 = 1830;

void ImportIpc356File(CLayerTable& design, const std::string& path, bool interactive)
{
    // The 356A reader's import redraws; the 356B one leaves the view as it was.
    if (ImportIPC356(design, path, interactive) == Ipc356Variant::A)
        AutoRedraw();
}

// File > Import > Netlist > IPC-D-356.
void OnImportIPC356(CLayerTable& design)
{
    ProgramOptions& o = Options();
    if (o.paths.Int("Track Design") != 0 || o.paths.Text("Import IPC").empty())
        o.paths.SetText("Import IPC", CurrentFolder());
    const std::string netExtension = FirstListItem(GetEnvironment().ExtensionSettings.Lists[kExtIpc356A]);
    std::string folder;
    const std::optional<std::string> path = RunFileDialog(
        "Import IPC-D-356", o.paths.Text("Import IPC"), BuildFileFilter("IPC-D-356A Files", netExtension + " 356"), "",
        netExtension, kFileDialogOpen | kFileDialogMustExist, &folder);
    if (!path)
        return;
    if (!folder.empty())
        o.paths.SetText("Import IPC", folder);
    RecordMacroLine("IMPORTIPCD356", "\"" + *path + "\"");
    ImportIpc356File(design, *path, true);
}

}  // namespace

bool ImportIpc356FromMacro(CLayerTable& design, const std::string& path)
{
    if (path.empty()) {
        OnImportIPC356(design);
        return true;
    }
    if (!IsDesignOpen() && !NewDocument(design))
        return false;
    ImportIpc356File(design, path, false);
    return true;
}

void RegisterNetlistCommands()
{
    RegisterCommandOperation(kCmdNetlistClear, [](int) {
        CLayerTable* design = GetLayerTable();
        if (design && IsDesignOpen())
            ToolsNetlistClear(*design);
    });
    RegisterCommandOperation(kCmdImportIpc356, [](int) {
        CLayerTable* design = GetLayerTable();
        if (design && (IsDesignOpen() || NewDocument(*design)))
            OnImportIPC356(*design);
    });
}
