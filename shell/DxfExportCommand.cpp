/*
 * Runs the menu's DXF export: the dialog works on the design environment's own settings, and the
 * same object then goes to the registered DXF writer. The session flag beside it is only raised
 * here, so one failed export marks the run until the session value goes.
 */
#include "shell/DxfExportCommand.h"

#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/dxf/write/DxfExportDialog.h"
#include "io/FormatOptions.h"
#include "io/FormatRegistry.h"
#include "io/FormatWriter.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kCmdExportDxf = 1700;

bool& ExportFailedFlag()
{
    static CSessionValue<bool> failed(SessionTier::Shell, "shell.exportFailed", false);
    return *failed;
}

}  // namespace

void NoteExportFailed() { ExportFailedFlag() = true; }

bool AnyExportFailed() { return ExportFailedFlag(); }

bool FileExportDxf()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return false;
    tagDXF_EXPORT& settings = GetDesignEnv().DxfExport;
    CExportDXFDialog dialog(settings);
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowExportDxf(dialog))
        return false;
    RecordMacroCommand(kKeywordExportDxf);
    // When only recording, the command noted above is all that is wanted: nothing is written, yet
    // the result is true.
    if (IsRecordingOnly())
        return true;
    const TFormatOptions<tagDXF_EXPORT> options(settings);
    return FileFormats().Export("DXF", *design, WriteRequest{settings.OutputFile, {}, &options, true});
}

void RegisterDxfExportCommand()
{
    RegisterCommandOperation(kCmdExportDxf, [](int) { FileExportDxf(); });
}
