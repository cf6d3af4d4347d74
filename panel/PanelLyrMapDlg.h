// "Image Layer Map": which layer of a panel image's file goes onto which panel layer, on a copy of
// the image's layer map that OK writes back. The panel layers stand in a tree, each with its
// mapped image layer as its only child; the unmapped image layers stand in a list. Drops follow
// the type rule; the working types it changes reach the design only when the set-up commits them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/PanelBlock.h"

class CLayerTable;
class CPanelLyrTypeTable;

// A panel layer of the tree and the image layer mapped onto it (-1 none).
struct tagMapTreeRow {
    int panelLayer = -1;
    int panelType = 0;
    std::string text;  // "%d %s [%s]": number + 1, name, working type
    int imageLayer = -1;
    int imageType = 0;
    std::string childText;  // "%d %s [%s]": number + 1, name, type
};

// An unmapped image layer of the list.
struct tagMapListRow {
    int imageLayer = -1;
    int type = 0;
    std::string name;      // "%d %s"
    std::string typeName;  // column "Type"
};

class CPanelLyrMapDlg {
public:
    // A copy of the map; the panel's layer types loaded (not forced); "Show unused panel layers"
    // from the settings.
    CPanelLyrMapDlg(CImageLyrMap& map, CLayerTable* panel);

    // The tree and the list filled, the Flip button set.
    void OnInitDialog();
    const std::vector<tagMapTreeRow>& Tree() const { return m_tree; }
    const std::vector<tagMapListRow>& List() const { return m_list; }
    const CImageLyrMap& WorkingMap() const { return m_working; }
    int WorkingType(int panelLayer) const;

    // An image layer of the list dropped on a panel layer: true when mapped (the panel layer's
    // old image layer back in the list); refused or cancelled, it stays in the list.
    bool DropFromList(int imageLayer, int panelLayer);
    // A mapped image layer dragged onto another panel layer; refused, it goes back to the list.
    bool DropInTree(int imageLayer, int panelLayer);
    // A mapped image layer dragged onto the list.
    void DropOnList(int imageLayer);

    void ClickFlip();
    bool FlipEnabled() const { return m_flipEnabled; }
    const char* FlipText() const { return m_flipped && m_flipEnabled ? "Unflip" : "Flip"; }
    void ClickMapByType();
    // Renames the panel layers after their mapped image layers, as one undo step, after the
    // warning unless it was switched off for the run or shift is down.
    void ClickCopyNames(bool shiftDown = false);
    void ClickShowUnused(bool show);
    bool ShowUnused() const { return m_showUnused; }

    // The tree into the caller's map and the settings stored; the window's rectangle with it.
    void OnOK(const std::optional<std::array<int, 4>>& rect = std::nullopt);

    // "PanelLayreMappingDialogPos" of section "Settings" (left, top, width, height).
    static std::optional<std::array<int, 4>> StoredRect();

private:
    // Which type the drop leaves on the panel layer: false when refused.
    bool TypeRule(int imageLayer, int panelLayer);
    void SyncToMap();
    void FillTree();
    void FillList();
    void UpdateFlip();
    void BackToList(int imageLayer);

    CImageLyrMap& m_map;
    CLayerTable* m_panel;
    CImageLyrMap m_working;
    // By panel layer number: the mapped image layer, -1 none.
    std::vector<int> m_mapped;
    std::vector<int> m_unmapped;  // image layer numbers, ascending
    std::vector<tagMapTreeRow> m_tree;
    std::vector<tagMapListRow> m_list;
    bool m_showUnused = true;
    bool m_flipEnabled = false;
    bool m_flipped = false;
};

// The window's side of the mapping; without one (headless) the mapping counts as cancelled.
class IImageLayerMapWindow {
public:
    virtual ~IImageLayerMapWindow();
    // True for OK (the model's OnOK has run).
    virtual bool ShowImageLayerMap(CPanelLyrMapDlg& dialog) = 0;
};
void SetImageLayerMapWindow(IImageLayerMapWindow* window);

// The dialog on the map of the panel design: true for OK, the map then holds the result (nothing
// applied to the design).
bool RunImageLayerMapDialog(CImageLyrMap& map, CLayerTable* panel);
