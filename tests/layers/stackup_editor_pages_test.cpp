// The stack-up editor's list base: a click edits only a row selected before (never with Ctrl,
// with Shift only on a single selection), an edit reaches every row selected when it began,
// Escape applies nothing, a pick applies at once, columns keep width and order only through a
// page's commit and read back bounded, rows swap with their selection, the choice list opens
// over its cell, and the page base's resize and requirement-set name.
#include <string>
#include <vector>

#include "LayerFixture.h"
#include "appsvc/Options.h"
#include "core/StringTable.h"
#include "layers/StackupEditorData.h"
#include "layers/StackupEditorPages.h"

namespace {

// The data behind one row. The list keeps only a pointer to it, so an item must outlive the list
// that shows it.
struct tagTESTITEM {
    std::string a, b;
};

// A list over items of two texts: column 0 edits in a box, column 1 picks from a list.
class CTestList : public CBaseListCtrl {
public:
    // The name becomes part of the settings keys, as in "Test Col 1 Width". Every CTestList
    // therefore shares the same kept columns, which the reopening tests rely on.
    CTestList() : CBaseListCtrl(0, "Test") {}
    int stretch = 1;
    std::vector<std::pair<int, int>> clicks;
    std::vector<int> rightRows;

protected:
    // Copies the item's texts into the cells. The item is the truth: an edit changes it first and
    // then calls this for the row.
    void SyncRow(int row) override
    {
        const auto* item = static_cast<tagTESTITEM*>(RowData(row));
        SetCellText(row, 0, item->a);
        SetCellText(row, 1, item->b);
    }
    int GetStretchColumn() const override { return stretch; }
    // Reached only for clicks the base accepts as an edit, so the recorded clicks count edits and
    // not mouse clicks.
    void OnCellClick(int row, int column) override
    {
        clicks.emplace_back(row, column);
        if (column == 0) {
            EditCellText(row, column);
        } else {
            SetChoiceEntries({"x", "y", "z"}, 0);
            ShowChoiceList(row, column, 3);
        }
    }
    void OnCellRightClick(int row, int /*column*/, int, int) override { rightRows.push_back(row); }
    // EditRows still gives the rows selected when the edit began, even if the selection has
    // changed since. Using the current selection here would write to the wrong items.
    void OnCellEditDone(const std::string& text) override
    {
        for (int r : EditRows()) {
            static_cast<tagTESTITEM*>(RowData(r))->a = text;
            SyncRow(r);
        }
    }
    void OnChoiceListDone() override
    {
        std::string text;
        // No result means that nothing was chosen, and the items stay as they are.
        if (!GetChoiceListResult(text, {1, -1}))
            return;
        for (int r : EditRows()) {
            static_cast<tagTESTITEM*>(RowData(r))->b = text;
            SyncRow(r);
        }
    }
};

// The least a page needs from its editor: the shared data, and a flag that tests raise to act as
// if the dialog were still being set up.
class CTestOwner : public CStackupEditorOwner {
public:
    CStackupEditorData& EditorData() override { return data; }
    bool Initialising() const override { return initialising; }
    CStackupEditorData data;
    bool initialising = false;
};

// Counts the calls for a changed requirement set name, so a test can tell a real change from a
// focus loss without one.
class CTestPage : public CStackupEditorBasePropPage {
public:
    CTestPage(CBaseListCtrl* list, CStackupEditorOwner& owner) : CStackupEditorBasePropPage(list, kStackupPage, owner) {}
    std::string GetPageTitle() const override { return "Test"; }
    void OnSpecNameChanged() override { ++reloads; }
    int reloads = 0;
};

class StackupEditorPagesTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // Widths are shares of 400: 0.5 gives 200 and 0.25 gives 100. The line break in the second
        // title makes the header two lines high.
        m_list.SetupColumns({{0.5, 0, 0, "A"}, {0.25, 0, 0, "B\nsecond"}}, 400);
        // The rows point straight into m_items, so tests read the result of an edit from there.
        for (auto& item : m_items)
            m_list.AddRow(&item);
    }
    // A click as the list makes it: the selection changes first, then the click is reported.
    void Click(int row, int column, bool shift = false, bool ctrl = false)
    {
        // With Ctrl or Shift the selection is left alone; a test using them has to set it itself.
        if (!ctrl && !shift)
            m_list.SelectOnly(row);
        m_list.OnClick(row, column, shift, ctrl);
    }
    tagTESTITEM m_items[4] = {{"a0", "b0"}, {"a1", "b1"}, {"a2", "b2"}, {"a3", "b3"}};
    CTestList m_list;
};

TEST_F(StackupEditorPagesTest, OnlyAClickOnARowSelectedBeforeEdits)
{
    // One click on row 1, column 0, after a given history. The last field tells whether that click
    // must open an edit.
    struct Case {
        const char* what;
        bool selectFirst;
        int extraSelected;  // -1 none
        bool shift, ctrl;
        bool edits;
    };
    const Case cases[] = {
        {"first click selects", false, -1, false, false, false},
        {"second click edits", true, -1, false, false, true},
        {"with Ctrl never", true, -1, false, true, false},
        {"with Shift on one row", true, -1, true, false, true},
        {"with Shift on two rows", true, 2, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_list.clicks.clear();
        // Row -1 selects nothing, and remembering that empty selection stops a row of the previous
        // case from counting as selected before.
        m_list.SelectOnly(-1);
        m_list.RememberSelection();
        if (c.selectFirst)
            Click(1, 0);
        // The preparing click must leave neither an open edit nor a recorded click, or the count
        // below would include it.
        m_list.CancelCellEdit();
        m_list.clicks.clear();
        if (c.extraSelected >= 0)
            m_list.SetSelected(c.extraSelected, true);
        // With a modifier the row is selected explicitly, so a refused edit is due to the modifier
        // or to the second row, not to a missing selection.
        if (c.shift || c.ctrl)
            m_list.SetSelected(1, true);
        m_list.OnClick(1, 0, c.shift, c.ctrl);
        EXPECT_EQ(m_list.clicks.size(), c.edits ? 1u : 0u);
        m_list.CancelCellEdit();
    }
    // Outside any cell: nothing.
    m_list.clicks.clear();
    m_list.OnClick(1, -1, false, false);
    m_list.OnClick(-1, 0, false, false);
    EXPECT_TRUE(m_list.clicks.empty());
}

TEST_F(StackupEditorPagesTest, TypedTextReachesEveryRowSelectedWhenTheEditBegan)
{
    for (int r : {0, 2, 3})
        m_list.SetSelected(r, true);
    // Stands for the state before the click. The three rows count as selected earlier, so clicking
    // one of them edits all of them, and the box opens with the text of the clicked row.
    m_list.RememberSelection();
    m_list.OnClick(2, 0, false, false);
    ASSERT_TRUE(m_list.EditBoxOpen());
    EXPECT_EQ(m_list.EditBoxText(), "a2");
    EXPECT_EQ(m_list.EditRows(), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(m_list.Editing());
    EXPECT_EQ(m_list.EditedColumn(), 0);
    m_list.SelectOnly(1);  // the selection changing meanwhile does not change the rows edited
    m_list.SetEditBoxText("new");
    EXPECT_TRUE(m_list.CommitCellEdit());
    // The first commit closed the edit, so there is nothing left to apply and the second reports
    // false.
    EXPECT_FALSE(m_list.CommitCellEdit());
    EXPECT_EQ(m_items[0].a, "new");
    EXPECT_EQ(m_items[1].a, "a1");
    EXPECT_EQ(m_items[2].a, "new");
    EXPECT_EQ(m_items[3].a, "new");
    EXPECT_EQ(m_list.CellText(3, 0), "new");
    EXPECT_EQ(m_list.EditedColumn(), -1);
    EXPECT_TRUE(m_list.EditRows().empty());
}

TEST_F(StackupEditorPagesTest, EscapeAndCancelApplyNothing)
{
    // The first click selects the row and the second opens its box.
    Click(1, 0);
    Click(1, 0);
    m_list.SetEditBoxText("typed");
    EXPECT_TRUE(m_list.OnEscape());
    EXPECT_FALSE(m_list.EditBoxOpen());
    EXPECT_EQ(m_items[1].a, "a1");
    EXPECT_FALSE(m_list.OnEscape());  // nothing open: the key goes on

    // One click is enough now: Escape closed the box but left the row selected.
    Click(1, 0);
    m_list.SetEditBoxText("typed");
    EXPECT_TRUE(m_list.CancelCellEdit());
    EXPECT_FALSE(m_list.CancelCellEdit());
    EXPECT_EQ(m_items[1].a, "a1");

    // Leaving the box (its focus loss) applies it.
    Click(1, 0);
    m_list.SetEditBoxText("kept");
    m_list.EndCellEdit();
    EXPECT_EQ(m_items[1].a, "kept");
}

TEST_F(StackupEditorPagesTest, APickAppliesAtOnceAndEscapeDuringItNothing)
{
    Click(2, 1);
    Click(2, 1);
    ASSERT_TRUE(m_list.ChoiceListShown());
    EXPECT_EQ(m_list.EditedColumn(), 1);
    // Entries count from 0, so 2 is "z". No commit call follows, since the pick itself ends the
    // edit.
    m_list.PickChoice(2);
    EXPECT_FALSE(m_list.ChoiceListShown());
    EXPECT_EQ(m_items[2].b, "z");
    EXPECT_FALSE(m_list.Editing());

    Click(2, 1);
    ASSERT_TRUE(m_list.ChoiceListShown());
    EXPECT_TRUE(m_list.OnEscape());
    EXPECT_FALSE(m_list.ChoiceListShown());
    EXPECT_EQ(m_items[2].b, "z");

    // The focus leaving without a new pick takes the entry selected.
    Click(2, 1);
    // Opening the list preselects entry 0, so losing the focus writes "x" over the "z" picked
    // earlier. Escape is the way to leave the cell unchanged.
    m_list.ChoiceListFocusLost();
    EXPECT_EQ(m_items[2].b, "x");
}

TEST_F(StackupEditorPagesTest, ColumnsReturnAfterACommitOnly)
{
    EXPECT_EQ(m_list.ColumnWidth(0), 200);
    EXPECT_EQ(m_list.ColumnWidth(1), 100);
    EXPECT_EQ(m_list.HeaderLines(), 2);
    EXPECT_EQ(m_list.ColumnOrder(), (std::vector<int>{0, 1}));

    m_list.SetColumnWidth(0, 150);
    ASSERT_TRUE(m_list.SetColumnOrder({1, 0}));
    // Column 1 twice is no permutation. The order is refused, and {1, 0} from the line before
    // stays and is what the commit stores.
    EXPECT_FALSE(m_list.SetColumnOrder({1, 1}));
    {
        // A second list of the same name reads the settings during SetupColumns and finds nothing
        // kept yet, so it takes its widths from the shares.
        CTestList reopened;  // closed without commit
        reopened.SetupColumns({{0.5, 0, 0, "A"}, {0.25, 0, 0, "B"}}, 400);
        EXPECT_EQ(reopened.ColumnWidth(0), 200);
        EXPECT_EQ(reopened.ColumnOrder(), (std::vector<int>{0, 1}));
    }
    CTestOwner owner;
    CTestPage page(&m_list, owner);
    // The page stores its list's columns here; changing them on the list alone does not.
    EXPECT_TRUE(page.CommitPage());
    CTestList reopened;
    // The kept width of 150 wins over the share of 0.5. The header text is not kept: three lines
    // are counted from the new title, the empty one included.
    reopened.SetupColumns({{0.5, 0, 0, "A"}, {0.25, 0, 0, "B\n\nthird"}}, 400);
    EXPECT_EQ(reopened.ColumnWidth(0), 150);
    EXPECT_EQ(reopened.ColumnWidth(1), 100);
    EXPECT_EQ(reopened.ColumnOrder(), (std::vector<int>{1, 0}));
    EXPECT_EQ(reopened.HeaderLines(), 3);
    // The keys count columns from 1, while the stored order values count from 0.
    EXPECT_EQ(ProfileGetString("Stackup Editor", "Test Col 1 Width"), "150");
    EXPECT_EQ(ProfileGetString("Stackup Editor", "Test Col 2 Order"), "0");
}

TEST_F(StackupEditorPagesTest, KeptColumnSettingsReadBounded)
{
    struct Case {
        const char* width1;
        const char* order1;
        const char* order2;
        int expectWidth;
        std::vector<int> expectOrder;
    };
    // Width and order are judged separately. "70000" gives 70000 - 65536 = 4464 as width although
    // its order, with a 7 for two columns, falls back to the natural one. "65537" keeps only 1 and
    // "-1" becomes 65535. Text that is no number, or is too long for one, gives the width from the
    // share, 200.
    const Case cases[] = {
        {"junk", "x", "", 200, {0, 1}},
        {"99999999999999999999", "1", "1", 200, {0, 1}},  // no permutation: natural order
        {"70000", "7", "0", 70000 & 0xFFFF, {0, 1}},  // the low 16 bits
        {"65537", "1", "0", 1, {1, 0}},
        {"-1", "-1", "0", 0xFFFF, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width1);
        // The settings are written directly, since a commit would store only values that a list
        // can hold.
        ProfilePutString("Stackup Editor", "Test Col 1 Width", c.width1);
        ProfilePutString("Stackup Editor", "Test Col 1 Order", c.order1);
        ProfilePutString("Stackup Editor", "Test Col 2 Order", c.order2);
        CTestList list;
        list.SetupColumns({{0.5, 0, 0, "A"}, {0.25, 0, 0, "B"}}, 400);
        EXPECT_EQ(list.ColumnWidth(0), c.expectWidth);
        EXPECT_EQ(list.ColumnOrder(), c.expectOrder);
    }
}

TEST_F(StackupEditorPagesTest, SwapRowsKeepsAMovedRowSelected)
{
    m_list.SelectOnly(0);
    // Texts, item pointer and selection all move together, so the selected item is still the
    // selected one after the move.
    m_list.SwapRows(0, 1);
    EXPECT_EQ(m_list.CellText(0, 0), "a1");
    EXPECT_EQ(m_list.CellText(1, 0), "a0");
    EXPECT_EQ(m_list.RowData(1), &m_items[0]);
    EXPECT_TRUE(m_list.IsSelected(1));
    EXPECT_FALSE(m_list.IsSelected(0));
    // The rows run from 0 to 3, so each pair names one row outside. Such a swap must do nothing,
    // and the order left by the swap above has to stay.
    for (auto [i, j] : {std::pair{-1, 0}, std::pair{3, 4}, std::pair{0, -1}}) {
        m_list.SwapRows(i, j);
        EXPECT_EQ(m_list.RowData(0), &m_items[1]);
        EXPECT_EQ(m_list.RowData(3), &m_items[3]);
    }
}

TEST_F(StackupEditorPagesTest, RightClickMenus)
{
    // Row 1 counts as selected before the clicks, which is what the Shift cases below depend on.
    m_list.SelectOnly(1);
    m_list.RememberSelection();
    m_list.OnRightClick(-1, 0, false, false, 0, 0);  // below the last row
    m_list.OnRightClick(1, -1, false, false, 0, 0);  // no column: no menu
    m_list.OnRightClick(1, 0, true, false, 0, 0);    // Shift on a selected row: no menu
    // Ctrl together with Shift brings the menu back on the selected row, and Shift alone is no
    // obstacle on a row that is not selected. The rows reported are therefore -1, 1 and 2.
    m_list.OnRightClick(1, 0, true, true, 0, 0);
    m_list.OnRightClick(2, 0, true, false, 0, 0);
    EXPECT_EQ(m_list.rightRows, (std::vector<int>{-1, 1, 2}));
}

TEST_F(StackupEditorPagesTest, ChoiceListOpensOverItsCellInsideTheList)
{
    const CRect list{0, 0, 300, 200};
    struct Case {
        const char* what;
        CRect cell;
        int textWidth, visible, entries;
        CRect expect;
    };
    // Without a scroll bar the width is the text's 50; with one it is 70. Downward from 160 the
    // list would end at 286, below the limit of 200, so it opens upward from the cell's bottom:
    // 180 - 126 = 54. At the right edge 280 + 50 passes 300, so the left side moves back to 250.
    const Case cases[] = {
        // 8 shown: v 7, height round(7 * 20 * 0.9) = 126; 7 entries need no scroll bar.
        {"downward", {10, 20, 100, 40}, 50, 8, 7, {10, 20, 60, 146}},
        {"scroll bar when fewer shown", {10, 20, 100, 40}, 50, 8, 8, {10, 20, 80, 146}},
        {"upward near the bottom", {10, 160, 100, 180}, 50, 8, 7, {10, 54, 60, 180}},
        {"capped at the list's top", {10, 100, 100, 120}, 50, 40, 40, {10, 0, 80, 120}},
        {"moved left at the right edge", {280, 20, 300, 40}, 50, 8, 7, {250, 20, 300, 146}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CRect r = CBaseListCtrl::ChoiceListPlacement(c.cell, list, c.textWidth, c.visible, c.entries);
        EXPECT_EQ(r.left, c.expect.left);
        EXPECT_EQ(r.top, c.expect.top);
        EXPECT_EQ(r.right, c.expect.right);
        EXPECT_EQ(r.bottom, c.expect.bottom);
    }
}

TEST_F(StackupEditorPagesTest, PageResizeWidensTheStretchColumnAndSpecNameReloads)
{
    CTestOwner owner;
    CTestPage page(&m_list, owner);
    // Before the initial size is recorded there is nothing to measure growth against, so the
    // columns stay as they are.
    page.ResizePage(500, 300);  // not yet initialised
    EXPECT_EQ(m_list.ColumnWidth(1), 100);
    page.RecordInitialSize(400, 300);
    // 50 wider than the recorded 400, all of it given to the stretch column: 100 + 50 = 150. At
    // 420 the same column shrinks to 120.
    page.ResizePage(450, 320);
    EXPECT_EQ(m_list.ColumnWidth(1), 150);
    EXPECT_EQ(m_list.ColumnWidth(0), 200);
    page.ResizePage(420, 320);
    EXPECT_EQ(m_list.ColumnWidth(1), 120);
    owner.initialising = true;
    // While the owner is initialising, the page takes note of its new width but leaves the columns
    // alone.
    page.ResizePage(600, 320);
    EXPECT_EQ(m_list.ColumnWidth(1), 120);
    EXPECT_EQ(page.ClientWidth(), 600);

    // Setting the name from code does not count as a change by the user, and neither does leaving
    // the field with the same name. Only a different name reloads.
    page.SetSpecName(StringId("PRIMARY"));
    EXPECT_EQ(page.SpecNameText(), "PRIMARY");
    page.OnKillFocusSpec("PRIMARY");
    EXPECT_EQ(page.reloads, 0);
    page.OnKillFocusSpec("OTHER");
    EXPECT_EQ(page.reloads, 1);
    EXPECT_EQ(page.SpecName(), StringId("OTHER"));
    EXPECT_TRUE(page.CanLeavePage());
    EXPECT_EQ(page.GetPageTitle(), "Test");
}

}  // namespace
