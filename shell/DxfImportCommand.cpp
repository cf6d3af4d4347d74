/*
 * Imports a DXF drawing either from the menu, with a dialog over the environment's settings, or
 * from a macro, which prepares the settings itself. Both paths end in one reader call and then
 * refresh the navigator, colour bar and layer bar, even after a failed read. The macro path alone
 * raises the session's failure flag, because its run has nobody to see a message.
 */
#include "shell/DxfImportCommand.h"

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "io/dxf/read/ImportDxfDialog.h"
#include "io/dxf/read/DxfQuickScan.h"
#include "io/dxf/read/MapDxfBlocksDialog.h"
#include "core/Session.h"
#include "io/FormatOptions.h"
#include "io/FormatReader.h"
#include "io/FormatRegistry.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "macro/MacroRecorder.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "shell/CommandState.h"

namespace {

DxfDialogDesign CurrentDxfDesign()
{
    DxfDialogDesign d;
    CLayerTable* table = GetLayerTable();
    if (!table)
        return d;
    d.layerCount = table->GetCount();
    d.currentLayer = GetDesignEnv().ActiveLayer;
    // The list is asked code by code, so the count covers codes 10 to 9999, both included.
    if (CApertureList* aps = table->GetApertureList())
        for (int code = 10; code <= 9999; ++code)
            if (aps->IsDefined(code))
                ++d.definedApertures;
    return d;
}

// The settings' file through the program's DXF reader, under the registry's catch and rollback.
// The reader itself tells a file it cannot open, in the words the import has always used.
bool ReadDxf(CLayerTable& design, const tagDXFIMPORT& settings, bool interactive)
{
    IFormatReader* reader = FileFormats().FindReader("DXF");
    if (!reader)
        return false;
    // The request holds the address of these options, so they must live until ReadWith has
    // returned.
    const TFormatOptions<tagDXFIMPORT> options(settings);
    FileProbe request;
    CFormatRegistry::Probe(settings.FileName, request);
    request.path = settings.FileName;
    request.options = &options;
    request.interactive = interactive;
    return CFormatRegistry::ReadWith(*reader, request, design);
}

}  // namespace

void ImportDXFCommand()
{
    tagDXFIMPORT& settings = GetDesignEnv().DxfImport;
    CImportDXFDialog dialog(settings, CurrentDxfDesign(), true);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowImportDXF(dialog)) {
        dialog.Cancel();
        return;
    }
    RecordMacroCommand(kKeywordImportDxf);
    if (CLayerTable* design = GetLayerTable())
        ReadDxf(*design, settings, true);
    // Freed after a failed read too, so that the next import does not start from this file's
    // layers.
    settings.LayerMap.Free();
    ReloadNavigator();
    ColorBarChanged(true);
    LayerBarChanged();
}

bool& DxfImportFailedFlag()
{
    static CSessionValue<bool> failed(SessionTier::Shell, "shell.dxfImportFailed", false);
    return *failed;
}

void NoteDxfImportFailed() { DxfImportFailedFlag() = true; }

bool AnyDxfImportFailed() { return DxfImportFailedFlag(); }

bool ImportDXFFromMacro(tagDXFIMPORT& settings)
{
    CLayerTable* design = GetLayerTable();
    // Nobody answers in a batch run: only its exit code can tell that the drawing is missing.
    if (!design || (!IsDesignOpen() && !NewDocument(*design))) {
        // Reached without a layer table, or when no design was open and a new document could not
        // be made.
        NoteDxfImportFailed();
        return false;
    }
    if (settings.MacroValue3) {
        ScanDXFBlocks(settings.BlockMap, settings.FileName);
        settings.BlockMap.AutoMap();
    }
    settings.MapByColour = settings.LayerMappingMode == kDxfMapByColour ? 1 : 0;
    if (settings.LayerMappingMode == kDxfMapSequentially) {
        // The scan fills a map of its own, which replaces the settings' map only when it succeeds;
        // after a failed scan the import goes on with the map as given.
        tagDXFLAYERMAP scanned;
        if (ScanDXFLayers(settings.FileName, scanned, false)) {
            scanned.MapSequentially(settings.FirstLayer, settings.IncludeLayer0 != 0, design->GetCount());
            settings.LayerMap = scanned;
        }
    }
    const bool read = ReadDxf(*design, settings, false);
    ReloadNavigator();
    ColorBarChanged(true);
    LayerBarChanged();
    if (!read)
        NoteDxfImportFailed();
    return read;
}

void RegisterDxfImportCommand()
{
    RegisterCommandOperation(1790, [](int) { ImportDXFCommand(); });
}
