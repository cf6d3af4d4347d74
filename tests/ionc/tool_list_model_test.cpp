// The "Design Data" list headless: cells edited as begin / commit / cancel, refused edits, the
// export order moves, the pilot and pattern lists, Set All Tools, Restore Original Values,
// sorting and the stored column layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NcReaderFixture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "io/nc/NcPatternLibrary.h"
#include "io/nc/NcToolListModel.h"
#include "io/nc/NcToolMaps.h"
#include "layers/LayerTable.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"

namespace {

using Design = CNCToolDesignListModel;

// Drives three list models over a CNCToolTable without a window: the design columns, the export
// columns and the compensation values. A list is attached to a working table, which its edits
// change, and optionally to a design table, from which Restore takes values back. An edit runs
// from BeginEdit or BeginSetAll through SetEditText or SetChoice to CommitEdit or CancelEdit. A
// refused edit opens no editor and may beep or leave a message with the headless UI port. That
// port, the NC dialect and the metric setting are shared by the tests, so the fixtures clear or
// restore them.
class ToolListModelTest : public NcReaderTest {
protected:
    void SetUp() override
    {
        NcReaderTest::SetUp();
        // Messages stay in the port until they are cleared, so those of an earlier test would
        // otherwise turn up in Boxes().
        HeadlessUiPort().Clear();
    }
    // Tools 1..n of sizes 1000, 2000 ..., export orders 1..n.
    static void Fill(CNCToolTable& table, int n)
    {
        // Tool i ends up at index i - 1 of the table. The tests count on this when they mix tool
        // numbers, GetToolAt indexes and row numbers.
        for (int i = 1; i <= n; ++i)
            table.AddSimpleTool(i, NC_TOOL_DRILL, 1000 * i, NC_USAGE_BOTH, 0)->exportOrder = i;
    }
    // Reads the orders in table order, not in the order of the rows shown: after Fill, entry k
    // belongs to tool k + 1.
    static std::vector<int> Orders(const CNCToolTable& table)
    {
        std::vector<int> out;
        for (int i = 0; i < table.GetToolCount(); ++i)
            out.push_back(table.GetToolAt(i)->exportOrder);
        return out;
    }
    // Gives the texts of the message boxes since the last Clear, in the order they came up. An
    // empty result shows that a refusal was silent.
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> out;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
};

// A typed order moves the tool and shifts those between its old and new place by one, so the
// orders stay 1 to n without gaps or repeats. Tool 5 typed to 2 pushes tools 2, 3 and 4 to 3, 4
// and 5. With six tools a typed 10 counts as 6.
TEST_F(ToolListModelTest, ExportOrderMoves)
{
    struct Case {
        int tool;
        const char* typed;
        std::vector<int> orders;
    } const cases[] = {
        {5, "2", {1, 3, 4, 5, 2, 6}},
        {2, "10", {1, 6, 2, 3, 4, 5}},
        {3, "3", {1, 2, 3, 4, 5, 6}},
        {6, "1", {2, 3, 4, 5, 6, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CNCToolTable table("W", NC_TOOL_BOTH);
        Fill(table, 6);
        Design list;
        list.AttachTables(&table, nullptr);
        // The list opens sorted by tool number, so tool n stands in row n - 1.
        ASSERT_EQ(list.BeginEdit(c.tool - 1, Design::kExportOrder), Design::Editor::EditBox);
        EXPECT_EQ(list.EditText(), std::to_string(c.tool));
        list.SetEditText(c.typed);
        EXPECT_TRUE(list.CommitEdit());
        EXPECT_EQ(Orders(table), c.orders);
        EXPECT_EQ(list.OpenEditor(), Design::Editor::None);
    }
}

TEST_F(ToolListModelTest, EditBoxCommitAndCancel)
{
    CNCToolTable table("W", NC_TOOL_BOTH);
    Fill(table, 2);
    Design list;
    list.AttachTables(&table, nullptr);
    // The field is a pointer to the member to watch, which lets one loop serve several columns.
    // The text is read up to the end of its leading number: "0.07 inch" gives 0.07 and "12x" gives
    // 12, while "abc" has no number and sets the size to 0 instead of being refused.
    struct Case {
        int column;
        const char* typed;
        bool commit;
        int CNCTool::*field;
        int expected;  // -1: unchanged
    } const cases[] = {
        {Design::kSize, "0.05", true, &CNCTool::size, UserToDbUnits(0.05, false)},
        {Design::kSize, "0.07 inch", true, &CNCTool::size, UserToDbUnits(0.07, false)},
        {Design::kSize, "abc", true, &CNCTool::size, 0},
        {Design::kMaskSize, "0.2", false, &CNCTool::maskSize, -1},
        {Design::kFhs, "0.03", true, &CNCTool::finishedSize, UserToDbUnits(0.03, false)},
        {Design::kNumber, "12x", true, &CNCTool::number, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The cases share one table, so the value left by the case before is taken here, ahead of
        // the edit; a cancelled edit has to bring back exactly this.
        const int before = table.GetToolAt(1)->*c.field;
        ASSERT_EQ(list.BeginEdit(1, c.column), Design::Editor::EditBox);
        list.SetEditText(c.typed);
        EXPECT_TRUE(c.commit ? list.CommitEdit() : list.CancelEdit());
        EXPECT_EQ(table.GetToolAt(1)->*c.field, c.expected == -1 ? before : c.expected);
    }
    // With no editor open both calls do nothing and return false, so they may be called without
    // asking first.
    EXPECT_FALSE(list.CommitEdit());
    EXPECT_FALSE(list.CancelEdit());
    ASSERT_EQ(list.BeginEdit(0, Design::kLegend), Design::Editor::EditBox);
    list.SetEditText("XYZ");
    list.CommitEdit();
    // A legend holds two characters, and the rest of the typed text is dropped without a message.
    EXPECT_EQ(table.GetToolAt(0)->GetLegendText(), "XY");
    EXPECT_EQ(list.BeginEdit(0, Design::kQty), Design::Editor::None);
}

TEST_F(ToolListModelTest, RefusedEditsSayWhy)
{
    CNCToolTable both("W", NC_TOOL_BOTH);
    Fill(both, 2);
    // A pattern makes the tool a pattern tool even when the aperture is empty, as this one is.
    // Size, mask size and usage are then closed to editing.
    both.GetToolAt(0)->SetPattern(new CCustomAp);
    CNCToolTable drills("D", NC_TOOL_DRILL);
    Fill(drills, 1);
    struct Case {
        CNCToolTable* table;
        int column;
        const char* text;
        bool beep;
    } const cases[] = {
        {&both, Design::kSize, "Cannot change pattern tool settings.", false},
        {&both, Design::kMaskSize, "Cannot change pattern tool settings.", false},
        {&both, Design::kUsage, "Cannot change pattern tool settings.", false},
        {&drills, Design::kType,
         "Cannot change tool type because this table may have only one type of tool.\nChange the table type to "
         "\"Both\".",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        HeadlessUiPort().Clear();
        Design list;
        list.AttachTables(c.table, nullptr);
        EXPECT_EQ(list.BeginEdit(0, c.column), Design::Editor::None);
        // The flag is checked apart from the box, since only the type refusal beeps as well; the
        // pattern refusals show just their text.
        EXPECT_EQ(list.Beeped(), c.beep);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.text});
        EXPECT_FALSE(list.CommitEdit());
    }
}

// Only tools smaller than the edited one are offered as its pilot, and Fill makes the sizes grow
// with the number: tool 1 gets just "<None>", tool 3 gets 1 and 2. The choice is a place in this
// list, not a tool number, and place 0 is stored as -1.
TEST_F(ToolListModelTest, PilotListHoldsTheSmallerTools)
{
    CNCToolTable table("W", NC_TOOL_BOTH);
    Fill(table, 3);
    table.GetToolAt(2)->pilotTool = 2;
    Design list;
    list.AttachTables(&table, nullptr);
    ASSERT_EQ(list.BeginEdit(0, Design::kPilot), Design::Editor::ListBox);
    EXPECT_EQ(list.Choices(), std::vector<std::string>{"<None>"});
    list.CancelEdit();
    ASSERT_EQ(list.BeginEdit(2, Design::kPilot), Design::Editor::ListBox);
    EXPECT_EQ(list.Choices(), (std::vector<std::string>{"<None>", "1", "2"}));
    // The current pilot, tool 2, is the third entry behind "<None>" and "1", so the box opens at
    // place 2.
    EXPECT_EQ(list.Choice(), 2);
    list.SetChoice(1);
    list.CommitEdit();
    EXPECT_EQ(table.GetToolAt(2)->pilotTool, 1);
    ASSERT_EQ(list.BeginEdit(2, Design::kPilot), Design::Editor::ListBox);
    list.SetChoice(0);
    list.CommitEdit();
    EXPECT_EQ(table.GetToolAt(2)->pilotTool, -1);
    EXPECT_EQ(list.CellText(*table.GetToolAt(2), Design::kPilot), "None");
}

TEST_F(ToolListModelTest, TypeChangesKeepLayerData)
{
    Read("T1C0.01\nX0Y0\nT2C0.02\nX1.0Y0\n");
    // The current layer table is a global setting. It has to be set back to null at the end, or
    // later tests would still see this test's design.
    SetCurrentLayerTable(m_design);
    CNCToolTable* design = Tools();
    design->CountToolHits(*m_design, 0);
    ASSERT_GT(design->FindTool(1)->hitCount, 0);
    CNCToolTable working(*design);
    // Tool 3 exists in the working copy only and has no drill hits, which makes it the one tool
    // whose type Set All may change.
    working.AddSimpleTool(3, NC_TOOL_DRILL, 3000, NC_USAGE_BOTH, 0);
    Design list;
    list.AttachTables(&working, design);
    ASSERT_EQ(list.BeginEdit(0, Design::kType), Design::Editor::ListBox);
    // The type list stands in the order of the NC_TOOL_ values, so the constant itself serves as
    // the choice.
    list.SetChoice(NC_TOOL_MILL);
    list.CommitEdit();
    // CommitEdit is where the refusal happens: the list box opens as usual, and the tool keeps its
    // type when the choice is taken.
    EXPECT_EQ(working.FindTool(1)->type, design->FindTool(1)->type);
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Cannot change tool type to Mill because the tool is used in drill data."});
    // Set All Tools: the tools with drill hits stay silently.
    HeadlessUiPort().Clear();
    ASSERT_EQ(list.MenuFor(Design::kType), Design::HeadingMenu::SetAllAndRestore);
    ASSERT_EQ(list.BeginSetAll(Design::kType), Design::Editor::ListBox);
    EXPECT_EQ(list.Choice(), 0);
    list.SetChoice(NC_TOOL_MILL);
    list.CommitEdit();
    EXPECT_EQ(working.FindTool(1)->type, design->FindTool(1)->type);
    EXPECT_EQ(working.FindTool(2)->type, design->FindTool(2)->type);
    EXPECT_EQ(working.FindTool(3)->type, NC_TOOL_MILL);
    EXPECT_TRUE(Boxes().empty());
    SetCurrentLayerTable(nullptr);
}

TEST_F(ToolListModelTest, SetAllAndRestore)
{
    CNCToolTable design("W", NC_TOOL_BOTH);
    Fill(design, 3);
    CNCToolTable working(design);
    // The mapped number remembers which number each tool had before the renumbering below;
    // restoring the number column has to lead from 11 and 12 back to 1 and 2.
    for (int i = 0; i < working.GetToolCount(); ++i)
        working.GetToolAt(i)->mappedNumber = working.GetToolAt(i)->number;
    working.FindTool(1)->number = 11;
    working.FindTool(2)->number = 12;
    Design list;
    list.AttachTables(&working, &design);
    ASSERT_EQ(list.BeginSetAll(Design::kLegend), Design::Editor::EditBox);
    // Set All opens with an empty text and not with the legend of some tool, as there is no single
    // value to show.
    EXPECT_EQ(list.EditText(), "");
    list.SetEditText("QQ");
    list.CommitEdit();
    ASSERT_EQ(list.BeginSetAll(Design::kUsage), Design::Editor::ListBox);
    list.SetChoice(NC_USAGE_NONPLATED);
    list.CommitEdit();
    for (int i = 0; i < working.GetToolCount(); ++i) {
        EXPECT_EQ(working.GetToolAt(i)->GetLegendText(), "QQ");
        EXPECT_EQ(working.GetToolAt(i)->usage, NC_USAGE_NONPLATED);
    }
    // Tool 3 was not renumbered, so restoring the column must leave it as it is; the two checks
    // look at the tools that did change.
    list.Restore(Design::kNumber);
    EXPECT_EQ(working.GetToolAt(0)->number, 1);
    EXPECT_EQ(working.GetToolAt(1)->number, 2);
    list.Restore(Design::kLegend);
    list.Restore(Design::kUsage);
    EXPECT_EQ(working.GetToolAt(2)->GetLegendText(), design.GetToolAt(2)->GetLegendText());
    EXPECT_EQ(working.GetToolAt(2)->usage, NC_USAGE_BOTH);
    // Without a design table the copied columns restore nothing.
    Design lone;
    lone.AttachTables(&working, nullptr);
    lone.BeginSetAll(Design::kUsage);
    lone.SetChoice(NC_USAGE_PLATED);
    lone.CommitEdit();
    lone.Restore(Design::kUsage);
    // Restore was called with no design table to copy from, so the usage set just before has to
    // survive it.
    EXPECT_EQ(working.GetToolAt(0)->usage, NC_USAGE_PLATED);
}

// The heading menu depends on the column and on the kind of table. A table of drills only has a
// single possible type, so its type heading beeps where a "Both" table offers Set All. Column -1,
// which no list has, beeps as well.
TEST_F(ToolListModelTest, HeadingMenus)
{
    CNCToolTable both("W", NC_TOOL_BOTH);
    CNCToolTable drills("D", NC_TOOL_DRILL);
    struct Case {
        CNCToolTable* table;
        int column;
        Design::HeadingMenu menu;
    } const cases[] = {
        {&both, Design::kQty, Design::HeadingMenu::Beep},
        {&drills, Design::kType, Design::HeadingMenu::Beep},
        {&both, Design::kType, Design::HeadingMenu::SetAllAndRestore},
        {&both, Design::kNumber, Design::HeadingMenu::Restore},
        {&both, Design::kPattern, Design::HeadingMenu::Restore},
        {&both, Design::kExportOrder, Design::HeadingMenu::OrderByAndRestore},
        {&both, Design::kColor, Design::HeadingMenu::SetAllAndRestore},
        {&both, -1, Design::HeadingMenu::Beep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        Design list;
        list.AttachTables(c.table, nullptr);
        EXPECT_EQ(list.MenuFor(c.column), c.menu);
    }
}

TEST_F(ToolListModelTest, SortingTogglesAndPatternsComeLast)
{
    CNCToolTable table("W", NC_TOOL_BOTH);
    Fill(table, 3);
    auto* ap = new CCustomAp;
    ap->name = "B";
    table.GetToolAt(0)->SetPattern(ap);
    Design list;
    list.AttachTables(&table, nullptr);
    // Reads the rows afresh on each call, because every sort puts them in a new order.
    auto numbers = [&] {
        std::vector<int> out;
        for (const CNCTool* t : list.Rows())
            out.push_back(t->number);
        return out;
    };
    // The sizes grow with the numbers, so this first sort leaves the order as it was; the second
    // call on the same column turns it round and shows that the size is really used.
    list.SortBy(Design::kSize);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3}));
    list.SortBy(Design::kSize);
    EXPECT_TRUE(list.SortDescending());
    EXPECT_EQ(numbers(), (std::vector<int>{3, 2, 1}));
    // Another column starts ascending again, even though the sort before it was descending.
    list.SortBy(Design::kPattern);
    EXPECT_FALSE(list.SortDescending());
    // Tool 1 is the only tool with a pattern, and tools without one come first in ascending order.
    EXPECT_EQ(numbers().back(), 1);
    list.ResetSort();
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3}));
}

TEST_F(ToolListModelTest, PatternListOffersCustomAperturesAndToolPatterns)
{
    Read("T1C0.01\nX0Y0\n");
    CNCToolTable& table = *Tools();
    CGraphic shape;
    auto* hit = new tagADCIRCLE;
    hit->diameter = table.FindTool(1)->size;
    shape.Append(hit);
    Apertures().AddCustomAp("PAT", shape);
    const int index = Apertures().FindCustomAp("PAT");
    ASSERT_GE(index, 0);
    // The program read above defines tool 1 only; this call also brings tool 3 into the table,
    // with the custom aperture as its pattern.
    ASSERT_TRUE(AssignPattern(table, Apertures(), 3, index, false));
    Design list(&Apertures());
    list.AttachTables(&table, nullptr);
    // The row depends on the sort order, so it is looked up from the tool and not counted.
    const int row3 = list.RowOf(table.FindTool(3));
    ASSERT_EQ(list.BeginEdit(row3, Design::kPattern), Design::Editor::ListBox);
    EXPECT_EQ(list.Choices(),
              (std::vector<std::string>{"<No Pattern>", "<Load from file...>", "PAT (Custom)", "PAT (T3)"}));
    // "PAT" is listed twice, as the custom aperture and as the pattern of tool 3. For tool 3 the
    // box opens at its own entry, place 3, and not at the aperture the pattern came from.
    EXPECT_EQ(list.Choice(), 3);
    list.CancelEdit();
    // Tool 1 copies tool 3's pattern; "<No Pattern>" removes it again.
    ASSERT_EQ(list.BeginEdit(list.RowOf(table.FindTool(1)), Design::kPattern), Design::Editor::ListBox);
    EXPECT_EQ(list.Choice(), 0);
    list.SetChoice(3);
    list.CommitEdit();
    ASSERT_NE(table.FindTool(1)->pattern, nullptr);
    EXPECT_EQ(table.FindTool(1)->GetPatternName(), "PAT");
    ASSERT_EQ(list.BeginEdit(list.RowOf(table.FindTool(1)), Design::kPattern), Design::Editor::ListBox);
    list.SetChoice(0);
    list.CommitEdit();
    EXPECT_EQ(table.FindTool(1)->pattern, nullptr);
}

// "<Load from file...>" asks the installed loader for a definition of the design's list: its
// index becomes the tool's pattern; no index (cancelled, failed, no loader) removes the pattern.
namespace {

// Answers a load request with a preset index, -1 by default as when nothing was loaded, and
// records which list it was asked to load into, so a test can check both the number of requests
// and their target.
class CScriptedPatternLibrary final : public INcPatternLibrary {
public:
    int LoadPattern(CApertureList& list) override
    {
        lists.push_back(&list);
        return index;
    }
    int index = -1;
    std::vector<const CApertureList*> lists;
};

}  // namespace

TEST_F(ToolListModelTest, LoadFromFileAssignsTheLoadedDefinition)
{
    Read("T1C0.01\nX0Y0\nT2C0.02\nX0Y0\n");
    CNCToolTable& table = *Tools();
    CGraphic shape;
    auto* hit = new tagADCIRCLE;
    hit->diameter = table.FindTool(1)->size;
    shape.Append(hit);
    const int pat = Apertures().AddCustomAp("PAT", shape);
    ASSERT_GE(pat, 0);
    // Tool 2 gets a pattern up front, so that its loss in the first choice below can be seen.
    ASSERT_TRUE(AssignPattern(table, Apertures(), 2, pat, false));
    Design list(&Apertures());
    list.AttachTables(&table, nullptr);
    // The lambda returns nothing because ASSERT_EQ leaves the function it stands in with a plain
    // return. A failed assertion therefore ends only this call, and the test goes on behind it.
    auto choose = [&](int tool) {
        ASSERT_EQ(list.BeginEdit(list.RowOf(table.FindTool(tool)), Design::kPattern), Design::Editor::ListBox);
        ASSERT_EQ(list.Choices()[1], "<Load from file...>");
        list.SetChoice(1);
        EXPECT_TRUE(list.CommitEdit());
    };

    // Without a loader nothing is loaded: tool 2 loses its pattern.
    choose(2);
    EXPECT_EQ(table.FindTool(2)->pattern, nullptr);

    CScriptedPatternLibrary library;
    // The library is a local object, so it has to be taken out again before the test ends;
    // otherwise the next load would go through a dangling pointer.
    SetNcPatternLibrary(&library);
    library.index = pat;
    choose(1);
    ASSERT_EQ(library.lists.size(), 1u);
    EXPECT_EQ(library.lists[0], &Apertures());
    ASSERT_NE(table.FindTool(1)->pattern, nullptr);
    EXPECT_EQ(table.FindTool(1)->GetPatternName(), "PAT");
    library.index = -1;
    choose(1);
    EXPECT_EQ(table.FindTool(1)->pattern, nullptr);
    SetNcPatternLibrary(nullptr);
    // None of the three choices shows a box: the list removes a pattern silently when no
    // definition was loaded.
    EXPECT_TRUE(Boxes().empty());
}

// The text is a row of column and width pairs, parted by blanks or commas. It counts as a whole or
// not at all: an odd number of values or a word among them gives no pairs, not the pairs in front
// of it. The second argument limits the pairs, so six numbers with a limit of 2 give two.
TEST_F(ToolListModelTest, ColumnLayoutText)
{
    struct Case {
        const char* text;
        size_t pairs;
    } const cases[] = {
        {"", 0}, {"0 40 1 50 ", 2}, {"0,40,1,50", 2}, {"0 40 1", 0}, {"0 40 x 50", 0}, {"1 2 3 4 5 6", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseColumnLayout(c.text, 2).size(), c.pairs);
    }
    const std::vector<tagNCLISTCOLUMN> layout{{1, 40}, {0, 55}};
    // The pairs keep the order of the layout, column 1 ahead of column 0, and do not get sorted by
    // column. The blank at the end does no harm when the text is parsed again.
    EXPECT_EQ(FormatColumnLayout(layout), "1 40 0 55 ");
    const std::vector<tagNCLISTCOLUMN> back = ParseColumnLayout(FormatColumnLayout(layout), 2);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].width, 55);
}

// RemoveRow hands back the tool of the row and sets the row to select next. With the last of three
// rows gone that is row 1, the new last one; with the first gone it is row 0, where the following
// tool has moved up. A row outside the list gives null and -1.
TEST_F(ToolListModelTest, RemovingARowSelectsTheNext)
{
    CNCToolTable table("W", NC_TOOL_BOTH);
    Fill(table, 3);
    Design list;
    list.AttachTables(&table, nullptr);
    int next = 0;
    EXPECT_EQ(list.RemoveRow(2, &next), table.GetToolAt(2));
    EXPECT_EQ(next, 1);
    EXPECT_EQ(list.RemoveRow(0, &next), table.GetToolAt(0));
    EXPECT_EQ(next, 0);
    EXPECT_EQ(list.RemoveRow(5, &next), nullptr);
    EXPECT_EQ(next, -1);
}

}  // namespace

namespace {

using Export = CNCToolExportListModel;

// These tests switch the NC dialect and the metric display, both global. The two are saved before
// a test changes them and put back afterwards, so the order in which tests run does not matter.
class ExportListModelTest : public ToolListModelTest {
protected:
    void SetUp() override
    {
        ToolListModelTest::SetUp();
        m_dialect = GetDesignEnv().DisplayNC.Dialect;
        m_metric = GetDesignEnv().ViewMetric;
    }
    void TearDown() override
    {
        GetEnvironment().SetNcDialect(m_dialect);
        GetDesignEnv().ViewMetric = m_metric;
        ToolListModelTest::TearDown();
    }
    int m_dialect = 0;
    int m_metric = 0;
};

TEST_F(ExportListModelTest, SiebMeyerColumnsOnlyInTheirDialects)
{
    CNCToolTable table("W", NC_TOOL_BOTH);
    Fill(table, 1);
    table.GetToolAt(0)->tType = -1;
    Export list;
    list.AttachTables(&table, nullptr);
    struct Case {
        int dialect;
        const char* dwell;
        const char* tType;
        bool editable;
    } const cases[] = {
        {kNcExcellon, "N/A", "N/A", false},
        {kNcSiebMeyer1000, "0", "Unused", true},
        {kNcSiebMeyer3000, "0", "Unused", true},
    };
    // One list serves all dialects without being attached again, because cell texts, editing and
    // menus go by the dialect in force at the moment of the call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialect);
        GetEnvironment().SetNcDialect(c.dialect);
        EXPECT_EQ(list.CellText(*table.GetToolAt(0), Export::kDwell), c.dwell);
        EXPECT_EQ(list.CellText(*table.GetToolAt(0), Export::kTType), c.tType);
        EXPECT_EQ(list.BeginEdit(0, Export::kTType), c.editable ? Export::Editor::EditBox : Export::Editor::None);
        // The flag belongs to the latest BeginEdit: after the beep of the Excellon case it must be
        // false again in the next one.
        EXPECT_EQ(list.Beeped(), !c.editable);
        // Closes the editor that the Sieb & Meyer cases leave open; in the Excellon case none is
        // open and the call has no effect.
        list.CancelEdit();
        EXPECT_EQ(list.MenuFor(Export::kDwell),
                  c.editable ? Export::HeadingMenu::SetAllAndRestore : Export::HeadingMenu::Beep);
    }
}

TEST_F(ExportListModelTest, TypedValues)
{
    GetEnvironment().SetNcDialect(kNcSiebMeyer3000);
    struct Case {
        int metric;
        int column;
        const char* typed;
        const char* shown;
        const char* warning;
    } const cases[] = {
        {0, Export::kPlunge, "Default", "Default", nullptr},
        {0, Export::kPlunge, "100", "100", nullptr},
        {1, Export::kFeed, "12", "12", nullptr},
        {0, Export::kTType, "10", "3", "T-Type value must be in the rang 0 - 9, or -1 if not used!"},
        {0, Export::kTType, "-1", "Unused", nullptr},
        {0, Export::kRpm, "junk", "0", nullptr},
    };
    // Bad input is treated in two ways. A T-Type of 10 is refused with a box and the old 3 stays,
    // whereas "junk" as a speed is taken silently as 0 and replaces 5000. The -1 is valid for the
    // T-Type and shows as "Unused".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        HeadlessUiPort().Clear();
        GetDesignEnv().ViewMetric = c.metric;
        CNCToolTable table("W", NC_TOOL_BOTH);
        Fill(table, 1);
        table.GetToolAt(0)->tType = 3;
        table.GetToolAt(0)->rpm = 5000;
        Export list;
        list.AttachTables(&table, nullptr);
        ASSERT_EQ(list.BeginEdit(0, c.column), Export::Editor::EditBox);
        list.SetEditText(c.typed);
        list.CommitEdit();
        EXPECT_EQ(list.CellText(*table.GetToolAt(0), c.column), c.shown);
        EXPECT_EQ(Boxes(), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }
    GetDesignEnv().ViewMetric = 0;
    CNCToolTable table("W", NC_TOOL_BOTH);
    Fill(table, 1);
    Export list;
    list.AttachTables(&table, nullptr);
    list.BeginEdit(0, Export::kPlunge);
    list.SetEditText("100");
    list.CommitEdit();
    // The rate is stored in database units per second, and in the inch display it is typed per
    // minute: 100 inches of 2,540,000 units each, divided by 60, give 4,233,333.33.
    EXPECT_NEAR(table.GetToolAt(0)->plungeRate, 4233333.33, 0.01);
}

TEST_F(ExportListModelTest, UnusedTTypeOpenedAndClosedStaysUnused)
{
    GetEnvironment().SetNcDialect(kNcSiebMeyer1000);
    CNCToolTable table("W", NC_TOOL_BOTH);
    Fill(table, 1);
    table.GetToolAt(0)->tType = -1;
    Export list;
    list.AttachTables(&table, nullptr);
    ASSERT_EQ(list.BeginEdit(0, Export::kTType), Export::Editor::EditBox);
    // The edit box opens with the cell's text, which holds no number. Read like any other text it
    // would become 0, a valid T-Type, so the commit has to recognise the word and keep -1.
    EXPECT_EQ(list.EditText(), "Unused");
    list.CommitEdit();
    EXPECT_EQ(table.GetToolAt(0)->tType, -1);
}

TEST_F(ExportListModelTest, SetAllRestoreAndPatternTools)
{
    GetDesignEnv().ViewMetric = 1;
    CNCToolTable design("W", NC_TOOL_BOTH);
    Fill(design, 3);
    CNCToolTable working(design);
    for (int i = 0; i < working.GetToolCount(); ++i)
        working.GetToolAt(i)->mappedNumber = working.GetToolAt(i)->number;
    Export list;
    list.AttachTables(&working, &design);
    ASSERT_EQ(list.MenuFor(Export::kFeed), Export::HeadingMenu::SetAllAndRestore);
    ASSERT_EQ(list.BeginSetAll(Export::kFeed), Export::Editor::EditBox);
    EXPECT_EQ(list.EditText(), "0");
    list.SetEditText("12");
    list.CommitEdit();
    // In the metric display a feed is typed per second, not per minute: 12 mm of 100,000 units
    // each give 1,200,000, with no division by 60.
    for (int i = 0; i < working.GetToolCount(); ++i)
        EXPECT_NEAR(working.GetToolAt(i)->feedRate, 1200000, 0.5);
    list.Restore(Export::kFeed);
    EXPECT_EQ(working.GetToolAt(1)->feedRate, design.GetToolAt(1)->feedRate);
    EXPECT_EQ(list.MenuFor(Export::kSize), Export::HeadingMenu::Restore);
    // kColumns is one past the last column; such a column gives no menu here.
    EXPECT_EQ(list.MenuFor(Export::kColumns), Export::HeadingMenu::None);

    working.GetToolAt(0)->SetPattern(new CCustomAp);
    EXPECT_EQ(list.BeginEdit(0, Export::kFeed), Export::Editor::None);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Cannot change pattern tool settings."});
    // A pattern tool is closed for its feed but not for its number, which stays editable.
    EXPECT_EQ(list.BeginEdit(0, Export::kNumber), Export::Editor::EditBox);
}

// A tool's plain numbers in one order, and every one of them set from a base (0 to 2): a larger
// base gives every number a larger value.
std::vector<double> PlainNumbers(const CNCTool& t)
{
    // The order must match the PlainNumber names below, entry for entry, since they index this
    // vector. A number added here needs a name at the same place and a line in StampPlainNumbers;
    // otherwise the comparisons would look at the wrong entry.
    return {double(t.number), double(t.size),       double(t.type),       double(t.usage),    double(t.hitCount),
            double(t.maskSize), double(t.pilotTool), double(t.exportOrder), double(t.color),   double(t.finishedSize),
            double(t.tolPlus), double(t.tolMinus),   t.plungeRate,         t.retractRate,      t.feedRate,
            double(t.rpm),     double(t.depthOffset), double(t.maxHits),   double(t.linkTool), double(t.dwell),
            double(t.tType)};
}
// The names count up from 0, so pnSize is 1 and picks the second entry of PlainNumbers.
enum PlainNumber { pnNumber, pnSize, pnType, pnUsage, pnQty, pnMask, pnPilot, pnOrder, pnColor, pnFhs, pnTolPlus,
                   pnTolMinus, pnPlunge, pnRetract, pnFeed, pnRpm, pnDepth, pnMaxHits, pnLink, pnDwell, pnTType };

// The tool number itself is left alone, and a test that needs a certain number sets it after the
// stamp. As an example, base 0 gives a size of 1000 and a speed of 1000, base 2 gives 3000 for
// both.
void StampPlainNumbers(CNCTool& t, int base)
{
    t.size = 1000 * (base + 1);
    t.type = base;
    t.usage = base;
    t.hitCount = 10 + base;
    t.maskSize = 2000 * (base + 1);
    t.pilotTool = base;
    t.exportOrder = base + 1;
    t.color = 3 + base;
    t.finishedSize = 500 * (base + 1);
    t.tolPlus = 50 + base;
    t.tolMinus = 60 + base;
    t.plungeRate = 100000.0 * (base + 1);
    t.retractRate = 200000.0 * (base + 1);
    t.feedRate = 300000.0 * (base + 1);
    t.rpm = 1000 * (base + 1);
    t.depthOffset = 70 + base;
    t.maxHits = 80 + base;
    t.linkTool = base;
    t.dwell = 90 + base;
    t.tType = base;
}

// "Restore Original Values" of a column copies that column's number from the design table and
// nothing else; sorting by a column orders by its number.
TEST_F(ExportListModelTest, EachColumnRestoresAndSortsByItsOwnNumber)
{
    // The Dwell and T-Type columns are in use only in the Sieb & Meyer dialects, so one of these
    // is set before the columns are tried.
    GetEnvironment().SetNcDialect(kNcSiebMeyer3000);
    CNCToolTable design("W", NC_TOOL_BOTH);
    Fill(design, 3);
    // The design gets base 0 and the working tools base 2, so every stamped number differs between
    // the two and a restored one cannot be mistaken for one left as it was.
    for (int i = 0; i < design.GetToolCount(); ++i)
        StampPlainNumbers(*design.GetToolAt(i), 0);
    struct Case {
        bool exportList;
        int column;
        int number;  // -1: restores nothing
    } const cases[] = {
        {false, Design::kSize, pnSize},        {false, Design::kType, pnType},
        {false, Design::kUsage, pnUsage},      {false, Design::kQty, -1},
        {false, Design::kMaskSize, pnMask},    {false, Design::kExportOrder, pnOrder},
        {false, Design::kColor, pnColor},      {false, Design::kFhs, pnFhs},
        {false, Design::kTolPlus, pnTolPlus},  {false, Design::kTolMinus, pnTolMinus},
        {true, Export::kSize, pnSize},         {true, Export::kPlunge, pnPlunge},
        {true, Export::kRetract, pnRetract},   {true, Export::kFeed, pnFeed},
        {true, Export::kRpm, pnRpm},           {true, Export::kDepthOffset, pnDepth},
        {true, Export::kMaxHits, pnMaxHits},   {true, Export::kLinkTool, pnLink},
        {true, Export::kDwell, pnDwell},       {true, Export::kTType, pnTType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exportList ? "export " : "design ") + std::to_string(c.column));
        // Each column starts from a fresh copy, since the value restored for one column would
        // otherwise spoil the comparison for the next.
        CNCToolTable working(design);
        for (int i = 0; i < working.GetToolCount(); ++i) {
            working.GetToolAt(i)->mappedNumber = working.GetToolAt(i)->number;
            StampPlainNumbers(*working.GetToolAt(i), 2);
        }
        // All numbers of the tool are kept, not just the one of the column, so that a restore
        // which also touched a neighbouring column would show.
        const std::vector<double> before = PlainNumbers(*working.GetToolAt(1));
        Design designList;
        Export exportList;
        if (c.exportList) {
            exportList.AttachTables(&working, &design);
            exportList.Restore(c.column);
        } else {
            designList.AttachTables(&working, &design);
            designList.Restore(c.column);
        }
        std::vector<double> expected = before;
        // Just one entry is exchanged for the design's value. For the quantity the index is -1 and
        // nothing is exchanged: the hit count must stay as it is in the working table.
        if (c.number >= 0)
            expected[static_cast<size_t>(c.number)] = PlainNumbers(*design.GetToolAt(1))[static_cast<size_t>(c.number)];
        EXPECT_EQ(PlainNumbers(*working.GetToolAt(1)), expected);
    }

    // Sorting: the tools in table order have ever smaller numbers, so every numeric column sorts
    // them backwards, and again forwards.
    CNCToolTable table("W", NC_TOOL_BOTH);
    Fill(table, 3);
    for (int i = 0; i < 3; ++i) {
        // Bases 2, 1, 0 together with the numbers 30, 20, 10 make every value fall along the
        // table, so ascending order is the exact reverse of table order in each numeric column.
        StampPlainNumbers(*table.GetToolAt(i), 2 - i);
        table.GetToolAt(i)->number = 30 - 10 * i;
    }
    const std::vector<const CNCTool*> backwards{table.GetToolAt(2), table.GetToolAt(1), table.GetToolAt(0)};
    auto rows = [](const CNCToolListModel& list) {
        return std::vector<const CNCTool*>(list.Rows().begin(), list.Rows().end());
    };
    // Legend and pattern are missing here because the stamp gives them no value.
    for (int column : {Design::kNumber, Design::kSize, Design::kType, Design::kUsage, Design::kQty,
                       Design::kMaskSize, Design::kPilot, Design::kExportOrder, Design::kColor, Design::kFhs,
                       Design::kTolPlus, Design::kTolMinus}) {
        SCOPED_TRACE(column);
        Design list;
        list.AttachTables(&table, nullptr);
        // The list opens sorted by number; a click on that heading toggles it.
        if (column != 0)
            list.SortBy(column);
        EXPECT_EQ(rows(list), backwards);
        list.SortBy(column);
        // Now descending, the largest value is on top, and that belongs to the first tool of the
        // table.
        EXPECT_EQ(list.Rows().front(), table.GetToolAt(0));
    }
    // The loop runs over every export column, so a column added later is tested as well and needs
    // a stamped number that grows with the base.
    for (int column = Export::kNumber; column < Export::kColumns; ++column) {
        SCOPED_TRACE(column);
        Export list;
        list.AttachTables(&table, nullptr);
        // The list opens sorted by number; a click on that heading toggles it.
        if (column != 0)
            list.SortBy(column);
        EXPECT_EQ(rows(list), backwards);
        list.SortBy(column);
        EXPECT_EQ(list.Rows().front(), table.GetToolAt(0));
    }
}

// "Set All Tools" of an export column gives every tool what typing the text into its cell gives it,
// and changes nothing else; numbers and sizes are never set all at once.
TEST_F(ExportListModelTest, SetAllTypesTheValueIntoEveryTool)
{
    GetEnvironment().SetNcDialect(kNcSiebMeyer3000);
    const std::pair<int, int> columns[] = {
        {Export::kPlunge, pnPlunge}, {Export::kRetract, pnRetract}, {Export::kFeed, pnFeed},
        {Export::kRpm, pnRpm},       {Export::kDepthOffset, pnDepth}, {Export::kMaxHits, pnMaxHits},
        {Export::kLinkTool, pnLink}, {Export::kDwell, pnDwell},       {Export::kTType, pnTType},
    };
    for (int metric : {0, 1}) {
        GetDesignEnv().ViewMetric = metric;
        for (const auto& [column, number] : columns) {
            SCOPED_TRACE(std::to_string(column) + (metric ? " metric" : " inch"));
            CNCToolTable single("W", NC_TOOL_BOTH);
            Fill(single, 1);
            StampPlainNumbers(*single.GetToolAt(0), 1);
            Export one;
            one.AttachTables(&single, nullptr);
            ASSERT_EQ(one.BeginEdit(0, column), Export::Editor::EditBox);
            // 7 lies within the 0 to 9 allowed for the T-Type, so one text can serve all the
            // columns without a refusal.
            one.SetEditText("7");
            one.CommitEdit();
            // The result of typing into a single cell is the yardstick for Set All. This way the
            // test need not repeat the unit conversions, which differ between inch and metric
            // display.
            const double typed = PlainNumbers(*single.GetToolAt(0))[static_cast<size_t>(number)];

            CNCToolTable table("W", NC_TOOL_BOTH);
            Fill(table, 3);
            for (int i = 0; i < 3; ++i)
                StampPlainNumbers(*table.GetToolAt(i), i);
            Export all;
            all.AttachTables(&table, nullptr);
            ASSERT_EQ(all.BeginSetAll(column), Export::Editor::EditBox);
            all.SetEditText("7");
            all.CommitEdit();
            for (int i = 0; i < 3; ++i) {
                // Stamping a copy with the same base gives the tool as it was before Set All, as
                // the stamp writes over the changed column too. Then only that column's entry is
                // replaced by the typed value.
                CNCTool stamped(*table.GetToolAt(i));
                StampPlainNumbers(stamped, i);
                std::vector<double> expected = PlainNumbers(stamped);
                expected[static_cast<size_t>(number)] = typed;
                EXPECT_EQ(PlainNumbers(*table.GetToolAt(i)), expected);
            }
        }
    }
    GetDesignEnv().ViewMetric = 0;
    CNCToolTable table("W", NC_TOOL_BOTH);
    Export list;
    list.AttachTables(&table, nullptr);
    // Refused without a box, unlike the refusals of BeginEdit for a single cell.
    EXPECT_EQ(list.BeginSetAll(Export::kNumber), Export::Editor::None);
    EXPECT_EQ(list.BeginSetAll(Export::kSize), Export::Editor::None);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ExportListModelTest, CompensationIndexTable)
{
    GetDesignEnv().ViewMetric = 1;
    CNCToolTable design("W", NC_TOOL_BOTH);
    // Tool 3 is 0.2 mm wide, so its radius of 0.1 mm is the default at index 3. No tool has the
    // number 4, and index 4 therefore defaults to 0.
    design.AddSimpleTool(3, NC_TOOL_MILL, UserToDbUnits(0.2, true), NC_USAGE_BOTH, 0);
    CNCToolTable working(design);
    CNCCompIdxListModel list;
    list.AttachTables(&working, &design);
    // The table shows 99 rows whatever the number of tools. CellText and the rows' contents go by
    // index while BeginEdit goes by row, so index 3 is edited as row 2.
    ASSERT_EQ(list.Rows().size(), 99u);
    EXPECT_EQ(list.CellText(3, CNCCompIdxListModel::kValue),
              FormatCoord(UserToDbUnits(0.1, true)) + " (Defaulted to Tool's Radius)");
    // The expected text above is built with FormatCoord as well; this check makes sure that the
    // cell really starts with the digits 0.1.
    EXPECT_EQ(list.CellText(3, CNCCompIdxListModel::kValue).rfind("0.1", 0), 0u);
    EXPECT_EQ(list.CellText(4, CNCCompIdxListModel::kValue), FormatCoord(0) + " (Defaulted to Tool's Radius)");
    EXPECT_FALSE(list.BeginEdit(2, CNCCompIdxListModel::kIndex));
    // An unchanged default text reads as the radius; the table comes into use.
    ASSERT_TRUE(list.BeginEdit(2, CNCCompIdxListModel::kValue));
    EXPECT_TRUE(list.CommitEdit());
    EXPECT_TRUE(working.IsCompensationInUse());
    EXPECT_EQ(working.GetCompensationValue(3), UserToDbUnits(0.1, true));
    ASSERT_TRUE(list.BeginEdit(2, CNCCompIdxListModel::kValue));
    list.SetEditText("0.05");
    EXPECT_TRUE(list.CancelEdit());
    EXPECT_EQ(working.GetCompensationValue(3), UserToDbUnits(0.1, true));
    EXPECT_TRUE(list.BeginEdit(2, CNCCompIdxListModel::kValue));
    list.SetEditText("0.05");
    list.CommitEdit();
    EXPECT_EQ(working.GetCompensationValue(3), UserToDbUnits(0.05, true));
    // Index 5 was never edited and has no tool, and it reads as 0 once the table is in use.
    EXPECT_EQ(working.GetCompensationValue(5), 0);

    EXPECT_FALSE(list.MenuFor(CNCCompIdxListModel::kIndex));
    EXPECT_TRUE(list.MenuFor(CNCCompIdxListModel::kValue));
    list.ClearTable();
    EXPECT_FALSE(working.IsCompensationInUse());
    // The design's table was not in use: every value -1, yet in use.
    list.Restore();
    EXPECT_TRUE(working.IsCompensationInUse());
    EXPECT_EQ(working.GetCompensationValue(3), -1);
    list.SetDefaults();
    // The default replaces the -1 that Restore had put there, so SetDefaults also writes over
    // values already in the table.
    EXPECT_EQ(working.GetCompensationValue(3), UserToDbUnits(0.1, true));
    list.SortBy(CNCCompIdxListModel::kValue);
    // Index 3 is the only one with a tool and so holds the largest value: last in ascending order,
    // first after the second call turns the sort round.
    EXPECT_EQ(list.Rows().back(), 3);
    list.SortBy(CNCCompIdxListModel::kValue);
    EXPECT_EQ(list.Rows().front(), 3);
}

}  // namespace
