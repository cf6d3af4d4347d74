// Setup > Layers: the rows of the layer table's slots, edited in place while the table keeps its
// backup. Rows are cut and pasted within the slots counted at open; OK commits the edit after the
// questions about cut layers and parts, Cancel restores every record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLayer;
class CLayerTable;

class CLayerSetupModel {
public:
    // Begins the layer edit (out of memory throws).
    explicit CLayerSetupModel(CLayerTable& design);
    CLayerSetupModel(const CLayerSetupModel&) = delete;
    CLayerSetupModel& operator=(const CLayerSetupModel&) = delete;
    // Frees a remaining cut buffer without touching item storage; an edit neither committed nor
    // cancelled is cancelled.
    ~CLayerSetupModel();

    int RowCount() const { return m_count; }
    CLayer* RowLayer(int row) const;
    // "<empty>" or "<unnamed>" for a layer without a name.
    std::string NameText(int row) const;
    std::string TypeText(int row) const;
    bool IsVisible(int row) const;
    // The type icon's index in the small image list: 1 + type, the unused-layer icon last (21).
    int TypeIcon(int row) const;

    // The clicked row's state inverted, on every selected row when the clicked one is among
    // several selected, else on the clicked row.
    void ToggleVisibility(const std::vector<int>& selected, int clicked);
    // The editor's text: empty for "<empty>" and "<unnamed>".
    std::string NameForEditing(int row) const;
    void SetName(int row, const std::string& text);
    // Types Top to Other (0-19). False when a layer refused (with the warning); rows changed before
    // it keep their type.
    bool ChangeType(const std::vector<int>& selected, int clicked, int type);
    void SetColour(const std::vector<int>& selected, int clicked, bool flash, uint32_t colour);
    // "Edit G04 Comments - Layer %d".
    std::string CommentsTitle(int row) const;
    void SetComments(int row, const std::vector<std::string>& lines);
    // "Comments...": the line-list editor on a copy of the one selected layer's lines, stored after
    // its Save. False with the note when not exactly one row is selected, or when nothing was saved.
    bool EditComments(const std::vector<int>& selected);

    // False with the note or warning when nothing was cut; selected rows in any order.
    bool Cut(std::vector<int> selected);
    // At the selected row, or (below) the row after it; false when nothing was pasted.
    bool Paste(const std::vector<int>& selected, bool below);
    bool CutPending() const { return !m_cut.empty(); }
    bool PasteAboveEnabled() const { return CutPending(); }
    bool PasteBelowEnabled(const std::vector<int>& selected) const;
    // The row to select after a cut or paste.
    int FocusRow() const { return m_focusRow; }

    // False while the dialog stays open (a warning, No or Cancel to a question).
    bool Ok();
    void Cancel();

private:
    bool Selects(const std::vector<int>& selected, int clicked) const;
    bool CutWarning(bool externalNet, bool holeChart) const;
    void FreeCut();
    // A layer become NC takes the tool table chosen in "Select Tool Table" (when there are any).
    void AskToolTable(CLayer& layer, int type);

    CLayerTable& m_design;
    bool m_cutDiscarded = false;
    bool m_cutHasExternalNet = false;
    bool m_cutHasHoleChartLayer = false;
    uint32_t m_openIds[6] = {};
    int m_count = 0;
    std::vector<std::unique_ptr<CLayer>> m_cut;
    std::vector<uint32_t> m_discardedIds;
    int m_focusRow = 0;
    bool m_done = false;
};

// The hole-chart and External Net warnings of a cut.
extern const char* const kLayerSetupExternalNetWarning;
extern const char* const kLayerSetupHoleChartWarning;

// Command "SetupLayers" (2230): the dialog through the window, Cancel without one; after OK the
// layer bar, the colour bar and the view follow. True when OK went through.
bool RunLayerSetup(CLayerTable& design);
