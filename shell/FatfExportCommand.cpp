/*
 * Exports the design's assembly data as FATF through the format registry. AssemblyExportFatf works
 * as a chain of gates: parts present, netlist available, options taken from the caller or the
 * dialog, file name given, footprint names unique. The first gate that fails returns false before
 * the writer is called, and what passes is packed into a write request.
 */
#include "shell/FatfExportCommand.h"

#include <cstdio>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ShellUtils.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "io/FormatOptions.h"
#include "io/FormatRegistry.h"
#include "io/FormatWriter.h"
#include "io/fatf/FatfExportDialog.h"
#include "io/fatf/FatfSettings.h"
#include "layers/LayerTable.h"
#include "netlist/NetlistCheck.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kCmdExportFatf = 3180;

bool MacroRunning() { return GetDesignEnv().MacroRunning != 0; }

}  // namespace

// Options passed in replace both the stored ones and the dialog. The warnings about missing and
// unassociated parts do not test for a macro, while the later ones do.
bool AssemblyExportFatf(const tagFATFOPTIONS* given)
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return false;
    if (!design->ContainsPartBlocks()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Parts must be defined before exporting FATF.");
        return false;
    }
    // Parts without part information do not stop the export; the user is told how many will be
    // left out and may cancel.
    if (const int n = design->CountUnassociatedParts(); n > 0) {
        char text[128];
        std::snprintf(text, sizeof text, "Part information for %d unassociated parts will not be exported.", n);
        if (ShowMessage(MsgOkCancel | MsgIconWarning, "Warning", text) != IdOk)
            return false;
    }
    if (!EnsureNetlist(*design, kCmdExportFatf, true, MacroRunning() ? 1 : -1, false))
        return false;
    tagFATFOPTIONS options;
    if (given) {
        options = *given;
    } else {
        tagFATFOPTIONS stored = LoadFatfOptions();
        const bool track = AppSettings().GetInt("Paths", "Track Design", 0) != 0;
        // The stored name is only a proposal, worked out from the "Track Design" setting, the
        // working folder and the design's path. The dialog starts from it and its own options are
        // the ones used.
        stored.fileName = ProposedFatfFileName(stored.fileName, track, GetWorkingDir(), GetDesignPath());
        CExportFatfDialog dialog(*design, stored);
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->ShowExportFatf(dialog))
            return false;
        options = dialog.Options();
    }
    // Tested for both sources, since given options may lack a name too. The log gets the line even
    // under a macro, where the box is left out.
    if (options.fileName.empty()) {
        const char* text = "Export file name not specified, aborting FATF export!";
        AddLogLine(text, 1);
        if (!MacroRunning())
            ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
        return false;
    }
    // Asked before anything is written: a Cancel leaves the old file as it was.
    if (const CFootPrintLibrary* library = DesignFootprints(design); library && !library->HasUniqueNames()) {
        const std::string text = "Multiple footprints with the same name, this will cause ambiguity in FATF.";
        AddLogLine(text, 1);
        // Under a macro the duplicate names are logged and the export goes on; interactively the
        // user decides.
        if (!MacroRunning() &&
            ShowMessage(MsgOkCancel | MsgIconWarning, "Warning", text + "\nContinue export?") != IdOk)
            return false;
    }
    SetPrompt("Export FATF", "Starting export...");
    // The request keeps just the address of this wrapper, so it has to live until Export returns.
    const TFormatOptions<tagFATFOPTIONS> chosen(options);
    WriteRequest request;
    request.path = options.fileName;
    request.options = &chosen;
    request.interactive = !MacroRunning();
    const bool written = FileFormats().Export("FATF", *design, request);
    // Cleared whether or not the file was written.
    SetPrompt(nullptr, nullptr);
    return written;
}

void RegisterFatfExportCommand()
{
    RegisterCommandOperation(kCmdExportFatf, [](int) { AssemblyExportFatf(); });
}
