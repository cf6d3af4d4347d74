#include "shell/ImportWizardCommand.h"

#include <filesystem>

#include "appsvc/ServicePorts.h"
#include "io/import/eda/CadImports.h"
#include "io/import/wizard/ImportWizard.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "shell/ConfigurationSheet.h"
#include "shell/Document.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

std::optional<std::string> BrowseImportFolder(const std::string& start)
{
    FileDialogRequest request;
    request.title = CImportWizardPage1::kBrowseTitle;
    request.folder = start;
    request.acceptFolder = true;
    const FileDialogReply reply = UiPort().FileDialogEx(request);
    if (!reply.ok)
        return std::nullopt;
    if (!reply.acceptedFolder.empty())
        return reply.acceptedFolder;
    if (!reply.files.empty())
        return std::filesystem::path(reply.files.front()).parent_path().string();
    return std::nullopt;
}

}  // namespace

bool ImportWizardCommand(CLayerTable& design)
{
    tagIMPORTWIZARDVIEWS views;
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
        return result == DocumentOpen::Opened || result == DocumentOpen::AddedLayer;
    };
    views.importPads = [](const std::string& path) {
        const EdaOptionsShow show = [](CImportEdaDialogModel& dialog) {
            IWindowDialogs* dialogs = WindowDialogs();
            return dialogs ? dialogs->ShowImportEda(dialog) : true;
        };
        return ImportPADS(&path, show).opened;
    };
    const bool done = RunImportWizard(design, views);
    // The batch import leaves the whole design to be shown, as views lie above it.
    if (done)
        RunViewOperation(ViewOp::All);
    ColorBarChanged(true);
    LayerBarChanged();
    return done;
}
