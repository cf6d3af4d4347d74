/*
 * Drives the IPC-D-356 export from the menu command to the written file. OnExportIPC356 makes sure
 * there is a netlist, picks the settings record for the command and shows the options;
 * ExportIPC356 then checks names, records the macro block, marks mid points and calls the format
 * registry. ExportIPC356 publishes the settings as the current export settings while it runs and
 * withdraws them on every way out. While a macro runs, the questions about names and mid points
 * are not asked and the export goes on.
 */
#include "shell/Ipc356ExportCommand.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "io/FormatRegistry.h"
#include "io/import/batch/MidPoints.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/PartBlock.h"
#include "netlist/NetlistCheck.h"
#include "netlist/ipc356/IpcExport.h"
#include "netlist/ipc356/IpcExportOptions.h"
#include "netshared/NetList.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kKeywordExportIpc356A = 0xB01C;
constexpr int kKeywordExportIpc356TestPoints = 0xB025;

bool IpcExportMacroRunning() { return GetDesignEnv().MacroRunning != 0; }

TRct<int> IpcPartExtents(const CPartBlock& part)
{
    // A part that reports no extents gives the empty rectangle instead of whatever the failed call
    // left in r.
    TRct<int> r;
    return part.GetExtents(r) ? r : TRct<int>::Empty();
}

// One error per pair of parts whose reference designators agree when cut to the length (sorted by
// the cut text, so that every such pair is a pair of neighbours); true when there is none.
bool CheckRefDesTruncation(const CLayerTable& table, CAnalysisErrorList& list, std::size_t length)
{
    // Parts without a reference designator are left out; otherwise they would all match each other
    // as empty text.
    std::vector<const CPartBlock*> parts;
    for (const CPartBlock* part : table.GetPartBlocks())
        if (part && !part->GetRefDes().empty())
            parts.push_back(part);
    auto cut = [length](const CPartBlock* p) { return p->GetRefDes().substr(0, length); };
    // Sorting by the cut text puts equal ones side by side, so one pass over neighbours finds
    // them. With length 6, "CONN101" and "CONN102" both become "CONN10" and collide. The
    // comparison is case-sensitive, and names shorter than the length are compared whole.
    std::stable_sort(parts.begin(), parts.end(),
                     [&](const CPartBlock* a, const CPartBlock* b) { return cut(a) < cut(b); });
    bool unique = true;
    // Only neighbours are compared, so three parts that share one cut text give two errors, first
    // with second and second with third.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (cut(parts[i - 1]) != cut(parts[i]))
            continue;
        auto* e = new CUniqueRefDesAnalysisError;
        e->firstPart = parts[i - 1]->Id;
        e->secondPart = parts[i]->Id;
        e->characters = static_cast<int>(length);
        TRct<int> r = IpcPartExtents(*parts[i - 1]);
        // The error covers the extents of both parts, so that its place in the design includes the
        // two of them.
        r.Union(IpcPartExtents(*parts[i]));
        e->SetExtents(r);
        list.Append(e);
        unique = false;
    }
    return unique;
}

// One error per footprint that parts use whose pin names agree when cut to the length, listing
// every pair of pin indexes; true when there is none.
bool CheckPinNameTruncation(CLayerTable& table, CAnalysisErrorList& list, int length)
{
    const CFootPrintLibrary* library = FindFootPrintLibrary(table);
    // Without a footprint library there are no pin names to compare, which counts as unique.
    return !library || library->CheckUniquePinNames(list, length);
}

// The component checks: their errors go to the analysis tree in a list of their own; false when
// the user ends the export.
bool CheckComponentNames(CLayerTable& table)
{
    auto list = std::make_unique<CAnalysisErrorList>();
    list->name = StringId("IPC Export Component Errors");
    list->startTime = std::time(nullptr);
    // Both checks run before either result is tested, so one list holds the reference designator
    // errors and the pin name errors together.
    const bool refs = CheckRefDesTruncation(table, *list, 6);
    const bool pins = CheckPinNameTruncation(table, *list, 4);
    if (!refs)
        AddLogLine("When truncated to 6 characters for export component reference designators are not unique.",
                   LOG_WARNING);
    if (!pins)
        AddLogLine("When truncated to 4 characters for export component pin names are not unique.", LOG_WARNING);
    // With nothing found the list is simply dropped here and the analysis tree stays as it was.
    if (refs && pins)
        return true;
    list->stopTime = std::time(nullptr);
    // release() gives up the list, so this function must not touch it after the call.
    AddAnalysisErrorList(AnalysisResults(), list.release());
    MarkAnalysisResultsChanged();
    // A macro goes on with the truncated names; the log lines and the analysis errors are all it
    // leaves behind.
    if (IpcExportMacroRunning())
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
    // Cleans up on every return below, early ones included. It is declared before Unbusy and so is
    // destroyed after it: the busy state ends first, then the settings and the prompt are cleared.
    struct Forget {
        ~Forget()
        {
            ClearCurrentExportSettings();
            ClearPrompt();
        }
    } forget;
    if (settings.Ipc.IncludeComponentInfo && !CheckComponentNames(*table))
        return false;
    // Comes after the name checks, so an export the user declines there leaves no block in the
    // macro. Mid points and writing come later, so their failure does not take the block back.
    if (IsMacroRecordingActive()) {
        RecordMacroCommand(command == kCmdFlyingProbeIpc356A ? kKeywordExportIpc356TestPoints : kKeywordExportIpc356A);
        // The block's GO writes the file: without it the replay only sets the options.
        CloseMacroRecordCommand(true);
    }
    SetBusy(true, false);
    struct Unbusy {
        ~Unbusy() { SetBusy(false, false); }
    } unbusy;
    if (settings.Ipc.IdentifyMidPoints) {
        SetPromptText("Identifying Mid Points...");
        if (!IdentifyMidPoints(*table, settings.DrillLayer, settings.Ipc.IncludeSoldermaskInfo != 0)) {
            // Marks set before the failure are cleared, so that an export that goes on does not
            // carry a partial set.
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
    // Format 0 is the plain IPC-D-356 and 2 is revision B; any other value is shown as revision A.
    SetPromptText(format == 0 ? "Export IPC-D-356" : format == 2 ? "Export IPC-D-356B" : "Export IPC-D-356A");
    PrepareIpc356Export(*table, settings);
    const CIpc356ExportOptions options(settings);
    bool ok = false;
    if (settings.OutFile.empty()) {
        // Refused as the file itself refuses a missing name, not as an export without one.
        CAtomicFile file;
        // The empty name is passed to Open on purpose, to get the file class's own error text for
        // the log. ok stays false, so the user gets the general message below as well.
        if (!file.Open(settings.OutFile))
            AddLogLine("IPC-D-356 export: " + file.Error(), LOG_ERROR);
    } else {
        WriteRequest request;
        request.path = settings.OutFile;
        request.options = &options;
        request.interactive = !IpcExportMacroRunning();
        ok = FileFormats().Export("IPC-D-356", *table, request);
        // The exporter reports a cancel through the options object, not through its return value.
        // Leaving here keeps a cancelled export from being announced as a failed one.
        if (options.cancelled)
            return false;
    }
    if (!ok)
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Unable to export " + settings.OutFile);
    return ok;
}

bool OnExportIPC356(int command)
{
    CLayerTable* table = GetLayerTable();
    if (!table || !IsDesignOpen())
        return false;
    // While a macro is only being recorded or edited, the dialog serves to set options: the
    // netlist check is skipped and the function returns false after the dialog, without exporting.
    const bool editing = IsRecordingOnly();
    // If the netlist could not be brought up to date, the export still goes on with the nets that
    // exist, noted in the log. It stops only when FindNets finds none.
    if (!editing && !EnsureNetlist(*table, kCmdExportIpc356A, true, -1, false)) {
        if (!FindNets(*table))
            return false;
        AddLogLine("Export IPC-D-356: Netlist out of sync.", LOG_WARNING);
    }
    const bool flying = command == kCmdFlyingProbeIpc356A;
    // Flying probe keeps its options in record 1 and the other commands share record 0, so
    // changing one set leaves the other alone.
    tagNETLIST_SETTINGS& settings = GetDesignEnv().Netlists[flying ? 1 : 0];
    CExport356ADialog dialog(*table, settings, flying, editing);
    if (!IpcExportDialogs().ShowExportOptions(dialog) || editing)
        return false;
    return ExportIPC356(settings, command);
}

void RegisterIpc356ExportCommands()
{
    // One handler serves all three commands; the command number it receives later selects the
    // settings record and the macro keyword.
    for (int command : {kCmdExportIpc356, kCmdExportIpc356A, kCmdFlyingProbeIpc356A})
        RegisterCommandOperation(command, [](int c) { OnExportIPC356(c); });
}
