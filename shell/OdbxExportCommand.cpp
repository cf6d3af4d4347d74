#include "shell/OdbxExportCommand.h"

#include <optional>

#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "io/odbx/write/OdbxExporter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kCmdExportOdbx = 1676;

// The design holds nets when any item of a non-Border layer carries one.
bool DesignHasNets(CLayerTable& design)
{
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || layer->Type == LT_BORDER || layer->IsEmpty(true) || !layer->ResetBrowser(false))
            continue;
        for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext())
            if (item->GetNet() != 0)
                return true;
    }
    return false;
}

void ReportFailure(const CCommandAbortException& e)
{
    const std::string text = e.GetReason();
    if (text.empty())
        return;
    if (!e.IsUserAbort())
        ShowMessage(MsgOk | (e.GetMsgIcon() == MSGICON_EXCLAMATION ? MsgIconWarning : MsgIconError), e.GetTitle(), text);
    AddLogLine(text, e.GetLogType());
}

}  // namespace

bool ExportOdbxFile(const std::string& path)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    SetPrompt("Export ODB++(X)", "Writing...");
    SetBusy(true, false);
    struct Done {
        ~Done()
        {
            EndAbortCheck();
            SetBusy(false, false);
            SetPrompt(nullptr, nullptr);
        }
    } done;
    BeginAbortCheck(true);
    try {
        CODBXExporter exporter(*design);
        exporter.SetTitle(GetDesignPath());
        exporter.Run(path, DesignHasNets(*design), false);
        return true;
    } catch (const CCommandAbortException& e) {
        ReportFailure(e);
    }
    return false;
}

void RegisterOdbxExportCommand()
{
    RegisterCommandOperation(kCmdExportOdbx, [](int) {
        if (!GetLayerTable() || !IsDesignOpen())
            return;
        const std::optional<std::string> path =
            RunFileDialog("Export ODB++(X)", "", "ODB++(X) Files (*.xml)|*.xml|All Files (*.*)|*.*||", "", "xml",
                          kFileDialogSave);
        if (path)
            ExportOdbxFile(*path);
    });
}
