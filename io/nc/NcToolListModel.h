// The report lists of the NC tool setup pages: one row per tool of the working table, cells
// edited in place as begin / commit / cancel, sorting by a column, and the stored column layout.
// The "Design Data" list edits the design settings of the tools.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Units.h"  // LeadingNumber, which the list's callers read typed cells with

class CApertureList;
class CNCTool;
class CNCToolTable;

// One column of a stored layout: its position in the column order and its width.
struct tagNCLISTCOLUMN {
    int position = 0;
    int width = 0;
};

// "%d %d " pairs, blanks or commas between numbers: at most `columns` pairs, more are ignored;
// an odd count or a word that is no number gives no layout (the default one).
std::vector<tagNCLISTCOLUMN> ParseColumnLayout(std::string_view text, int columns);
std::string FormatColumnLayout(const std::vector<tagNCLISTCOLUMN>& layout);

class CNCToolListModel {
public:
    enum class Editor { None, EditBox, ListBox, Color };

    virtual ~CNCToolListModel();

    // Stores both tables, fills the rows and sorts by column 0.
    void AttachTables(CNCToolTable* working, CNCToolTable* design);
    CNCToolTable* WorkingTable() const { return m_working; }
    CNCToolTable* DesignTable() const { return m_design; }

    virtual int ColumnCount() const = 0;
    virtual const char* Heading(int column) const = 0;
    virtual bool RightAligned(int column) const = 0;
    virtual std::string CellText(const CNCTool& tool, int column) const = 0;
    // The settings entry of the column layout (section "Settings").
    virtual const char* LayoutEntry() const = 0;

    const std::vector<CNCTool*>& Rows() const { return m_rows; }
    int RowOf(const CNCTool* tool) const;
    // Rows in table order.
    void FillRows();
    // Removes the row and gives its tool; `nextRow` the row to select then (-1 when none is left).
    CNCTool* RemoveRow(int row, int* nextRow);

    // --- the open editor: begin, then set its text or choice, then commit or cancel
    virtual Editor BeginEdit(int row, int column) = 0;
    Editor OpenEditor() const { return m_editor; }
    CNCTool* EditTool() const { return m_editTool; }
    int EditColumn() const { return m_editColumn; }
    const std::string& EditText() const { return m_editText; }
    void SetEditText(std::string text) { m_editText = std::move(text); }
    const std::vector<std::string>& Choices() const { return m_choices; }
    int Choice() const { return m_choice; }
    void SetChoice(int index) { m_choice = index; }
    // Enter and Esc: true when an editor was open.
    bool CommitEdit();
    bool CancelEdit();

    // --- sorting
    // A click on a heading: the same column again toggles descending.
    void SortBy(int column);
    void ResetSort();
    int SortColumn() const { return m_sortColumn; }
    bool SortDescending() const { return m_sortDescending; }
    // Negative, zero or positive by the sort column, negated when descending.
    int CompareTools(const CNCTool& a, const CNCTool& b) const;

protected:
    virtual int CompareByColumn(const CNCTool& a, const CNCTool& b, int column) const = 0;
    virtual void ApplyText(CNCTool* tool, const std::string& text) = 0;
    virtual void ApplyChoice(CNCTool* tool, int choice) = 0;
    void OpenEditBox(std::string text);
    void OpenListBox(std::vector<std::string> choices, int selected);
    void Close();
    void Sort();

    CNCToolTable* m_working = nullptr;
    CNCToolTable* m_design = nullptr;
    std::vector<CNCTool*> m_rows;
    Editor m_editor = Editor::None;
    CNCTool* m_editTool = nullptr;
    int m_editColumn = -1;
    bool m_editCancelled = false;
    std::string m_editText;
    std::vector<std::string> m_choices;
    int m_choice = -1;
    int m_sortColumn = 0;
    bool m_sortDescending = false;
};

// Moves the tool to export order `order` (a larger one is first limited to the tool count): the
// tools between make room. False when the order stays.
bool MoveExportOrder(CNCToolTable& table, CNCTool& tool, int order);

class CNCToolDesignListModel final : public CNCToolListModel {
public:
    enum Column {
        kNumber,
        kSize,
        kType,
        kUsage,
        kQty,
        kLegend,
        kMaskSize,
        kPilot,
        kExportOrder,
        kColor,
        kPattern,
        kFhs,
        kTolPlus,
        kTolMinus,
        kColumns
    };
    // What a right click on a heading offers.
    enum class HeadingMenu { Beep, Restore, OrderByAndRestore, SetAllAndRestore };

    // `apertures` is the design's list the pattern entries come from and "<Load from file...>"
    // loads into (NcPatternLibrary.h); may be null.
    explicit CNCToolDesignListModel(CApertureList* apertures = nullptr) : m_apertures(apertures) {}

    int ColumnCount() const override { return kColumns; }
    const char* Heading(int column) const override;
    bool RightAligned(int column) const override;
    std::string CellText(const CNCTool& tool, int column) const override;
    const char* LayoutEntry() const override { return "NCToolSetupDesign Columns"; }

    // A click on a cell. A refusal shows its message; Type in a single-type table also wants the
    // beep (`Beeped`).
    Editor BeginEdit(int row, int column) override;
    bool Beeped() const { return m_beeped; }
    // "Set All Tools" on the column: the editor without a tool.
    Editor BeginSetAll(int column);
    // The colour popup's choice for the open Color editor (one tool or all); a colour equal to the
    // background colour is set after the warning.
    void ApplyColor(int colorIndex);

    // Ends any editor (applying it) and says what the heading menu offers.
    HeadingMenu MenuFor(int column);
    void OrderBy(int key);  // CNCToolTable::OrderKey
    // "Restore Original Values" of the column, from the design table.
    void Restore(int column);

    // The pattern list's entries that name another tool's pattern: the tool.
    const CNCTool* PatternEntryTool(int choice) const;

protected:
    int CompareByColumn(const CNCTool& a, const CNCTool& b, int column) const override;
    void ApplyText(CNCTool* tool, const std::string& text) override;
    void ApplyChoice(CNCTool* tool, int choice) override;

private:
    std::vector<std::string> PilotChoices(const CNCTool* tool, int& selected) const;
    std::vector<std::string> PatternChoices(const CNCTool& tool, int& selected);
    void ApplyType(CNCTool* tool, int type);
    void ApplyPattern(CNCTool& tool, int choice);

    CApertureList* m_apertures;
    std::vector<const CNCTool*> m_patternTools;  // per pattern entry: the tool it copies, or null
    bool m_beeped = false;
};

// The "Export Data" list: the settings the NC writers use. Dwell and T-Type belong to the
// Sieb & Meyer dialects and show "N/A" in the others.
class CNCToolExportListModel final : public CNCToolListModel {
public:
    enum Column {
        kNumber,
        kSize,
        kPlunge,
        kRetract,
        kFeed,
        kRpm,
        kDepthOffset,
        kMaxHits,
        kLinkTool,
        kDwell,
        kTType,
        kColumns
    };
    enum class HeadingMenu { None, Beep, Restore, SetAllAndRestore };

    int ColumnCount() const override { return kColumns; }
    const char* Heading(int column) const override;
    bool RightAligned(int column) const override { return column == kSize || column == kDepthOffset; }
    std::string CellText(const CNCTool& tool, int column) const override;
    const char* LayoutEntry() const override { return "NCToolSetupExport Columns"; }

    Editor BeginEdit(int row, int column) override;
    bool Beeped() const { return m_beeped; }
    Editor BeginSetAll(int column);
    HeadingMenu MenuFor(int column);
    void Restore(int column);

protected:
    int CompareByColumn(const CNCTool& a, const CNCTool& b, int column) const override;
    void ApplyText(CNCTool* tool, const std::string& text) override;
    void ApplyChoice(CNCTool*, int) override {}

private:
    std::string m_openedText;  // the text the editor opened with
    bool m_beeped = false;
};

// The "Compensation Index Table" list: indexes 1 to 99 with their compensation values.
class CNCCompIdxListModel {
public:
    enum Column { kIndex, kValue, kColumns };

    void AttachTables(CNCToolTable* working, CNCToolTable* design);
    static const char* Heading(int column);
    static const char* LayoutEntry() { return "NCToolSetupCompIdx Columns"; }
    // The indexes in row order.
    const std::vector<int>& Rows() const { return m_rows; }
    std::string CellText(int index, int column) const;

    // A click on a value cell opens the edit box with the cell's text; any other does nothing.
    bool BeginEdit(int row, int column);
    bool Editing() const { return m_editIndex > 0; }
    int EditIndex() const { return m_editIndex; }
    const std::string& EditText() const { return m_editText; }
    void SetEditText(std::string text) { m_editText = std::move(text); }
    bool CommitEdit();
    bool CancelEdit();

    // Ends an edit; true when the column offers the menu (else the click beeps).
    bool MenuFor(int column);
    void SetDefaults();
    void ClearTable();
    void Restore();

    void SortBy(int column);
    int SortColumn() const { return m_sortColumn; }
    bool SortDescending() const { return m_sortDescending; }

private:
    void Sort();

    CNCToolTable* m_working = nullptr;
    CNCToolTable* m_design = nullptr;
    std::vector<int> m_rows;
    int m_editIndex = 0;
    std::string m_editText;
    int m_sortColumn = 0;
    bool m_sortDescending = false;
};
