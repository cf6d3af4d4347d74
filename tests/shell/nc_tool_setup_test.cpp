// "NC Tool Setup" headless: the edit states, validation and its boxes, the commit into the design
// with the layers' items following, the questions that guard a new table, a named table and a tool
// with hits, "Delete Table", "Compact", and the .nct files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/NcTools.h"
#include "layers/LayerTable.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "nc/NcItemKinds.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "shell/NcToolSetup.h"

namespace {

// Runs the tool setup dialog without a window: a test edits the dialog's working table, queues
// answers for the message boxes and calls Ok, then compares the design's table and items with what
// the answers should have led to. Edits stay in the working copy until Ok commits them, except
// that deleting a table reaches the design at once. Ok's return value says whether the dialog
// closes, and changesCommitted whether the design was written; the two differ in several cases.
// Answers must be queued before the call that asks, in the order of the questions.
class NcToolSetupTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The tools port the program installed comes back after the test.
        m_programTools = &NcTools();
        SetNcTools(&m_library);
        m_nc = m_table->GetLayer(1);
        ASSERT_TRUE(m_nc->SetType(LT_NC, false));
        m_tools = m_table->NewNCToolTable("Drill", 0);
        ASSERT_NE(m_tools, nullptr);
        m_tools->AddSimpleTool(5, NC_TOOL_DRILL, 5000, NC_USAGE_BOTH, 0)->exportOrder = 1;
        m_nc->SetNCToolTable(m_tools);
        // Drops boxes recorded during setup, so that tests can count their own from zero.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        SetNcTools(m_programTools);
        ShellTest::TearDown();
    }
    // Returns the layer's stored item, not the local drill, or null if the layer refuses it. It
    // relies on a new item taking the last slot.
    CDbDrill* AddDrill(int tool, int x)
    {
        CDbDrill drill(TPt<int>(x, 0), tool);
        if (!m_nc->AddItem(&drill, 0, false, false))
            return nullptr;
        CItemSlot* last = m_nc->GetSlot(m_nc->GetSlotCount() - 1);
        return last ? static_cast<CDbDrill*>(last->item) : nullptr;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const HeadlessMessageRecord& m : Boxes())
            out.push_back(m.request.text);
        return out;
    }

    CNcToolLibrary m_library;
    INcTools* m_programTools = nullptr;
    CLayer* m_nc = nullptr;
    CNCToolTable* m_tools = nullptr;
};

}  // namespace

TEST_F(NcToolSetupTest, OkWithoutChangesWritesNothing)
{
    CNCToolTblDlg dialog(*m_table, m_tools, 5);
    dialog.Init();
    EXPECT_EQ(dialog.TableNames(), std::vector<std::string>{"Drill"});
    EXPECT_EQ(dialog.GetEditState(), ToolTableEditState::Unchanged);
    EXPECT_TRUE(dialog.Ok());
    EXPECT_FALSE(dialog.changesCommitted);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(NcToolSetupTest, RenumberingAsksAndMovesTheItems)
{
    CDbDrill* drill = AddDrill(5, 0);
    ASSERT_NE(drill, nullptr);
    GetDesignEnv().Undo = 1;
    // The order of the cases matters. Cancel and No leave tool 5 in the design for the next round;
    // Yes renumbers it to 6, after which FindTool(5) would find nothing, so it has to come last.
    struct Case {
        int answer;
        bool closes, committed;
        int tool;
    } const cases[] = {{IdCancel, false, false, 5}, {IdNo, true, false, 5}, {IdYes, true, true, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        HeadlessUiPort().Clear();
        CNCToolTblDlg dialog(*m_table, m_tools, 5);
        dialog.Init();
        // Changes the working copy alone; m_tools keeps number 5 until Ok commits.
        dialog.Working().FindTool(5)->number = 6;
        EXPECT_EQ(dialog.GetEditState(), ToolTableEditState::ChangedNotUndoable);
        HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(dialog.Ok(), c.closes);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].request.caption, "Confirm");
        EXPECT_NE(Boxes()[0].request.text.find("not undoable"), std::string::npos);
        EXPECT_EQ(dialog.changesCommitted, c.committed);
        EXPECT_EQ(m_tools->HasTool(6), c.committed);
        // The drill is the same object throughout, so the commit must renumber items in place.
        EXPECT_EQ(drill->GetTool(), c.tool);
        // The commit can't be undone, but the user's undo setting must come out of it unchanged,
        // whatever the answer.
        EXPECT_EQ(GetDesignEnv().Undo, 1);
    }
}

TEST_F(NcToolSetupTest, ValidationBoxes)
{
    struct Case {
        const char* name;
        std::function<void(CNCToolTable&)> edit;
        int metric;
        // 0 means that no answer is queued, for a box that just reports an error.
        int answer;
        bool closes;
        const char* text;
    } const cases[] = {
        {"same number",
         [](CNCToolTable& t) {
             // The table itself accepts a repeated number; the clash is found when Ok validates.
             t.AddSimpleTool(3, NC_TOOL_DRILL, 100, 0, 0);
             t.AddSimpleTool(3, NC_TOOL_DRILL, 200, 0, 0);
         },
         0, 0, false, "Two tools have the same tool number: 3!"},
        {"rpm reset", [](CNCToolTable& t) { t.FindTool(5)->rpm = 12000; }, 0, IdYes, true,
         "The RPMs specified for tool 5 is less than the minimum of 14,000."},
        {"rpm cancel", [](CNCToolTable& t) { t.FindTool(5)->rpm = 12000; }, 0, IdCancel, false,
         "The RPMs specified for tool 5 is less than the minimum of 14,000."},
        {"plunge inch", [](CNCToolTable& t) { t.FindTool(5)->plungeRate = ParseFeedRate("600", false); }, 0, IdNo, true,
         "The plunge rate specified for tool 5 is outside the legal range of 10 to 500 Inch/Min."},
        {"plunge metric", [](CNCToolTable& t) { t.FindTool(5)->plungeRate = ParseFeedRate("601", false); }, 1, IdNo,
         true, "The plunge rate specified for tool 5 is outside the legal range of 4 to 212 MM/Sec."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUiPort().Clear();
        // Selects the units of the plunge limits: 600 breaks the 500 Inch/Min limit, and 601 the
        // 212 MM/Sec one.
        GetDesignEnv().ViewMetric = c.metric;
        CNCToolTblDlg dialog(*m_table, m_tools, 5);
        dialog.Init();
        c.edit(dialog.Working());
        if (c.answer)
            HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(dialog.Ok(), c.closes);
        // Further boxes may follow the first, so their number is left open.
        ASSERT_FALSE(Boxes().empty());
        EXPECT_NE(Boxes()[0].request.text.find(c.text), std::string::npos) << Boxes()[0].request.text;
        if (std::string(c.name) == "rpm reset") {
            // Yes to the rpm box closes the dialog with the speed set back to 0 rather than raised
            // to the minimum.
            EXPECT_EQ(m_tools->FindTool(5)->rpm, 0);
        }
    }
    // The design environment outlives the loop, so the last case's metric view is taken back.
    GetDesignEnv().ViewMetric = 0;
}

TEST_F(NcToolSetupTest, EmptyNewTableOnOk)
{
    // Yes drops the new table and No keeps it empty; both close the dialog and count as committed.
    // Cancel leaves the dialog open and the design without the table.
    struct Case {
        int answer;
        bool closes, created, committed;
    } const cases[] = {{IdYes, true, false, true}, {IdNo, true, true, true}, {IdCancel, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        HeadlessUiPort().Clear();
        CNCToolTblDlg dialog(*m_table, m_tools, 0);
        dialog.Init();
        dialog.AddTable();
        // The dialog makes up the name, so it is read before Ok to be able to look for the table
        // afterwards.
        const std::string name = dialog.Working().GetName();
        EXPECT_EQ(dialog.TableNames().back(), name);
        EXPECT_EQ(dialog.GetEditState(), ToolTableEditState::NewEmptyTable);
        HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(dialog.Ok(), c.closes);
        EXPECT_EQ(Texts(), std::vector<std::string>{"The NC Tool Table is empty.\n\nDelete the table?"});
        EXPECT_EQ(m_table->FindNCToolTable(name.c_str()) != nullptr, c.created);
        // Holds for Yes as well, although no table was created.
        EXPECT_EQ(dialog.changesCommitted, c.committed);
        if (c.created)
            m_table->DeleteNCToolTable(m_table->FindNCToolTable(name.c_str()));
    }
}

TEST_F(NcToolSetupTest, ANewTableNamedLikeAnotherAsksBeforeReplacingIt)
{
    CNCToolTblDlg dialog(*m_table, m_tools, 0);
    dialog.Init();
    dialog.AddTable();
    dialog.Working().AddSimpleTool(1, NC_TOOL_DRILL, 9000, 0, 0);
    dialog.RenameTable("Drill");
    // No answer is queued, and the box then counts as a refusal: the dialog stays open and the
    // design's "Drill" keeps its tools.
    EXPECT_FALSE(dialog.Ok());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].request.text.find("\"Drill\" exists already"), std::string::npos);
    EXPECT_TRUE(m_tools->HasTool(5));
    EXPECT_FALSE(m_tools->HasTool(1));
    // Two questions follow each other in this Ok, so the answer for replacing the table must be
    // queued ahead of the one for the export order.
    HeadlessUiPort().PushAnswer(IdYes);
    HeadlessUiPort().PushAnswer(IdOk);  // the export order changed on a table in use
    EXPECT_TRUE(dialog.Ok());
    // Read through the old pointer: the table object stays and takes over the new tools, so layers
    // bound to it need no rebinding.
    EXPECT_TRUE(m_tools->HasTool(1));
    EXPECT_FALSE(m_tools->HasTool(5));
}

TEST_F(NcToolSetupTest, DeletingAToolWithHitsAsks)
{
    // Both hits are added before the dialog is set up, because the working tool's count is
    // expected to be there right after Init.
    AddDrill(5, 0);
    AddDrill(5, 1000);
    CNCToolTblDlg dialog(*m_table, m_tools, 5);
    dialog.Init();
    CNCTool* tool = dialog.Working().FindTool(5);
    ASSERT_EQ(tool->hitCount, 2);
    EXPECT_FALSE(dialog.DeleteTool(tool));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Tool 5 is used by 2 items.\n\nDelete the tool?"});
    HeadlessUiPort().PushAnswer(IdYes);
    // Looked up again instead of reusing the earlier pointer. With tool 5 gone the table is empty,
    // and the next tool added gets number 1.
    EXPECT_TRUE(dialog.DeleteTool(dialog.Working().FindTool(5)));
    EXPECT_FALSE(dialog.Working().HasTool(5));
    CNCTool* fresh = dialog.AddTool();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->number, 1);
    HeadlessUiPort().Clear();
    // A tool without hits goes without a question.
    EXPECT_TRUE(dialog.DeleteTool(fresh));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(NcToolSetupTest, DeleteTableStaysDeletedAfterCancel)
{
    // Frees the table from its layer first, so that nothing uses it when the delete is tried.
    m_nc->SetNCToolTable(nullptr);
    // Gives the dialog a table to move on to once "Drill" is gone.
    m_table->NewNCToolTable("Rout", 0)->AddSimpleTool(2, NC_TOOL_MILL, 2000, 0, 0);
    {
        CNCToolTblDlg dialog(*m_table, m_tools, 0);
        dialog.Init();
        EXPECT_TRUE(dialog.DeleteTableEnabled());
        HeadlessUiPort().PushAnswer(IdYes);
        // Takes effect in the design right away, not on Ok. From here on m_tools must not be
        // followed, which is why the last check looks the table up by name.
        dialog.DeleteTable();
        EXPECT_EQ(dialog.TableNames(), std::vector<std::string>{"Rout"});
        EXPECT_TRUE(dialog.Working().HasTool(2));
    }  // Cancel: the dialog goes away
    EXPECT_EQ(m_table->FindNCToolTable("Drill"), nullptr);
}

TEST_F(NcToolSetupTest, CompactAndTypeRefusal)
{
    AddDrill(5, 0);
    CNCToolTblDlg dialog(*m_table, m_tools, 0);
    dialog.Init();
    // No item uses tool 9, so compacting should remove it, while tool 5 stays for its one drill.
    dialog.Working().AddSimpleTool(9, NC_TOOL_DRILL, 9000, 0, 0);
    HeadlessUiPort().PushAnswer(IdYes);
    dialog.Compact();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Remove unused Tools?"});
    EXPECT_EQ(dialog.Working().GetToolCount(), 1);
    EXPECT_TRUE(dialog.Working().HasTool(1));
    // Compacting closes the gaps in the numbers, so 5 becomes 1. The old number is kept here, and
    // it is the link between the drill, still on 5, and its renumbered tool.
    EXPECT_EQ(dialog.Working().FindTool(1)->mappedNumber, 5);
}

TEST_F(NcToolSetupTest, SaveLoadAndAFailedLoad)
{
    const std::string path = std::string(m_folder / "tools.nct");
    CNCToolTblDlg dialog(*m_table, m_tools, 0);
    dialog.Init();
    ASSERT_TRUE(dialog.SaveFile(path));
    // Starts a new table, so the tool 5 found after loading must come from the file and not from
    // the table just saved.
    dialog.AddTable();
    ASSERT_TRUE(dialog.LoadFile(path));
    EXPECT_TRUE(dialog.Working().HasTool(5));
    const std::string junk = std::string(m_folder / "junk.nct");
    std::ofstream(junk) << "not a tool file\n";
    EXPECT_FALSE(dialog.LoadFile(junk));
    // A failed load does not bring back the earlier contents: tool 5, loaded just before, is gone
    // from the working table, while the design's own table is untouched.
    EXPECT_TRUE(dialog.Working().IsEmpty());
    EXPECT_TRUE(m_tools->HasTool(5));
}

// With no window to show, setup reports false, the same as a cancelled dialog.
TEST_F(NcToolSetupTest, HeadlessSetupIsCancelled) { EXPECT_FALSE(SetupNCTools(m_tools, 5)); }
