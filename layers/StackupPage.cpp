/*
 * Shows the design's layers as rows of an editable list and writes the user's picks back to the
 * editor's row data. The list works with two column numberings: fixed table columns and the list
 * columns actually shown, which shift whenever one is hidden. A click opens a picker or an edit
 * field, and the matching done-handler applies the result to all the rows being edited. Column
 * layout is read from the settings at start, rebuilt on each show or hide, and written back on
 * commit. Columns have to be rebuilt before the rows are filled.
 */
#include "layers/StackupPage.h"

#include <algorithm>
#include <cstdio>

#include "appsvc/Color.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Port.h"
#include "core/Session.h"
#include "layers/LayerTypes.h"
#include "layers/StackupFiles.h"
#include "platform/UiPort.h"
#include "pxdb/stackup/ReqSet.h"

namespace {

// Stands in until a real window is installed. Its false reads as a cancelled dialog, so
// AssignImpedance leaves the rows unchanged.
class CNullImpedanceAssignmentWindow final : public IImpedanceAssignmentWindow {
public:
    bool ShowImpedanceAssignment(CImpedanceAssignment&) override { return false; }
};

// Initialised at compile time, so a window can be installed even from another file's static
// initialiser.
constinit TPort<IImpedanceAssignmentWindow, CNullImpedanceAssignmentWindow> impedanceAssignmentPort;

// Recognised by its text in OnChoiceListDone, where it leads to the question for a new name and is
// never stored as a material itself.
constexpr const char* kNewMaterial = "<New>";
// Exists only in the pick list; a row without colour stores id 0 and shows an empty cell.
constexpr const char* kNoColor = "<None>";
// Both bounds are inclusive: PickLayerFunction offers the codes 1 to 38.
constexpr int kFirstPickedFunction = 1;
constexpr int kLastPickedFunction = 38;

// Menu identifiers of the page's pop-up menus.
enum : int {
    kPageMenuSet = 1,
    kPageMenuLineColor,
    kPageMenuTextColor,
    kPageMenuDfDk,
};
// Thickness, table column 1, gets id 101 and Drill Span, column 8, gets 108. HeaderMenu subtracts
// the base again, so the other identifiers must stay below it.
constexpr int kPageMenuColumn = 100;  // + table column

// The number counts from 1, so callers pass the table column plus one: column 0 gives "Stackup Col
// 1 Order".
std::string StackupColumnKey(int number, const char* what)
{
    char key[64];
    std::snprintf(key, sizeof key, "Stackup Col %d %s", number, what);
    return key;
}

// A whole number of the settings within the bounds; nothing else.
bool StackupPageSetting(const char* key, long long low, long long high, long long& out)
{
    const std::string text = ProfileGetString(kStackupEditorSection, key);
    // A number outside the bounds is still left in out when this returns false, so callers may use
    // out only after true.
    return ParseInteger(text, out) && out >= low && out <= high;
}

// The comparison is exact, including case; -1 means not found.
int IndexOfText(const std::vector<std::string>& entries, const std::string& text)
{
    const auto it = std::find(entries.begin(), entries.end(), text);
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

}  // namespace

IImpedanceAssignmentWindow::~IImpedanceAssignmentWindow() = default;

void SetImpedanceAssignmentWindow(IImpedanceAssignmentWindow* window) { impedanceAssignmentPort.Install(window); }

bool RunImpedanceAssignment(CImpedanceAssignment& dialog)
{
    return impedanceAssignmentPort.Get().ShowImpedanceAssignment(dialog);
}

// Kept for the session, so once the box is ticked later additions reuse the answer without asking.
tagMATERIALSAVEANSWER& MaterialSaveAnswer()
{
    static CSessionValue<tagMATERIALSAVEANSWER> v(SessionTier::Layers, "layers.materialSaveAnswer");
    return *v;
}

// The position in this table is the table column number used by the column constants, the hidden
// bits and the settings keys, so reordering entries would change the meaning of saved settings.
// The first value is a share of the client width: 0.1 of 1000 pixels gives 100.
const CStackupColumnTable& CStackupPageListCtrl::ColumnTable()
{
    // "Dk" is the dielectric constant and "Df" the loss tangent, as the trade names them.
    static const CStackupColumnTable table = {
        {0.15, 0, 0, "Layer"},  {0.1, 0, 1, "Thickness"}, {0.15, 0, 0, "Function"},
        {0.1, 0, 0, "Material"}, {0.05, 0, 0, "Color"},   {0.43, 0, 0, "Impedance"},
        {0.1, 0, 1, "Dk"},      {0.1, 0, 1, "Df"},        {0.1, 0, 0, "Drill Span"},
    };
    return table;
}

// The names are turned into colour ids by ColorNameToId after a pick, except the last one, which
// stands for no colour.
const std::vector<std::string>& CStackupPageListCtrl::ColorChoices()
{
    static const std::vector<std::string> colors = {"BLACK", "WHITE", "RED",    "GREEN", "YELLOW", "BLUE",
                                                    "BROWN", "ORANGE", "PINK", "PURPLE", "GRAY",  kNoColor};
    return colors;
}

CStackupPageListCtrl::CStackupPageListCtrl(CStackupEditorStackupPropPage& page)
    : CBaseListCtrl(0, "Stackup"), m_page(page)
{
    // Until the settings are loaded both numberings are the same; LoadStackupColumnSettings relies
    // on this when it asks for default widths.
    for (int i = 0; i < kStackupColumns; ++i) {
        columnOrder[static_cast<std::size_t>(i)] = i;
        columnIndexOf[static_cast<std::size_t>(i)] = i;
    }
}

// The reverse of columnIndexOf. With Thickness hidden, list column 1 gives table column 2,
// Function.
int CStackupPageListCtrl::TableColumn(int listColumn) const
{
    // Hidden columns hold -1 in columnIndexOf, so a click outside the columns would otherwise
    // match the first hidden one.
    if (listColumn < 0)
        return -1;
    for (int i = 0; i < kStackupColumns; ++i)
        if (columnIndexOf[static_cast<std::size_t>(i)] == listColumn)
            return i;
    return -1;
}

int CStackupPageListCtrl::VisibleColumnCount() const
{
    return static_cast<int>(std::count(hiddenColumns.begin(), hiddenColumns.end(), false));
}

int CStackupPageListCtrl::RowIcon(int row) const
{
    const CSUEStackupData* r = Row(row);
    return r ? r->layerTypeIcon : -1;
}

// Does nothing for a hidden column, which lets SyncRow write all its columns without checking
// each.
void CStackupPageListCtrl::SetCell(int row, int tableColumn, std::string text)
{
    if (tableColumn >= 0 && tableColumn < kStackupColumns && ListColumn(tableColumn) >= 0)
        SetCellText(row, ListColumn(tableColumn), std::move(text));
}

void CStackupPageListCtrl::SyncRow(int row)
{
    CSUEStackupData* r = Row(row);
    if (!r)
        return;
    SetCell(row, kLayerCol, r->layerName);
    SetCell(row, kThicknessCol, FormatCoord(r->thickness));
    const char* function = CLayerFunctionName(r->layerFunction);
    SetCell(row, kFunctionCol, function ? function : "");
    SetCell(row, kMaterialCol, r->material);
    const char* color = r->color ? StringPtr(r->color) : nullptr;
    SetCell(row, kColorCol, color ? color : "");
    // The text is derived from the row's references, so it is rebuilt before it is shown.
    r->UpdateImpedanceText();
    SetCell(row, kImpedanceCol, r->impedanceText);
    // For a copper row with the option off nothing is written, not even an empty text. Cells
    // already filled would keep their values, which is why SetShowDfDkOnConductors refills the
    // whole list.
    if (!r->IsCopper() || showDfDkOnConductors) {
        SetCell(row, kDkCol, r->DkText());
        SetCell(row, kDfCol, r->DfText());
    }
    // This column has no text; its content is the bars that DrillSpanMarks computes.
    SetCell(row, kDrillSpanCol, "");
}

int CStackupPageListCtrl::GetStretchColumn() const
{
    // The widest column that is shown takes the page's change of width.
    for (int c : {kImpedanceCol, kLayerCol})
        if (ListColumn(c) >= 0)
            return ListColumn(c);
    return 0;
}

// The column given is a list column, so it is translated before the switch; comparing it directly
// would go wrong as soon as a column is hidden. Layer, Thickness and Drill Span do not react.
void CStackupPageListCtrl::OnCellClick(int row, int column)
{
    switch (TableColumn(column)) {
    case kFunctionCol:
        PickLayerFunction(row, column);
        break;
    case kMaterialCol:
        PickMaterial(row, column);
        break;
    case kColorCol:
        PickStackupColor(row, column);
        break;
    case kImpedanceCol:
        if (Row(row) && Row(row)->IsCopper())
            m_page.AssignImpedance(row);
        break;
    case kDkCol:
    case kDfCol:
        // The typed text comes back through OnCellEditDone, whereas the function, material and
        // colour picks end in OnChoiceListDone.
        EditCellText(row, column);
        break;
    default:
        break;
    }
}

void CStackupPageListCtrl::OnCellRightClick(int row, int column, int screenX, int screenY)
{
    const int tc = TableColumn(column);
    PopupMenuRequest menu;
    menu.at = CPoint(screenX, screenY);
    auto add = [&menu](int id, const char* text) {
        PopupMenuEntry e;
        e.id = id;
        e.text = text;
        menu.entries.push_back(e);
    };
    switch (tc) {
    case kFunctionCol:
        add(kPageMenuSet, "Set");
        menu.entries.push_back(PopupMenuEntry::Separator());
        add(kPageMenuLineColor, "Set Line Color");
        add(kPageMenuTextColor, "Set Text Color");
        break;
    case kMaterialCol:
    case kColorCol:
        add(kPageMenuSet, "Set");
        break;
    case kImpedanceCol:
        // Impedances are assigned to copper rows only, so other rows get no menu here.
        if (!Row(row) || !Row(row)->IsCopper())
            return;
        add(kPageMenuSet, "Set");
        break;
    default:
        return;
    }
    const int choice = UiPort().PopupMenu(menu);
    // Below the last row there is nothing to set.
    if (row < 0)
        return;
    if (choice == kPageMenuSet) {
        // The menu's row is the one the pick starts on: selected alone unless it was selected.
        if (!IsSelected(row))
            SelectOnly(row);
        // "Set" takes the same path as a left click, so both always open the same picker.
        OnCellClick(row, column);
    } else if (choice == kPageMenuLineColor || choice == kPageMenuTextColor) {
        m_page.SetFunctionColor(row, choice == kPageMenuTextColor, CellScreenRect(row, column));
    }
}

void CStackupPageListCtrl::PickLayerFunction(int row, int listColumn)
{
    std::vector<std::string> names;
    for (int code = kFirstPickedFunction; code <= kLastPickedFunction; ++code) {
        const char* n = CLayerFunctionName(code);
        names.emplace_back(n ? n : "");
    }
    // The current function is preselected by its text. A code outside 1 to 38 is not in the list
    // and falls back to "OTHER", or to the second entry if no function has that name.
    int selected = IndexOfText(names, CellText(row, listColumn));
    if (selected < 0)
        selected = IndexOfText(names, "OTHER");
    if (selected < 0)
        selected = 1;
    SetChoiceEntries(std::move(names), selected);
    ShowChoiceList(row, listColumn, 12);
}

void CStackupPageListCtrl::PickMaterial(int row, int listColumn)
{
    std::vector<std::string> names{kNewMaterial};
    for (const std::string& m : StackupLists().materials)
        names.push_back(m);
    // A material missing from the list gives -1, which is raised to 0 and so preselects "<New>".
    const int selected = std::max(0, IndexOfText(names, CellText(row, listColumn)));
    // Has to be computed before the names are moved away. Three materials give 4 visible lines
    // with "<New>"; forty give the limit of 16.
    const int visible = std::min(static_cast<int>(names.size()), 16);
    SetChoiceEntries(std::move(names), selected);
    ShowChoiceList(row, listColumn, visible);
}

void CStackupPageListCtrl::PickStackupColor(int row, int listColumn)
{
    const std::vector<std::string>& names = ColorChoices();
    // A row without colour has an empty cell, which is not among the names, so "<None>" is
    // preselected.
    int selected = IndexOfText(names, CellText(row, listColumn));
    if (selected < 0)
        selected = IndexOfText(names, kNoColor);
    SetChoiceEntries(names, selected);
    ShowChoiceList(row, listColumn, 12);
}

// Takes the picked text once and applies it to each row being edited. For "<New>", AddMaterialType
// replaces the text with the name entered; if the user cancels there, no row is changed.
void CStackupPageListCtrl::OnChoiceListDone()
{
    const int column = EditedColumn();
    const int tc = TableColumn(column);
    const bool picked = tc == kFunctionCol || tc == kMaterialCol || tc == kColorCol;
    std::string text;
    if (!GetChoiceListResult(text, {picked ? column : -1, -1}))
        return;
    // A new material is asked for once for all the rows being edited.
    if (tc == kMaterialCol && text == kNewMaterial && !m_page.AddMaterialType(text))
        return;
    // Emptied here so that the loop stores id 0 and shows a blank cell; "<None>" must not reach
    // ColorNameToId.
    if (tc == kColorCol && text == kNoColor)
        text.clear();
    for (int row : EditRows()) {
        CSUEStackupData* r = Row(row);
        if (!r)
            continue;
        if (tc == kFunctionCol)
            r->layerFunction = ParseLayerFunction(text.c_str());
        else if (tc == kMaterialCol)
            r->material = text;
        else
            r->color = text.empty() ? 0 : pxdb::ColorNameToId(text);
        SetCellText(row, column, text);
    }
}

void CStackupPageListCtrl::OnCellEditDone(const std::string& text)
{
    const int column = EditedColumn();
    const int tc = TableColumn(column);
    if (tc != kDkCol && tc != kDfCol)
        return;
    for (int row : EditRows()) {
        CSUEStackupData* r = Row(row);
        if (!r)
            continue;
        if (tc == kDkCol) {
            r->SetDk(text);
            // The cell is filled from the row rather than with the typed text, so it shows the
            // value as the row now holds it.
            SetCellText(row, column, r->DkText());
        } else {
            r->SetDf(text);
            SetCellText(row, column, r->DfText());
        }
    }
}

// m_list is constructed after the base class, so the base constructor may keep the pointer it is
// given but not use the list yet. The rows are borrowed from the owner's editor data, which has to
// keep them alive as long as the page.
CStackupEditorStackupPropPage::CStackupEditorStackupPropPage(CStackupEditorOwner& owner)
    : CStackupEditorBasePropPage(&m_list, kStackupPage, owner), m_list(*this)
{
    // Rows with layer number -1 are not shown on this page.
    for (const auto& r : owner.EditorData().rows)
        if (r->layerNumber != -1)
            m_rows.push_back(r.get());
    // The stable sort keeps rows with equal layer numbers in the order of the editor data.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const CSUEStackupData* a, const CSUEStackupData* b) { return a->layerNumber < b->layerNumber; });
    // The spans look rows up by layer number: every design layer's row, not only the shown ones.
    std::vector<CSUEStackupData*> all = owner.EditorData().RowPointers();
    BuildDrillSpans(m_lanes, all);
}

// The order matters. SetupColumns first creates all the columns, because loading the settings asks
// the list for a default width per column. Only then are the hidden ones taken out and the rows
// added.
void CStackupEditorStackupPropPage::OnInitDialog(int clientWidth, int clientHeight)
{
    RecordInitialSize(clientWidth, clientHeight);
    LoadLineColors();
    m_list.SetupColumns(CStackupPageListCtrl::ColumnTable(), clientWidth);
    LoadStackupColumnSettings();
    RebuildStackupColumns();
    FillStackupRows();
}

void CStackupEditorStackupPropPage::LoadStackupColumnSettings()
{
    long long v = 0;
    // With no valid setting the values are shown; only a stored 0 turns them off.
    m_list.showDfDkOnConductors = !StackupPageSetting("DfDkOnConductor", 0, 1, v) || v != 0;
    // Bit i hides table column i: 6, binary 110, hides Thickness and Function. Without a valid
    // value nothing is hidden.
    const long long hidden = StackupPageSetting("Hidden Columns", 0, 0x7FFFFFFF, v) ? v : 0;
    for (int i = 0; i < CStackupPageListCtrl::kStackupColumns; ++i) {
        // The Layer column cannot be hidden: a bit for it would leave no way to show it.
        m_list.hiddenColumns[static_cast<std::size_t>(i)] = i != 0 && ((hidden >> i) & 1) != 0;
        const std::size_t k = static_cast<std::size_t>(i);
        // Position i falls back to i when the setting is missing or out of range. That covers the
        // -1 which saving writes for positions past the last shown column.
        m_list.columnOrder[k] = StackupPageSetting(StackupColumnKey(i + 1, "Order").c_str(), 0,
                                                   CStackupPageListCtrl::kStackupColumns - 1, v)
                                    ? static_cast<int>(v)
                                    : i;
        // All the columns still exist in the list at this point, so i serves as list column too.
        m_list.columnWidths[k] =
            StackupPageSetting(StackupColumnKey(i + 1, "Width").c_str(), 0, 0xFFFF, v) ? static_cast<int>(v)
                                                                                       : m_list.ColumnWidth(i);
    }
}

void CStackupEditorStackupPropPage::SaveStackupColumnSettings()
{
    ProfilePutString(kStackupEditorSection, "DfDkOnConductor", m_list.showDfDkOnConductors ? "1" : "0");
    long long hidden = 0;
    for (int i = 0; i < CStackupPageListCtrl::kStackupColumns; ++i)
        if (m_list.hiddenColumns[static_cast<std::size_t>(i)])
            hidden |= 1LL << i;
    ProfilePutString(kStackupEditorSection, "Hidden Columns", std::to_string(hidden));
    // Read from the list itself, so it reflects the order currently on screen.
    const std::vector<int>& order = m_list.ColumnOrder();
    // The order has one entry per shown column. With two columns hidden, positions 7 and 8 are
    // saved as -1.
    for (int i = 0; i < CStackupPageListCtrl::kStackupColumns; ++i)
        m_list.columnOrder[static_cast<std::size_t>(i)] = i < static_cast<int>(order.size()) ? order[static_cast<std::size_t>(i)] : -1;
    for (int i = 0; i < CStackupPageListCtrl::kStackupColumns; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // A hidden column has no width in the list, so the one remembered when it was hidden is
        // saved again.
        if (m_list.ListColumn(i) >= 0)
            m_list.columnWidths[k] = m_list.ColumnWidth(m_list.ListColumn(i));
        ProfilePutString(kStackupEditorSection, StackupColumnKey(i + 1, "Order"), std::to_string(m_list.columnOrder[k]));
        ProfilePutString(kStackupEditorSection, StackupColumnKey(i + 1, "Width"), std::to_string(m_list.columnWidths[k]));
    }
}

// Renumbers the shown columns without gaps and hands them to the list. With Material, table column
// 3, hidden, Color moves from list column 4 to 3. Cell texts are not restored here, so
// FillStackupRows has to follow.
void CStackupEditorStackupPropPage::RebuildStackupColumns()
{
    const CStackupColumnTable& table = CStackupPageListCtrl::ColumnTable();
    CStackupColumnTable shown;
    std::vector<int> widths;
    for (int i = 0; i < CStackupPageListCtrl::kStackupColumns; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        m_list.columnIndexOf[k] = -1;
        if (m_list.hiddenColumns[k])
            continue;
        m_list.columnIndexOf[k] = static_cast<int>(shown.size());
        shown.push_back(table[k]);
        widths.push_back(m_list.columnWidths[k]);
    }
    m_list.ResetColumns(shown, widths);
    // Only as many positions as there are shown columns count; the rest of the array is filler.
    std::vector<int> order(m_list.columnOrder.begin(), m_list.columnOrder.begin() + static_cast<long>(shown.size()));
    m_list.SetColumnOrder(order);  // a kept order that does not fit leaves the natural one
}

void CStackupEditorStackupPropPage::FillStackupRows()
{
    m_list.DeleteAllRows();
    for (CSUEStackupData* r : m_rows)
        m_list.AddRow(r);
    m_list.RememberSelection();
}

// Shows or hides one table column, spreads the change of width over the other shown columns and
// adapts the saved order. Until the rebuild at the end, ListColumn still answers with the old
// numbering, and the steps in between depend on that.
void CStackupEditorStackupPropPage::ToggleStackupColumn(int column)
{
    // Layer, column 0, is refused as well, so at least one column stays visible.
    if (column <= 0 || column >= CStackupPageListCtrl::kStackupColumns)
        return;
    // Counted before the change, so it includes a column about to be hidden but not one about to
    // be shown.
    const int v = m_list.VisibleColumnCount();
    std::vector<int> order = m_list.ColumnOrder();
    const std::size_t c = static_cast<std::size_t>(column);
    const bool showing = m_list.hiddenColumns[c];
    int share = 0;
    if (showing) {
        const int width = static_cast<int>(m_list.ClientWidth() * CStackupPageListCtrl::ColumnTable()[c].width);
        m_list.columnWidths[c] = width;
        // A negative share takes the space from the shown columns: a new column of 100 pixels
        // beside four others costs each of them 25.
        share = v > 0 ? -(width / v) : 0;
    } else {
        const int width = m_list.ColumnWidth(m_list.ListColumn(column));
        m_list.columnWidths[c] = width;
        // Hiding a column of 120 pixels out of five gives each of the other four 30. The test for
        // more than one avoids a division by zero.
        share = v > 1 ? width / (v - 1) : 0;
    }
    for (int i = 0; i < CStackupPageListCtrl::kStackupColumns; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (m_list.hiddenColumns[k] || i == column)
            continue;
        // Starts from the width in the list, so widths the user dragged are kept; a narrow column
        // stops at 0 instead of going negative.
        m_list.columnWidths[k] = std::max(0, m_list.ColumnWidth(m_list.ListColumn(i)) + share);
    }
    if (showing) {
        m_list.hiddenColumns[c] = false;
        // The new list column number is the count of shown columns before it. The old numbers from
        // there on move up by one, and the column itself is placed last in the order. Showing
        // column 3 with all others visible turns 3 to 7 into 4 to 8 and appends 3.
        int index = 0;
        for (int i = 0; i < column; ++i)
            if (!m_list.hiddenColumns[static_cast<std::size_t>(i)])
                ++index;
        for (int& o : order)
            if (o >= index)
                ++o;
        order.push_back(index);
    } else {
        m_list.hiddenColumns[c] = true;
        // Still the number from before the change. It is taken out of the order and the higher
        // numbers close the gap, since the order must hold each list column exactly once.
        const int index = m_list.ListColumn(column);
        order.erase(std::remove(order.begin(), order.end(), index), order.end());
        for (int& o : order)
            if (o > index)
                --o;
    }
    for (int i = 0; i < CStackupPageListCtrl::kStackupColumns; ++i)
        m_list.columnOrder[static_cast<std::size_t>(i)] = i < static_cast<int>(order.size()) ? order[static_cast<std::size_t>(i)] : -1;
    RebuildStackupColumns();
    FillStackupRows();
}

void CStackupEditorStackupPropPage::SetShowDfDkOnConductors(bool show)
{
    m_list.showDfDkOnConductors = show;
    FillStackupRows();
}

void CStackupEditorStackupPropPage::HeaderMenu(int screenX, int screenY)
{
    PopupMenuRequest menu;
    menu.at = CPoint(screenX, screenY);
    PopupMenuEntry options;
    options.text = "Options";
    PopupMenuEntry dfdk;
    dfdk.id = kPageMenuDfDk;
    dfdk.text = "Display Df/Dk values for conductor layers";
    dfdk.checked = m_list.showDfDkOnConductors;
    options.subMenu.push_back(dfdk);
    PopupMenuEntry columns;
    columns.text = "Column Display";
    // Starts at 1 because the Layer column cannot be hidden and so is not offered.
    for (int i = 1; i < CStackupPageListCtrl::kStackupColumns; ++i) {
        PopupMenuEntry e;
        e.id = kPageMenuColumn + i;
        e.text = CStackupPageListCtrl::ColumnTable()[static_cast<std::size_t>(i)].title;
        e.checked = !m_list.hiddenColumns[static_cast<std::size_t>(i)];
        columns.subMenu.push_back(e);
    }
    menu.entries = {options, columns};
    const int choice = UiPort().PopupMenu(menu);
    // Both bounds are exclusive, so the ids 101 to 108 lead to columns 1 to 8.
    if (choice == kPageMenuDfDk)
        SetShowDfDkOnConductors(!m_list.showDfDkOnConductors);
    else if (choice > kPageMenuColumn && choice < kPageMenuColumn + CStackupPageListCtrl::kStackupColumns)
        ToggleStackupColumn(choice - kPageMenuColumn);
}

bool CStackupEditorStackupPropPage::CommitPage()
{
    // Colours picked in SetFunctionColor have changed only the lists in memory until this call.
    SaveLineColors();
    CStackupEditorBasePropPage::CommitPage();
    SaveStackupColumnSettings();
    return true;
}

// With rebuild false the stored texts are only copied to the cells; pass true when the references
// behind them have changed.
void CStackupEditorStackupPropPage::RefreshImpedanceColumn(bool rebuild)
{
    const int column = m_list.ListColumn(CStackupPageListCtrl::kImpedanceCol);
    for (int row = 0; row < m_list.RowCount(); ++row) {
        CSUEStackupData* r = m_list.Row(row);
        if (!r)
            continue;
        if (rebuild)
            r->UpdateImpedanceText();
        m_list.SetCellText(row, column, r->impedanceText);
    }
}

// References are tied to a definition by name alone, so the definition must still exist, with that
// name, during the call.
void CStackupEditorStackupPropPage::RemoveDefinitionReferences(const CSUEImpDef& def)
{
    const int column = m_list.ListColumn(CStackupPageListCtrl::kImpedanceCol);
    for (int row = 0; row < m_list.RowCount(); ++row) {
        CSUEStackupData* r = m_list.Row(row);
        if (!r)
            continue;
        const auto before = r->impRefs.size();
        std::erase_if(r->impRefs, [&def](const std::unique_ptr<CSUEImpRef>& ref) { return ref->name == def.name; });
        // Only rows that lost a reference are rewritten.
        if (r->impRefs.size() != before) {
            r->UpdateImpedanceText();
            m_list.SetCellText(row, column, r->impedanceText);
        }
    }
}

// On true, text holds the trimmed name to use, whether the material is new or was already listed.
// On cancel or a blank answer it returns false and leaves text alone.
bool CStackupEditorStackupPropPage::AddMaterialType(std::string& text)
{
    std::optional<std::string> answer = PromptForString("Add Material Type", "Add Material Type", {}, 250);
    if (!answer)
        return false;
    std::string name = *answer;
    const auto first = name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    // Cuts blanks at both ends: for two blanks, "ABC" and one blank, first is 2, the last kept
    // position is 4, and the length is 3.
    name = name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
    text = name;
    std::vector<std::string>& materials = StackupLists().materials;
    // A known name is still a valid pick; there is just nothing to add or save.
    if (std::find(materials.begin(), materials.end(), name) != materials.end())
        return true;
    AddMaterial(name);
    tagMATERIALSAVEANSWER& remembered = MaterialSaveAnswer();
    if (!remembered.ticked) {
        CMessageBoxEx box("Confirm", "The materials list has been modified, save changes?", {"Save", "Save As", "Cancel"},
                          true, false);
        remembered.answer = box.DoModal();
        // The close box is no "Save": like Escape it counts as Cancel.
        if (box.PressedSlot() == 0)
            remembered.answer = kBoxSlotIds[2];
        remembered.ticked = box.GetCheck();
    }
    // "Save" writes without asking for a file, "Save As" asks. Cancel only skips the file: the
    // material stays in the list and is assigned to the rows.
    if (remembered.answer == kBoxSlotIds[0])
        SaveMaterials(false);
    else if (remembered.answer == kBoxSlotIds[1])
        SaveMaterials(true);
    return true;
}

void CStackupEditorStackupPropPage::SetFunctionColor(int row, bool textColor, const CRect& anchor)
{
    CSUEStackupData* r = m_list.Row(row);
    if (!r)
        return;
    // A function code outside the colour tables uses entry 0, which keeps the index in range: 50
    // becomes 0, 45 stays.
    const int function = r->layerFunction >= 0 && r->layerFunction < kLineColorCount ? r->layerFunction : 0;
    unsigned* table = textColor ? StackupLists().textColors : StackupLists().lineColors;
    const unsigned current = table[function];
    // Looks for the palette slot of the current colour to preselect it; a colour that is not in
    // the palette starts at slot 0.
    int swatch = 0;
    for (int slot = 0; slot < 32; ++slot) {
        if (ColorFromIndex(GetPaletteColor(slot, true)) == current) {
            swatch = slot;
            break;
        }
    }
    const int chosen = PickPaletteColor(anchor, 2, GetPaletteColor(swatch, true));
    if (chosen < 0)
        return;
    // The colour belongs to the function, not to the row, so it holds for all rows with that
    // function.
    table[function] = ColorFromIndex(chosen);
    ++m_colorGeneration;
}

// Runs the dialog on the clicked row and gives its result to all selected rows. With no impedance
// definitions there is nothing to choose from, and no dialog opens.
void CStackupEditorStackupPropPage::AssignImpedance(int row)
{
    CSUEStackupData* r = m_list.Row(row);
    CStackupEditorData& data = Owner().EditorData();
    if (!r || data.impDefs.empty())
        return;
    CImpedanceAssignment dialog(r->layerNumber, data.impDefs, *r);
    if (!RunImpedanceAssignment(dialog))
        return;
    const int column = m_list.ListColumn(CStackupPageListCtrl::kImpedanceCol);
    std::vector<int> targets = m_list.SelectedRows();
    // The clicked row gets the result even when it is not part of the selection.
    if (std::find(targets.begin(), targets.end(), row) == targets.end())
        targets.push_back(row);
    for (int target : targets) {
        CSUEStackupData* t = m_list.Row(target);
        if (!t)
            continue;
        // The dialog's result replaces the earlier references instead of adding to them, so a row
        // loses those not ticked.
        t->impRefs.clear();
        for (const CImpedanceAssignment::tagASSIGNROW& a : dialog.Rows()) {
            if (!a.assigned)
                continue;
            // Each row owns its references, so every target gets its own copies.
            auto ref = std::make_unique<CSUEImpRef>(a.ref.name);
            ref->refLayer1 = a.ref.refLayer1;
            ref->refLayer2 = a.ref.refLayer2;
            t->impRefs.push_back(std::move(ref));
        }
        t->UpdateImpedanceText();
        m_list.SetCellText(target, column, t->impedanceText);
    }
}

// Returns one upright bar, as high as the cell, for each lane whose span covers the row. A row
// without a stack-up layer, or with a sequence of 0 or less, has none.
std::vector<CRect> CStackupEditorStackupPropPage::DrillSpanMarks(const CSUEStackupData& row, const CRect& cell) const
{
    std::vector<CRect> marks;
    if (!row.stackupLayer || row.stackupLayer->sequence <= 0)
        return marks;
    const int n = LaneCount(m_lanes);
    if (n <= 0)
        return marks;
    // The cell is divided into 3n + 2 units: each lane takes two units of gap and one of bar, and
    // two remain at the right. With two lanes in a cell 80 wide and 40 high, w is 10 and the bars
    // run from 20 to 30 and from 50 to 60.
    const int w = cell.Width() / (3 * n + 2);
    const int h = cell.Height() / 2;
    // A bar is at most half the cell height wide. Below that limit it is at least 3 pixels, so
    // many lanes in a narrow cell remain visible.
    const int g = w > h ? h : std::max(w, 3);
    for (int k = 0; k < n; ++k)
        if (RowInLaneSpan(m_lanes, k, row)) {
            const int left = cell.left + 3 * g * k + 2 * g;
            marks.emplace_back(left, cell.top, left + g, cell.bottom);
        }
    return marks;
}
