/*
 * Runs the import wizard by handing it a table of callbacks, then brings the view and the bars up
 * to date. The wizard asks for its sheet, its format editors, a folder, a document open or a PADS
 * import through that table, and each request becomes a shell call. The callbacks that load files
 * hold the design by reference, so the table is good only for the one RunImportWizard call it is
 * built for.
 */
#include "shell/ImportWizardCommand.h"

#include <optional>
#include <string>

#include "appsvc/ServicePorts.h"
#include "io/FormatReader.h"
#include "io/FormatRegistry.h"
#include "io/import/wizard/ImportWizard.h"
#include "io/pads/PadsImport.h"
#include "layers/LayerTable.h"
#include "shell/ConfigurationSheet.h"
#include "shell/Document.h"
#include "shell/FolderChoice.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

std::optional<std::string> BrowseImportFolder(const std::string& start)
{
    return ChooseFolder(CImportWizardPage1::kBrowseTitle, start);
}

}  // namespace

bool ImportWizardCommand(CLayerTable& design)
{
    tagIMPORTWIZARDVIEWS views;
    // The dialogs port is looked up at each call and not kept. When it is null the callback
    // answers false, the same answer as a cancelled dialog; the format editors below follow this
    // pattern.
    views.runSheet = [](CImportWizardSheet& sheet) {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowImportWizard(sheet);
    };
    views.browseFolder = BrowseImportFolder;
    views.configure = [](int page) { return OpenConfiguration(page); };
    views.gerberFormat = [](CGerberImportFormatModel& dialog) {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowGerberImportFormat(dialog);
    };
    views.ncFormat = [](CNCImportDlg& dialog) {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowNCImport(dialog);
    };
    views.hpglFormat = [](CImportHPGLDlg& dialog) {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowImportHpgl(dialog);
    };
    views.dxfFormat = [](CImportDXFDialog& dialog) {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowImportDXF(dialog);
    };
    views.selectConverter = [](CSelectConverterBase& dialog) {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowSelectConverter(dialog);
    };
    views.openDocument = [&design](const std::string& path) {
        const DocumentOpen result = OpenDocumentFile(path, design);
        // A file that only added a layer to the design counts as opened, just as a whole document
        // does.
        return result == DocumentOpen::Opened || result == DocumentOpen::AddedLayer;
    };
    views.importPads = [&design](const std::string& path) {
        // The wizard's file: no questions and no netlist steps, as a file the document opens.
        CPadsImportOptions options;
        options.openedByDocument = true;
        FileProbe request;
        request.path = path;
        request.options = &options;
        request.interactive = true;
        FileFormats().Import("PADS ASCII", request, design);
        // The answer comes from the outcome record in the options, not from Import's return value,
        // so the options must live until this line.
        return options.outcome.opened;
    };
    const bool done = RunImportWizard(design, views);
    // The batch import leaves the whole design to be shown, as views lie above it.
    if (done)
        RunViewOperation(ViewOp::All);
    // Both bars are refreshed after a cancelled wizard as well; only the view change depends on
    // the result.
    ColorBarChanged(true);
    LayerBarChanged();
    return done;
}
