// The pitch rule list edited in place (one row per rule, one cell per value) and the "Paste
// Pitch Table" dialog that edits a working copy of the site's rules with it, as models: what the
// cells show and how they are coloured, the sort, the in-place edit with its refusals, the header
// actions, and the dialog's add, delete, OK and Cancel. The views in app/ only show them.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stencil/PitchRules.h"

// The rule list control's model. It shows the rules of one thickness (0: every rule) of a list it
// does not own; rows are indexes into that list, refilled by FillRules.
class CPastePitchListCtrl {
public:
    static constexpr int kControl = 3381;
    static constexpr int kEditControl = 6;
    static constexpr int kColumnCount = 7;
    // Sent to the parent after a change made in the list.
    static constexpr int kRuleChanged = 1134;
    static constexpr std::array<const char*, kColumnCount> kTitles = {
        "Rule Number", "Thickness", "Pitch", "Minimum Aperture Width", "Maximum Aperture Width",
        "Nominal Paste Width", "Maximum Reduction"};
    // Percent of the client width each column starts with.
    static constexpr std::array<int, kColumnCount> kShares = {10, 10, 10, 20, 20, 14, 14};
    static constexpr const char* kNotPositive = "Rule values must be greater than 0.";
    static constexpr const char* kBadReduction = "Maximum reduction must be in the range 0 to 100 percent.";

    explicit CPastePitchListCtrl(PitchRuleList* rules = nullptr) : m_rules(rules) {}
    void SetRules(PitchRuleList* rules) { m_rules = rules; }

    // Column widths from "Pitch Table Col Width 1".."7" of the section, each defaulting to its
    // share of the client width; SaveColumnWidths writes them back.
    void SetupColumns(std::string_view section, int clientWidth);
    void SaveColumnWidths(std::string_view section) const;
    const std::array<int, kColumnCount>& ColumnWidths() const { return m_widths; }
    void SetColumnWidth(int column, int width);

    // The rules of the thickness (0: all), sorted; the row of rule index `select` selected.
    void FillRules(int thicknessFilter, int select = -1);
    int ThicknessFilter() const { return m_filter; }
    int RowCount() const { return int(m_rows.size()); }
    // The list index of a row's rule, -1 for a row that is not there.
    int RuleIndex(int row) const;
    int SelectedRow() const { return m_selected; }
    int SelectedRule() const { return RuleIndex(m_selected); }
    void Select(int row) { m_selected = row >= 0 && row < RowCount() ? row : -1; }
    std::string CellText(int row, int column) const;
    // Red: a length "Invalid", the widths out of order, a reduction outside 0..100.
    bool IsCellRed(int row, int column) const;

    // A header click: ascending, or reversed when the column was the last one sorted. The last
    // column and direction are shared by every pitch list of the run.
    void SortBy(int column);
    static int SortColumn();
    static bool SortAscending();

    // A click on a cell of columns 1 to 6 opens the edit box with the cell's text.
    bool BeginEdit(int row, int column);
    bool IsEditing() const { return m_editRow >= 0; }
    std::string editText;
    // The edit box lost the focus: the text is stored when it reads and is allowed, else the
    // warning and the old value stay. Returns whether the rule changed (and sends kRuleChanged).
    bool EndEdit();
    // Ends an open edit without storing / with storing; false when no edit was open.
    bool CancelEdit();
    bool CommitEdit();

    // A right click on a column header: "Nominal Paste Width" asks to reset the shown rules'
    // paste widths, "Maximum Reduction" asks for a percentage for them; other columns do nothing.
    void HeaderRightClick(int column);

    std::function<void()> onRuleChanged;

private:
    CPitchRule* RuleAt(int row) const;
    void Changed();

    PitchRuleList* m_rules;
    int m_filter = 0;
    std::vector<int> m_rows;
    int m_selected = -1;
    std::array<int, kColumnCount> m_widths{};
    int m_editRow = -1;
    int m_editColumn = -1;
    std::string m_oldText;
};

// OK's clean-up of a working rule list: the invalid rules, then the later duplicates, each after
// an OK/Cancel question naming how many; false when either question was cancelled (nothing
// removed then).
bool ConfirmPitchRuleCleanUp(PitchRuleList& working);

// A window's place and size as "Pitch Table Dlg Pos" keeps it.
struct PitchTablePlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};
// "%d %d %d %d"; nothing unless more than one number reads.
std::optional<PitchTablePlace> ParsePitchTablePlace(std::string_view text);
std::string FormatPitchTablePlace(const PitchTablePlace& place);

// Dialog 5557 "Paste Pitch Table" over a working copy of the owner's rules; the owner's list and
// the rule file change only on OK.
class CPastePitchTableDlg {
public:
    static constexpr int kTemplate = 5557;
    static constexpr int kAddRule = 3382;
    static constexpr int kDeleteRule = 3383;
    static constexpr const char* kSection = "Paste Layer Report";
    static constexpr const char* kPlaceKey = "Pitch Table Dlg Pos";
    static constexpr const char* kNoRuleSelected = "A rule must be selected.";

    // reportThickness: the paste report's stencil thickness the new-rule prompt starts with; 0
    // when the dialog has no parent window (12,700 then).
    CPastePitchTableDlg(PitchRuleList& owner, int reportThickness);

    // Columns from the settings at the list's client width, every rule shown; the stored place
    // when it has one.
    void OnInitDialog(int listClientWidth);
    const std::optional<PitchTablePlace>& StoredPlace() const { return m_storedPlace; }
    CPastePitchListCtrl& List() { return m_list; }
    const PitchRuleList& WorkingCopy() const { return m_working; }

    // "Add Rule...": asks the thickness; a new rule of it (when positive) is added and selected.
    void OnAddRule();
    // "Delete Rule": the selected rule out of the working copy; a warning without a selection.
    void OnDeleteRule();
    // True when the dialog ends with OK: an open edit is committed first (the dialog stays); the
    // invalid and duplicate rules are removed after the user agreed (Cancel keeps the dialog);
    // then the owner's list takes the copy, the rule file is written and the place and column
    // widths are stored.
    bool OnOK(const PitchTablePlace& place);
    // True when the dialog ends with Cancel (an open edit is only cancelled).
    bool OnCancel();

private:
    PitchRuleList& m_owner;
    PitchRuleList m_working;
    int m_reportThickness;
    CPastePitchListCtrl m_list;
    std::optional<PitchTablePlace> m_storedPlace;
};
