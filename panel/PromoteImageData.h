// Promoting image data to the panel: the data of the image layers mapped to chosen panel layers
// copied as items onto those layers once per placed copy, the image then no longer showing them;
// copying one image layer onto any panel layer with the mapping kept. The "Promote Image Data to
// Panel" dialog's behaviour, and the services the macro keywords call (no window needed).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CLayerTable;
class CPanelData;
class CPanelImage;

inline constexpr const char* kPromoteNotPanel = "The design must be a panel to utilize this command.";

// Row states of both lists.
enum PromoteRowState : int { kRowUnchecked = 2, kRowChecked = 3, kRowUnavailable = 4 };

class CPromoteImageDataDlg {
public:
    struct ImageRow {
        CPanelImage* image = nullptr;  // into the working copy
        std::string text;
        int state = kRowUnchecked;
    };
    struct LayerRow {
        int layer = -1;
        std::string text;  // "L%d:%s"
        std::string typeName;
        int state = kRowUnavailable;
    };

    // One image row per image of the working copy (hidden ones too), one layer row per layer of
    // the design in use; every layer starts unavailable.
    CPromoteImageDataDlg(CPanelData& working, CLayerTable& design);

    const std::vector<ImageRow>& ImageRows() const { return m_images; }
    const std::vector<LayerRow>& LayerRows() const { return m_layers; }
    // "Select All" or "Unselect All".
    const char* SelectAllText() const { return m_selectAll ? "Select All" : "Unselect All"; }

    // A click on a row's state icon; rows out of range do nothing.
    void ClickImage(int row);
    void ClickLayer(int row);
    void ClickSelectAll();
    // Some checked image maps an image layer to the panel layer.
    bool IsLayerMapped(int layer) const;

    // The checked images and layers in row order become the chosen ones.
    void OnOK();
    const std::vector<CPanelImage*>& ChosenImages() const { return m_chosenImages; }
    const std::vector<int>& ChosenLayers() const { return m_chosenLayers; }

    // "PromoteImageDataDlgPos" (left, top, width, height) and the layer list's two column widths
    // ("PromoteImageDataLayerList Columns") of section "Settings"; OK stores them, Cancel does not.
    static std::optional<std::array<int, 4>> StoredRect();
    static std::vector<int> StoredLayerColumnWidths();
    static void StorePlacement(const std::array<int, 4>& rect, int width0, int width1);

private:
    void UpdateLayerStates();
    void UpdateSelectAllText();

    CPanelData& m_working;
    CLayerTable& m_design;
    std::vector<ImageRow> m_images;
    std::vector<LayerRow> m_layers;
    bool m_selectAll = true;
    std::vector<CPanelImage*> m_chosenImages;
    std::vector<int> m_chosenLayers;
};

// A working copy of the design's advanced panel record; null when it has none.
std::unique_ptr<CPanelData> MakePanelWorkingCopy(CLayerTable& design);
// The first image of the record whose file title is the name, without regard to case.
CPanelImage* FindImageByTitle(CPanelData& panel, const std::string& name);

// The panel layer of the image promoted in every panel block of the image's file; nothing when
// the image maps no image layer to it. A block that fails does not stop the others.
void PromoteImageLayer(CLayerTable& design, const CPanelImage& image, int layer);
// The dialog's choice promoted, each chosen layer of each chosen image in order. The caller holds
// the undo frame.
void PromoteChosenImageData(CLayerTable& design, const CPromoteImageDataDlg& dialog);

// The PROMOTEIMAGELAYERS record: an image by its file title and panel layers (0-based; none:
// every layer).
struct tagPROMOTEIMAGELAYERS {
    std::string imageName;
    std::vector<int> layers;

    void Reset();
    // -1 empties the list; any other number is appended.
    void AddLayer(int layer);
    // Every layer of the type in layer order (the work layer left out).
    void AddLayersOfType(const CLayerTable& design, int type);
};
// True when at least one layer was promoted; no undo frame of its own.
bool RunPromoteImageLayers(CLayerTable& design, const tagPROMOTEIMAGELAYERS& record);

// The COPYINSTANCELAYER record: one image layer, named by the panel layer it is mapped to or by
// its number in the image file, copied onto a destination layer.
struct tagCOPYINSTANCELAYER {
    std::string imageName;
    std::string error;
    int destination = -1;
    int source = -1;
    bool sourceIsPanel = true;
    int spare = -1;

    void Reset();
    // False, with "Source layer already set to panel layer %d" (or image), once a source is set.
    bool SetPanelLayer(int layer);
    bool SetImageLayer(int layer);
    // The first failing check sets the error text.
    bool Validate(CLayerTable& design);
};
bool RunCopyInstanceLayer(CLayerTable& design, tagCOPYINSTANCELAYER& record);
bool CopyImageLayerData(CLayerTable& design, const CPanelImage& image, const tagCOPYINSTANCELAYER& record);
