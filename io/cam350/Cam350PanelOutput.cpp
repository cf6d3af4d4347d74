// The end of a panelised CAM350 load: the board is written as the image file, the symbols as
// symbol files and the panel as the panel file, all in one folder; the user picks which to open.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Port.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/RecentFiles.h"
#include "apertures/ApertureList.h"
#include "io/cam350/Cam350Import.h"
#include "io/cam350/Cam350Read.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignPartialReads.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/PanelBlock.h"
#include "model/UndoRecorder.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {
// With this in the port, a panelised load writes its files and ends without opening one of them.
class CNoCam350Opening final : public ICam350Opening {
public:
    void OpenAfterLoad(const std::string&) override {}
};

// constinit makes the compiler initialise the port, so it can be used even while other files'
// static objects are still being constructed.
constinit TPort<ICam350Opening, CNoCam350Opening> openingPort;
}  // namespace

ICam350Opening::~ICam350Opening() = default;
void SetCam350Opening(ICam350Opening* opening) { openingPort.Install(opening); }
ICam350Opening& Cam350Opening() { return openingPort.Get(); }

namespace cam350 {

namespace {

// A bare file name has no parent folder, so the current folder stands in; otherwise the paths
// built from it would begin with "/".
std::string FolderOfInput(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? CurrentFolder() : folder;
}

// The board's places in the panel and the panel's size, as the panel record takes them.
class CCam350PanelSource final : public IPanelImportSource {
public:
    // Keeps a reference, so the reader must outlive this object; FinishPanelised uses it only
    // within one branch.
    explicit CCam350PanelSource(const CCam350Reader& reader) : m_reader(reader) {}
    TPt<int> PanelSize() const override { return m_reader.PanelSettings().dimension; }
    std::vector<Place> ImagePlaces() const override
    {
        std::vector<Place> places;
        for (const C350Image& i : m_reader.PanelImages())
            places.push_back(Place{i.at, i.angle, i.mirror});
        return places;
    }
    // Auto-calculated copies step regularly; otherwise the images stand where the file put them.
    tagCam350PanelRecord PanelRecord() const override
    {
        const CCam350PanelSettings& settings = m_reader.PanelSettings();
        tagCam350PanelRecord record;
        record.stepRepeat = settings.autoCalculate;
        record.minSpace = settings.minImageSpacing;
        record.offset = settings.imageSpacing;
        record.copiesX = settings.copiesX;
        record.copiesY = settings.copiesY;
        record.rotation = settings.imageRotation;
        record.leftMargin = settings.borderX1;
        record.bottomMargin = settings.borderY1;
        record.rightMargin = settings.borderX2;
        record.topMargin = settings.borderY2;
        // The record's places carry position and angle; the mirror flag travels through
        // ImagePlaces instead.
        for (const C350Image& i : m_reader.PanelImages())
            record.places.push_back(tagCam350PanelRecord::Place{i.at, i.angle});
        return record;
    }

private:
    const CCam350Reader& m_reader;
};

// Used for the names in the closing message: "/out/board_Image.prdx" becomes "board_Image.prdx". A
// path without a slash comes back whole.
std::string WithoutFolder(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Makes the panel design on first use and returns its table. Finish reads the mere existence of
// m_panelCtx as "this is a panelised load", so a call here decides which ending is taken. Null
// means no context could be created; the warning for that is logged once, though later calls try
// again.
CLayerTable* CCam350Reader::PanelTable()
{
    if (!m_panelCtx) {
        m_panelCtx = CreateDesignCopyContext();
        if (!m_panelCtx) {
            if (!m_panelUnavailableMet) {
                m_panelUnavailableMet = true;
                AddLogLine("There is no design to make the CAM350 panel design from: its records are dropped.",
                           LOG_WARNING);
            }
            return nullptr;
        }
    }
    return &m_panelCtx->Table();
}

int CCam350Reader::ReadPanelImages()
{
    // Called for its effect: images found in the file make the load a panelised one, even without
    // a panel block before them.
    PanelTable();
    int r = SkipLine();
    if (r != kDone)
        return r;
    return ReadRecordList(Kw::ks_PE_IMAGE, Kw::ks_END_PE_IMAGES, 44, &CCam350Reader::ReadPanelImage);
}

// The image joins m_panelImages only at its end keyword, so a block that is cut off or has a bad
// field adds nothing. Records that are absent leave the defaults of C350Image.
int CCam350Reader::ReadPanelImage()
{
    C350Image image;
    int r = ReadInteger(image.number);
    if (r != kDone)
        return r;
    // The two corners may come in either order and are sorted. The fields 500 0 100 50 are scaled
    // by ReadSize to 100, 0, 20 and 10, giving the box 20, 0, 100, 10. If a field fails, the box
    // keeps its former value.
    auto readBox = [this](TRct<int>& box) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0, res;
        if ((res = ReadSize(x1)) != kDone || (res = ReadSize(y1)) != kDone || (res = ReadSize(x2)) != kDone ||
            (res = ReadSize(y2)) != kDone)
            return res;
        box = TRct<int>(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
        return static_cast<int>(kDone);
    };
    return ReadBlockRecords(43, [&](Kw id) -> RecordStep {
        switch (id) {
        case Kw::kIMAGELOC: return ReadPoint(image.at);
        case Kw::kIMAGEANGLE: return ReadAngle(image.angle);
        case Kw::kIMAGEMIRROR: return ReadFlag(image.mirror);
        case Kw::kIMAGEBBOX: return readBox(image.box);
        case Kw::kIMAGEBBOXOFFSET: return readBox(image.boxOffset);
        case Kw::ks_END_PE_IMAGE:
            m_panelImages.push_back(image);
            return EndBlockLine();
        default:
            return RecordStep::Other();
        }
    });
}

// Falls back step by step: a cancelled dialog gives the input's folder, a result that is an
// existing folder is taken, and otherwise the string passed into the dialog counts, unless it is
// empty.
std::string CCam350Reader::ChooseOutputFolder()
{
    const std::string input = FolderOfInput(m_path);
    ShowMessage(0 | 32, "Cam350 Import",
                "Image and Symbol data will be saved in separate files.\n\nPlease select folder to save image and "
                "symbol files.");
    std::string chosen;
    const std::optional<std::string> result = RunFileDialog("Select Image and Symbol File Save Folder", input, "", "",
                                                            "", kFileDialogAcceptFolder, &chosen);
    if (!result)
        return input;
    if (FolderExists(*result))
        return *result;
    return chosen.empty() ? input : chosen;
}

// Needs m_panelCtx, which Finish has checked. A step that fails returns false at once, and files
// written before it stay on disk.
bool CCam350Reader::FinishPanelised()
{
    const std::string title = SafeInputTitle(m_path);
    if (title.empty()) {
        ReportFailure("The CAM350 file name gives no name for the image and panel files, unable to load file.");
        return false;
    }
    // Asked once per load: the folder is this reader's alone.
    const std::string folder = ChooseOutputFolder();
    // Title "board" and folder "/out" give /out/board_Image.prdx and /out/board_Panel.prdx.
    const std::string imagePath = folder + "/" + title + "_Image.prdx";
    const std::string panelPath = folder + "/" + title + "_Panel.prdx";

    // 1. the board as the image file
    {
        CDesignFileContext image(&m_design);
        GetEnvironment().Design().DesignName = imagePath;
        // Saved before the analysis data is cleared below, so the image file still gets the
        // results and rules, and before the panel record that names this file is made.
        if (!SaveCam350Design(image, imagePath))
            return false;
        m_createdFiles.push_back(imagePath);
        AddLogLine("Created Image File: " + imagePath + "\n", LOG_INFORMATION);
    }
    // 2. the analysis results and the DRC rule set belong to the image only
    AnalysisSetup().ClearErrors();
    AnalysisSetup().RemoveAllPasses();
    ClearResults(AnalysisResults());
    // 3. symbols
    DeleteOldSymbolFiles(folder);
    // Must follow the removal of old symbol files; the other way round the new ones would go too.
    if (!WriteSymbolFiles(folder))
        return false;
    // 4. the panel design, undo off while it is built
    {
        const bool undo = UndoRecorder().SetUndoRecording(false);
        // Puts recording back at the end of the block, also when a failed save returns early.
        struct tagUNDOBACK {
            bool on;
            ~tagUNDOBACK() { UndoRecorder().SetUndoRecording(on); }
        } undoBack{undo};
        CDesignFileContext* panel = m_panelCtx.get();
        CLayerTable& table = panel->Table();
        const int width = m_panel.dimension.x, height = m_panel.dimension.y;
        // Without a border layer or an aperture list the panel merely lacks its outline; the load
        // goes on.
        if (CLayer* border = GetBorderLayer(table); border && table.GetApertureList()) {
            const int d = table.GetApertureList()->FindOrAddRound(2540, true);
            // The first corner is repeated at the end, so four draws between neighbours close the
            // rectangle; k = 3 draws from (0, 0) to (0, height).
            const TPt<int> corners[5] = {{0, height}, {width, height}, {width, 0}, {0, 0}, {0, height}};
            for (int k = 0; k < 4 && d >= 0; ++k)
                border->AddDraw(corners[k], corners[k + 1], d, 0, 0, 0, false);
        }
        // The panel record: the panel's size and the board's places, the image file as its image.
        if (!m_panelImages.empty()) {
            const CCam350PanelSource source(*this);
            CPanelData& record = SetPanelData(table, std::make_unique<CPanelData>(source, imagePath, &table));
            GenerateCam350LayerSets(record, PanelVents(), table);
        } else {
            // Without images no panel record is made for the vents to go into, so they are logged
            // as unconverted.
            LogUnconvertedVents();
        }
        PlaceSymbolInstances(table, folder);
        GetEnvironment().Design().DesignName = panelPath;
        const bool saved = SaveCam350Design(*panel, panelPath);
        // The environment's name belongs to the image design again, since that is what stays
        // loaded; done before the result is tested, so it also holds after a failed save.
        GetEnvironment().Design().DesignName = imagePath;
        if (!saved)
            return false;
        m_createdFiles.push_back(panelPath);
        AddLogLine("Created Panel File: " + panelPath + "\n", LOG_INFORMATION);
    }
    // 5. which one opens
    char text[2048];
    // A text beyond 2047 characters is cut, which affects this message only and not the paths used
    // for saving or opening.
    std::snprintf(text, sizeof text, "%s\n%s\n\n%s\n%s\n\n%s", "This is a panelized design, in addition to any necessary",
                  "symbol design files, Image and Panel design files were created:", WithoutFolder(imagePath).c_str(),
                  WithoutFolder(panelPath).c_str(),
                  "The Image file is being opened, would you rather have the Panel file opened?");
    const bool panelOpens = ShowMessage(4 | 48, "Confirm", text) == IdYes;
    const std::string& opened = panelOpens ? panelPath : imagePath;
    // The file that is not opened goes into the recent list, so the user can reach it later.
    AddToRecentFileList(panelOpens ? imagePath : panelPath);
    Cam350Opening().OpenAfterLoad(opened);
    AddLogLine("Open successful.", LOG_INFORMATION);
    return true;
}

}  // namespace cam350
