// The contract between the Coupon Setup window and the page of one coupon tab, and the page's
// list: rows with a check box and cells that hold their own texts, one in-place edit or choice
// at a time, column widths and order kept per coupon type. All of it is headless; the Qt page
// shows a list through app/CouponListView.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ScreenTypes.h"

class CCoupon;
class CCouponDesign;
class CCouponPreview;
class CLayerTable;

// ---- What a page needs from its window ----------------------------------------------------------

class ICouponWindow {
public:
    virtual ~ICouponWindow() = default;
    // Redraws the preview; with regenerate the current page draws its coupon again first.
    virtual void UpdatePreview(bool regenerate) = 0;
    // The view toggle (0 off, 1 on) that governs a layer type: Silk Top, Mask Top, Mask Bottom,
    // border, NC; 0 for any other type.
    virtual int GetViewToggle(int layerType) const = 0;
    // The window's preview viewport (its own view rectangle, never the board view's).
    virtual CCouponPreview& Preview() = 0;
    // True from the window's construction until its first idle turn.
    virtual bool IsInitialising() const = 0;
    // The dialog's thru-hole drill layer of the coupon design (-1 none).
    virtual int ThruHoleLayer() const = 0;
};

// ---- The list of a page -------------------------------------------------------------------------

enum CouponColumnAlign : int { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };

struct SCouponColumn {
    int width = 80;  // pixels
    int align = kAlignLeft;
    std::string title;  // may hold line breaks; the header shows as many lines as the longest
};

// A rectangle in list client pixels (y grows downwards).
struct SListRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const SListRect&) const = default;
};

// Where the drop-down choice box of a cell goes: `itemWidth` the widest item text, `rowsWanted`
// the number of items, `rowHeight` one item's height (the cell height).
SListRect PlaceListChoice(const SListRect& cell, const SListRect& client, int itemWidth, int rowsWanted,
                          int rowHeight);

// The "All On" / "All Off" menu at a screen point: true for "All On", nothing when dismissed.
std::optional<bool> AskAllOnOff(CPoint at);

class CCouponList {
public:
    CCouponList(CLayerTable& design, int couponType);
    CCouponList(const CCouponList&) = delete;
    CCouponList& operator=(const CCouponList&) = delete;
    virtual ~CCouponList();

    // ---- what each page's list supplies
    // Applies a row's check box to the page's data (e.g. a layer's visible flag); false refuses.
    virtual bool SetCheck(int row, bool on) = 0;
    // The column that takes up width changes.
    virtual int GetStretchColumn() const = 0;
    // A click on an already selected row.
    virtual void OnRowSelected(int /*row*/) {}
    // The text of a cell, from the page's data.
    virtual std::string GetCellText(int row, int column) = 0;
    // A click on a cell of a column other than 0: start an edit (StartEdit) or a choice
    // (EnsureListChoice, fill ChoiceItems, ShowListChoice).
    virtual void OnCellClick(int /*row*/, int /*column*/) {}
    // The in-place edit ended with a text.
    virtual void CommitEdit(const std::string& /*text*/) {}
    // The choice box ended; take its value through EndListChoice or drop it.
    virtual void OnChoiceEnded() {}
    // A check changed by a click in column 0 (after SetCheck); the propagated D page refreshes
    // its drill data here.
    virtual void OnCheckClicked(int /*row*/) {}
    // A right click on a column head at a screen point: each page says which head opens which
    // menu or dialog. False: the head has none (nothing happens).
    virtual bool OnHeaderClick(int /*column*/, CPoint /*at*/) { return false; }

    // ---- columns
    void SetupColumns(std::vector<SCouponColumn> columns);
    const std::vector<SCouponColumn>& Columns() const { return m_columns; }
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    // Header lines: one more than the most line breaks in a title.
    int HeaderLineCount() const;
    void SetColumnWidth(int column, int width);
    // Display order: order[i] is the column shown at position i.
    const std::vector<int>& ColumnOrder() const { return m_order; }
    // Refused (false) unless it is a permutation of the columns.
    bool SetColumnOrder(const std::vector<int>& order);
    // Grows the stretch column by dx (the list was resized), never below 0.
    void StretchBy(int dx);
    // Section "Create Coupon", "<type name> Col <n> Width" / "... Order", n from 1. A stored
    // width outside 0 .. 4,000 or an order that is not a permutation keeps the current layout.
    void LoadColumnLayout();
    void SaveColumnLayout() const;
    // The name the layout is kept under; the coupon type's name unless set (a page with two
    // lists keeps them apart, e.g. "Propagated D Coupon - Net1").
    void SetLayoutName(std::string name) { m_layoutName = std::move(name); }
    std::string LayoutName() const;

    // ---- rows
    // Appends a row for the page's item; its cells are filled by UpdateRow.
    int InsertRow(const void* data);
    void DeleteAllRows();
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const void* RowData(int row) const;
    // Every cell text of the row from GetCellText.
    void UpdateRow(int row);
    void UpdateAllRows();
    // The kept text ("" outside the table).
    const std::string& CellText(int row, int column) const;
    void SetRowCheck(int row, bool on);
    bool RowChecked(int row) const;
    int SelectedRow() const { return m_selected; }
    void SelectRow(int row);

    // ---- user actions, as the view reports them
    // A click on a cell (Algorithms of the list: selected row, cell click or check toggle, then
    // the window's preview redraw through the page).
    void Click(int row, int column);
    // "All On" / "All Off": every row through SetCheck and its check.
    void SetAllChecks(bool on);
    // The list's own head menu "All On" / "All Off" at a screen point, applied through
    // SetAllChecks; false when it was dismissed.
    bool ShowCheckMenu(CPoint at);
    // Escape: an open edit or choice is dropped; true when one was open (the key is consumed).
    bool EscapePressed();

    // ---- in-place edit
    void StartEdit(int row, int column);
    // The view's text of the open edit, as typed.
    void SetEditText(std::string text) { m_editText = std::move(text); }
    const std::string& EditText() const { return m_editText; }
    bool IsEditing() const { return m_editing; }
    bool IsChoiceOpen() const { return m_choiceOpen; }
    int EditRow() const { return m_editRow; }
    int EditColumn() const { return m_editColumn; }
    // The edit lost the focus: commits unless cancelled; not re-entered while it runs.
    void CommitOrCancelEdit();
    // Ends an open edit with its text / drops it; false when no edit or choice was open.
    bool EndEdit();
    bool CancelEdit();

    // ---- choice list
    // Empties the items for the page to fill.
    void EnsureListChoice();
    std::vector<std::string>& ChoiceItems() { return m_choiceItems; }
    const std::vector<std::string>& ChoiceItems() const { return m_choiceItems; }
    // Opens the choice on the cell; the view places it with PlaceListChoice.
    void ShowListChoice(int row, int column, int rowsWanted);
    int ChoiceRowsWanted() const { return m_choiceRows; }
    void SetChoiceSelection(int index) { m_choiceSelected = index; }
    int ChoiceSelection() const { return m_choiceSelected; }
    // The view: the selection changed or the box lost the focus.
    void ChoiceFinished();
    // Closes the choice; true with the selected item when not cancelled and the choice's column
    // is one of `columns`.
    bool EndListChoice(std::string& text, std::initializer_list<int> columns);

    // The view listens: row changed (-1 every row and the columns), edit opened or closed.
    std::function<void(int row)> onRowChanged;
    std::function<void()> onEditStateChanged;
    // The page listens: a click asks for a preview redraw.
    std::function<void()> onPreviewRedraw;

    CLayerTable& Design() const { return m_design; }
    int CouponType() const { return m_couponType; }

private:
    struct SRow {
        const void* data = nullptr;
        bool checked = false;
        std::vector<std::string> cells;
    };
    void Changed(int row);
    void EndEditState();

    CLayerTable& m_design;
    int m_couponType;
    std::string m_layoutName;
    std::vector<SCouponColumn> m_columns;
    std::vector<int> m_order;
    std::vector<SRow> m_rows;
    int m_selected = -1;
    int m_editRow = -1;
    int m_editColumn = -1;
    bool m_editing = false;
    bool m_choiceOpen = false;
    bool m_cancelled = false;
    bool m_inCommit = false;
    std::string m_editText;
    std::vector<std::string> m_choiceItems;
    int m_choiceRows = 0;
    int m_choiceSelected = -1;
};

// ---- The page base ------------------------------------------------------------------------------

class CCouponPage {
public:
    // The list is the page's own (derived) list; it may be set later with SetList.
    CCouponPage(ICouponWindow& window, CCouponDesign& design, int couponType);
    CCouponPage(const CCouponPage&) = delete;
    CCouponPage& operator=(const CCouponPage&) = delete;
    virtual ~CCouponPage();

    virtual CCoupon* GetCoupon() = 0;
    // The tab text.
    virtual std::string GetTitle() = 0;
    // Draws the coupon again into the design, sets the visibility of its mask, border and silk
    // layers from GetViewToggle and recomputes the preview's extents.
    virtual void RegenerateCoupon() = 0;
    // The window's Clear Coupon on this page.
    virtual void ClearCoupon() = 0;
    // Asks the window for a preview redraw.
    virtual void RedrawPreview(bool regenerate);
    // Brings the page up to date with its coupon, then RedrawPreview(false).
    virtual void Refresh();
    virtual void OnKickIdle() {}
    // The tab is left or the page removed: the list's column layout is saved.
    virtual void Deactivate();
    // The tab becomes current: the list's column layout is loaded.
    virtual void Activate();
    // OK, for every page; its answer is not used.
    virtual bool Apply() { return true; }
    virtual void UpdateRow(int /*row*/) {}
    // The layers the preview draws above the others for this page, in order (the impedance
    // page: its element's layers; the propagated D page: its drill layers).
    virtual void AppendTopLayers(std::vector<int>& /*layers*/) {}
    // D and propagated D pages also draw the board's active layer on top.
    virtual bool DrawsActiveLayerOnTop() const { return false; }
    // Enter and Escape on the page: end or drop an open cell edit; false when none was open.
    virtual bool EndEdit();
    virtual bool CancelEdit();
    bool IsEditing() const;

    // A message in the program's words: severity -3 warning, -2 error (shown through the message
    // port, so tests answer and read it).
    static void ShowMessage(std::string_view text, int severity = -3);

    CCouponList* List() const { return m_list.get(); }
    void SetList(std::unique_ptr<CCouponList> list);
    ICouponWindow& Window() const { return m_window; }
    CCouponDesign& Design() const { return m_design; }
    CLayerTable& Layers() const;
    CCouponPreview& Preview() const { return m_window.Preview(); }
    int CouponType() const { return m_couponType; }

private:
    ICouponWindow& m_window;
    CCouponDesign& m_design;
    int m_couponType;
    std::unique_ptr<CCouponList> m_list;
};

// The page a coupon type gets (the table in CouponPage.cpp, one row per type); a type without a
// page of its own gets a plain one that only draws the coupon.
using CouponPageFactoryFn = std::unique_ptr<CCouponPage> (*)(ICouponWindow& window, CCoupon& coupon);
std::unique_ptr<CCouponPage> CreateCouponPage(ICouponWindow& window, CCoupon& coupon);

// Occurrences of a character in a text.
int CountChar(std::string_view text, char c);
