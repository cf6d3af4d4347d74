/*
 * Keeps the state of a coupon tab's list and turns clicks, edits and choices into calls on the
 * hooks a derived list supplies. Cell texts are cached per row and pulled again by UpdateRow,
 * while checks pass through SetCheck, which may refuse them. A text edit and a choice box share
 * one edit cell and a few flags, and both end in EndEditState. The page owns its list, forwards
 * its redraw requests to the window, and saves or loads the column layout as the tab is left or
 * entered. A factory table indexed by coupon type picks the page, with a plain one as fallback.
 */
#include "panel/coupons/CouponPage.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <numeric>
#include <optional>
#include <utility>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "layers/LayerTable.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponPreview.h"
#include "panel/coupons/DrilledCouponPages.h"
#include "panel/coupons/ZCouponPage.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kPageLayoutSection = "Create Coupon";
// A stored width beyond this is not a column anyone dragged; the layout keeps its own.
constexpr int kMaxStoredColumnWidth = 4000;
// CellText returns a reference, so its out-of-range answer needs an object that outlives the call.
const std::string kNoCellText;

// Column 0 of a layout named "X" gives "X Col 1 Width". For "Order" the number is a display
// position, not a column.
std::string LayoutKey(const std::string& name, int column, const char* what)
{
    return name + " Col " + std::to_string(column + 1) + " " + what;
}

}  // namespace

// The box covers its own cell: it hangs from the cell's top edge or rises from its bottom edge,
// whichever side has more room, and a tie opens downwards. Height and width are both cut to the
// room on the chosen side.
SListRect PlaceListChoice(const SListRect& cell, const SListRect& client, int itemWidth, int rowsWanted, int rowHeight)
{
    SListRect box;
    // 12 items ask for 12 - 1 = 11 rows; 30 items ask for 27 and are capped at 20.
    const int h0 = std::min(rowsWanted - rowsWanted / 10, 20) * rowHeight;
    const int below = client.bottom - cell.top;
    const int above = cell.bottom - client.top;
    int height = 0;
    if (above > below) {
        height = std::min(above, h0);
        box.bottom = cell.bottom;
        box.top = cell.bottom - height;
    } else {
        height = std::min(below, h0);
        box.top = cell.top;
        box.bottom = cell.top + height;
    }
    int width = height < h0 ? itemWidth + 20 : itemWidth;  // room for the scroll bar
    width = std::max(width, cell.Width());
    const int right = client.right - cell.left;
    const int left = cell.right - client.left;
    // With a client from 0 to 300 and a cell from 200 to 260, right is 100 and left is 260, so a
    // box 120 wide spans 140 to 260. A tie extends to the right.
    if (right < left) {
        box.right = cell.right;
        box.left = cell.right - std::min(left, width);
    } else {
        box.left = cell.left;
        box.right = cell.left + std::min(right, width);
    }
    return box;
}

// ---- CCouponList --------------------------------------------------------------------------------

CCouponList::CCouponList(CLayerTable& design, int couponType) : m_design(design), m_couponType(couponType) {}

CCouponList::~CCouponList() = default;

void CCouponList::Changed(int row)
{
    if (onRowChanged)
        onRowChanged(row);
}

// Resets the display order to 0, 1, 2 and so on, so a stored layout has to be loaded after this
// call. Existing rows get their cell count adjusted but no new texts until UpdateRow runs.
void CCouponList::SetupColumns(std::vector<SCouponColumn> columns)
{
    m_columns = std::move(columns);
    m_order.resize(m_columns.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    for (SRow& r : m_rows)
        r.cells.resize(m_columns.size());
    Changed(-1);
}

int CCouponList::HeaderLineCount() const
{
    int lines = 1;
    for (const SCouponColumn& c : m_columns)
        lines = std::max(lines, CountChar(c.title, '\n') + 1);
    return lines;
}

// Does not notify the view; StretchBy does that itself after calling this.
void CCouponList::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= ColumnCount())
        return;
    m_columns[static_cast<size_t>(column)].width = std::max(0, width);
}

bool CCouponList::SetColumnOrder(const std::vector<int>& order)
{
    if (order.size() != m_columns.size())
        return false;
    // With the size already equal, in range and no repeats is enough to prove a permutation: {0,
    // 2, 2} fails at the second 2.
    std::vector<bool> seen(order.size(), false);
    for (int c : order) {
        if (c < 0 || c >= ColumnCount() || seen[static_cast<size_t>(c)])
            return false;
        seen[static_cast<size_t>(c)] = true;
    }
    m_order = order;
    return true;
}

void CCouponList::StretchBy(int dx)
{
    const int c = GetStretchColumn();
    if (dx == 0 || c < 0 || c >= ColumnCount())
        return;
    SetColumnWidth(c, m_columns[static_cast<size_t>(c)].width + dx);
    Changed(-1);
}

std::string CCouponList::LayoutName() const
{
    return m_layoutName.empty() ? std::string(CouponTypeName(m_couponType)) : m_layoutName;
}

// A missing width falls back to the current one, but a missing order entry falls back to its own
// position. With two columns and just position 0 stored as 1, the order reads {1, 1} and is
// refused.
void CCouponList::LoadColumnLayout()
{
    const int n = ColumnCount();
    for (int c = 0; c < n; ++c) {
        const int w = ProfileGetInt(kPageLayoutSection, LayoutKey(LayoutName(), c, "Width"), m_columns[static_cast<size_t>(c)].width);
        if (w >= 0 && w <= kMaxStoredColumnWidth)
            m_columns[static_cast<size_t>(c)].width = w;
    }
    std::vector<int> order(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        order[static_cast<size_t>(c)] = ProfileGetInt(kPageLayoutSection, LayoutKey(LayoutName(), c, "Order"), c);
    // A damaged order (not every column once) keeps the current one.
    SetColumnOrder(order);
    Changed(-1);
}

void CCouponList::SaveColumnLayout() const
{
    for (int c = 0; c < ColumnCount(); ++c) {
        ProfilePutInt(kPageLayoutSection, LayoutKey(LayoutName(), c, "Width"), m_columns[static_cast<size_t>(c)].width);
        ProfilePutInt(kPageLayoutSection, LayoutKey(LayoutName(), c, "Order"), m_order[static_cast<size_t>(c)]);
    }
}

// The list keeps the bare pointer and never frees it. The row is appended before UpdateRow because
// GetCellText is asked by row index and may look the item up through RowData.
int CCouponList::InsertRow(const void* data)
{
    SRow r;
    r.data = data;
    r.cells.resize(m_columns.size());
    m_rows.push_back(std::move(r));
    const int row = RowCount() - 1;
    UpdateRow(row);
    return row;
}

void CCouponList::DeleteAllRows()
{
    // Must come before the rows go: ending a choice calls OnChoiceEnded even when cancelled, and
    // that hook may still read the row.
    if (m_editing || m_choiceOpen)
        CancelEdit();
    m_rows.clear();
    m_selected = -1;
    Changed(-1);
}

const void* CCouponList::RowData(int row) const
{
    return row >= 0 && row < RowCount() ? m_rows[static_cast<size_t>(row)].data : nullptr;
}

void CCouponList::UpdateRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    SRow& r = m_rows[static_cast<size_t>(row)];
    r.cells.resize(m_columns.size());
    for (int c = 0; c < ColumnCount(); ++c)
        r.cells[static_cast<size_t>(c)] = GetCellText(row, c);
    Changed(row);
}

void CCouponList::UpdateAllRows()
{
    for (int row = 0; row < RowCount(); ++row)
        UpdateRow(row);
}

const std::string& CCouponList::CellText(int row, int column) const
{
    if (row < 0 || row >= RowCount())
        return kNoCellText;
    const SRow& r = m_rows[static_cast<size_t>(row)];
    return column >= 0 && column < static_cast<int>(r.cells.size()) ? r.cells[static_cast<size_t>(column)] : kNoCellText;
}

// Stores the shown check without asking SetCheck; callers that change the page's data ask it
// first.
void CCouponList::SetRowCheck(int row, bool on)
{
    if (row < 0 || row >= RowCount())
        return;
    m_rows[static_cast<size_t>(row)].checked = on;
    Changed(row);
}

bool CCouponList::RowChecked(int row) const
{
    return row >= 0 && row < RowCount() && m_rows[static_cast<size_t>(row)].checked;
}

void CCouponList::SelectRow(int row) { m_selected = row >= 0 && row < RowCount() ? row : -1; }

// OnRowSelected fires just for a row that was selected before this click. A click outside column 0
// goes to OnCellClick and requests no redraw here. In column 0 a refused check stays as it was,
// yet OnCheckClicked and the redraw still follow.
void CCouponList::Click(int row, int column)
{
    if (row < 0 || row >= RowCount())
        return;
    if (row == m_selected)
        OnRowSelected(row);
    m_selected = row;
    if (column != 0) {
        OnCellClick(row, column);
        return;
    }
    const bool on = !RowChecked(row);
    if (SetCheck(row, on))
        SetRowCheck(row, on);
    OnCheckClicked(row);
    if (onPreviewRedraw)
        onPreviewRedraw();
}

// Rows that refuse keep their check. OnCheckClicked is not called, and the redraw is requested
// once, after the last row.
void CCouponList::SetAllChecks(bool on)
{
    for (int row = 0; row < RowCount(); ++row) {
        if (SetCheck(row, on))
            SetRowCheck(row, on);
    }
    if (onPreviewRedraw)
        onPreviewRedraw();
}

std::optional<bool> AskAllOnOff(CPoint at)
{
    PopupMenuRequest request;
    request.at = at;
    PopupMenuEntry on, off;
    on.id = 1;
    on.text = "All On";
    off.id = 2;
    off.text = "All Off";
    request.entries = {on, off};
    const int chosen = UiPort().PopupMenu(request);
    if (chosen != 1 && chosen != 2)
        return std::nullopt;
    return chosen == 1;
}

bool CCouponList::ShowCheckMenu(CPoint at)
{
    const std::optional<bool> on = AskAllOnOff(at);
    if (!on)
        return false;
    SetAllChecks(*on);
    return true;
}

bool CCouponList::EscapePressed()
{
    if (!m_editing && !m_choiceOpen)
        return false;
    // Set before either ending runs, since both read it to drop the value.
    m_cancelled = true;
    if (m_choiceOpen)
        ChoiceFinished();
    else
        CommitOrCancelEdit();
    return true;
}

// An open text edit is committed first, even if the new cell turns out to be out of range. The
// starting text comes from GetCellText, not from the cached cell.
void CCouponList::StartEdit(int row, int column)
{
    if (m_editing)
        CommitOrCancelEdit();
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount())
        return;
    m_editRow = row;
    m_editColumn = column;
    m_editText = GetCellText(row, column);
    m_editing = true;
    m_cancelled = false;
    if (onEditStateChanged)
        onEditStateChanged();
}

// The flags and the cell are reset before the callback, so a listener already sees the edit as
// closed.
void CCouponList::EndEditState()
{
    m_editing = false;
    m_choiceOpen = false;
    m_cancelled = false;
    m_editRow = -1;
    m_editColumn = -1;
    if (onEditStateChanged)
        onEditStateChanged();
}

void CCouponList::CommitOrCancelEdit()
{
    // Closing the edit moves the focus, which asks again.
    if (m_inCommit || !m_editing || m_choiceOpen)
        return;
    // Stays set through EndEditState, whose callback may make the view report lost focus again.
    // CommitEdit runs before that reset, so EditRow and EditColumn still name the cell.
    m_inCommit = true;
    if (!m_cancelled)
        CommitEdit(m_editText);
    m_editText.clear();
    EndEditState();
    m_inCommit = false;
}

bool CCouponList::EndEdit()
{
    // Tested first because an open choice also sets m_editing, and CommitOrCancelEdit ignores an
    // open choice.
    if (m_choiceOpen) {
        ChoiceFinished();
        return true;
    }
    if (!m_editing)
        return false;
    CommitOrCancelEdit();
    return true;
}

bool CCouponList::CancelEdit()
{
    if (!m_editing && !m_choiceOpen)
        return false;
    m_cancelled = true;
    return EndEdit();
}

// Call this before filling the items and setting the selection, as it discards both.
void CCouponList::EnsureListChoice()
{
    m_choiceItems.clear();
    m_choiceSelected = -1;
}

// Takes the cell as given, without a range check. Setting m_editing as well makes IsEditing cover
// choices too.
void CCouponList::ShowListChoice(int row, int column, int rowsWanted)
{
    if (m_editing)
        CommitOrCancelEdit();
    m_editRow = row;
    m_editColumn = column;
    m_choiceRows = rowsWanted;
    m_choiceOpen = true;
    m_editing = true;
    m_cancelled = false;
    if (onEditStateChanged)
        onEditStateChanged();
}

// OnChoiceEnded is expected to call EndListChoice, which closes the box; m_inCommit blocks a
// second entry while that happens.
void CCouponList::ChoiceFinished()
{
    if (!m_choiceOpen || m_inCommit)
        return;
    m_inCommit = true;
    OnChoiceEnded();
    m_inCommit = false;
    // A page that did not take the value has it dropped here.
    if (m_choiceOpen)
        EndEditState();
}

bool CCouponList::EndListChoice(std::string& text, std::initializer_list<int> columns)
{
    text.clear();
    if (!m_choiceOpen)
        return false;
    // Copied out first because EndEditState resets the column and the cancel flag.
    const int column = m_editColumn;
    const bool cancelled = m_cancelled;
    const int selected = m_choiceSelected;
    const bool ok = !cancelled && selected >= 0 && selected < static_cast<int>(m_choiceItems.size());
    if (ok)
        text = m_choiceItems[static_cast<size_t>(selected)];
    m_choiceOpen = false;
    EndEditState();
    // The choice is closed whatever the answer. An item picked in column 4 with columns {1}
    // returns false although text is already filled, so callers must test the result.
    return ok && std::find(columns.begin(), columns.end(), column) != columns.end();
}

// ---- CCouponPage --------------------------------------------------------------------------------

CCouponPage::CCouponPage(ICouponWindow& window, CCouponDesign& design, int couponType)
    : m_window(window), m_design(design), m_couponType(couponType)
{
}

CCouponPage::~CCouponPage() = default;

CLayerTable& CCouponPage::Layers() const { return m_design.Layers(); }

void CCouponPage::SetList(std::unique_ptr<CCouponList> list)
{
    m_list = std::move(list);
    // Capturing this works because the page owns the list, so the callback goes away with it.
    if (m_list)
        m_list->onPreviewRedraw = [this] { RedrawPreview(false); };
}

void CCouponPage::RedrawPreview(bool regenerate) { m_window.UpdatePreview(regenerate); }

void CCouponPage::Refresh() { RedrawPreview(false); }

void CCouponPage::Deactivate()
{
    if (m_list)
        m_list->SaveColumnLayout();
}

void CCouponPage::Activate()
{
    if (m_list)
        m_list->LoadColumnLayout();
}

bool CCouponPage::EndEdit() { return m_list && m_list->EndEdit(); }

bool CCouponPage::CancelEdit() { return m_list && m_list->CancelEdit(); }

bool CCouponPage::IsEditing() const { return m_list && m_list->IsEditing(); }

void CCouponPage::ShowMessage(std::string_view text, int severity) { ReportError(text, severity); }

// ---- pages per type -----------------------------------------------------------------------------

namespace {

// A coupon type without a page of its own: the tab only draws the coupon.
class CPlainCouponPage : public CCouponPage {
public:
    // The coupon must already have a design, since the pointer is dereferenced here, and must
    // outlive the page, which keeps a reference.
    CPlainCouponPage(ICouponWindow& window, CCoupon& coupon)
        : CCouponPage(window, *coupon.Design(), coupon.GetType()), m_coupon(coupon)
    {
    }
    CCoupon* GetCoupon() override { return &m_coupon; }
    std::string GetTitle() override { return m_coupon.name; }
    void RegenerateCoupon() override
    {
        m_coupon.ClearLayers();
        m_coupon.Generate();
        Preview().ComputeExtents();
    }
    void ClearCoupon() override {}

private:
    CCoupon& m_coupon;
};

// One row per type 0-3; a page type fills its row.
const std::array<CouponPageFactoryFn, 4>& PageFactories()
{
    // The position in the table is the coupon type, so reordering the rows would give types the
    // wrong page.
    static const std::array<CouponPageFactoryFn, 4> table = {{
        CreateZCouponPage,  // Z Coupon
        MakeDCouponPage,
        MakePDCouponPage,
        MakeCitcCouponPage,
    }};
    return table;
}

}  // namespace

// A type outside 0 to 3, an empty table row and a factory that returns null all fall through to
// the plain page, so the result is never null.
std::unique_ptr<CCouponPage> CreateCouponPage(ICouponWindow& window, CCoupon& coupon)
{
    const int type = coupon.GetType();
    if (type >= 0 && type < 4) {
        if (CouponPageFactoryFn f = PageFactories()[static_cast<size_t>(type)])
            if (std::unique_ptr<CCouponPage> page = f(window, coupon))
                return page;
    }
    return std::make_unique<CPlainCouponPage>(window, coupon);
}

int CountChar(std::string_view text, char c) { return static_cast<int>(std::count(text.begin(), text.end(), c)); }
