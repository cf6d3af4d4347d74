/*
 * Asks for an IDF file unless the caller names one, then hands it to the registered "IDF" reader
 * together with a callback for choosing layers. The bars and the view are brought up to date only
 * after the reader reports success.
 */
#include "io/FormatRegistry.h"
#include "shell/IdfImportCommands.h"

#include <optional>
#include <string>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "io/FormatReader.h"
#include "io/idf/IdfImport.h"
#include "io/idf/ImportIdfDialog.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kCmdImportIdf = 1851;

}  // namespace

void ImportIdf(CLayerTable& design, const std::string* path)
{
    std::string file;
    if (path) {
        file = *path;
    } else {
        ProgramOptions& o = Options();
        std::string start = o.paths.Text("Import IDF");
        // The current folder is used when the design is tracked or no folder has been stored yet.
        if (o.paths.Int("Track Design") != 0 || start.empty())
            start = CurrentFolder();
        std::string folder;
        const std::optional<std::string> chosen =
            RunFileDialog("Import Itermediate Data Format File", start,
                          BuildFileFilter("Itermediate Data Format Files", "emn;brd;bdf;idb;idf"), "", "emn",
                          kFileDialogOpen | kFileDialogMustExist, &folder);
        if (!chosen)
            return;
        if (!folder.empty())
            o.paths.SetText("Import IDF", folder);
        file = *chosen;
    }
    CIdfImportOptions options;
    options.chooseLayers = [](CImportIDFDialog& dialog) {
        // Without a dialog provider the choice counts as declined.
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowImportIdf(dialog);
    };
    FileProbe request;
    request.path = file;
    // The request holds only a pointer, so options has to live until Import returns.
    request.options = &options;
    request.interactive = true;
    if (!FileFormats().Import("IDF", request, design, OpenRefusal::Reader))
        return;
    AutoRedraw();
    LayerBarChanged();
}

void RegisterIdfImportCommands()
{
    RegisterCommandOperation(kCmdImportIdf, [](int) {
        // The table is looked up when the command runs, not at registration, and without an open
        // design nothing happens.
        if (CLayerTable* design = GetLayerTable(); design && IsDesignOpen())
            ImportIdf(*design);
    });
}
