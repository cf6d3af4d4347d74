#include "shell/Ipc356ExportCommand.h"

#include <map>
#include <memory>
#include <set>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "layers/LayerTable.h"
#include "io/import/MidPoints.h"
#include "layers/PartCatalog.h"
#include "macro/MacroRecorder.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "netlist/NetlistCheck.h"
#include "netlist/ipc356/IpcExport.h"
#include "netlist/ipc356/IpcExportOptions.h"
#include "netshared/NetList.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kKeywordExportIpc356A = 0xB01C;
constexpr int kKeywordExportIpc356TestPoints = 0xB025;

bool IpcExportMacroRunning() { return GetDesignEnv().MacroRunning != 0; }

// Whether the reference designators stay unique when cut to six characters.
bool RefDesUniqueWhenCut(const CLayerTable& table)
{
    std::set<std::string> seen;
    for (const CPartBlock* part : table.GetPartBlocks())
        if (part && !part->GetRefDes().empty() && !seen.insert(part->GetRefDes().substr(0, 6)).second)
            return false;
    return true;
}

// Whether each part's pin names stay unique when cut to four characters.
bool PinNamesUniqueWhenCut(CLayerTable& table)
{
    std::map<std::uint32_t, CDbItem*> items;
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer || !layer->IsCopperLayer())
            continue;
        for (std::int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            const CItemSlot* slot = layer->GetSlot(i);
            if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH)
                items[slot->item->GetUniqueId()] = slot->item;
        }
    }
    for (CPartBlock* part : table.GetPartBlocks()) {
        if (!part)
            continue;
        std::map<std::string, std::string> cut;  // cut name -> full name
        for (const tagPARTPIN& pin : part->GetPins()) {
            const auto it = items.find(pin.uid[PIN_SLOT_TOP] ? pin.uid[PIN_SLOT_TOP] : pin.uid[PIN_SLOT_BOTTOM]);
            std::string name;
            if (it == items.end() || !PartCatalog().GetPinName(*part, *it->second, name) || name.empty())
                continue;
            const auto [at, fresh] = cut.emplace(name.substr(0, 4), name);
            if (!fresh && at->second != name)
                return false;
        }
    }
    return true;
}

// The component checks; false when the user ends the export.
bool CheckComponentNames(CLayerTable& table)
{
    const bool refs = RefDesUniqueWhenCut(table);
    const bool pins = PinNamesUniqueWhenCut(table);
    if (!refs)
        AddLogLine("When truncated to 6 characters for export component reference designators are not unique.",
                   LOG_WARNING);
    if (!pins)
        AddLogLine("When truncated to 4 characters for export component pin names are not unique.", LOG_WARNING);
    if ((refs && pins) || IpcExportMacroRunning())
        return true;
    const char* text =
        !refs && !pins
            ? "When reference designators and pin names are truncated for export they are not unique.\nErrors have "
              "been added to the analysis tree.\n\nContinue with export?."
        : !refs ? "When reference designators are truncated for export they are not unique.\nErrors have been added "
                  "to the analysis tree.\n\nContinue with export?."
                : "When pin names are truncated for export they are not unique.\nErrors have been added to the "
                  "analysis tree.\n\nContinue with export?.";
    return ShowMessage(MsgYesNo | MsgIconWarning, "Warning", text) == IdYes;
}

}  // namespace

bool ExportIPC356(tagNETLIST_SETTINGS& settings, int command)
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return false;
    SetCurrentExportSettings(settings);
    struct Forget {
        ~Forget()
        {
            ClearCurrentExportSettings();
            ClearPrompt();
        }
    } forget;
    if (settings.Ipc.IncludeComponentInfo && !CheckComponentNames(*table))
        return false;
    if (IsMacroRecordingActive()) {
        RecordMacroCommand(command == kCmdFlyingProbeIpc356A ? kKeywordExportIpc356TestPoints : kKeywordExportIpc356A);
        EndMacroRecordCommand();
    }
    SetBusy(true, false);
    struct Unbusy {
        ~Unbusy() { SetBusy(false, false); }
    } unbusy;
    if (settings.Ipc.IdentifyMidPoints) {
        SetPromptText("Identifying Mid Points...");
        if (!IdentifyMidPoints(*table, settings.DrillLayer, settings.Ipc.IncludeSoldermaskInfo != 0)) {
            ClearMidPointMarks(*table);
            if (IpcExportMacroRunning()) {
                AddLogLine("Unable to set mid point information", LOG_INFORMATION);
            } else if (ShowMessage(MsgYesNo | MsgIconWarning, "Warning",
                                   "Unable to set mid point information, continue with export?") != IdYes) {
                return false;
            }
        }
    }
    const int format = settings.Ipc.Format;
    SetPromptText(format == 0 ? "Export IPC-D-356" : format == 2 ? "Export IPC-D-356B" : "Export IPC-D-356A");
    std::unique_ptr<CIPC356Export> exporter = MakeIpc356Exporter(*table, settings);
    if (exporter) {
        if (!exporter->ConfirmClearData())
            return false;
    }
    const bool ok = exporter && exporter->Run();
    if (!ok)
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Unable to export " + settings.OutFile);
    return ok;
}

bool OnExportIPC356(int command)
{
    CLayerTable* table = GetLayerTable();
    if (!table || !IsDesignOpen())
        return false;
    const bool editing = IsRecordingOnly();
    if (!editing && !EnsureNetlist(*table, kCmdExportIpc356A, true, -1, false)) {
        if (!FindNets(*table))
            return false;
        AddLogLine("Export IPC-D-356: Netlist out of sync.", LOG_WARNING);
    }
    const bool flying = command == kCmdFlyingProbeIpc356A;
    tagNETLIST_SETTINGS& settings = GetDesignEnv().Netlists[flying ? 1 : 0];
    CExport356ADialog dialog(*table, settings, flying, editing);
    if (!IpcExportDialogs().ShowExportOptions(dialog) || editing)
        return false;
    return ExportIPC356(settings, command);
}

void RegisterIpc356ExportCommands()
{
    for (int command : {kCmdExportIpc356, kCmdExportIpc356A, kCmdFlyingProbeIpc356A})
        RegisterCommandOperation(command, [](int c) { OnExportIPC356(c); });
}
