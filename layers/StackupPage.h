// The stack-up editor's "Stackup" page without the toolkit: a row per stack-up row of the working
// copy that carries a layer, nine columns (some hideable, order and widths kept), the in-place
// picks of function, material and colour, Dk and Df typed, impedance definitions assigned to
// copper rows, per-function row colours, and the drill-span marks. Changes go straight into the
// working copy.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/ScreenTypes.h"
#include "layers/ImpedanceAssignment.h"
#include "layers/StackupEditorData.h"
#include "layers/StackupEditorPages.h"

class CStackupEditorStackupPropPage;

// The "Impedance Assignment" window as the program shows it.
class IImpedanceAssignmentWindow {
public:
    virtual ~IImpedanceAssignmentWindow();
    // True for OK (the model's Ok has then run).
    virtual bool ShowImpedanceAssignment(CImpedanceAssignment& dialog) = 0;
};
void SetImpedanceAssignmentWindow(IImpedanceAssignmentWindow* window);
bool RunImpedanceAssignment(CImpedanceAssignment& dialog);

class CStackupPageListCtrl : public CBaseListCtrl {
public:
    enum {
        kLayerCol,
        kThicknessCol,
        kFunctionCol,
        kMaterialCol,
        kColorCol,
        kImpedanceCol,
        kDkCol,
        kDfCol,
        kDrillSpanCol,
        kStackupColumns
    };
    static const CStackupColumnTable& ColumnTable();
    // "BLACK" to "GRAY", then "<None>".
    static const std::vector<std::string>& ColorChoices();

    explicit CStackupPageListCtrl(CStackupEditorStackupPropPage& page);

    // The table column shown in a list column, -1 for none.
    int TableColumn(int listColumn) const;
    int ListColumn(int tableColumn) const { return columnIndexOf[static_cast<std::size_t>(tableColumn)]; }
    int VisibleColumnCount() const;
    CSUEStackupData* Row(int row) const { return static_cast<CSUEStackupData*>(RowData(row)); }
    int RowIcon(int row) const;


    bool showDfDkOnConductors = true;
    std::array<bool, kStackupColumns> hiddenColumns{};
    std::array<int, kStackupColumns> columnOrder{};
    std::array<int, kStackupColumns> columnWidths{};
    std::array<int, kStackupColumns> columnIndexOf{};

protected:
    void SyncRow(int row) override;
    int GetStretchColumn() const override;
    void OnChoiceListDone() override;
    void OnCellClick(int row, int column) override;
    void OnCellRightClick(int row, int column, int screenX, int screenY) override;
    void OnCellEditDone(const std::string& text) override;

private:
    void PickLayerFunction(int row, int listColumn);
    void PickMaterial(int row, int listColumn);
    void PickStackupColor(int row, int listColumn);
    void SetCell(int row, int tableColumn, std::string text);

    CStackupEditorStackupPropPage& m_page;
};

class CStackupEditorStackupPropPage : public CStackupEditorBasePropPage {
public:
    explicit CStackupEditorStackupPropPage(CStackupEditorOwner& owner);

    std::string GetPageTitle() const override { return "Stackup"; }
    // Opens the page on a list `clientWidth` wide.
    void OnInitDialog(int clientWidth, int clientHeight);
    bool CommitPage() override;

    CStackupPageListCtrl& ListCtrl() { return m_list; }
    const std::vector<CSUEStackupData*>& StackupRows() const { return m_rows; }
    const DrillLanes& Lanes() const { return m_lanes; }

    void FillStackupRows();
    void RebuildStackupColumns();
    void ToggleStackupColumn(int tableColumn);
    void LoadStackupColumnSettings();
    void SaveStackupColumnSettings();
    // The header's menu ("Options", "Column Display") at a screen point inside the header.
    void HeaderMenu(int screenX, int screenY);
    void SetShowDfDkOnConductors(bool show);

    void RefreshImpedanceColumn(bool rebuild);
    void RemoveDefinitionReferences(const CSUEImpDef& def);

    // "<New>": the prompt, the name added to the materials list and, unless the run's answer
    // stands, the question whether to save it. False when nothing was given.
    bool AddMaterialType(std::string& text);
    // The colour of the row's function in the line (or text) table, chosen beside `anchor`.
    void SetFunctionColor(int row, bool textColor, const CRect& anchor);
    // The assignment window for a copper row; after OK every selected row takes its references.
    void AssignImpedance(int row);

    // The marks of the Drill Span cell: one per lane covering the row, by lane.
    std::vector<CRect> DrillSpanMarks(const CSUEStackupData& row, const CRect& cell) const;

    // Redrawn by the view after a colour change.
    int ColorGeneration() const { return m_colorGeneration; }

private:
    CStackupPageListCtrl m_list;
    std::vector<CSUEStackupData*> m_rows;
    DrillLanes m_lanes;
    int m_colorGeneration = 0;
};

// The run's answer to "The materials list has been modified, save changes?" (ticked: not asked
// again).
struct tagMATERIALSAVEANSWER {
    bool ticked = false;
    int answer = 0;
};
tagMATERIALSAVEANSWER& MaterialSaveAnswer();
