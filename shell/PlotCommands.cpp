#include "shell/PlotCommands.h"

#include <optional>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ShellUtils.h"
#include "io/export/IpcD350Writer.h"
#include "layers/LayerTable.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kCmdExportIpcD350 = 1730;

}  // namespace

std::string ProposedIpcD350Name(const std::string& designPath, const std::string& extension)
{
    std::string folder, fileName;
    SplitFileName(designPath, &folder, &fileName);
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return fileName + "." + extension;
    return fileName.substr(0, dot + 1) + extension;
}

void RegisterPlotCommands()
{
    RegisterCommandOperation(kCmdExportIpcD350, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        const std::string extensions = GetDesignEnv().Extensions.Lists[static_cast<size_t>(kExtIpc350)];
        const std::string extension = FirstListItem(extensions);
        const std::optional<std::string> path =
            RunFileDialog("Export IPC-D-350", ".", BuildFileFilter("IPC-D-350 Files", extensions),
                          ProposedIpcD350Name(GetDesignPath(), extension), extensions, kFileDialogSave);
        if (!path || IsRecordingOnly())
            return;
        RecordMacroLine("EXPORTIPCD350", "\"" + *path + "\"");
        SetPrompt("Export IPC-D-350", ("exporting " + *path).c_str());
        WriteIpcD350File(*design, *path);
        SetPrompt(nullptr, nullptr);
    });
}
