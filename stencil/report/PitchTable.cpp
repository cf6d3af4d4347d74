#include "stencil/report/PitchTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/StencilSteps.h"
#include "platform/UiPort.h"

namespace {

struct PitchSort {
    int Column = -1;
    bool Ascending = true;
};

// One sort for every pitch list of the run.
PitchSort& LastPitchSort()
{
    static CSessionValue<PitchSort> v(SessionTier::Domain, "stencilgen.pitchListSort");
    return *v;
}

std::string WidthKey(int column) { return "Pitch Table Col Width " + std::to_string(column + 1); }

int* PitchLengthField(CPitchRule& rule, int column)
{
    switch (column) {
    case 1:
        return &rule.Thickness;
    case 2:
        return &rule.Pitch;
    case 3:
        return &rule.MinWidth;
    case 4:
        return &rule.MaxWidth;
    case 5:
        return &rule.PasteWidth;
    default:
        return nullptr;
    }
}

const int* PitchLengthField(const CPitchRule& rule, int column) { return PitchLengthField(const_cast<CPitchRule&>(rule), column); }

// What a column sorts by: the number or length, the reduction in thousandths of a percent.
long long SortValue(const CPitchRule& rule, int column)
{
    if (column == 0)
        return rule.Number;
    if (const int* field = PitchLengthField(rule, column))
        return *field;
    return std::llround(rule.MaxReduction * 1000.0);
}

std::string ReductionText(double percent)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.1f%%", percent);
    return text;
}

// Lengths are typed in the design's display units; the thickness in the stencil thickness units,
// as the column shows it (the same units throughout, in the cells and the new-rule prompt).
int TypedLength(int column, const std::string& text)
{
    if (column == 1)
        return TextToThickness(text);
    return UserToDbUnits(LeadingNumber(text), GetDesignEnv().ViewMetric != 0);
}

void PitchTableWarn(const char* text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

}  // namespace

void CPastePitchListCtrl::SetupColumns(std::string_view section, int clientWidth)
{
    for (int c = 0; c < kColumnCount; ++c)
        m_widths[std::size_t(c)] = ProfileGetInt(section, WidthKey(c), clientWidth * kShares[std::size_t(c)] / 100);
}

void CPastePitchListCtrl::SaveColumnWidths(std::string_view section) const
{
    for (int c = 0; c < kColumnCount; ++c)
        ProfilePutInt(section, WidthKey(c), m_widths[std::size_t(c)]);
}

void CPastePitchListCtrl::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column < kColumnCount)
        m_widths[std::size_t(column)] = std::max(width, 0);
}

void CPastePitchListCtrl::FillRules(int thicknessFilter, int select)
{
    m_filter = thicknessFilter;
    m_rows.clear();
    m_selected = -1;
    if (!m_rules)
        return;
    for (std::size_t i = 0; i < m_rules->size(); ++i)
        if (thicknessFilter == 0 || (*m_rules)[i].Thickness == thicknessFilter)
            m_rows.push_back(int(i));
    const PitchSort sort = LastPitchSort();
    if (sort.Column >= 0)
        std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
            const long long va = SortValue((*m_rules)[std::size_t(a)], sort.Column);
            const long long vb = SortValue((*m_rules)[std::size_t(b)], sort.Column);
            return sort.Ascending ? va < vb : vb < va;
        });
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r] == select)
            m_selected = int(r);
}

int CPastePitchListCtrl::RuleIndex(int row) const
{
    return row >= 0 && row < RowCount() ? m_rows[std::size_t(row)] : -1;
}

CPitchRule* CPastePitchListCtrl::RuleAt(int row) const
{
    const int index = RuleIndex(row);
    return index >= 0 && m_rules && std::size_t(index) < m_rules->size() ? &(*m_rules)[std::size_t(index)] : nullptr;
}

std::string CPastePitchListCtrl::CellText(int row, int column) const
{
    const CPitchRule* rule = RuleAt(row);
    if (!rule)
        return {};
    if (column == 0)
        return std::to_string(rule->Number);
    if (const int* field = PitchLengthField(*rule, column)) {
        if (*field <= 0)
            return "Invalid";
        return column == 1 ? ThicknessToText(*field) : FormatCoord(*field);
    }
    if (column == 6)
        return ReductionText(rule->MaxReduction);
    return {};
}

bool CPastePitchListCtrl::IsCellRed(int row, int column) const
{
    const CPitchRule* rule = RuleAt(row);
    if (!rule || column <= 0 || column >= kColumnCount)
        return false;
    if (column == 6)
        return !IsValidReduction(rule->MaxReduction);
    const bool invalid = *PitchLengthField(*rule, column) <= 0;
    if (column == 3 || column == 4)
        return invalid || rule->MaxWidth < rule->MinWidth;
    return invalid;
}

void CPastePitchListCtrl::SortBy(int column)
{
    if (column < 0 || column >= kColumnCount)
        return;
    PitchSort& sort = LastPitchSort();
    sort.Ascending = sort.Column == column ? !sort.Ascending : true;
    sort.Column = column;
    const int selected = SelectedRule();
    FillRules(m_filter, selected);
}

int CPastePitchListCtrl::SortColumn() { return LastPitchSort().Column; }

bool CPastePitchListCtrl::SortAscending() { return LastPitchSort().Ascending; }

bool CPastePitchListCtrl::BeginEdit(int row, int column)
{
    if (column < 1 || column >= kColumnCount || !RuleAt(row))
        return false;
    m_editRow = row;
    m_editColumn = column;
    m_oldText = CellText(row, column);
    editText = m_oldText;
    return true;
}

bool CPastePitchListCtrl::EndEdit()
{
    if (!IsEditing())
        return false;
    const int column = m_editColumn;
    CPitchRule* rule = RuleAt(m_editRow);
    m_editRow = m_editColumn = -1;
    if (!rule)
        return false;
    bool changed = false;
    if (column == 6) {
        const double old = rule->MaxReduction;
        const double typed = LeadingNumber(editText);
        if (!SetRuleReduction(*rule, typed)) {
            PitchTableWarn(kBadReduction);
            return false;
        }
        changed = typed != old;
    } else {
        const int value = TypedLength(column, editText);
        if (value <= 0) {
            PitchTableWarn(kNotPositive);
            return false;
        }
        int* field = PitchLengthField(*rule, column);
        if (*field != value) {
            *field = value;
            changed = true;
        }
    }
    if (changed)
        Changed();
    return changed;
}

bool CPastePitchListCtrl::CancelEdit()
{
    if (!IsEditing())
        return false;
    m_editRow = m_editColumn = -1;
    editText = m_oldText;
    return true;
}

bool CPastePitchListCtrl::CommitEdit()
{
    if (!IsEditing())
        return false;
    EndEdit();
    return true;
}

void CPastePitchListCtrl::HeaderRightClick(int column)
{
    if (!m_rules)
        return;
    if (column == 5) {
        if (ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", "Reset paste width to default.") != IdYes)
            return;
        ResetPasteWidths(*m_rules, m_filter);
    } else if (column == 6) {
        const std::optional<std::string> typed =
            PromptForString("Maximum reduction percentage", "Maximum reduction percentage", "20.00%", 15);
        if (!typed)
            return;
        const double percent = LeadingNumber(*typed);
        if (!IsValidReduction(percent)) {
            PitchTableWarn(kBadReduction);
            return;
        }
        SetMaxReductions(*m_rules, m_filter, percent);
    } else {
        return;
    }
    FillRules(m_filter, SelectedRule());
    Changed();
}

void CPastePitchListCtrl::Changed()
{
    if (onRuleChanged)
        onRuleChanged();
}

bool ConfirmPitchRuleCleanUp(PitchRuleList& working)
{
    const int invalid = CountInvalidPitchRules(working);
    if (invalid > 0) {
        char text[160];
        if (invalid == 1)
            std::snprintf(text, sizeof text, "There is 1 invalid rule in the table, the invalid rule will be deleted.");
        else
            std::snprintf(text, sizeof text,
                          "There are %d invalid rules in the table, invalid rules will be deleted.", invalid);
        if (ShowMessage(MsgOkCancel | MsgIconWarning, "Warning", text) != IdOk)
            return false;
    }
    const int duplicates = CountDuplicatePitchRules(working);
    if (duplicates > 0) {
        char text[160];
        if (duplicates == 1)
            std::snprintf(text, sizeof text,
                          "There is a duplicate rule in the table, the duplicate rule will be deleted.");
        else
            std::snprintf(text, sizeof text,
                          "There are %d duplicate rules in the table, duplicate rules will be deleted.", duplicates);
        if (ShowMessage(MsgOkCancel | MsgIconWarning, "Warning", text) != IdOk)
            return false;
    }
    if (invalid > 0 || duplicates > 0)
        RemoveInvalidAndDuplicateRules(working);
    return true;
}

std::optional<PitchTablePlace> ParsePitchTablePlace(std::string_view text)
{
    int v[4] = {0, 0, 0, 0};
    const std::string bounded(text.substr(0, 255));
    const int n = std::sscanf(bounded.c_str(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
    if (n <= 1)
        return std::nullopt;
    return PitchTablePlace{v[0], v[1], v[2], v[3]};
}

std::string FormatPitchTablePlace(const PitchTablePlace& place)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", place.Left, place.Top, place.Width, place.Height);
    return text;
}

CPastePitchTableDlg::CPastePitchTableDlg(PitchRuleList& owner, int reportThickness)
    : m_owner(owner), m_working(owner), m_reportThickness(reportThickness > 0 ? reportThickness : 12700)
{
    m_list.SetRules(&m_working);
}

void CPastePitchTableDlg::OnInitDialog(int listClientWidth)
{
    m_storedPlace = ParsePitchTablePlace(ProfileGetString(kSection, kPlaceKey));
    m_list.SetupColumns(kSection, listClientWidth);
    m_list.FillRules(0);
}

void CPastePitchTableDlg::OnAddRule()
{
    const std::optional<std::string> typed =
        PromptForString("New Pitch Rule Thickness", "New Pitch Rule Thickness", ThicknessToText(m_reportThickness), 255);
    if (!typed)
        return;
    CPitchRule& rule = AddNewPitchRule(m_working);
    if (const int thickness = TextToThickness(*typed); thickness > 0)
        rule.Thickness = thickness;
    m_list.FillRules(0, int(m_working.size()) - 1);
}

void CPastePitchTableDlg::OnDeleteRule()
{
    const int index = m_list.SelectedRule();
    if (index < 0) {
        PitchTableWarn(kNoRuleSelected);
        return;
    }
    m_list.CancelEdit();
    m_working.erase(m_working.begin() + index);
    m_list.FillRules(0);
}

bool CPastePitchTableDlg::OnOK(const PitchTablePlace& place)
{
    if (m_list.CommitEdit())
        return false;
    if (!ConfirmPitchRuleCleanUp(m_working))
        return false;
    m_owner = m_working;
    WritePitchRules(m_owner);
    ProfilePutString(kSection, kPlaceKey, FormatPitchTablePlace(place));
    m_list.SaveColumnWidths(kSection);
    return true;
}

bool CPastePitchTableDlg::OnCancel() { return !m_list.CancelEdit(); }
