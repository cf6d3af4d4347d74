#include "shell/NetlistCommands.h"

#include <optional>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "netlist/NetlistCheck.h"
#include "netlist/aot/AotExport.h"
#include "netlist/aot/AotImport.h"
#include "netlist/extract/NetlistDialogs.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netlist/extract/NetlistSave.h"
#include "netlist/ipc356/IpcImport.h"
#include "netlist/testpoints/NetTypes.h"
#include "netshared/NetList.h"
#include "core/Session.h"
#include "io/FormatRegistry.h"
#include "io/ReadLosses.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Document.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kCmdAotExport = 1679;
constexpr int kCmdAotImport = 1868;
constexpr int kKeywordExportAot = 0xB07C;
constexpr int kCmdNetlistGenerate = 2540;
constexpr int kCmdNetlistClear = 2555;
constexpr int kCmdImportIpc356 = 1830;

bool& NetlistImportFailedFlag()
{
    static CSessionValue<bool> failed(SessionTier::Shell, "shell.netlistImportFailed", false);
    return *failed;
}

// True when the design's external nets were replaced by a set that holds a net.
bool ImportIpc356File(CLayerTable& design, const std::string& path, bool interactive, bool merge = false)
{
    CIpc356ImportOptions options;
    options.merge = merge;
    FileProbe request;
    request.path = path;
    request.options = &options;
    request.interactive = interactive;
    FileFormats().Import("IPC-D-356", request, design, OpenRefusal::Reader);
    const Ipc356ImportOutcome& outcome = options.outcome;
    // The 356A reader's import redraws; the 356B one leaves the view as it was.
    if (options.variant == Ipc356Variant::A)
        AutoRedraw();
    // The nets of a cut file replaced the design's: the log said so, the batch run's code must too.
    if (outcome.cutShort)
        NoteFileReadWithLosses();
    return outcome.replaced && outcome.nets > 0;
}

// File > Import > Netlist > IPC-D-356; false when no file was chosen or it gave no net.
bool OnImportIPC356(CLayerTable& design)
{
    ProgramOptions& o = Options();
    if (o.paths.Int("Track Design") != 0 || o.paths.Text("Import IPC").empty())
        o.paths.SetText("Import IPC", CurrentFolder());
    const std::string netExtension = FirstListItem(GetEnvironment().ExtensionSettings.Lists[kExtIpc356A]);
    std::string folder;
    const std::optional<std::string> path = RunFileDialog(
        "Import IPC-D-356", o.paths.Text("Import IPC"), BuildFileFilter("IPC-D-356A Files", netExtension + " 356"), "",
        netExtension, kFileDialogOpen | kFileDialogMustExist, &folder);
    if (!path) {
        if (IsHeadless())
            AddLogLine("No IPC-D-356 file was chosen.", LOG_ERROR);
        return false;
    }
    if (!folder.empty())
        o.paths.SetText("Import IPC", folder);
    RecordMacroLine("IMPORTIPCD356", MacroQuoted(*path));
    return ImportIpc356File(design, *path, true);
}

constexpr int kCmdNetlistSave = 2560;
constexpr int kCmdNetTypes = 2567;

CLayerTable* OpenDesign()
{
    CLayerTable* design = GetLayerTable();
    return design && IsDesignOpen() ? design : nullptr;
}

}  // namespace

bool ImportIpc356FromMacro(CLayerTable& design, const std::string& path, bool merge)
{
    // Nobody answers in a batch run: only its exit code can tell that the netlist is missing.
    if (path.empty()) {
        if (!OnImportIPC356(design))
            NetlistImportFailedFlag() = true;
        return true;
    }
    if (!IsDesignOpen() && !NewDocument(design)) {
        NetlistImportFailedFlag() = true;
        return false;
    }
    if (!ImportIpc356File(design, path, false, merge))
        NetlistImportFailedFlag() = true;
    return true;
}

bool AnyNetlistImportFailed() { return NetlistImportFailedFlag(); }

void RecordNetlistKeyword(int run)
{
    if (!IsMacroRecordingActive())
        return;
    constexpr int kKeywordNetlist = 0xB05A;
    RecordMacroCommand(kKeywordNetlist);
    RecordMacroNumber(run);
    EndMacroRecordCommand();
}

void RegisterNetlistCommands()
{
    RegisterCommandOperation(kCmdNetlistClear, [](int) {
        if (CLayerTable* design = OpenDesign())
            ToolsNetlistClear(*design);
    });
    RegisterCommandOperation(kCmdImportIpc356, [](int) {
        CLayerTable* design = GetLayerTable();
        if (design && (IsDesignOpen() || NewDocument(*design)))
            OnImportIPC356(*design);
    });
    RegisterCommandOperation(kCmdNetlistGenerate, [](int) {
        CLayerTable* design = OpenDesign();
        if (!design)
            return;
        CNetlistGenerationModel model(*design);
        if (!NetlistDialogs().ShowGeneration(model))
            return;
        model.Ok();
        if (IsRecordingOnly())
            return;
        RecordNetlistKeyword(0);
        // The dialog was answered above: the run must not ask again.
        RunNetlistGeneration(*design, kCmdNetlistGenerate);
    });
    RegisterCommandOperation(kCmdNetlistSave, [](int) {
        CLayerTable* design = OpenDesign();
        if (!design)
            return;
        CNetlistSaveModel model;
        if (!NetlistDialogs().ShowSave(model) || !model.Ok())
            return;
        RecordNetlistKeyword(1);
        WriteNetlistFile(*design);
    });
    RegisterCommandOperation(kCmdNetTypes, [](int) {
        if (CLayerTable* design = OpenDesign())
            ToolsNetlistSetInformation(*design);
    });
    RegisterCommandOperation(kCmdAotExport, [](int) {
        CLayerTable* design = OpenDesign();
        if (!design)
            return;
        CAotExportModel model(*design);
        if (!NetlistDialogs().ShowAotExport(model))
            return;
        // The recorded block replays the export with the settings just chosen.
        RecordMacroCommand(kKeywordExportAot);
        EndMacroRecordCommand();
        const tagAOTSTATE& state = AotState();
        const CAotExportOptions options(state);
        WriteRequest request;
        request.path = AotRequestFolder(state);
        request.options = &options;
        request.interactive = true;
        FileFormats().Export("Lloyd Doyle AOT", *design, request);
    });
    RegisterCommandOperation(kCmdAotImport, [](int) {
        CLayerTable* design = OpenDesign();
        if (!design)
            return;
        std::string folder;
        const std::optional<std::string> chosen =
            RunFileDialog("Import Lloyd Doyle AOT Files", "", BuildFileFilter("Lloyd Doyle AOT Files", "aot"), "",
                          "aot", kFileDialogMultiSelect, &folder);
        if (!chosen)
            return;
        std::vector<std::string> files = SplitFileDialogNames(*chosen);
        for (std::string& f : files)
            if (f.find('/') == std::string::npos && !folder.empty())
                f = folder + "/" + f;
        const auto readOne = [design](const std::string& path) {
            FileProbe request;
            request.path = path;
            request.interactive = true;
            return FileFormats().Import("Lloyd Doyle AOT", request, *design, OpenRefusal::Reader);
        };
        if (ImportAOTFiles(*design, files, readOne) > 0)
            AutoRedraw();
    });
}
