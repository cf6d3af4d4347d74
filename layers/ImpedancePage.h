// The stack-up editor's "Impedance" page without the toolkit: a row per impedance definition of
// the working copy, edited in place (transmission, structure, impedance, lengths, comment), sorted
// by a header click, the three lengths shown in one unit, definitions added, deleted, loaded from
// and saved to a definitions file. Renames and deletes reach the "Stackup" page's references.
#pragma once

#include <string>
#include <vector>

#include "layers/StackupEditorData.h"
#include "layers/StackupEditorPages.h"

class CStackupEditorImpedancePropPage;

class CImpedancePageListCtrl : public CBaseListCtrl {
public:
    enum {
        kNameCol,
        kTransmissionCol,
        kStructureCol,
        kImpedanceCol,
        kLineWidthCol,
        kDiffPairCol,
        kCoplanarCol,
        kCommentCol,
        kImpedanceColumns
    };
    static const CStackupColumnTable& ColumnTable();

    explicit CImpedancePageListCtrl(CStackupEditorImpedancePropPage& page);
    CSUEImpDef* Def(int row) const { return static_cast<CSUEImpDef*>(RowData(row)); }

protected:
    void SyncRow(int row) override;
    int GetStretchColumn() const override { return kCommentCol; }
    void OnChoiceListDone() override;
    void OnCellClick(int row, int column) override;
    void OnCellRightClick(int row, int column, int screenX, int screenY) override;
    void OnCellEditDone(const std::string& text) override;

private:
    void PickTransmissionType(int row);
    void PickStructure(int row);

    CStackupEditorImpedancePropPage& m_page;
};

class CStackupEditorImpedancePropPage : public CStackupEditorBasePropPage {
public:
    static constexpr const char* kDefinitionFileKey = "Impedance Definition File";
    static constexpr const char* kDefinitionFileName = "ImpedanceDefinitions.txt";

    explicit CStackupEditorImpedancePropPage(CStackupEditorOwner& owner);

    std::string GetPageTitle() const override { return "Impedance"; }
    void OnInitDialog(int clientWidth, int clientHeight);
    // Asks about definitions no layer uses; false keeps the editor open.
    bool CommitPage() override;

    CImpedancePageListCtrl& ListCtrl() { return m_list; }
    std::vector<CSUEImpDef*>& Definitions() { return EditorData().impDefs; }
    int LengthUnit() const { return m_lengthUnit; }

    // The sort of every opening in this run (column 0 ascending at first).
    static int& SortColumn();
    static int& SortDirection();

    void FillDefinitions(bool sort);
    void StoreDefinitionOrder();
    void OnDefinitionChanged(int row);
    void HeaderClick(int column);
    // A right click on the header over `column`: the unit menu on the three length columns.
    void HeaderRightClick(int column, int screenX, int screenY);
    void ShowLengthUnitMenu(int screenX, int screenY);
    void SetLengthUnit(int column, int unit);
    void EditImpedanceValue(int row);
    void SelectDefinitionRow(const CSUEImpDef* def);

    void OnAdd();
    void OnDelete();
    void OnLoad();
    void OnSave();

    // The first selected row after a fill or sort, for the view to scroll to.
    int ScrollRow() const { return m_list.FirstSelectedRow(); }

private:
    CStackupEditorData& EditorData() { return Owner().EditorData(); }
    void SortDefinitionRows();
    void SetLengthTitles();
    std::vector<CSUEStackupData*> StackupRows();

    CImpedancePageListCtrl m_list;
    int m_lengthUnit = SUE_MM;
};

// Rows by the sort column's texts: empty texts last in both directions; names, types and
// impedance in natural order, lengths by their numbers, comments byte by byte.
int CompareDefinitionTexts(int column, const std::string& a, const std::string& b, bool descending);
