/*
 * Exports the design as IPC-2581 in two dialogs: one for the file, one for the format's options.
 * Once both are confirmed, the choices are recorded for a running macro recording and turned into
 * an options record, and the format registry writes the file. The folder used is kept in the
 * program options between exports. Cancelling either dialog ends the command before anything is
 * recorded or written.
 */
#include "shell/Ipc2581ExportCommand.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "io/FormatOptions.h"
#include "io/FormatRegistry.h"
#include "io/FormatWriter.h"
#include "io/ipc2581/write/Export2581Dialog.h"
#include "io/ipc2581/write/Ipc2581Export.h"
#include "io/ipc2581/write/Ipc2581Options.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/UserProp.h"
#include "platform/Paths.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kCmdExportIpc2581 = 1677;
constexpr const char* kFolderKey = "Export Offspring";

constexpr int kKeywordExportIpc2581 = 0xB029;

// The EXPORTIPC2581 block of a confirmed export: the file, the dialog's choices and every
// optional section of the chosen mode, so that the replay writes the same file.
void RecordIpc2581Export(const std::string& path, const CExport2581Dlg& dialog)
{
    // Without a recording no lines are built at all.
    if (!IsMacroRecordingActive())
        return;
    std::vector<tagRECORDEDSETTING> lines = {
        {"File", path, true},
        {"FormatVersion", dialog.formatVersion, true},
        {"Units", dialog.metric != 0 ? "3" : "0", false},
        {"FunctionMode", dialog.ModeName(), true},
        {"FunctionLevel", std::to_string(dialog.level), false},
        {"Comment", dialog.comment, true},
    };
    const Ipc2581Sections& row = dialog.sections[static_cast<std::size_t>(dialog.Mode())];
    // Each section gets its own line whether it is on or off. The value mixes a quoted name with a
    // bare digit, as in "name", 1, so it carries its own quotes and goes in with the flag false,
    // like the numbers above.
    for (int i = 0; i < kIpc2581SectionCount; ++i)
        lines.push_back({"IncludeOptionalSection",
                         std::string("\"") + OptionalSectionName(i) + "\", " + (row[static_cast<std::size_t>(i)] ? "1" : "0"),
                         false});
    RecordMacroGoBlock(kKeywordExportIpc2581, lines);
}

}  // namespace

std::string ProposedIpc2581Name()
{
    const CPropertyList* props = GetDesignPropertyList();
    const CUserProp* p = props ? props->Find(StringId("Export_Filename")) : nullptr;
    // A missing property list, a missing property, one that is not a string and a null string all
    // end as a null text, which gives an empty proposal.
    const char* text = p && p->GetKind() == UPK_STRING ? StringPtr(p->GetString()) : nullptr;
    return text ? text : std::string();
}

bool FileExportIpc2581()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return false;
    ProgramOptions& o = Options();
    // The current folder replaces the kept one when "Track Design" is on, and also when no folder
    // has been kept yet.
    if (o.paths.Int("Track Design") != 0 || o.paths.Text(kFolderKey).empty())
        o.paths.SetText(kFolderKey, CurrentFolder());
    const std::string extensions = GetDesignEnv().Extensions.Lists[kExtIpc2581];
    // The first entry of the design's extension list serves as both filter and default extension;
    // an empty list falls back to "xml".
    const std::string extension = FirstListItem(extensions).empty() ? std::string("xml") : FirstListItem(extensions);
    std::string folder;
    const std::optional<std::string> path =
        RunFileDialog("Export IPC-2581 File", o.paths.Text(kFolderKey), BuildFileFilter("IPC-2581 Files", extension),
                      ProposedIpc2581Name(), extension, kFileDialogSave | kFileDialogPathMustExist, &folder);
    if (!path)
        return false;
    // Stored before the options dialog opens, so the folder is remembered even if that dialog is
    // then cancelled.
    if (!folder.empty())
        o.paths.SetText(kFolderKey, folder);
    CExport2581Dlg dialog;
    dialog.unitsDesign = design;
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowExportIpc2581(dialog))
        return false;
    // Recorded once both dialogs are confirmed but before the write, so the block does not depend
    // on the write succeeding.
    RecordIpc2581Export(*path, dialog);
    const CIpc2581Options record = Ipc2581DialogOptions(dialog);
    const TFormatOptions<CIpc2581Options> chosen(record);
    WriteRequest request;
    request.path = *path;
    // The request holds only a pointer, so the options object must stay alive until Export
    // returns.
    request.options = &chosen;
    request.interactive = true;
    return FileFormats().Export("IPC-2581", *design, request);
}

void RegisterIpc2581ExportCommand()
{
    RegisterCommandOperation(kCmdExportIpc2581, [](int) { FileExportIpc2581(); });
}
