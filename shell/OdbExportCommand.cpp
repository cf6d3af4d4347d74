#include "shell/OdbExportCommand.h"

#include <filesystem>
#include <optional>
#include <string>

#include "appsvc/ShellUtils.h"
#include "io/export/odb/OdbExportRun.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kCmdExportOdb = 1675;

std::optional<std::string> BrowseJobFolder(const std::string& title, const std::string& start)
{
    FileDialogRequest request;
    request.title = title;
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

bool FileExportOdb()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return false;
    tagODBEXPORTVIEWS views;
    views.browseFolder = BrowseJobFolder;
    if (IWindowDialogs* dialogs = WindowDialogs())
        views.showDialog = [dialogs](CExportODBDialog& dialog) { return dialogs->ShowExportOdb(dialog); };
    return RunOdbExportCommand(*design, GetDesignPath(), views);
}

void RegisterOdbExportCommand()
{
    RegisterCommandOperation(kCmdExportOdb, [](int) { FileExportOdb(); });
}
