/*
 * Exports the current design as ODB++(X) through the format registry; the menu handler asks for a
 * path first, while ExportOdbxFile can be called directly with one.
 */
#include "shell/OdbxExportCommand.h"

#include <optional>
#include <string>

#include "appsvc/Messages.h"
#include "appsvc/ShellUtils.h"
#include "io/FormatRegistry.h"
#include "layers/LayerTable.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kCmdExportOdbx = 1676;

}  // namespace

bool ExportOdbxFile(const std::string& path)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    WriteRequest request;
    request.path = path;
    request.interactive = true;
    return FileFormats().Export("ODB++(X)", *design, request);
}

void RegisterOdbxExportCommand()
{
    RegisterCommandOperation(kCmdExportOdbx, [](int) {
        // Checked before the file dialog, so nobody is asked for a path when there is nothing to
        // export.
        if (!GetLayerTable() || !IsDesignOpen())
            return;
        const std::optional<std::string> path =
            RunFileDialog("Export ODB++(X)", "", "ODB++(X) Files (*.xml)|*.xml|All Files (*.*)|*.*||", "", "xml",
                          kFileDialogSave);
        // An empty optional means no path was chosen, and nothing is written.
        if (path)
            ExportOdbxFile(*path);
    });
}
