/*
 * Brings Gerber, NC, HPGL and aperture-list files into the design, from menu commands or from a
 * macro. Most handlers ask for a file and pass it to LoadImportFile, which opens it, picks the
 * layer and loads it; the batch Gerber, tool-list and aperture-list commands go through their own
 * importers. The handlers and the loader share the pending-import record, whose kind and NC
 * options must be set before the file is loaded. The active layer is shared too: the loader reads
 * onto it, so callers with a target layer make it active first.
 */
#include "shell/ImportCommands.h"

#include <filesystem>

#include "apertures/ApListFile.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "io/FormatRegistry.h"
#include "io/ReadLosses.h"
#include "io/convert/ApListImport.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/FormatDialogs.h"
#include "io/gerber/Sniffer.h"
#include "io/import/batch/GerberFiles.h"
#include "io/import/batch/PendingImport.h"
#include "io/import/batch/BatchImport.h"
#include "io/hpgl/ImportHpglDialog.h"
#include "io/nc/NcImportDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Keywords.h"
#include "macro/MacroRecorder.h"
#include "platform/Paths.h"
#include "shell/HoleChartCommands.h"
#include "shell/CommandState.h"
#include "shell/Document.h"
#include "shell/ImportWizardCommand.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCmdImportNC = 1785;
constexpr int kCmdImportHPGL = 1820;
constexpr int kCmdImportGerber = 1810;
constexpr int kCmdImportWizard = 1800;
constexpr int kCmdImportToolList = 1845;
constexpr int kCmdImportApertureList = 1760;

std::string NameWithoutExtension(const std::string& path)
{
    std::string name = fs::path(path).filename().string();
    // Only the last extension goes: "top.art.gbr" becomes "top.art". A name whose only dot comes
    // first, such as ".gbr", is kept whole, as it would otherwise be empty.
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// A layer that has no name of its own takes the file's.
void NameAfterFile(CLayer& layer, const std::string& path)
{
    if (layer.File.empty())
        layer.File = path;
    if (layer.LyrName.empty())
        layer.LyrName = NameWithoutExtension(path);
}

void RefreshBars()
{
    ColorBarChanged(true);
    LayerBarChanged();
}

// The layer of a 1-based number, growing the table up to it; null when it cannot be had.
CLayer* LayerNumbered(CLayerTable& design, int number)
{
    // Zero or less stands for the active layer: with ActiveLayer 4 the number becomes 5, and
    // GetLayer(4) is returned.
    if (number < 1)
        number = GetEnvironment().Design().ActiveLayer + 1;
    if (number < 1 || number > kMaxLayerCount)
        return nullptr;
    if (number > design.GetCount() && !design.Grow(number))
        return nullptr;
    return design.GetLayer(number - 1);
}

// The aperture-list import the RS-274-D question offers, when the program has it.
bool ImportApertureList()
{
    if (!HasCommandOperation(kCmdImportApertureList))
        return false;
    RunCommandOperation(kCmdImportApertureList, 0);
    // Success is read from the aperture list after the command, since RunCommandOperation's result
    // is not used here.
    const CLayerTable* design = GetLayerTable();
    return design && design->GetApertureList() && !design->GetApertureList()->HasNoApertures();
}

std::string NcFilter()
{
    const auto& lists = GetEnvironment().ExtensionSettings.Lists;
    std::string joined = lists[kExtDrill];
    // The separator is added only between two lists: "drl" and "rou" give "drl;rou", while an
    // empty drill list gives just "rou".
    if (!lists[kExtMill].empty())
        joined += (joined.empty() ? "" : ";") + lists[kExtMill];
    return BuildFileFilter("NC Files", joined);
}

}  // namespace

void ImportGerberFilesCommand(CLayerTable& design)
{
    tagGERBERFILESVIEWS views;
    views.formatsDiffer = [](const std::vector<tagFORMATROW>& rows, int& row) {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowFormatsDiffer(rows, row);
    };
    views.importFormat = [](CGerberImportFormatModel& dialog) {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowGerberImportFormat(dialog);
    };
    // Left unset when the program has no such command, so the callback is present only where it
    // can do something.
    if (HasCommandOperation(kCmdImportApertureList))
        views.importApertureList = ImportApertureList;
    // Each file read as an IMPORTGERBER line under the format they were read with.
    bool formatRecorded = false;
    // Captures formatRecorded by reference, so it may be called only while this function runs. The
    // flag puts the format block once, ahead of the first file's line. Layers are passed from 0
    // and recorded from 1.
    views.imported = [&formatRecorded](const std::string& path, int layer) {
        if (!IsMacroRecordingOn())
            return;
        if (!formatRecorded)
            RecordMacroFormatBlock("Gerber", EnvFormats().Input(kFormatKindGerber));
        formatRecorded = true;
        RecordMacroFileLayer("IMPORTGERBER", path, layer + 1);
    };
    // The batch import leaves the whole design to be shown to its caller, as views lie above it.
    if (ImportGerberFilesCommand(design, views))
        RunViewOperation(ViewOp::All);
    RefreshBars();
}

// Loads one file onto the active layer and returns whether it was read. The callers set the NC
// options beforehand. Once the file is open, every early way out resets the pending import, so
// that no half-finished one stays behind.
bool LoadImportFile(CLayerTable& design, int kind, const std::string& path)
{
    // Copied before the file is opened and put back afterwards, so the caller's choices hold
    // whatever opening does to the record.
    const tagNCIMPORTOPTIONS options = PendingImport().ncOptions;
    PendingImport().kind = kind;
    if (!OpenPendingImport(path)) {
        NoteImportFailed();
        return false;
    }
    PendingImport().ncOptions = options;
    // A running macro skips both the pen dialog and the search for a free layer, so its plot goes
    // onto the layer the macro chose.
    if (kind == kPendingHpgl && GetDesignEnv().MacroRunning == 0) {
        // The pens first; without a window the dialog counts as cancelled.
        CImportHPGLDlg dialog;
        dialog.OnInitDialog();
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->ShowImportHpgl(dialog)) {
            ResetPendingImport();
            return false;
        }
        // A plot never lands among items the current layer holds.
        CLayer* current = LayerNumbered(design, 0);
        if (current && !current->IsEmpty(true)) {
            const int free = FindEmptyLayerRun(design, 1);
            if (free >= 0)
                GetEnvironment().SetActiveLayer(free, true);
        }
    }
    // Looked up again because the active layer may just have moved to a free one.
    CLayer* layer = LayerNumbered(design, 0);
    if (!layer) {
        ResetPendingImport();
        return false;
    }
    const bool read = LoadPendingImport(design, *layer, true, 0);
    // NC files are not named here; ImportNcFile and ImportFromMacro name their target layers
    // themselves.
    if (read && (kind == kPendingGerberMerge || kind == kPendingHpgl))
        NameAfterFile(*layer, path);
    // An import may bring hits the charts list.
    if (read && &design == GetLayerTable())
        RefreshDesignHoleCharts();
    RunViewOperation(ViewOp::All);
    return read;
}

void OnFileMergeGerber(CLayerTable& design)
{
    PendingImport().kind = kPendingGerberMerge;
    const std::optional<std::string> path =
        RunFileDialog("Merge Gerber", ".", FileFilters().Gerber, "",
                      FirstListItem(GetEnvironment().ExtensionSettings.Lists[kExtGerber]), kFileDialogOpen);
    if (!path)
        return;
    LoadImportFile(design, kPendingGerberMerge, *path);
    RefreshBars();
}

void OnFileImportHPGL(CLayerTable& design)
{
    PendingImport().kind = kPendingHpgl;
    ProgramOptions& o = Options();
    std::string start = o.paths.Text("Import HPGL");
    // The stored folder is used only when the design is not tracked and a folder has been stored.
    if (o.paths.Int("Track Design") != 0 || start.empty())
        start = CurrentFolder();
    std::string folder;
    const std::string& extensions = GetEnvironment().ExtensionSettings.Lists[kExtHpgl];
    const std::optional<std::string> path =
        RunFileDialog("Import HPGL", start, BuildFileFilter("HPGL Files", extensions), "", FirstListItem(extensions),
                      kFileDialogOpen, &folder);
    if (!path)
        return;
    if (!folder.empty())
        o.paths.SetText("Import HPGL", folder);
    if (IsMacroRecordingOn())
        RecordMacroLine("IMPORTHPGL", MacroQuoted(*path));
    LoadImportFile(design, kPendingHpgl, *path);
    RefreshBars();
}

namespace {

// The NC program at path through the NC import dialog onto the layer it chooses.
bool ImportNcFile(CLayerTable& design, const std::string& path)
{
    // What the file shows replaces the NC import settings.
    if (std::unique_ptr<tagFILEFORMAT> sniffed = SniffFileFormat(path, kFormatKindDrill, false, nullptr);
        sniffed && sniffed->kind == kFormatKindDrill)
        EnvFormats().Input(kFormatKindDrill) = *sniffed;
    tagNCIMPORTOPTIONS options;
    int destination = 0;
    const bool ok = ShowNCImportDialog(
        design, EnvFormats().Input(kFormatKindDrill), path,
        [](CNCImportDlg& dialog) {
            // Without a dialog provider this returns false, which ends the import as a cancelled
            // dialog would.
            IWindowDialogs* dialogs = WindowDialogs();
            return dialogs && dialogs->ShowNCImport(dialog);
        },
        &options, &destination);
    if (!ok || destination < 1)
        return false;
    // LoadImportFile takes no layer number, so the chosen layer has to become the active one
    // before it is called. The dialog counts layers from 1: destination 3 makes index 2 active.
    GetEnvironment().SetActiveLayer(destination - 1, true);
    if (IsMacroRecordingOn()) {
        RecordMacroFormatBlock("Drill", EnvFormats().Input(kFormatKindDrill));
        RecordMacroFileLayer("IMPORTNC", path, destination);
    }
    PendingImport().kind = kPendingNc;
    // Set before the call because LoadImportFile carries over the options it finds in the record.
    PendingImport().ncOptions = options;
    const bool read = LoadImportFile(design, kPendingNc, path);
    if (read)
        if (CLayer* layer = design.GetLayer(destination - 1))
            NameAfterFile(*layer, path);
    RefreshBars();
    return read;
}

}  // namespace

void OnFileImportNC(CLayerTable& design)
{
    PendingImport().kind = kPendingNc;
    ProgramOptions& o = Options();
    std::string start = o.paths.Text("Import Mill");
    if (o.paths.Int("Track Design") != 0 || (o.paths.Text("Import Drill").empty() && start.empty()))
        start = CurrentFolder();
    std::string folder;
    const std::optional<std::string> path =
        RunFileDialog("Import NC", start, NcFilter(), "",
                      FirstListItem(GetEnvironment().ExtensionSettings.Lists[kExtDrill]), kFileDialogOpen, &folder);
    if (!path)
        return;
    if (!folder.empty())
        o.paths.SetText("Import Mill", folder);
    ImportNcFile(design, *path);
}

int ImportNCToolListCommand(CLayerTable& design)
{
    return ImportNCToolList(design, [](CNCImportToolsDlg& dialog) {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowNCImportTools(dialog);
    });
}

// Runs an import for a macro on a given layer, where 0 means the active one, and then makes the
// previously active layer active again.
bool ImportFromMacro(CLayerTable& design, int kind, const std::string& path, int layer)
{
    // A job that starts with an import starts a design for it, as opening a Gerber file does.
    if (!IsDesignOpen() && !NewDocument(design))
        return false;
    CLayer* target = LayerNumbered(design, layer);
    if (!target)
        return false;
    const int previous = GetEnvironment().Design().ActiveLayer;
    // The loader reads onto the active layer, so the target is made active for the length of the
    // import.
    GetEnvironment().SetActiveLayer(target->GetNumber(), false);
    bool read = false;
    if (path.empty()) {
        if (kind == kPendingNc)
            OnFileImportNC(design);
        else if (kind == kPendingHpgl)
            OnFileImportHPGL(design);
        else
            OnFileMergeGerber(design);
        // Without a path the result says that the file dialog was offered, not that a file was
        // read.
        read = true;
    } else {
        PendingImport().kind = kind;
        // Cleared so that options left from an earlier NC import do not carry over into this one.
        PendingImport().ncOptions = {};
        read = LoadImportFile(design, kind, path);
        // Fills only names that are still empty, so a layer already named by the loader keeps what
        // it has.
        if (read)
            NameAfterFile(*target, path);
    }
    GetEnvironment().SetActiveLayer(previous, false);
    RefreshBars();
    return read;
}

void ImportApertureListCommand()
{
    CImportApListDlg dialog;
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowImportApList(dialog))
        return;
    if (IsMacroRecordingOn()) {
        const int index = FindKeywordIndexByName("IMPORTAP", true);
        const ApListImportSettings& settings = ApertureListImportSettings();
        // With no IMPORTAP keyword in the table nothing is recorded, but the import itself stands.
        // The file and converter come from the shared import settings, not from the dialog object.
        if (index >= 0)
            RecordMacroGoBlock(MacroKeywordAt(index).id,
                               {{"FILE", settings.file, true}, {"CONVERTER", std::to_string(settings.converter), false}});
    }
    RefreshBars();
}

// Reads an aperture list without a dialog. Returns 1 when it was read, 0 without a layer table or
// when the import fails.
int ImportApertureListFile(const std::string& path, int converter)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return 0;
    CApListReadOptions options(converter);
    FileProbe request;
    request.path = path;
    request.options = &options;
    return FileFormats().Import("Aperture List", request, *design, OpenRefusal::Reader) ? 1 : 0;
}

// Each handler looks up the layer table when it runs, so registration can come before any design
// exists, and does nothing unless a design is open. Registering the aperture-list command also
// lets the Gerber import offer it, since that import asks whether the operation exists.
void RegisterImportCommands()
{
    RegisterCommandOperation(kCmdImportApertureList, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            ImportApertureListCommand();
    });
    RegisterCommandOperation(kCmdImportGerber, [](int) {
        if (CLayerTable* design = GetLayerTable(); design && IsDesignOpen())
            ImportGerberFilesCommand(*design);
    });
    RegisterCommandOperation(kCmdImportWizard, [](int) {
        if (CLayerTable* design = GetLayerTable(); design && IsDesignOpen())
            ImportWizardCommand(*design);
    });
    RegisterCommandOperation(kCmdImportNC, [](int) {
        if (CLayerTable* design = GetLayerTable(); design && IsDesignOpen())
            OnFileImportNC(*design);
    });
    RegisterCommandOperation(kCmdImportHPGL, [](int) {
        if (CLayerTable* design = GetLayerTable(); design && IsDesignOpen())
            OnFileImportHPGL(*design);
    });
    RegisterCommandOperation(kCmdImportToolList, [](int) {
        if (CLayerTable* design = GetLayerTable(); design && IsDesignOpen())
            ImportNCToolListCommand(*design);
    });
}
