// What every page of the stack-up editor and its lists share, without the toolkit: the columns and
// their kept widths and order, the selection, the spreadsheet-like in-place edit (an edit box or a
// choice list over a cell of an already selected row, applied to every row selected when it
// started), row moves, and the page's contract with the editor (title, commit, may-leave, resize,
// requirement-set name). The Qt views draw these and pass the clicks and keys in.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/ScreenTypes.h"
#include "core/StringTable.h"

class CStackupEditorData;
class CStackupEditorStackupPropPage;

// One column of a list: width as a fraction of the list's client width, a value the base does
// not read, the list-view format (0 left aligned) and a title that may hold line feeds.
struct tagSTACKUPCOLUMN {
    double width = 0;
    int extra = 0;
    int format = 0;
    std::string title;
};
using CStackupColumnTable = std::vector<tagSTACKUPCOLUMN>;

class CBaseListCtrl {
public:
    explicit CBaseListCtrl(int unused, std::string name);
    virtual ~CBaseListCtrl() = default;
    CBaseListCtrl(const CBaseListCtrl&) = delete;
    CBaseListCtrl& operator=(const CBaseListCtrl&) = delete;

    const std::string& Name() const { return m_name; }

    // Columns: widths from the fractions of `clientWidth`, then the kept widths and order of
    // section "Stackup Editor" ("%s Col %d Width" / "Order"); a kept order that is no
    // permutation of the columns gives the natural one.
    void SetupColumns(const CStackupColumnTable& table, int clientWidth);
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    const tagSTACKUPCOLUMN& Column(int column) const { return m_columns[static_cast<std::size_t>(column)]; }
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // Display position -> column, as the header shows them.
    const std::vector<int>& ColumnOrder() const { return m_order; }
    bool SetColumnOrder(const std::vector<int>& order);
    // The most text lines of a title, at least 1.
    int HeaderLines() const { return m_headerLines; }
    void SetColumnTitle(int column, std::string title);
    // The list's columns anew in natural order (the rows go).
    void ResetColumns(const CStackupColumnTable& table, const std::vector<int>& widths);
    int ClientWidth() const { return m_clientWidth; }
    void SetClientWidth(int width) { m_clientWidth = width; }
    // A cell's rectangle on the screen (the view gives it; empty without one).
    std::function<CRect(int row, int column)> cellScreenRect;
    CRect CellScreenRect(int row, int column) const { return cellScreenRect ? cellScreenRect(row, column) : CRect(); }
    // Writes every column's width and order entry (the base of a page's commit).
    void SaveColumns() const;

    // Rows: each shows a data object owned by the page's data.
    int AddRow(void* data);
    void DeleteAllRows();
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    void* RowData(int row) const;
    const std::string& CellText(int row, int column) const;
    void SetCellText(int row, int column, std::string text);
    bool IsSelected(int row) const;
    void SetSelected(int row, bool selected);
    void SelectOnly(int row);
    int SelectedCount() const;
    std::vector<int> SelectedRows() const;
    void SwapRows(int i, int j);
    // Rows reordered by `less` on their present indexes (stable); cells and selection go along.
    void SortRows(const std::function<bool(int, int)>& less);
    // The first selected row, -1 for none (the view scrolls it into view).
    int FirstSelectedRow() const;

    void RememberSelection();
    void CollectEditRows();
    const std::vector<int>& EditRows() const { return m_editRows; }
    int EditedColumn() const { return m_editedColumn; }
    bool Editing() const { return m_editing; }
    bool Cancelled() const { return m_cancelled; }

    // A left click on (row, column), -1 where none; the selection as the list shows it after
    // the click has been set before. Only a click on a row selected before edits.
    void OnClick(int row, int column, bool shift, bool ctrl);
    void OnRightClick(int row, int column, bool shift, bool ctrl, int screenX, int screenY);

    // The edit box over a cell, with the cell's text; the view types into it.
    void EditCellText(int row, int column);
    bool EditBoxOpen() const { return m_editBoxOpen; }
    const std::string& EditBoxText() const { return m_editText; }
    void SetEditBoxText(std::string text) { m_editText = std::move(text); }
    void EndCellEdit();
    bool CommitCellEdit();
    bool CancelCellEdit();

    // The choice list: the page fills and selects its entries, then shows it over a cell.
    void CreateChoiceList() { m_choiceCreated = true; }
    bool HasChoiceList() const { return m_choiceCreated; }
    void SetChoiceEntries(std::vector<std::string> entries, int selected);
    const std::vector<std::string>& ChoiceEntries() const { return m_choiceEntries; }
    int ChoiceSelection() const { return m_choiceSelected; }
    bool ChoiceListShown() const { return m_choiceShown; }
    void ShowChoiceList(int row, int column, int visibleEntries);
    // Where the choice list goes over the cell inside the list, `textWidth` its widest entry.
    static CRect ChoiceListPlacement(const CRect& cell, const CRect& list, int textWidth,
                                           int visibleEntries, int entryCount);
    // A click on an entry: the selection changes and the pick ends.
    void PickChoice(int entry);
    // The choice list lost the focus.
    void ChoiceListFocusLost();
    bool GetChoiceListResult(std::string& out, std::initializer_list<int> columns);

    // Escape while an edit or a pick is open: nothing applied; true when the key was taken.
    bool OnEscape();

    // The page changed width by dx: the stretch column takes it (not while the editor sets up).
    void StretchBy(int dx);

protected:
    virtual void SyncRow(int /*row*/) {}
    virtual int GetStretchColumn() const = 0;
    virtual void OnChoiceListDone() {}
    virtual void OnChoiceListChange();
    virtual void OnCellClick(int row, int column) = 0;
    virtual void OnCellRightClick(int row, int column, int screenX, int screenY) = 0;
    virtual void OnCellEditDone(const std::string& text) = 0;

private:
    struct tagROW {
        void* data = nullptr;
        bool selected = false;
        std::vector<std::string> cells;
    };
    bool WasSelected(int row) const;

    std::string m_name;
    CStackupColumnTable m_columns;
    std::vector<int> m_widths;
    std::vector<int> m_order;
    int m_headerLines = 1;
    int m_clientWidth = 0;
    std::vector<tagROW> m_rows;
    std::vector<unsigned char> m_snapshot;
    std::vector<int> m_editRows;
    int m_editedColumn = -1;
    bool m_editing = false;
    bool m_cancelled = false;
    bool m_editBoxOpen = false;
    std::string m_editText;
    bool m_choiceCreated = false;
    bool m_choiceShown = false;
    std::vector<std::string> m_choiceEntries;
    int m_choiceSelected = -1;
};

// What a page needs of the editor that made it.
class CStackupEditorOwner {
public:
    virtual ~CStackupEditorOwner() = default;
    virtual CStackupEditorData& EditorData() = 0;
    virtual bool Initialising() const = 0;
    // The "Stackup" page the other pages keep in step (none without one).
    virtual CStackupEditorStackupPropPage* StackupPropPage() { return nullptr; }
};

class CStackupEditorBasePropPage {
public:
    // The page kinds, in tab order.
    enum { kStackupPage, kImpedancePage, kDesignerNotesPage, kStandardNotesPage, kBoardInfoPage, kCompliancePage };

    CStackupEditorBasePropPage(CBaseListCtrl* list, int kind, CStackupEditorOwner& owner);
    virtual ~CStackupEditorBasePropPage() = default;

    virtual bool CanLeavePage() { return true; }
    virtual void OnEditorIdle() {}
    virtual std::string GetPageTitle() const = 0;
    // The base keeps the list's column widths and order; a page writes its data first.
    virtual bool CommitPage();
    // The page's client size when it opened; a resize before it changes nothing.
    void RecordInitialSize(int cx, int cy);
    // The page's client size changed: the list's stretch column takes the change of width.
    virtual void ResizePage(int cx, int cy);
    virtual void OnSpecNameChanged() {}

    // The requirement-set name box lost the focus with `text` in it.
    void OnKillFocusSpec(const std::string& text);
    void SetSpecName(STRID name);
    STRID SpecName() const { return m_specName; }
    const std::string& SpecNameText() const { return m_specNameText; }

    int Kind() const { return m_kind; }
    CBaseListCtrl* List() const { return m_list; }
    CStackupEditorOwner& Owner() const { return m_owner; }
    bool Initialised() const { return m_clientWidth > 0 || m_clientHeight > 0; }
    int ClientWidth() const { return m_clientWidth; }
    int ClientHeight() const { return m_clientHeight; }
    // The change of size against the last one (for moving a page's own buttons before the base).
    int WidthChange(int cx) const { return cx - m_clientWidth; }
    int HeightChange(int cy) const { return cy - m_clientHeight; }

private:
    CStackupEditorOwner& m_owner;
    int m_kind;
    CBaseListCtrl* m_list;
    std::string m_specNameText;
    STRID m_specName = 0;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
};
