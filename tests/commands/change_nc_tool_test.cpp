// Changing the NC tools of items: kinds that fit, the warning of those that do not, no change
// for an item that has the tool already.
#include "UndoFixture.h"

#include "commands/add/ChangeNCTool.h"
#include "layers/NcTools.h"
#include "model/DrillItems.h"
#include "model/MillItems.h"
#include "model/ItemStore.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Runs tool changes on the drills and the mill path of one NC layer, and compares the returned
// counts, the warning box, the undo frames and the tools the items end up with. Each test starts
// from the same table: tools 1 and 2 are drills, tool 3 is a mill. The tests go from a change over
// a list, through a change of one item, to the dialogs, which share the state behind
// ChangeNCToolSettings().
class ChangeNCToolTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        SetNcTools(&m_library);
        m_nc = Layer(1);
        ASSERT_TRUE(m_nc->SetType(LT_NC, false));
        CNCToolTable* tools = m_table->NewNCToolTable("Drill", 0);
        ASSERT_NE(tools, nullptr);
        tools->AddSimpleTool(1, NC_TOOL_DRILL, 5000, 0, 0);
        tools->AddSimpleTool(2, NC_TOOL_DRILL, 8000, 0, 0);
        tools->AddSimpleTool(3, NC_TOOL_MILL, 9000, 0, 0);
        m_nc->SetNCToolTable(tools);
    }
    void TearDown() override
    {
        // The library is a member of the fixture, so the registered pointer has to be cleared
        // before the fixture is destroyed.
        SetNcTools(nullptr);
        UndoTest::TearDown();
    }
    // The vector is a snapshot in slot order of pointers to the layer's items; take a new one
    // after a change instead of keeping the old.
    std::vector<CDbItem*> Items()
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < m_nc->GetSlotCount(); ++i)
            if (CItemSlot* s = m_nc->GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
    CNcToolLibrary m_library;
    CLayer* m_nc = nullptr;
};

}  // namespace

TEST_F(ChangeNCToolTest, ADrillToolChangesTheDrillsAndWarnsOfTheMillPath)
{
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 1, 0, 0, 0, 0, false));
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(100, 0), 1, 0, 0, 0, 0, false));
    CDbMillPath path(TPt<int>(0, 1000), TPt<int>(1000, 1000), 3);
    ASSERT_TRUE(m_nc->AddItem(&path, 0, false, false));
    const tagTOOLCHANGE r = ChangeToolsOfList(Items(), 2, "Change NC Tools Window");
    // The path with mill tool 3 counts as tried but cannot take drill tool 2: 3 tried, 1 left
    // alone, 2 drills changed.
    EXPECT_EQ(r.tried, 3);
    EXPECT_EQ(r.notChanged, 1);
    int drills = 0;
    for (CDbItem* item : Items()) {
        if (item->GetType() == ITEM_DRILL) {
            EXPECT_EQ(item->GetTool(), 2);
            ++drills;
        } else
            EXPECT_EQ(item->GetTool(), 3);
    }
    EXPECT_EQ(drills, 2);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Warning: The new tool type is incompatible with some of the selected items.\n"
                          "1 of 3 selected items were NOT changed.");
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Change NC Tools Window");
}

TEST_F(ChangeNCToolTest, TheSameToolOrAnUnknownOneRecordsNothing)
{
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 1, 0, 0, 0, 0, false));
    CDbItem* drill = m_nc->GetLastItem();
    const int frames = GetUndoCount();
    // Asking for the tool the drill already has succeeds without an undo frame; the unknown tool
    // 42 fails, also without one.
    EXPECT_TRUE(ChangeItemNCTool(drill, 1, true, nullptr));
    EXPECT_FALSE(ChangeItemNCTool(drill, 42, true, nullptr));
    EXPECT_EQ(GetUndoCount(), frames);
    EXPECT_EQ(m_nc->GetNCToolTable()->FindTool(42), nullptr);  // not added by the ask
    EXPECT_FALSE(ChangeItemNCTool(drill, 3, true, nullptr));  // a mill tool
    EXPECT_EQ(drill->GetTool(), 1);
}

TEST_F(ChangeNCToolTest, TheDialogProposesAToolOfItsKindAndTakesOnlyToolNumbers)
{
    CNCToolTable* tools = m_nc->GetNCToolTable();
    ChangeNCToolSettings() = tagCHANGENCTOOL();
    ChangeNCToolSettings().tool = 3;  // a mill tool
    CChangeDrillToolsDialog drill(tools, 1, true);
    // The stored tool 3 does not fit drills, so this dialog falls back to tool 1, while the mill
    // dialog below keeps 3.
    drill.Open();
    EXPECT_EQ("1", drill.toolText);  // the first drill tool
    CChangeDrillToolsDialog mill(tools, 2, false);
    mill.Open();
    EXPECT_EQ("3", mill.toolText);
    for (const char* bad : {"", "abc", "1000", "-1", "2x"}) {
        mill.toolText = bad;
        EXPECT_FALSE(mill.Accept()) << bad;
    }
    EXPECT_EQ(3, ChangeNCToolSettings().tool);
    // Tool 2 is a drill tool, yet the mill dialog takes it: the kind steers the proposal, not what
    // Accept() allows.
    mill.toolText = "2";
    mill.dontPrompt = true;
    ASSERT_TRUE(mill.Accept());
    EXPECT_EQ(2, ChangeNCToolSettings().tool);
    EXPECT_TRUE(ChangeNCToolSettings().dontPrompt);
    EXPECT_EQ(3u, drill.ToolChoices().size());
}
