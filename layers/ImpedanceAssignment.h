// "Impedance Assignment" without the toolkit: for one copper layer of the stack-up page, one row
// per impedance definition saying whether it applies and which one or two layers are its
// reference planes. The rows work on copies; the page takes the result after OK.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "layers/StackupEditorData.h"

class CImpedanceAssignment {
public:
    struct tagASSIGNROW {
        CSUEImpRef ref;
        bool assigned = false;
        bool selected = false;
    };
    struct tagCOLUMN {
        const char* title;
        double fraction;  // of the list's client width
        bool rightAligned;
    };
    static constexpr int kColumns = 4;
    static const tagCOLUMN& Column(int column);
    // The list's name in its column width keys ("%s Col %d Width", columns 1-4).
    static constexpr const char* kListName = "Impedance Assignment";

    CImpedanceAssignment(int layer, const std::vector<CSUEImpDef*>& defs, const CSUEStackupData& row);

    // "Impedance Assignment for %s": the layer's name, "<Unknown>" for no valid layer.
    std::string Caption() const;
    std::vector<tagASSIGNROW>& Rows() { return m_rows; }
    const std::vector<tagASSIGNROW>& Rows() const { return m_rows; }
    std::string CellText(int row, int column) const;
    // The definition's summary shown as the row's tip ("" for a row out of range).
    std::string TipText(int row) const;

    // The sort of every opening in this run: column 0 ascending at first; the settings' values
    // when the dialog opens.
    static int& SortColumn();
    static int& SortDirection();
    void LoadSort();
    // Rows by the sort column's texts: empty texts last in both directions, natural order else.
    void Sort();
    void HeaderClick(int column);

    // The saved width of a column (1-based in the key), or `width` when none is kept.
    static int SavedColumnWidth(int column, int width);
    // The kept placement ("StackupEditorImpedanceAssignmentDialogPos"); false when none reads.
    static bool SavedPlacement(int& left, int& top, int& width, int& height);

    // A reference plane chosen for the selected rows (which: 1 or 2), as chosen.
    void SetReferenceLayer(int which, int layer);
    // The copper layers a reference plane may be (layer number, name).
    std::vector<std::pair<int, std::string>> ReferencePlaneChoices() const;
    // The pick list of those layers at a screen point, the row's plane marked; the choice goes to
    // every selected row (the clicked one among them). False when nothing was chosen.
    bool PickReferenceLayer(int row, int which, int screenX, int screenY);
    // A click on a cell of a row selected before it: columns 1 and 2 pick a plane.
    void OnCellClick(int row, int column, int screenX, int screenY);
    // "Set Reference Layer" on columns 1 and 2; below the last row (-1) it does nothing.
    void OnCellRightClick(int row, int column, int screenX, int screenY);
    // OK: keeps the placement and the column widths; the rows in their order are the result.
    void Ok(int left, int top, int width, int height, const std::vector<int>& columnWidths);

private:
    void SetDefaultReferenceLayers(tagASSIGNROW& row) const;

    int m_layer;
    const std::vector<CSUEImpDef*>& m_defs;
    std::vector<tagASSIGNROW> m_rows;
};
