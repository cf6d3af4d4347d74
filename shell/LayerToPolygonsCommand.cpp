#include "shell/LayerToPolygonsCommand.h"

#include <new>
#include <string>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "fab/LayerToPolygons.h"
#include "fab/PolyListItems.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

bool RunLayerToPolygons(int source, int destination)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    SetBusy(true, false);
    SetPrompt("Layer To Polygons", "converting to polygons...");
    bool converted = false;
    try {
        const tagLAYERTOPOLYGONS r = LayerToPolygons(*design, source, destination);
        converted = r.converted;
        if (!r.warning.empty())
            ShowMessage(MsgOk | MsgIconWarning, "Warning", r.warning);
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CZandroException& e) {
        ReportZandroException(e);
    } catch (const CCommandAbortException& e) {
        const std::string reason = e.GetReason() ? e.GetReason() : "";
        if (!reason.empty())
            AddLogLine(reason, e.GetLogType());
        if (!reason.empty() && !e.IsUserAbort())
            ShowMessage(MsgOk | MsgIconWarning, e.GetTitle() ? e.GetTitle() : "", reason);
    } catch (const std::exception&) {
        const char* text = "Unknown exception failure during composite to layer conversion.";
        AddLogLine(text, LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", text);
    }
    SetPrompt(nullptr, nullptr);
    SetBusy(false, false);
    if (converted) {
        GetDesignEnv().Modified = 1;
        AutoRedraw();
    }
    return converted;
}

bool LayerToPolygonsCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    CCompo2LyrDlg dialog(*design);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowLayerToPolygons(dialog))
        return false;
    RunLayerToPolygons(dialog.sourceLayer, dialog.destinationLayer);
    return true;
}

void RegisterLayerToPolygonsCommand()
{
    RegisterCommandOperation(kCmdLayerToPolygons, [](int) { LayerToPolygonsCommand(); });
}
