// The "Robber Bars" page of the advanced panel set-up: whether the current panel layer set gets
// robber bars, their width, the panel edges that get one and their clearances, with defaults in
// the settings. Unlike the venting page it redraws the preview at once after each change.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "panel/PanelSetupDlg.h"
#include "panel/TabDialog.h"

class CPanelRobberBarPage final : public CTabDialog {
public:
    static constexpr const char* kSection = "Advanced Panel";
    enum Edit : int { kWidth = 0, kClearance, kDataClearance, kNcClearance, kVScoreClearance, kEditCount };
    enum Box : int { kAddBar = 0, kLeft, kRight, kTop, kBottom, kBoxCount };

    // The drop list again; the edits and boxes from the current set, else from the settings.
    void UpdatePage() override;
    // Shown or hidden, the preview is drawn again.
    void OnShowPage(bool shown) override;
    int GetPageKind() const override { return kPageKindRobberBars; }

    // Edit texts and box states as the page shows them.
    std::array<std::string, kEditCount> Edits;
    std::array<bool, kBoxCount> Boxes{};
    CPageList LayerSets;

    // The edit left: a negative length is refused with its warning and the old value shown.
    // True when accepted.
    bool CommitEdit(Edit edit);
    // The box's state into its field, then a redraw.
    void ClickBox(Box box, bool checked);
    void SelectLayerSetRow(int row);
    void DefineLayerSets();
    void SaveDefaults() const;

    void LoadDefaults();

    // The warning of each edit's refusal.
    static const char* RefusalText(Edit edit);
    // The settings entry of each edit, its default, and the "RB Edges" bits of the boxes.
    static const char* SettingsEntry(Edit edit);
    static int SettingsDefault(Edit edit);
    static constexpr const char* kEdgesEntry = "RB Edges";
    static constexpr int kEdgesDefault = 15;
};
