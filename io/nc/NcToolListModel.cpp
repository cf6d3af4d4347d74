/*
 * Backs editable, sortable lists over a working NC tool table, with a second design table as the
 * source for restoring values. Tool rows are pointers obtained from the working table, so an edit
 * changes its tools directly and a sort only reorders the pointers. BeginEdit or BeginSetAll picks
 * an editor and notes the target, CommitEdit hands the input to the derived list's ApplyText or
 * ApplyChoice and then closes, and colours arrive through ApplyColor instead. While an edit is
 * open, a null edit tool means the value is meant for the whole table. The compensation list
 * follows the same begin, commit or cancel path, but its rows are the index numbers 1 to 99.
 */
#include "io/nc/NcToolListModel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "io/nc/NcPatternLibrary.h"
#include "io/nc/NcToolMaps.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

constexpr unsigned kPlainBox = 0;
constexpr unsigned kExclamationBox = 48;

// Read afresh on each call, so typed lengths are taken in the view units in force when the edit is
// committed, not when it was opened.
bool ListDesignMetric() { return GetDesignEnv().ViewMetric != 0; }

int LengthOf(const std::string& text) { return UserToDbUnits(LeadingNumber(text), ListDesignMetric()); }

// The clamp comes before the cast because converting a double outside the int range is undefined.
// Typing 9999999999 gives 2147483647, and a fraction is cut off, so 3.9 gives 3.
int IntegerOf(const std::string& text)
{
    const double v = LeadingNumber(text);
    return static_cast<int>(std::clamp(v, -2147483647.0, 2147483647.0));
}

// Reduces a wide difference to -1, 0 or 1 so that it can be returned as an int. Sizes of
// 2000000000 and -2000000000 differ by 4000000000, which an int cannot hold.
int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The tool member a column shows as a plain number, which it sorts by and restores; none for the
// columns that need more.
struct tagTOOLCOLUMNFIELD {
    // At most one of the two pointers is set. With both null, comparing yields "equal" and copying
    // does nothing, which is how columns without a plain number pass through the shared helpers
    // harmlessly.
    int CNCTool::*whole = nullptr;
    double CNCTool::*rate = nullptr;
};

int CompareToolColumn(const tagTOOLCOLUMNFIELD& field, const CNCTool& a, const CNCTool& b)
{
    // One operand is widened first, so the subtraction is done in long long and cannot overflow
    // for any pair of ints.
    if (field.whole)
        return Sign(static_cast<long long>(a.*field.whole) - b.*field.whole);
    if (field.rate)
        return Sign(static_cast<long long>(a.*field.rate - b.*field.rate));
    return 0;
}

void CopyToolColumn(const tagTOOLCOLUMNFIELD& field, CNCTool& to, const CNCTool& from)
{
    if (field.whole)
        to.*field.whole = from.*field.whole;
    else if (field.rate)
        to.*field.rate = from.*field.rate;
}

// "Restore Original Values": each working tool takes the value from the design table's tool of
// its mapped number; tools without one are left alone.
template <class Copy>
void RestoreFromDesignTools(CNCToolTable& working, const CNCToolTable& design, Copy copy)
{
    // The lookup uses mappedNumber, not number, because the working tool may have been renumbered
    // in the list while the design table is searched by the number it maps to.
    for (int i = 0; i < working.GetToolCount(); ++i) {
        CNCTool* t = working.GetToolAt(i);
        if (const CNCTool* o = design.FindTool(t->mappedNumber))
            copy(*t, *o);
    }
}

}  // namespace

// Reads "position width" pairs separated by blanks, commas or tabs: "0 80 1,60" gives {0, 80} and
// {1, 60}. The result is all or nothing for what is read: a bad number or an unpaired one gives an
// empty layout, which is also the result for empty text, so callers see one "no layout" case.
std::vector<tagNCLISTCOLUMN> ParseColumnLayout(std::string_view text, int columns)
{
    std::vector<int> numbers;
    size_t i = 0;
    // Stops after two numbers per column. With two columns the fifth number is never looked at, so
    // extra text at the end cannot spoil the layout.
    while (i < text.size() && static_cast<int>(numbers.size()) < 2 * columns) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t'))
            ++i;
        // Trailing separators end the loop here. Without this check an empty token would reach
        // ParseInteger.
        if (i >= text.size())
            break;
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != '\t')
            ++end;
        long long value = 0;
        // The range check also makes the later cast to int lossless.
        if (!ParseInteger(text.substr(i, end - i), value) || value < 0 || value > 100000)
            return {};
        numbers.push_back(static_cast<int>(value));
        i = end;
    }
    if (numbers.size() % 2 != 0)
        return {};
    std::vector<tagNCLISTCOLUMN> layout;
    for (size_t k = 0; k + 1 < numbers.size(); k += 2)
        layout.push_back({numbers[k], numbers[k + 1]});
    return layout;
}

// Writes the form ParseColumnLayout reads back. The blank left after the last number does no harm
// there, since separators at the end are skipped.
std::string FormatColumnLayout(const std::vector<tagNCLISTCOLUMN>& layout)
{
    std::string text;
    for (const tagNCLISTCOLUMN& c : layout)
        text += std::to_string(c.position) + " " + std::to_string(c.width) + " ";
    return text;
}


CNCToolListModel::~CNCToolListModel() = default;

// Both tables may be null, which leaves an empty list. The open edit is dropped, not committed,
// because its tool belongs to the table being replaced. A new table also starts sorted by column
// 0, ascending.
void CNCToolListModel::AttachTables(CNCToolTable* working, CNCToolTable* design)
{
    m_working = working;
    m_design = design;
    Close();
    FillRows();
    ResetSort();
}

// Searches by pointer identity, so the answer holds only until the next sort, refill or removal.
// Gives -1 for a tool that is not listed, null included.
int CNCToolListModel::RowOf(const CNCTool* tool) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), tool);
    return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
}

// Rebuilds the rows in table order and does not sort them; a caller that wants the chosen order
// must call Sort afterwards. The sort column and direction are left as they were.
void CNCToolListModel::FillRows()
{
    m_rows.clear();
    if (!m_working)
        return;
    for (int i = 0; i < m_working->GetToolCount(); ++i)
        m_rows.push_back(m_working->GetToolAt(i));
}

// Takes the row out of the list only; the table still has the tool, and the returned pointer lets
// the caller deal with it there.
CNCTool* CNCToolListModel::RemoveRow(int row, int* nextRow)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        if (nextRow)
            *nextRow = -1;
        return nullptr;
    }
    CNCTool* tool = m_rows[static_cast<size_t>(row)];
    m_rows.erase(m_rows.begin() + row);
    // The row to select next is the one that moved up into the gap, or the new last row. With five
    // rows, removing row 1 gives 1, removing row 4 gives 3, and removing the only row gives -1.
    if (nextRow)
        *nextRow = m_rows.empty() ? -1 : std::min(row, static_cast<int>(m_rows.size()) - 1);
    return tool;
}

void CNCToolListModel::OpenEditBox(std::string text)
{
    m_editor = Editor::EditBox;
    m_editText = std::move(text);
}

void CNCToolListModel::OpenListBox(std::vector<std::string> choices, int selected)
{
    m_editor = Editor::ListBox;
    m_choices = std::move(choices);
    m_choice = selected;
}

// Returns every edit field to its idle state. The column goes to ColumnCount(), one past the last,
// so it matches no real column. The cancelled flag is left alone so that it can still be read
// after the editor has gone.
void CNCToolListModel::Close()
{
    m_editor = Editor::None;
    m_editTool = nullptr;
    m_editColumn = ColumnCount();
    m_editText.clear();
    m_choices.clear();
    m_choice = -1;
}

// Returns whether an editor was open, not whether a value was accepted: the Apply methods may
// refuse the input and the editor still closes. A list box with no valid choice and a colour
// editor close here without changing anything.
bool CNCToolListModel::CommitEdit()
{
    const Editor editor = m_editor;
    if (editor == Editor::None)
        return false;
    m_editCancelled = false;
    CNCTool* tool = m_editTool;
    if (editor == Editor::EditBox) {
        // Works on a copy, so the text passed to ApplyText stays intact whatever happens to the
        // member during the call.
        const std::string text = m_editText;
        ApplyText(tool, text);
    } else if (editor == Editor::ListBox && m_choice >= 0 && m_choice < static_cast<int>(m_choices.size())) {
        ApplyChoice(tool, m_choice);
    }
    // Must come after the Apply calls, which still read the edit column and the list of choices
    // that this clears.
    Close();
    return true;
}

bool CNCToolListModel::CancelEdit()
{
    if (m_editor == Editor::None)
        return false;
    // Set before closing; Close does not reset it, and it stays true until the next edit begins or
    // a commit runs.
    m_editCancelled = true;
    Close();
    return true;
}

// Choosing the current column again flips the direction, while a new column starts ascending.
void CNCToolListModel::SortBy(int column)
{
    // Pending text is written first so that the sort sees the new value. This has to happen before
    // the rows move.
    if (m_editor == Editor::EditBox)
        CommitEdit();
    if (column == m_sortColumn)
        m_sortDescending = !m_sortDescending;
    else
        m_sortColumn = column, m_sortDescending = false;
    Sort();
}

void CNCToolListModel::ResetSort()
{
    m_sortColumn = 0;
    m_sortDescending = false;
    Sort();
}

// Descending order negates the result, so tools that compare equal stay equal in both directions.
int CNCToolListModel::CompareTools(const CNCTool& a, const CNCTool& b) const
{
    const int c = CompareByColumn(a, b, m_sortColumn);
    return m_sortDescending ? -c : c;
}

// Stability keeps equal tools in their present order. Sorting by size and then by type therefore
// leaves each type ordered by size.
void CNCToolListModel::Sort()
{
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [this](const CNCTool* a, const CNCTool* b) { return CompareTools(*a, *b) < 0; });
}

// Moves one tool to a new place in the export order and shifts those in between by one, so no
// place is taken twice if none was before. Returns false if nothing changed, which lets the caller
// skip rebuilding its rows.
bool MoveExportOrder(CNCToolTable& table, CNCTool& tool, int order)
{
    const int present = tool.exportOrder;
    if (order == present)
        return false;
    if (order < present) {
        // Moving towards the front: from 5 to 2, the tools at 2, 3 and 4 go to 3, 4 and 5, which
        // frees place 2.
        for (int i = 0; i < table.GetToolCount(); ++i) {
            CNCTool* t = table.GetToolAt(i);
            if (t != &tool && t->exportOrder >= order && t->exportOrder <= present - 1)
                ++t->exportOrder;
        }
    } else {
        // A place beyond the end means the last one. Among ten tools, typing 99 for the tool at 10
        // becomes 10, hence the second test for no change.
        order = std::min(order, table.GetToolCount());
        if (order == present)
            return false;
        // Moving towards the end: from 2 to 5, the tools at 3, 4 and 5 go to 2, 3 and 4.
        for (int i = 0; i < table.GetToolCount(); ++i) {
            CNCTool* t = table.GetToolAt(i);
            if (t != &tool && t->exportOrder >= present + 1 && t->exportOrder <= order)
                --t->exportOrder;
        }
    }
    tool.exportOrder = order;
    return true;
}

// --- Design Data

namespace {

// Serves both sorting and restoring. Legend and pattern are absent because they need their own
// code in CompareByColumn and Restore. Number, pilot and quantity are used for sorting only, since
// Restore handles or skips them before it copies a field.
tagTOOLCOLUMNFIELD DesignColumnField(int column)
{
    using M = CNCToolDesignListModel;
    switch (column) {
    case M::kNumber:
        return {&CNCTool::number};
    case M::kSize:
        return {&CNCTool::size};
    case M::kType:
        return {&CNCTool::type};
    case M::kUsage:
        return {&CNCTool::usage};
    case M::kQty:
        return {&CNCTool::hitCount};
    case M::kMaskSize:
        return {&CNCTool::maskSize};
    case M::kPilot:
        return {&CNCTool::pilotTool};
    case M::kExportOrder:
        return {&CNCTool::exportOrder};
    case M::kColor:
        return {&CNCTool::color};
    case M::kFhs:
        return {&CNCTool::finishedSize};
    case M::kTolPlus:
        return {&CNCTool::tolPlus};
    case M::kTolMinus:
        return {&CNCTool::tolMinus};
    default:
        return {};
    }
}

}  // namespace

const char* CNCToolDesignListModel::Heading(int column) const
{
    static const char* const headings[kColumns] = {"Number",  "Size",      "Type",       "Usage",        "Qty",
                                                   "Legend",  "Mask Size", "Pilot Tool", "Export Order", "Color",
                                                   "Pattern", "FHS",       "Tol Plus",   "Tol Minus"};
    return column >= 0 && column < kColumns ? headings[column] : "";
}

// Covers the columns shown as measurements and the quantity. Tool numbers, pilot and export order
// are not among them, although they are numeric too.
bool CNCToolDesignListModel::RightAligned(int column) const
{
    return column == kSize || column == kQty || column == kMaskSize || column == kFhs || column == kTolPlus ||
        column == kTolMinus;
}

std::string CNCToolDesignListModel::CellText(const CNCTool& tool, int column) const
{
    switch (column) {
    case kNumber:
        return std::to_string(tool.number);
    case kSize:
        return FormatCoord(tool.size);
    case kType:
        return ToolTypeText(tool.type);
    case kUsage:
        return ToolUsageText(tool.usage);
    case kQty:
        return std::to_string(tool.hitCount);
    case kLegend:
        return tool.GetLegendText();
    case kMaskSize:
        return FormatCoord(tool.maskSize);
    case kPilot:
        return tool.GetPilotText();
    case kExportOrder:
        return std::to_string(tool.exportOrder);
    case kPattern:
        return tool.GetPatternName();
    case kFhs:
        return FormatCoord(tool.finishedSize);
    case kTolPlus:
        return FormatCoord(tool.tolPlus);
    case kTolMinus:
        return FormatCoord(tool.tolMinus);
    // The colour column ends up here and has no text; its value is the tool's colour index.
    default:
        return {};
    }
}

// Any edit still open is discarded, not committed, so a caller that wants to keep it must commit
// first. When an edit is refused the model is left closed, with no edit tool or column set.
CNCToolListModel::Editor CNCToolDesignListModel::BeginEdit(int row, int column)
{
    m_beeped = false;
    Close();
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0 || column >= kColumns)
        return Editor::None;
    CNCTool* tool = m_rows[static_cast<size_t>(row)];
    m_editTool = tool;
    m_editColumn = column;
    m_editCancelled = false;
    // These four values cannot be edited on a tool that has a pattern; the pattern has to be
    // removed first.
    const bool fixedByPattern = column == kSize || column == kType || column == kUsage || column == kMaskSize;
    if (fixedByPattern && tool->pattern) {
        ShowMessage(kPlainBox, "Warning", "Cannot change pattern tool settings.");
        Close();
        return Editor::None;
    }
    switch (column) {
    case kType:
        // Only a table of type Both can mix drills and mills, so single tools may change type only
        // there.
        if (m_working->GetType() != NC_TOOL_BOTH) {
            m_beeped = true;
            ShowMessage(kPlainBox, "Warning",
                        "Cannot change tool type because this table may have only one type of tool.\n"
                        "Change the table type to \"Both\".");
            Close();
            return Editor::None;
        }
        // The position in this list is used directly as the type value in ApplyChoice, so the
        // order of the strings must match the type constants. The clamp keeps the initial
        // selection within the three entries even if the stored type is out of range. Usage works
        // the same way.
        OpenListBox({"Both", "Drill", "Mill"}, std::clamp(tool->type, 0, 2));
        break;
    case kUsage:
        OpenListBox({"Both", "Plated", "NonPlated"}, std::clamp(tool->usage, 0, 2));
        break;
    case kPilot: {
        int selected = 0;
        std::vector<std::string> choices = PilotChoices(tool, selected);
        OpenListBox(std::move(choices), selected);
        break;
    }
    case kPattern: {
        int selected = 0;
        std::vector<std::string> choices = PatternChoices(*tool, selected);
        OpenListBox(std::move(choices), selected);
        break;
    }
    case kColor:
        m_editor = Editor::Color;
        m_choice = tool->color;
        break;
    case kQty:
        // The quantity is display only. The edit tool and column were already set above, so they
        // have to be cleared again.
        Close();
        return Editor::None;
    default:
        OpenEditBox(CellText(*tool, column));
        break;
    }
    return m_editor;
}

// Opens an editor for the whole column. Close has left the edit tool null, which sends the later
// commit into the "all tools" branches. Nothing is preselected from the tools, as their values may
// differ. Columns without a case here open no editor.
CNCToolListModel::Editor CNCToolDesignListModel::BeginSetAll(int column)
{
    m_beeped = false;
    Close();
    m_editColumn = column;
    m_editCancelled = false;
    switch (column) {
    case kType:
        OpenListBox({"Both", "Drill", "Mill"}, 0);
        break;
    case kUsage:
        OpenListBox({"Both", "Plated", "NonPlated"}, 0);
        break;
    case kLegend:
    case kMaskSize:
        OpenEditBox({});
        break;
    case kPilot: {
        int selected = 0;
        OpenListBox(PilotChoices(nullptr, selected), 0);
        break;
    }
    case kColor:
        m_editor = Editor::Color;
        m_choice = 0;
        break;
    default:
        Close();
        break;
    }
    return m_editor;
}

// With a tool given, lists just the tools smaller than it, which also leaves out the tool itself:
// for a size of 100, tools of 60, 100 and 140 yield only the first. With null, used for Set All,
// every tool is listed.
std::vector<std::string> CNCToolDesignListModel::PilotChoices(const CNCTool* tool, int& selected) const
{
    std::vector<std::string> choices{"<None>"};
    selected = 0;
    for (int i = 0; m_working && i < m_working->GetToolCount(); ++i) {
        const CNCTool* t = m_working->GetToolAt(i);
        if (tool && t->size >= tool->size)
            continue;
        // Taken before the entry is added, when the size of the list equals the index it is about
        // to get. If the current pilot is not listed, "<None>" stays selected.
        if (tool && t->number == tool->pilotTool)
            selected = static_cast<int>(choices.size());
        choices.push_back(std::to_string(t->number));
    }
    return choices;
}

// Lists two fixed entries, then the visible custom apertures that have a graphic, then the
// patterns already on tools in this table. ApplyPattern depends on this layout.
std::vector<std::string> CNCToolDesignListModel::PatternChoices(const CNCTool& tool, int& selected)
{
    std::vector<std::string> choices{"<No Pattern>", "<Load from file...>"};
    // Kept parallel to the choices: each entry added below adds one element here too. Null marks
    // an entry that does not stand for a tool.
    m_patternTools.assign(2, nullptr);
    selected = 0;
    auto listed = [&](const std::string& text) {
        return std::find(choices.begin(), choices.end(), text) != choices.end();
    };
    const std::string own = tool.GetPatternName();
    for (int i = 0; m_apertures && i < m_apertures->GetCustomApCount(); ++i) {
        const CCustomAp* ap = m_apertures->GetCustomApAt(i);
        if (!ap || ap->IsHidden() || !ap->graphic)
            continue;
        const std::string text = ap->name + " (Custom)";
        if (listed(text))
            continue;
        // Only a first guess, by name. If the tool itself is listed further down, that entry
        // replaces this selection.
        if (tool.pattern && ap->name == own && selected == 0)
            selected = static_cast<int>(choices.size());
        choices.push_back(text);
        m_patternTools.push_back(nullptr);
    }
    for (int i = 0; m_working && i < m_working->GetToolCount(); ++i) {
        const CNCTool* t = m_working->GetToolAt(i);
        if (!t->pattern)
            continue;
        char buf[32];
        std::snprintf(buf, sizeof buf, " (T%d)", t->number);
        // The tool number tells apart patterns of the same name on different tools: "FID" on tools
        // 3 and 12 gives "FID (T3)" and "FID (T12)".
        const std::string text = t->GetPatternName() + buf;
        if (listed(text))
            continue;
        if (t == &tool)
            selected = static_cast<int>(choices.size());
        choices.push_back(text);
        m_patternTools.push_back(t);
    }
    return choices;
}

// Null means a fixed entry, a custom aperture or an index out of range; ApplyPattern then goes on
// by the entry's text.
const CNCTool* CNCToolDesignListModel::PatternEntryTool(int choice) const
{
    return choice >= 0 && choice < static_cast<int>(m_patternTools.size()) ? m_patternTools[static_cast<size_t>(choice)]
                                                                           : nullptr;
}

void CNCToolDesignListModel::ApplyText(CNCTool* tool, const std::string& text)
{
    // Set All handles just the two text columns that BeginSetAll opens.
    if (!tool) {
        if (m_editColumn == kLegend)
            m_working->SetAllFields(CNCToolTable::Field::Legend, 0, text.c_str());
        else if (m_editColumn == kMaskSize)
            m_working->SetAllFields(CNCToolTable::Field::MaskSize, LengthOf(text));
        FillRows();
        return;
    }
    switch (m_editColumn) {
    case kNumber:
        tool->number = IntegerOf(text);
        break;
    case kSize:
        tool->size = LengthOf(text);
        break;
    case kLegend:
        tool->SetLegend(text.c_str());
        break;
    case kMaskSize:
        tool->maskSize = LengthOf(text);
        break;
    case kExportOrder:
        // A move also changes the export order of other tools, so all rows are rebuilt, not just
        // the edited one.
        if (MoveExportOrder(*m_working, *tool, IntegerOf(text)))
            FillRows();
        break;
    case kFhs:
        tool->finishedSize = LengthOf(text);
        break;
    case kTolPlus:
        tool->tolPlus = LengthOf(text);
        break;
    case kTolMinus:
        tool->tolMinus = LengthOf(text);
        break;
    default:
        break;
    }
}

// A tool with hits cannot be made drill-only while mill data in the design uses it, or mill-only
// while drill data does. A tool without hits, or a list without a design table, skips the check,
// and a change to Both is always allowed.
void CNCToolDesignListModel::ApplyType(CNCTool* tool, int type)
{
    if (tool->type == type)
        return;
    const int number = tool->number;
    if (type == NC_TOOL_DRILL && tool->hitCount > 0 && m_design && IsToolUsedByMills(*m_design, number)) {
        ShowMessage(kPlainBox, "Warning", "Cannot change tool type to Drill because the tool is used as in mill data.");
        return;
    }
    if (type == NC_TOOL_MILL && tool->hitCount > 0 && m_design && IsToolUsedByDrills(*m_design, number)) {
        ShowMessage(kPlainBox, "Warning", "Cannot change tool type to Mill because the tool is used in drill data.");
        return;
    }
    tool->SetType(type);
}

void CNCToolDesignListModel::ApplyPattern(CNCTool& tool, int choice)
{
    // The aperture index -1 stands for no pattern. Without an aperture list the tool's pattern is
    // cleared directly.
    if (choice == 0) {
        if (m_apertures)
            AssignPattern(*m_working, *m_apertures, tool.number, -1, true);
        else
            tool.SetPattern(nullptr);
        return;
    }
    if (choice == 1) {
        // A cancelled or failed load gives no aperture, which removes the tool's pattern.
        if (m_apertures)
            AssignPattern(*m_working, *m_apertures, tool.number, NcPatternLibrary().LoadPattern(*m_apertures), true);
        else
            tool.SetPattern(nullptr);
        return;
    }
    if (const CNCTool* from = PatternEntryTool(choice)) {
        tool.CopyPatternFrom(*from);
        return;
    }
    // What remains is a custom aperture, known by name only. Cutting at the last blank removes "
    // (Custom)" and keeps blanks inside the name: "MY PAD (Custom)" gives "MY PAD". If the
    // aperture is no longer found, the pattern stays as it is.
    const std::string& text = m_choices[static_cast<size_t>(choice)];
    const size_t blank = text.rfind(' ');
    if (m_apertures && blank != std::string::npos) {
        const int index = m_apertures->FindCustomAp(text.substr(0, blank));
        if (index >= 0)
            AssignPattern(*m_working, *m_apertures, tool.number, index, true);
    }
}

void CNCToolDesignListModel::ApplyChoice(CNCTool* tool, int choice)
{
    if (!tool) {
        switch (m_editColumn) {
        case kType:
            // Both fits any use of a tool, so no tool has to be checked for conflicts.
            if (choice == NC_TOOL_BOTH) {
                m_working->SetAllTypes(NC_TOOL_BOTH);
                break;
            }
            for (int i = 0; i < m_working->GetToolCount(); ++i) {
                CNCTool* t = m_working->GetToolAt(i);
                const bool conflict = t->hitCount > 0 && m_design &&
                    (choice == NC_TOOL_DRILL ? IsToolUsedByMills(*m_design, t->number)
                                             : IsToolUsedByDrills(*m_design, t->number));
                // Unlike a single edit in ApplyType, a tool that conflicts is passed over without
                // a message and keeps its type, while the rest change.
                if (!conflict)
                    t->SetType(choice);
            }
            break;
        case kUsage:
            m_working->SetAllUsages(choice);
            break;
        case kPilot:
            m_working->SetAllFields(CNCToolTable::Field::PilotTool,
                                    choice == 0 ? -1 : IntegerOf(m_choices[static_cast<size_t>(choice)]));
            break;
        default:
            break;
        }
        FillRows();
        return;
    }
    switch (m_editColumn) {
    case kType:
        ApplyType(tool, choice);
        break;
    case kUsage:
        tool->usage = choice;
        break;
    case kPilot:
        // Entry 0 is "<None>" and is stored as -1. The others are plain tool numbers, so the text
        // is parsed back; the list position would not do, because larger tools were left out.
        tool->pilotTool = choice == 0 ? -1 : IntegerOf(m_choices[static_cast<size_t>(choice)]);
        break;
    case kPattern:
        ApplyPattern(*tool, choice);
        break;
    default:
        break;
    }
}

// The colour path bypasses CommitEdit, which would close the editor without storing anything.
// Choosing the background colour only brings a warning; the colour is set all the same.
void CNCToolDesignListModel::ApplyColor(int colorIndex)
{
    if (m_editor != Editor::Color)
        return;
    const bool invisible = colorIndex == GetBackgroundColor();
    if (m_editTool) {
        if (invisible)
            ShowMessage(kExclamationBox, "Warning",
                        "Your color choice is the same as the current background color.\nThis tool will be invisible.");
        m_editTool->color = colorIndex;
    } else {
        if (invisible)
            ShowMessage(kExclamationBox, "Warning",
                        "Your color choice is the same as the current background color.\nThese tools will be "
                        "invisible.");
        m_working->SetAllFields(CNCToolTable::Field::Color, colorIndex);
        FillRows();
    }
    Close();
}

// Writes an open edit first, so a command chosen from the menu works on the current values.
CNCToolDesignListModel::HeadingMenu CNCToolDesignListModel::MenuFor(int column)
{
    CommitEdit();
    switch (column) {
    case kNumber:
    case kSize:
    case kPattern:
    case kFhs:
    case kTolPlus:
    case kTolMinus:
        return HeadingMenu::Restore;
    case kExportOrder:
        return HeadingMenu::OrderByAndRestore;
    case kType:
        // Setting all types makes sense only where types can be mixed. BeginSetAll does not test
        // this itself, so the limit rests on this menu.
        return m_working && m_working->GetType() == NC_TOOL_BOTH ? HeadingMenu::SetAllAndRestore : HeadingMenu::Beep;
    case kUsage:
    case kLegend:
    case kMaskSize:
    case kPilot:
    case kColor:
        return HeadingMenu::SetAllAndRestore;
    default:
        return HeadingMenu::Beep;
    }
}

void CNCToolDesignListModel::OrderBy(int key)
{
    m_working->SortExportOrder(static_cast<CNCToolTable::OrderKey>(key));
    FillRows();
}

// Numbers and pilots are restored from the working table alone and need no design table. The other
// columns do nothing without one, and the quantity is never restored.
void CNCToolDesignListModel::Restore(int column)
{
    if (column == kNumber) {
        m_working->ApplyMappedNumbers();
    } else if (column == kPilot) {
        m_working->RestorePilotTools();
    } else if (m_design && column != kQty) {
        const tagTOOLCOLUMNFIELD field = DesignColumnField(column);
        RestoreFromDesignTools(*m_working, *m_design, [&](CNCTool& t, const CNCTool& o) {
            if (column == kLegend) {
                t.SetLegend(o.legend);
            } else if (column == kPattern) {
                t.isPatternTool = o.isPatternTool;
                t.patternLevel = o.patternLevel;
                // Gives the working tool its own copy of the aperture, so later changes to one
                // table's pattern do not reach the other. A design tool without a pattern clears
                // the working one.
                t.SetPattern(o.pattern ? new CCustomAp(*o.pattern) : nullptr);
            } else {
                CopyToolColumn(field, t, o);
            }
        });
    }
    FillRows();
}

int CNCToolDesignListModel::CompareByColumn(const CNCTool& a, const CNCTool& b, int column) const
{
    switch (column) {
    case kLegend:
        return CompareNatural(a.legend, b.legend);
    case kPattern:
        if (a.pattern && b.pattern)
            return CompareNatural(a.GetPatternName(), b.GetPatternName());
        // When sorted ascending, tools without a pattern come before those with one, and two tools
        // without one are equal.
        return (a.pattern ? 1 : 0) - (b.pattern ? 1 : 0);
    default:
        return CompareToolColumn(DesignColumnField(column), a, b);
    }
}

// --- Export Data

namespace {

bool SiebMeyer() { return GetEnvironment().IsSiebMeyerDialect(); }

constexpr const char* kTTypeRange = "T-Type value must be in the rang 0 - 9, or -1 if not used!";

// Plunge, retract and feed are doubles and so use the second pointer; the rest are ints. Sorting,
// restoring and ApplyText all go through this table, so a column missing here could be neither
// sorted nor set.
tagTOOLCOLUMNFIELD ExportColumnField(int column)
{
    using M = CNCToolExportListModel;
    switch (column) {
    case M::kNumber:
        return {&CNCTool::number};
    case M::kSize:
        return {&CNCTool::size};
    case M::kPlunge:
        return {nullptr, &CNCTool::plungeRate};
    case M::kRetract:
        return {nullptr, &CNCTool::retractRate};
    case M::kFeed:
        return {nullptr, &CNCTool::feedRate};
    case M::kRpm:
        return {&CNCTool::rpm};
    case M::kDepthOffset:
        return {&CNCTool::depthOffset};
    case M::kMaxHits:
        return {&CNCTool::maxHits};
    case M::kLinkTool:
        return {&CNCTool::linkTool};
    case M::kDwell:
        return {&CNCTool::dwell};
    case M::kTType:
        return {&CNCTool::tType};
    default:
        return {};
    }
}

}  // namespace

const char* CNCToolExportListModel::Heading(int column) const
{
    static const char* const headings[kColumns] = {"Number",       "Size",     "Plunge",    "Retract", "Feed",  "RPM",
                                                   "Depth Offset", "Max Hits", "Link Tool", "Dwell",   "T-Type"};
    return column >= 0 && column < kColumns ? headings[column] : "";
}

std::string CNCToolExportListModel::CellText(const CNCTool& tool, int column) const
{
    switch (column) {
    case kNumber:
        return std::to_string(tool.number);
    case kSize:
        return FormatCoord(tool.size);
    case kPlunge:
        return FormatFeedRate(tool.plungeRate);
    case kRetract:
        return FormatFeedRate(tool.retractRate);
    case kFeed:
        return FormatFeedRate(tool.feedRate);
    case kRpm:
        return std::to_string(tool.rpm);
    case kDepthOffset:
        return FormatCoord(tool.depthOffset);
    case kMaxHits:
        return std::to_string(tool.maxHits);
    case kLinkTool:
        return std::to_string(tool.linkTool);
    case kDwell:
        return SiebMeyer() ? std::to_string(tool.dwell) : "N/A";
    case kTType:
        if (!SiebMeyer())
            return "N/A";
        // -1 is the stored mark for "not used"; 0 to 9 are real values.
        return tool.tType == -1 ? "Unused" : std::to_string(tool.tType);
    default:
        return {};
    }
}

// All refusals come before the edit fields are set, so unlike the design list no second Close is
// needed.
CNCToolListModel::Editor CNCToolExportListModel::BeginEdit(int row, int column)
{
    m_beeped = false;
    Close();
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0 || column >= kColumns)
        return Editor::None;
    CNCTool* tool = m_rows[static_cast<size_t>(row)];
    // On a pattern tool the number is the only export value that can be edited.
    if (tool->pattern && column != kNumber) {
        ShowMessage(kPlainBox, "Warning", "Cannot change pattern tool settings.");
        return Editor::None;
    }
    if ((column == kDwell || column == kTType) && !SiebMeyer()) {
        m_beeped = true;
        return Editor::None;
    }
    m_editTool = tool;
    m_editColumn = column;
    m_editCancelled = false;
    // Remembered so that ApplyText can tell an untouched cell from a new value.
    m_openedText = CellText(*tool, column);
    OpenEditBox(m_openedText);
    return m_editor;
}

CNCToolListModel::Editor CNCToolExportListModel::BeginSetAll(int column)
{
    Close();
    // The comparison with kSize also turns away negative columns. Numbers and sizes belong to the
    // individual tool and have no Set All.
    if (column <= kSize || column >= kColumns || ((column == kDwell || column == kTType) && !SiebMeyer()))
        return Editor::None;
    m_editColumn = column;
    m_editCancelled = false;
    m_openedText = "0";
    OpenEditBox(m_openedText);
    return m_editor;
}

void CNCToolExportListModel::ApplyText(CNCTool* tool, const std::string& text)
{
    // Tested again at commit, because the dialect is read from the environment each time and may
    // have changed since the editor opened.
    if ((m_editColumn == kDwell || m_editColumn == kTType) && !SiebMeyer()) {
        m_beeped = true;
        return;
    }
    if (m_editColumn == kTType) {
        // "Unused" opened and closed unchanged is no new value.
        if (tool && text == m_openedText)
            return;
        const int value = IntegerOf(text);
        // A value out of range leaves every tool unchanged. Both -1 and 9 are still accepted.
        if (value < -1 || value > 9)
            ShowMessage(kPlainBox, "Warning", kTTypeRange);
        else if (tool)
            tool->tType = value;
        else
            for (int i = 0; i < m_working->GetToolCount(); ++i)
                m_working->GetToolAt(i)->tType = value;
    } else if (tool || m_editColumn > kSize) {
        // Set All Tools sets neither numbers nor sizes.
        const tagTOOLCOLUMNFIELD field = ExportColumnField(m_editColumn);
        // Size and depth offset are lengths and go through unit conversion; the other int columns
        // take the number as typed.
        const bool length = m_editColumn == kSize || m_editColumn == kDepthOffset;
        auto set = [&](CNCTool& t) {
            if (field.rate)
                t.*field.rate = ParseFeedRate(text.c_str(), ListDesignMetric());
            else if (field.whole)
                t.*field.whole = length ? LengthOf(text) : IntegerOf(text);
        };
        if (tool)
            set(*tool);
        else
            for (int i = 0; i < m_working->GetToolCount(); ++i)
                set(*m_working->GetToolAt(i));
    }
    if (!tool)
        FillRows();
}

CNCToolExportListModel::HeadingMenu CNCToolExportListModel::MenuFor(int column)
{
    CommitEdit();
    // Tested after the commit, so a click beside the columns still saves an open edit.
    if (column < 0 || column >= kColumns)
        return HeadingMenu::None;
    if (column == kNumber || column == kSize)
        return HeadingMenu::Restore;
    if ((column == kDwell || column == kTType) && !SiebMeyer())
        return HeadingMenu::Beep;
    return HeadingMenu::SetAllAndRestore;
}

// Mapped numbers come from the working table, so that column can be restored without a design
// table. The rows are refilled in table order either way.
void CNCToolExportListModel::Restore(int column)
{
    if (column == kNumber) {
        m_working->ApplyMappedNumbers();
    } else if (m_design) {
        const tagTOOLCOLUMNFIELD field = ExportColumnField(column);
        RestoreFromDesignTools(*m_working, *m_design,
                               [&](CNCTool& t, const CNCTool& o) { CopyToolColumn(field, t, o); });
    }
    FillRows();
}

int CNCToolExportListModel::CompareByColumn(const CNCTool& a, const CNCTool& b, int column) const
{
    return CompareToolColumn(ExportColumnField(column), a, b);
}

// --- Compensation Index Table

void CNCCompIdxListModel::AttachTables(CNCToolTable* working, CNCToolTable* design)
{
    m_working = working;
    m_design = design;
    // Index 0 means that no edit is open, which works because valid indexes start at 1. Clearing
    // it here also keeps a later commit from writing an old edit into the new table. The sort
    // column and direction carry over.
    m_editIndex = 0;
    m_rows.clear();
    for (int i = 1; i <= 99; ++i)
        m_rows.push_back(i);
    Sort();
}

const char* CNCCompIdxListModel::Heading(int column)
{
    return column == kIndex ? "Index" : column == kValue ? "Compensation Value" : "";
}

std::string CNCCompIdxListModel::CellText(int index, int column) const
{
    if (column == kIndex)
        return std::to_string(index);
    if (column == kValue && m_working)
        return FormatCompensationValue(*m_working, index);
    return {};
}

// Only the value column can be edited. The index is stored instead of the row, so the edit still
// hits the right entry if the rows are sorted meanwhile.
bool CNCCompIdxListModel::BeginEdit(int row, int column)
{
    m_editIndex = 0;
    if (!m_working || column != kValue || row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    m_editIndex = m_rows[static_cast<size_t>(row)];
    m_editText = CellText(m_editIndex, kValue);
    return true;
}

// An open edit implies a working table, since BeginEdit refuses without one and AttachTables drops
// the edit. The rows are not sorted again here, so the edited entry keeps its place.
bool CNCCompIdxListModel::CommitEdit()
{
    if (m_editIndex <= 0)
        return false;
    m_working->SetCompensation(m_editIndex, LengthOf(m_editText));
    m_editIndex = 0;
    return true;
}

bool CNCCompIdxListModel::CancelEdit()
{
    if (m_editIndex <= 0)
        return false;
    m_editIndex = 0;
    return true;
}

// Returns whether the column has a menu; an open edit is saved in either case.
bool CNCCompIdxListModel::MenuFor(int column)
{
    CommitEdit();
    return column == kValue;
}

void CNCCompIdxListModel::SetDefaults()
{
    m_working->InitCompensationFromTools();
    Sort();
}

void CNCCompIdxListModel::ClearTable()
{
    m_working->ClearCompensation();
    Sort();
}

void CNCCompIdxListModel::Restore()
{
    if (!m_design)
        return;
    // Copies all 99 entries, so values entered since are overwritten even where the design has
    // none set.
    for (int i = 1; i <= 99; ++i)
        m_working->SetCompensation(i, m_design->GetCompensationValue(i));
    Sort();
}

void CNCCompIdxListModel::SortBy(int column)
{
    CommitEdit();
    if (column == m_sortColumn)
        m_sortDescending = !m_sortDescending;
    else
        m_sortColumn = column, m_sortDescending = false;
    Sort();
}

// Equal values are ordered by index, and the direction applies to that as well: if indexes 3 and 7
// both hold 50, ascending gives 3, 7 and descending gives 7, 3. As no two indexes are equal, the
// result does not depend on the previous order.
void CNCCompIdxListModel::Sort()
{
    std::stable_sort(m_rows.begin(), m_rows.end(), [this](int a, int b) {
        // The first value is widened before subtracting so that the difference of two ints cannot
        // overflow. Without a working table the index decides alone.
        long long c = m_sortColumn == kValue && m_working
            ? static_cast<long long>(m_working->GetCompensationValue(a)) - m_working->GetCompensationValue(b)
            : a - b;
        if (c == 0)
            c = a - b;
        return m_sortDescending ? c > 0 : c < 0;
    });
}
