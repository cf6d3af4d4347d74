/*
 * Runs the export as a chain of early exits: a design must be open, its netlist check must succeed
 * and a path must be chosen before the format registry writes. A cancelled dialog leaves the
 * remembered folder as it was, because the options are stored after a path has come back.
 */
#include "shell/GenCADExportCommand.h"

#include <optional>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "io/FormatRegistry.h"
#include "io/FormatWriter.h"
#include "layers/LayerTable.h"
#include "netlist/NetlistCheck.h"
#include "platform/Paths.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kCmdExportGenCAD = 1678;
constexpr const char* kGenCadFolderKey = "Export GenCAD";
constexpr unsigned kDialogFlags = 41;

}  // namespace

bool OnExportGenCAD()
{
    CLayerTable* table = GetLayerTable();
    if (!table || !IsDesignOpen())
        return false;
    if (!EnsureNetlist(*table, kCmdExportGenCAD, true, -1, false))
        return false;
    std::string folder = Options().paths.Text(kGenCadFolderKey);
    // A non-zero "Track Design" overrides the remembered folder; with 0 and no folder stored yet,
    // the current folder serves too.
    if (Options().paths.Int("Track Design") != 0 || folder.empty())
        folder = CurrentFolder();
    // Preset to the opening folder, so that folder is stored if the dialog leaves the variable
    // alone.
    std::string chosenFolder = folder;
    const std::optional<std::string> path =
        RunFileDialog("Export GenCAD Design", folder, BuildFileFilter("GenCAD Design Files", "cad"), "", "cad",
                      kDialogFlags, &chosenFolder);
    if (!path)
        return false;
    Options().paths.SetText(kGenCadFolderKey, chosenFolder);
    Options().paths.Save({kGenCadFolderKey});
    WriteRequest request;
    request.path = *path;
    request.interactive = true;
    return FileFormats().Export("GenCAD", *table, request);
}

void RegisterGenCADExportCommands()
{
    RegisterCommandOperation(kCmdExportGenCAD, [](int) { OnExportGenCAD(); });
}
