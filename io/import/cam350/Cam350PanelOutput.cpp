// The end of a panelised CAM350 load: the board is written as the image file, the symbols as
// symbol files and the panel as the panel file, all in one folder; the user picks which to open.
#include <filesystem>
#include <memory>
#include <string>

#include "analysis/AnalysisResults.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/RecentFiles.h"
#include "apertures/ApertureList.h"
#include "io/import/cam350/Cam350Import.h"
#include "io/import/cam350/Cam350Read.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignPartialReads.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/UndoRecorder.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {
// Only stored here and never deleted, so the installer keeps ownership and must set null before
// its object goes away.
ICam350Opening* openingPort = nullptr;
}  // namespace

ICam350Opening::~ICam350Opening() = default;
void SetCam350Opening(ICam350Opening* opening) { openingPort = opening; }
ICam350Opening* Cam350Opening() { return openingPort; }

namespace cam350 {

namespace {

std::string FolderOfInput(const std::string& path)
{
    // A path without a folder has an empty parent; the current folder stands in, so that the
    // output paths do not begin at the root.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? CurrentFolder() : folder;
}

std::string WithoutFolder(const std::string& path)
{
    // "/jobs/a_Panel.prdx" gives "a_Panel.prdx"; a name without a slash is returned whole.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string CCam350Reader::ChooseOutputFolder()
{
    const std::string input = FolderOfInput(m_path);
    ShowMessage(0 | 32, "Cam350 Import",
                "Image and Symbol data will be saved in separate files.\n\nPlease select folder to save image and "
                "symbol files.");
    std::string chosen;
    const std::optional<std::string> result = RunFileDialog("Select Image and Symbol File Save Folder", input, "", "",
                                                            "", kFileDialogAcceptFolder, &chosen);
    // Cancelling the dialog does not stop the load: the files go beside the input.
    if (!result)
        return input;
    if (FolderExists(*result))
        return *result;
    // The result is not an existing folder here, so the folder the dialog reported separately is
    // used, or the input's when that is empty.
    return chosen.empty() ? input : chosen;
}

// Writes the image, the symbols and the panel in this order and stops at the first failure. Files
// written before a failure are not removed here; the image and panel are entered in m_createdFiles
// only once saved. For an input titled "job" the names are "job_Image.prdx" and "job_Panel.prdx".
bool CCam350Reader::FinishPanelised()
{
    const std::string title = SafeInputTitle(m_path);
    if (title.empty()) {
        ReportFailure("The CAM350 file name gives no name for the image and panel files, unable to load file.");
        return false;
    }
    // Asked once per load: the folder is this reader's alone.
    const std::string folder = ChooseOutputFolder();
    const std::string imagePath = folder + "/" + title + "_Image.prdx";
    const std::string panelPath = folder + "/" + title + "_Panel.prdx";

    // 1. the board as the image file
    {
        CDesignFileContext image(&m_design);
        // The environment's design name is set to the file being written before each save, here
        // and for the panel.
        GetEnvironment().Design().DesignName = imagePath;
        if (!SaveCam350Design(image, imagePath))
            return false;
        m_createdFiles.push_back(imagePath);
        AddLogLine("Created Image File: " + imagePath + "\n", LOG_INFORMATION);
    }
    // 2. the analysis results belong to the image only
    ClearResults(AnalysisResults());
    // 3. symbols
    DeleteOldSymbolFiles(folder);
    // A failure here leaves the image file written and listed, but no panel file is made.
    if (!WriteSymbolFiles(folder))
        return false;
    // 4. the panel design, undo off while it is built
    {
        const bool undo = UndoRecorder().SetUndoRecording(false);
        // Puts the earlier undo setting back on every way out of the block, the early returns
        // included. It is declared before the panel context, so the panel is destroyed first,
        // while undo is still off.
        struct tagUNDOBACK {
            bool on;
            ~tagUNDOBACK() { UndoRecorder().SetUndoRecording(on); }
        } undoBack{undo};
        std::unique_ptr<CDesignFileContext> panel = CreateDesignCopyContext();
        if (!panel) {
            ReportFailure("Unable to write \"" + panelPath + "\": there is no design to copy the layers of.");
            return false;
        }
        CLayerTable& table = panel->Table();
        const int width = m_panel.dimension.x, height = m_panel.dimension.y;
        if (CLayer* border = GetBorderLayer(table); border && table.GetApertureList()) {
            const int d = table.GetApertureList()->FindOrAddRound(2540, true);
            // Five points give four draws, the last point repeating the first to close the
            // rectangle. For a panel of 300 by 200 they run (0,200), (300,200), (300,0), (0,0),
            // (0,200).
            const TPt<int> corners[5] = {{0, height}, {width, height}, {width, 0}, {0, 0}, {0, height}};
            // A negative index means no aperture was obtained; the panel is then saved without its
            // border.
            for (int k = 0; k < 4 && d >= 0; ++k)
                border->AddDraw(corners[k], corners[k + 1], d, 0, 0, 0, false);
        }
        GetEnvironment().Design().DesignName = panelPath;
        const bool saved = SaveCam350Design(*panel, panelPath);
        table.InitAllLayers(false);
        // Restored before the result is tested, so that a failed save also leaves the image's name
        // in the environment.
        GetEnvironment().Design().DesignName = imagePath;
        if (!saved)
            return false;
        m_createdFiles.push_back(panelPath);
        AddLogLine("Created Panel File: " + panelPath + "\n", LOG_INFORMATION);
    }
    // 5. which one opens
    char text[2048];
    std::snprintf(text, sizeof text, "%s\n%s\n\n%s\n%s\n\n%s", "This is a panelized design, in addition to any necessary",
                  "symbol design files, Image and Panel design files were created:", WithoutFolder(imagePath).c_str(),
                  WithoutFolder(panelPath).c_str(),
                  "The Image file is being opened, would you rather have the Panel file opened?");
    // Any answer other than Yes opens the image.
    const bool panelOpens = ShowMessage(4 | 48, "Confirm", text) == IdYes;
    const std::string& opened = panelOpens ? panelPath : imagePath;
    // The file that is not opened goes into the recent list, so the user can still reach it from
    // there.
    AddToRecentFileList(panelOpens ? imagePath : panelPath);
    // Without an installed port nothing is opened here, yet the load still counts as successful.
    if (ICam350Opening* port = Cam350Opening())
        port->OpenAfterLoad(opened);
    AddLogLine("Open successful.", LOG_INFORMATION);
    return true;
}

}  // namespace cam350
