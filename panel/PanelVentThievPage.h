// The "Venting && Thieving" page of the advanced panel set-up: the current panel layer set's
// active pattern kind and every field of its patterns in a two-column tree, its clearances and
// negative-plane clearance, pattern files and defaults in the settings. Changes mark the preview
// out of date; "Regen Preview" draws it again.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "panel/PanelSetupDlg.h"
#include "panel/TabDialog.h"

class CPanelLyrSet;

class CPanelVentThievPage final : public CTabDialog {
public:
    static constexpr const char* kSection = "Advanced Panel";
    static constexpr const char* kPatternFiles = "Venting/Thieving Pattern Files";

    // Tree items in order; the kinds are radio items, "Stagger" and the lines check boxes.
    enum Item : int {
        kDot = 0, kDotShape, kDotSize, kDotMeasure, kDotColumns, kDotRows, kDotStagger, kDotRow1, kDotRow2, kDotInvert,
        kHatch = 10, kLine1, kLine1Size, kLine1Spacing, kLine1Angle, kLine2, kLine2Size, kLine2Spacing, kLine2Angle,
        kLine3, kLine3Size, kLine3Spacing, kLine3Angle, kHatchBorder, kHatchInvert,
        kStarBurst = 25, kStarSpokes, kStarWidth, kStarAngle, kStarInvert,
        kSolid = 30, kNone = 31, kItemCount = 32,
    };
    struct tagTreeItem {
        const char* text;
        int parent;  // -1 a top-level item
    };
    static const tagTreeItem& TreeItem(int item);

    // What a click in the value column opens.
    enum class EditKind { None, Text, Choice };
    struct tagEditStart {
        EditKind kind = EditKind::None;
        std::vector<std::string> choices;
        int selected = -1;
    };

    // The clearance edits and the negative-plane edit.
    enum Edit : int { kEdgeClearance = 0, kDataClearance, kNcClearance, kVScoreClearance, kNegPlane, kEditCount };

    CPanelVentThievPage();

    void UpdatePage() override;
    // Shown: the edge label follows the working copy's border, and the preview is out of date.
    void OnShowPage(bool shown) override;
    int GetPageKind() const override { return kPageKindVentThiev; }

    // The tree's cells and states.
    const std::string& Cell(int item) const { return m_cells[static_cast<std::size_t>(item)]; }
    bool Checked(int item) const { return m_checked[static_cast<std::size_t>(item)]; }
    bool Expanded(int item) const { return m_expanded[static_cast<std::size_t>(item)]; }

    // A click on an item's state picture (kinds, "Stagger", the lines).
    void ClickState(int item);
    // A click in the value column: what opens there.
    tagEditStart BeginEdit(int item) const;
    // The typed text applied by the item's rule; false (field and cell kept) when refused.
    bool CommitText(int item, const std::string& text);
    // The choice list's line applied.
    void CommitChoice(int item, int index);

    std::array<std::string, kEditCount> Edits;
    bool NegPlaneChecked = false;
    bool NegPlaneEnabled = false;
    bool TreeEnabled = false;
    bool LoadEnabled = false;
    bool SaveEnabled = false;
    bool RegenEnabled = false;
    std::string EdgeLabel = "Panel edge:";
    CPageList LayerSets;

    // Clearance edits on leaving them; false when refused (the old value shown again).
    bool CommitEdit(Edit edit);
    void ClickNegPlane(bool checked);
    void SelectLayerSetRow(int row);
    void DefineLayerSets();
    void RegenPreview();
    // The file tried as each kind in turn; the first that reads it becomes the set's active one.
    bool LoadPattern();
    bool SavePattern();
    void SaveDefaults() const;
    void LoadDefaults();

    static const char* RefusalText(Edit edit);

private:
    CPanelLyrSet* Set() const;
    void RefreshTree();
    void MarkOutOfDate();
    void MakeActive(int kind);
    void SetKindStates(int activeItem);

    std::array<std::string, kItemCount> m_cells;
    std::array<bool, kItemCount> m_checked{};
    std::array<bool, kItemCount> m_expanded{};
    std::string m_loadFolder;
    std::string m_saveFolder;
    bool m_shown = false;
};
