/*
 * Holds the state behind the stack-up editor's lists and pages, apart from drawing: stored column
 * widths and order, rows with cells and selection, and the edit box or choice list open over a
 * cell. OnClick judges a click by the selection remembered from the click before, so the first
 * click selects a row and the next one edits it. Opening an edit fixes the selected rows in
 * m_editRows and the column in m_editedColumn. Closing it calls the derived list's done handler
 * first and clears both afterwards, so the handler has to read them during that call. The page
 * base saves the list's columns on commit and passes width changes on to its stretch column.
 */
#include "layers/StackupEditorPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "layers/StackupFiles.h"

namespace {

// Kept widths and order beyond these are not what a list ever wrote.
constexpr long long kMaxPageColumnWidth = 1000000;
// SetupColumns cuts a longer table to this many columns; ResetColumns takes its table whole.
constexpr int kMaxPageColumns = 64;

// Column numbers are one-based here: list "Nets", number 3 and "Width" give "Nets Col 3 Width".
// The name is cut at 120 characters so that number and suffix still fit into the 160 bytes;
// otherwise a long name would push them out and its columns would share one key.
std::string PageColumnKey(const std::string& list, int number, const char* what)
{
    char key[160];
    std::snprintf(key, sizeof key, "%.120s Col %d %s", list.c_str(), number, what);
    return key;
}

// On false, `out` may already hold the refused number, so test the result before using it.
bool PageSettingNumber(const std::string& text, long long& out)
{
    return ParseInteger(text, out) && out >= -kMaxPageColumnWidth && out <= kMaxPageColumnWidth;
}

// Set while an edit is being ended: the edit box's focus loss comes back while it closes.
bool g_endingCellEdit = false;

// CellText returns a reference, so its out-of-range answer needs a string that outlives the call.
const std::string kNoCellText;

}  // namespace

CBaseListCtrl::CBaseListCtrl(int /*unused*/, std::string name) : m_name(std::move(name)) {}

void CBaseListCtrl::SetupColumns(const CStackupColumnTable& table, int clientWidth)
{
    m_clientWidth = clientWidth;
    m_columns.assign(table.begin(), table.begin() + std::min<std::size_t>(table.size(), kMaxPageColumns));
    const int n = ColumnCount();
    m_widths.assign(static_cast<std::size_t>(n), 0);
    m_headerLines = 1;
    for (int i = 0; i < n; ++i) {
        const tagSTACKUPCOLUMN& c = m_columns[static_cast<std::size_t>(i)];
        m_widths[static_cast<std::size_t>(i)] = static_cast<int>(clientWidth * c.width);
        // A title with two line feeds counts as three lines.
        const int lines = 1 + static_cast<int>(std::count(c.title.begin(), c.title.end(), '\n'));
        m_headerLines = std::max(m_headerLines, lines);
    }
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        long long v = 0;
        // The width computed from the fraction serves as the default, so a column with nothing
        // stored keeps it: 0.25 of a client width of 800 stays 200.
        const std::string width = ProfileGetString(kStackupEditorSection, PageColumnKey(m_name, i + 1, "Width"),
                                                   std::to_string(m_widths[static_cast<std::size_t>(i)]));
        if (PageSettingNumber(width, v))
            m_widths[static_cast<std::size_t>(i)] = static_cast<int>(v & 0xFFFF);
        order[static_cast<std::size_t>(i)] = i;
        // Position i falls back to column i when the stored value is no number or lies outside 0
        // to n-1. Duplicates pass this test and are caught by SetColumnOrder below.
        const std::string pos =
            ProfileGetString(kStackupEditorSection, PageColumnKey(m_name, i + 1, "Order"), std::to_string(i));
        if (PageSettingNumber(pos, v) && v >= 0 && v < n)
            order[static_cast<std::size_t>(i)] = static_cast<int>(v);
    }
    // The natural order goes in first because SetColumnOrder leaves m_order alone when it refuses.
    // A stored 0, 0, 2 for three columns is refused and 0, 1, 2 stays.
    m_order.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        m_order[static_cast<std::size_t>(i)] = i;
    SetColumnOrder(order);
}

// `widths` holds absolute widths, not fractions, and a column without an entry gets 0. The stored
// settings are not consulted. The rows go first, as their cells were laid out for the old columns.
void CBaseListCtrl::ResetColumns(const CStackupColumnTable& table, const std::vector<int>& widths)
{
    DeleteAllRows();
    m_columns = table;
    m_widths.assign(m_columns.size(), 0);
    m_order.resize(m_columns.size());
    m_headerLines = 1;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        m_order[i] = static_cast<int>(i);
        if (i < widths.size())
            m_widths[i] = std::max(0, widths[i] & 0xFFFF);
        const std::string& t = m_columns[i].title;
        m_headerLines = std::max(m_headerLines, 1 + static_cast<int>(std::count(t.begin(), t.end(), '\n')));
    }
}

int CBaseListCtrl::ColumnWidth(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_widths[static_cast<std::size_t>(column)] : 0;
}

void CBaseListCtrl::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column < ColumnCount())
        m_widths[static_cast<std::size_t>(column)] = std::max(0, width & 0xFFFF);
}

// Takes `order` only if it is a permutation, that is, if it reads 0, 1, 2 and so on once sorted:
// {2, 0, 1} passes, {0, 0, 2} fails at index 1. On false the present order stays.
bool CBaseListCtrl::SetColumnOrder(const std::vector<int>& order)
{
    if (static_cast<int>(order.size()) != ColumnCount())
        return false;
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < ColumnCount(); ++i)
        if (sorted[static_cast<std::size_t>(i)] != i)
            return false;
    m_order = order;
    return true;
}

void CBaseListCtrl::SaveColumns() const
{
    for (int i = 0; i < ColumnCount(); ++i) {
        ProfilePutString(kStackupEditorSection, PageColumnKey(m_name, i + 1, "Width"),
                         std::to_string(m_widths[static_cast<std::size_t>(i)]));
        // An "Order" entry is keyed by display position and its value is the column shown there; a
        // "Width" entry is keyed by the column itself.
        ProfilePutString(kStackupEditorSection, PageColumnKey(m_name, i + 1, "Order"),
                         std::to_string(m_order[static_cast<std::size_t>(i)]));
    }
}

int CBaseListCtrl::AddRow(void* data)
{
    tagROW r;
    r.data = data;
    r.cells.assign(static_cast<std::size_t>(ColumnCount()), std::string());
    m_rows.push_back(std::move(r));
    const int row = RowCount() - 1;
    // The row is stored before this call so that an override can reach it by its index.
    SyncRow(row);
    return row;
}

// The snapshot and the edit rows are held by row index, so they go with the rows; kept, they would
// speak for whichever rows come next. The data objects are not freed here.
void CBaseListCtrl::DeleteAllRows()
{
    m_rows.clear();
    m_snapshot.clear();
    m_editRows.clear();
}

void* CBaseListCtrl::RowData(int row) const
{
    return row >= 0 && row < RowCount() ? m_rows[static_cast<std::size_t>(row)].data : nullptr;
}

const std::string& CBaseListCtrl::CellText(int row, int column) const
{
    if (row < 0 || row >= RowCount())
        return kNoCellText;
    const tagROW& r = m_rows[static_cast<std::size_t>(row)];
    return column >= 0 && column < static_cast<int>(r.cells.size()) ? r.cells[static_cast<std::size_t>(column)]
                                                                      : kNoCellText;
}

void CBaseListCtrl::SetCellText(int row, int column, std::string text)
{
    if (row < 0 || row >= RowCount() || column < 0)
        return;
    tagROW& r = m_rows[static_cast<std::size_t>(row)];
    if (column >= static_cast<int>(r.cells.size()))
        r.cells.resize(static_cast<std::size_t>(column) + 1);
    r.cells[static_cast<std::size_t>(column)] = std::move(text);
}

bool CBaseListCtrl::IsSelected(int row) const
{
    return row >= 0 && row < RowCount() && m_rows[static_cast<std::size_t>(row)].selected;
}

void CBaseListCtrl::SetSelected(int row, bool selected)
{
    if (row >= 0 && row < RowCount())
        m_rows[static_cast<std::size_t>(row)].selected = selected;
}

void CBaseListCtrl::SelectOnly(int row)
{
    for (int i = 0; i < RowCount(); ++i)
        m_rows[static_cast<std::size_t>(i)].selected = i == row;
}

int CBaseListCtrl::SelectedCount() const
{
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const tagROW& r) { return r.selected; }));
}

std::vector<int> CBaseListCtrl::SelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < RowCount(); ++i)
        if (m_rows[static_cast<std::size_t>(i)].selected)
            rows.push_back(i);
    return rows;
}

// Exchanges the data pointers and has SyncRow refill the cells of both rows; with the base's empty
// SyncRow the old texts would stay in place. The selection moves along with the data.
void CBaseListCtrl::SwapRows(int i, int j)
{
    if (i < 0 || j < 0 || i >= RowCount() || j >= RowCount())
        return;
    tagROW& a = m_rows[static_cast<std::size_t>(i)];
    tagROW& b = m_rows[static_cast<std::size_t>(j)];
    std::swap(a.data, b.data);
    SyncRow(i);
    SyncRow(j);
    if (a.selected != b.selected)
        std::swap(a.selected, b.selected);
}

// Sorts indexes instead of rows, because `less` looks rows up by their present index and m_rows
// must not change until the sort is over. `less` has to be a strict ordering, so equal rows must
// give false both ways.
void CBaseListCtrl::SortRows(const std::function<bool(int, int)>& less)
{
    std::vector<int> order(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), less);
    std::vector<tagROW> sorted;
    sorted.reserve(m_rows.size());
    for (int i : order)
        sorted.push_back(std::move(m_rows[static_cast<std::size_t>(i)]));
    m_rows = std::move(sorted);
    // The snapshot goes by index, so without this WasSelected would answer for the row that stood
    // there before the sort.
    RememberSelection();
}

int CBaseListCtrl::FirstSelectedRow() const
{
    for (int i = 0; i < RowCount(); ++i)
        if (m_rows[static_cast<std::size_t>(i)].selected)
            return i;
    return -1;
}

void CBaseListCtrl::SetColumnTitle(int column, std::string title)
{
    if (column < 0 || column >= ColumnCount())
        return;
    m_columns[static_cast<std::size_t>(column)].title = std::move(title);
    // Counted again over all titles, since the replaced one may have been the tallest.
    m_headerLines = 1;
    for (const tagSTACKUPCOLUMN& c : m_columns)
        m_headerLines = std::max(m_headerLines, 1 + static_cast<int>(std::count(c.title.begin(), c.title.end(), '\n')));
}

void CBaseListCtrl::RememberSelection()
{
    m_snapshot.assign(static_cast<std::size_t>(RowCount()), 0);
    for (int i = 0; i < RowCount(); ++i)
        m_snapshot[static_cast<std::size_t>(i)] = m_rows[static_cast<std::size_t>(i)].selected ? 1 : 0;
}

// A row added after the last snapshot lies past its end and counts as not selected.
bool CBaseListCtrl::WasSelected(int row) const
{
    return row >= 0 && row < static_cast<int>(m_snapshot.size()) && m_snapshot[static_cast<std::size_t>(row)] != 0;
}

void CBaseListCtrl::CollectEditRows()
{
    m_editRows = SelectedRows();
}

void CBaseListCtrl::OnClick(int row, int column, bool shift, bool ctrl)
{
    // IsSelected would not do here, as the click itself has already selected the row. Ctrl only
    // changes the selection, and shift edits only when a single row is selected.
    if (row >= 0 && column >= 0 && !ctrl && WasSelected(row) && (!shift || SelectedCount() == 1))
        OnCellClick(row, column);
    RememberSelection();
}

void CBaseListCtrl::OnRightClick(int row, int column, bool shift, bool ctrl, int screenX, int screenY)
{
    if (row < 0)
        OnCellRightClick(-1, column, screenX, screenY);
    else if (column < 0)
        ;
    else if (shift && !ctrl && WasSelected(row))
        ;
    else
        OnCellRightClick(row, column, screenX, screenY);
    RememberSelection();
}

void CBaseListCtrl::EditCellText(int row, int column)
{
    // Ending the open edit first applies its text to its own rows and column, before the lines
    // below replace them.
    if (m_editBoxOpen)
        EndCellEdit();
    m_editBoxOpen = true;
    m_editText = CellText(row, column);
    CollectEditRows();
    m_editing = true;
    m_cancelled = false;
    m_editedColumn = column;
}

void CBaseListCtrl::EndCellEdit()
{
    if (g_endingCellEdit)
        return;
    g_endingCellEdit = true;
    if (!m_cancelled && m_editBoxOpen) {
        // A copy, since the handler could change m_editText while it still uses its argument.
        const std::string text = m_editText;
        OnCellEditDone(text);
    }
    // Cleared only now: during OnCellEditDone the edited column and rows still had to be readable.
    m_editBoxOpen = false;
    m_editText.clear();
    m_editing = false;
    m_cancelled = false;
    m_editedColumn = -1;
    m_editRows.clear();
    g_endingCellEdit = false;
}

bool CBaseListCtrl::CommitCellEdit()
{
    if (!m_editBoxOpen)
        return false;
    EndCellEdit();
    return true;
}

bool CBaseListCtrl::CancelCellEdit()
{
    if (!m_editBoxOpen)
        return false;
    // Has to be set before EndCellEdit, which reads it to skip the handler and then resets it.
    m_cancelled = true;
    EndCellEdit();
    return true;
}

void CBaseListCtrl::SetChoiceEntries(std::vector<std::string> entries, int selected)
{
    CreateChoiceList();
    m_choiceEntries = std::move(entries);
    m_choiceSelected = selected >= 0 && selected < static_cast<int>(m_choiceEntries.size()) ? selected : -1;
}

// Example: a cell from 100 to 120 in a list from 0 to 300 with 16 visible entries gives v = 16 - 2
// = 14 and a height of 14 * 20 * 0.9 = 252. Since 100 + 252 passes 300, the box is put above, from
// 120 - 252 = -132. That is over the list's top, so 132 is cut off and it spans 0 to 120.
CRect CBaseListCtrl::ChoiceListPlacement(const CRect& cell, const CRect& list, int textWidth,
                                                int visibleEntries, int entryCount)
{
    int v = visibleEntries - visibleEntries / 8;
    v = std::min(v, 20);
    int height = static_cast<int>(std::lround(v * cell.Height() * 0.9));
    int width = textWidth;
    if (v < entryCount)
        width += 20;
    int top = cell.top;
    if (top + height > list.bottom)
        top = cell.bottom - height;
    if (top < list.top) {
        height -= list.top - top;
        top = list.top;
    }
    int left = cell.left;
    if (list.right < cell.left + width)
        left = list.right - width;
    return {left, top, left + width, top + height};
}

void CBaseListCtrl::ShowChoiceList(int /*row*/, int column, int /*visibleEntries*/)
{
    CreateChoiceList();
    m_choiceShown = true;
    CollectEditRows();
    m_editing = true;
    m_cancelled = false;
    m_editedColumn = column;
}

void CBaseListCtrl::OnChoiceListChange()
{
    // The focus goes back to the list, which ends the pick.
    ChoiceListFocusLost();
}

void CBaseListCtrl::PickChoice(int entry)
{
    if (!m_choiceShown || entry < 0 || entry >= static_cast<int>(m_choiceEntries.size()))
        return;
    // Set before the change handler runs, because the base version ends the pick at once and the
    // result is read from this index.
    m_choiceSelected = entry;
    OnChoiceListChange();
}

// Does nothing once the pick has ended, so a further focus loss cannot deliver the result twice.
void CBaseListCtrl::ChoiceListFocusLost()
{
    if (!m_choiceShown)
        return;
    OnChoiceListDone();
    // A page that did not take the result still ends the pick.
    if (m_choiceShown) {
        m_choiceShown = false;
    }
    m_editing = false;
    m_cancelled = false;
    m_editedColumn = -1;
    m_editRows.clear();
}

// True if the pick was not cancelled and the edited column is among `columns`, where -1 ends the
// list: {2, 5, -1} accepts columns 2 and 5. `out` may be filled even on false, and is empty on
// true when no entry is selected.
bool CBaseListCtrl::GetChoiceListResult(std::string& out, std::initializer_list<int> columns)
{
    out.clear();
    if (!m_choiceCreated)
        return false;
    m_choiceShown = false;
    if (m_cancelled)
        return false;
    if (m_choiceSelected >= 0 && m_choiceSelected < static_cast<int>(m_choiceEntries.size()))
        out = m_choiceEntries[static_cast<std::size_t>(m_choiceSelected)];
    for (int c : columns) {
        if (c == -1)
            break;
        if (c == m_editedColumn)
            return true;
    }
    return false;
}

bool CBaseListCtrl::OnEscape()
{
    if (!m_editBoxOpen && !m_choiceShown)
        return false;
    m_cancelled = true;
    if (m_editBoxOpen)
        EndCellEdit();
    else
        ChoiceListFocusLost();
    return true;
}

void CBaseListCtrl::StretchBy(int dx)
{
    const int c = GetStretchColumn();
    // Clamped before the call because SetColumnWidth masks to 16 bits first: a width of 100 with
    // dx -130 would otherwise turn from -30 into 65506.
    if (dx != 0 && c >= 0 && c < ColumnCount())
        SetColumnWidth(c, std::max(0, ColumnWidth(c) + dx));
}

CStackupEditorBasePropPage::CStackupEditorBasePropPage(CBaseListCtrl* list, int kind, CStackupEditorOwner& owner)
    : m_owner(owner), m_kind(kind), m_list(list)
{
}

bool CStackupEditorBasePropPage::CommitPage()
{
    if (m_list)
        m_list->SaveColumns();
    return true;
}

void CStackupEditorBasePropPage::RecordInitialSize(int cx, int cy)
{
    m_clientWidth = cx;
    m_clientHeight = cy;
}

void CStackupEditorBasePropPage::ResizePage(int cx, int cy)
{
    if (!Initialised() || !m_list)
        return;
    const int dx = cx - m_clientWidth;
    if (dx != 0 && !m_owner.Initialising())
        m_list->StretchBy(dx);
    // The size is recorded even while the editor sets up, so the next dx counts from here and not
    // from an older width.
    m_clientWidth = cx;
    m_clientHeight = cy;
}

void CStackupEditorBasePropPage::OnKillFocusSpec(const std::string& text)
{
    m_specNameText = text;
    const STRID name = StringId(text);
    if (name == m_specName)
        return;
    // Stored before the hook runs, so an override of OnSpecNameChanged already sees the new name.
    m_specName = name;
    OnSpecNameChanged();
}

// Does not call OnSpecNameChanged, unlike the focus-loss path; a name without text shows as an
// empty box.
void CStackupEditorBasePropPage::SetSpecName(STRID name)
{
    m_specName = name;
    const char* t = StringPtr(name);
    m_specNameText = t ? t : "";
}
