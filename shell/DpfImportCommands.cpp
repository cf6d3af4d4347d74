/*
 * Imports BARCO DPF files onto layers, either from a file dialog that accepts several names or
 * from a macro call with one path and a layer number. Both routes read through one helper, which
 * finds the registered reader, probes the file and hands the request to the registry, and both
 * finish with the same cleanup of apertures, bars and view. The dialog route chooses a layer for
 * each file as it goes, while the macro route resolves its layer number once. A macro call with an
 * empty path turns into the dialog route.
 */
#include "shell/DpfImportCommands.h"

#include <filesystem>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "io/FormatReader.h"
#include "io/FormatRegistry.h"
#include "io/ReadLosses.h"
#include "io/dpf/read/DpfImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "platform/Paths.h"
#include "shell/CommandState.h"
#include "shell/Document.h"
#include "shell/ShellOperations.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCmdImportBarcoDpf = 1770;

// Null when the active number is negative, not below kMaxLayerCount, or beyond what the table can
// grow to. With 10 layers and active number 12, the table grows to 13 so that index 12 exists.
CLayer* ActiveLayer(CLayerTable& design)
{
    const int active = GetEnvironment().Design().ActiveLayer;
    if (active < 0 || active >= kMaxLayerCount)
        return nullptr;
    if (active >= design.GetCount() && !design.Grow(active + 1))
        return nullptr;
    return design.GetLayer(active);
}

// The file onto the layer through the program's DPF reader, as one undo step of its own, under the
// registry's catch and rollback. The reader itself tells a file it cannot open (shown: in a box),
// in the words the import has always used.
bool ReadDpf(CLayerTable& design, const CLayer& layer, const std::string& path, bool shown)
{
    IFormatReader* reader = FileFormats().FindReader("BARCO DPF");
    if (!reader)
        return false;
    CDpfReadOptions options;
    options.undoStep = true;
    FileProbe request;
    // The probe comes first, so the fields set below hold these values whatever it wrote into the
    // request.
    CFormatRegistry::Probe(path, request);
    request.path = path;
    request.layer = layer.GetNumber();
    // The request holds only a pointer, so options has to live until ReadWith returns.
    request.options = &options;
    request.interactive = shown;
    return CFormatRegistry::ReadWith(*reader, request, design);
}

// What every DPF command does once after its files.
void TidyAfterDpf(CLayerTable& design)
{
    design.ConvertCustomsToIntrinsics();
    design.CorrectCustomApertureOrigins(false);
    design.RefreshAllLayers(true);
    LayerBarChanged();
    ColorBarChanged(true);
    RunViewOperation(ViewOp::All);
    SetPromptText(nullptr);
}

}  // namespace

void ImportDpfFiles(CLayerTable& design)
{
    ProgramOptions& o = Options();
    std::string start = o.paths.Text("Import BARCO");
    // The remembered folder is the starting point only when "Track Design" is 0 and a folder was
    // stored; otherwise the dialog starts in the current one.
    if (o.paths.Int("Track Design") != 0 || start.empty())
        start = CurrentFolder();
    std::string folder;
    const std::optional<std::string> result =
        RunFileDialog("Select One or More BARCO DPF Files", start, BuildFileFilter("BARCO DPF Files", "dpf"), "",
                      "dpf", kFileDialogOpen | kFileDialogMultiSelect | kFileDialogMustExist, &folder);
    if (!result)
        return;
    if (!folder.empty())
        o.paths.SetText("Import BARCO", folder);
    std::vector<std::string> names = SplitFileDialogNames(*result);
    // A result that splits into no names is taken whole as a single name.
    if (names.empty())
        names.push_back(*result);
    bool first = true;
    for (const std::string& name : names) {
        // A bare name is joined to the dialog's folder: "top.dpf" picked in "jobs" becomes
        // "jobs/top.dpf". Absolute names, and names without a reported folder, are used as they
        // are.
        const std::string path = fs::path(name).is_absolute() || folder.empty() ? name : (fs::path(folder) / name).string();
        AddLogLine("Importing BARCO DPF file \"" + path + "\".", LOG_INFORMATION);
        CLayer* layer = ActiveLayer(design);
        // The active layer is looked up again for each file, but only the first may use it, and
        // only when it is empty. Of three files, the second and third ask for a free layer in any
        // case.
        if (!first || !layer || !layer->IsEmpty(true)) {
            layer = design.GetFreeLayer(true);
            if (!layer) {
                AddLogLine("Not enough layers available.\n", LOG_ERROR);
                return;
            }
            GetEnvironment().SetActiveLayer(layer->GetNumber(), true);
            // Clearing the name makes the test below succeed, so the layer is named after its
            // file.
            layer->LyrName.clear();
        }
        first = false;
        // A name the user gave is kept, and File then stays as it was too. For an unnamed layer,
        // "jobs/top.dpf" gives the name "top".
        if (layer->LyrName.empty() || layer->LyrName == "<empty>") {
            layer->LyrName = fs::path(path).stem().string();
            layer->File = path;
        }
        const std::string prompt = "scanning " + path;
        SetPromptText(prompt.c_str());
        if (IsMacroRecordingOn())
            RecordMacroLine("IMPORTDPF", MacroQuoted(path));
        if (!ReadDpf(design, *layer, path, true)) {
            AddLogLine("Import failed.", LOG_WARNING);
            // The first failure ends the batch: later files are not tried, but the cleanup after
            // the loop still runs for those already read.
            break;
        }
        AddLogLine("Import successful.", LOG_INFORMATION);
    }
    TidyAfterDpf(design);
}

bool ImportDpfFromMacro(CLayerTable& design, const std::string& path, int layerNumber)
{
    if (!IsDesignOpen() && !NewDocument(design))
        return false;
    if (path.empty()) {
        ImportDpfFiles(design);
        return true;
    }
    // Macro layers count from 1, so 3 means index 2, while 0 or a negative number selects the
    // active layer. With 5 layers, number 8 becomes index 7 and the next test grows the table to
    // 8.
    int number = layerNumber > 0 ? layerNumber - 1 : GetEnvironment().Design().ActiveLayer;
    if (number < 0 || number >= kMaxLayerCount || (number >= design.GetCount() && !design.Grow(number + 1))) {
        NoteImportFailed();
        return false;
    }
    CLayer& layer = *design.GetLayer(number);
    const bool read = ReadDpf(design, layer, path, false);
    // Checked after the read, so a name the layer already has by then wins over the file's stem.
    if (read && layer.LyrName.empty()) {
        layer.LyrName = fs::path(path).stem().string();
        layer.File = path;
    }
    if (!read)
        NoteImportFailed();
    TidyAfterDpf(design);
    return read;
}

void RegisterDpfImportCommands()
{
    RegisterCommandOperation(kCmdImportBarcoDpf, [](int) {
        if (CLayerTable* design = GetLayerTable(); design && IsDesignOpen())
            ImportDpfFiles(*design);
    });
}
