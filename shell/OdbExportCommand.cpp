/*
 * Collects the folder and options for an ODB++ export through callbacks into the shell, then hands
 * both to the registry's "ODB++" format in one write request.
 */
#include "shell/OdbExportCommand.h"

#include <string>

#include "appsvc/ShellUtils.h"
#include "io/FormatRegistry.h"
#include "io/odb/write/OdbExportRun.h"
#include "io/odb/write/OdbExporter.h"
#include "layers/LayerTable.h"
#include "shell/CommandState.h"
#include "shell/FolderChoice.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kCmdExportOdb = 1675;

}  // namespace

bool FileExportOdb()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return false;
    tagODBEXPORTVIEWS views;
    // The asking code gets the folder chooser and dialog as callbacks; without a dialog provider
    // showDialog stays unset.
    views.browseFolder = ChooseFolder;
    if (IWindowDialogs* dialogs = WindowDialogs())
        views.showDialog = [dialogs](CExportODBDialog& dialog) { return dialogs->ShowExportOdb(dialog); };
    std::string folder;
    CODBExportOptions options;
    if (!AskOdbExport(*design, GetDesignPath(), views, folder, options))
        return false;
    // The request holds just the address of this wrapper, so it has to stay alive until Export
    // returns.
    const TFormatOptions<CODBExportOptions> chosen(options);
    WriteRequest request;
    request.path = folder;
    request.options = &chosen;
    request.interactive = true;
    return FileFormats().Export("ODB++", *design, request);
}

void RegisterOdbExportCommand()
{
    RegisterCommandOperation(kCmdExportOdb, [](int) { FileExportOdb(); });
}
