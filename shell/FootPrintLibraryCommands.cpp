/*
 * Reads the chosen file into a library of its own first, so a refused file leaves the design's
 * library as it was. The conflict choices are then settled, the existing footprints deleted if
 * asked, and the file's library merged in. The navigator and the modified flag follow the merge,
 * and a macro block is recorded last. The start folder is a session value shared by successive
 * calls.
 */
#include "shell/FootPrintLibraryCommands.h"

#include <optional>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/StatusServices.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintLoadConflict.h"
#include "assembly/footprints/FootPrintMerge.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "macro/MacroRecorder.h"
#include "platform/Paths.h"
#include "shell/Dispatcher.h"

namespace {

constexpr unsigned kWarningBox = 48;

// The busy state for the length of the load.
class CBusyLoad {
public:
    // Paired with the destructor, so that each return after the object is made, a cancelled
    // conflict dialog included, ends the busy state.
    CBusyLoad() { SetBusy(true, false); }
    ~CBusyLoad() { SetBusy(false, false); }
    CBusyLoad(const CBusyLoad&) = delete;
    CBusyLoad& operator=(const CBusyLoad&) = delete;
};

void RecordLoad(const std::string& path, bool merge, bool overwrite, int deviceMode)
{
    // The conflict value is inverted: overwrite true is written as "0", the same number the
    // dialog's model gives for that choice.
    RecordMacroGoBlock(kKeywordLoadFootPrintLibrary, {{"NAME", path, true},
                                                      {"MERGE", merge ? "YES" : "NO", false},
                                                      {"FOOTPRINT_CONFLICTS", overwrite ? "0" : "1", false},
                                                      {"DEVICE_CONFLICTS", std::to_string(deviceMode), false}});
}

}  // namespace

std::string& FootPrintLibraryFolder()
{
    static CSessionValue<std::string> v(SessionTier::Shell, "shell.footprintLibraryFolder");
    return *v;
}

bool OpenFootPrintLibrary(CLayerTable& design, bool deleteParts)
{
    std::string& folder = FootPrintLibraryFolder();
    if (folder.empty())
        folder = CurrentFolder();
    std::string chosenFolder;
    const std::optional<std::string> path =
        RunFileDialog("Open Footprint Library File", folder, BuildFileFilter("Footprint Library Files", "fpl"), "",
                      ".fpl", kFileDialogOpen, &chosenFolder);
    if (!path)
        return false;
    // Kept before the file is read, so the next dialog starts here even if this file is refused.
    if (!chosenFolder.empty())
        folder = chosenFolder;

    CFootPrintLibrary incoming(&design);
    FootPrintFileVersion version;
    std::string message;
    if (!LoadFootPrintLibraryFile(incoming, *path, version, message)) {
        // The reason's first line is what the box says; the log keeps the rest.
        ShowMessage(kWarningBox, "Warning", message.substr(0, message.find('\n')));
        if (message.find('\n') != std::string::npos)
            AddLogLine(message, LOG_WARNING);
        return false;
    }
    CBusyLoad busy;
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    // These values hold when the library is empty: no dialog is shown and the load is recorded as
    // MERGE "YES" with FOOTPRINT_CONFLICTS "1".
    bool merge = true;
    bool overwrite = false;
    int deviceMode = DEVICE_OVERWRITE_EXISTING;
    if (library.GetCount() > 0) {
        // Compared before anything is deleted, since the dialog needs the answer while the user
        // can still cancel without loss.
        const bool conflicts = LibrariesConflict(library, incoming);
        CFootPrintLoadConflictModel model(!design.GetPartBlocks().empty(), conflicts);
        if (!RunFootPrintLoadConflictDialog(model))
            return false;
        merge = model.Merge();
        if (!merge) {
            if (deleteParts) {
                design.DeleteAllPartBlocks();
                UpdateNavigatorPartsAndNets();
                library.Clear();
            } else {
                for (const auto& fp : library.footprints)
                    fp->SetDeleted(true);
            }
        }
        overwrite = model.FootPrintConflict() == 0;
        deviceMode = model.DeviceConflict();
    }
    if (version.IsBeforeRoundedPanes())
        WriteAlteredPasteShapeReport(incoming, *path);
    library.ClearMergedFlags();
    std::string error;
    const bool ok = MergeFootPrintLibrary(library, incoming, overwrite, deviceMode, error);
    // Done whatever ok says: the delete choice may already have altered the library and the parts
    // before the merge.
    ReloadNavigator();
    SetDocumentModified(true);
    if (ok)
        RecordLoad(*path, merge, overwrite, deviceMode);
    return ok;
}
