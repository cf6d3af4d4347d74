// Change NC Tool through its command number, the pop-up menu's entry and scripted view events:
// a window of drills and a mill path, an item that already has the tool, Group started as Window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/ChangeNCTool.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "shell/ChangeToolCommand.h"
#include "shell/Dispatcher.h"
#include "shell/WindowDialogs.h"

namespace {

// Answers the tool dialog without a user: it enters the text in tool, and the dialog's own Accept
// decides the result. A test changes tool between windows to choose another one, and shown counts
// how often the dialog came up.
struct ToolDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowChangeNCTool(CChangeDrillToolsDialog& d) override
    {
        ++shown;
        d.toolText = tool;
        return d.Accept();
    }
    int shown = 0;
    std::string tool = "2";
};

class ChangeToolCommandTest : public shelltest::CommandTest<ToolDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The tools port the program installed comes back after the test.
        m_programTools = &NcTools();
        // The library is a member of the fixture, so TearDown has to put the program's port back
        // before the fixture is destroyed.
        SetNcTools(&m_library);
        // Only the NC layer is shown: the command works on it alone.
        m_table->GetLayer(0)->Visibility = 0;
        m_nc = m_table->GetLayer(1);
        ASSERT_TRUE(m_nc->SetType(LT_NC, false));
        m_nc->Visibility = 1;
        // Tools 1 and 2 are drills and 3 is a mill, so changing a drill from 1 to 2 fits, while 2
        // to 3 or 3 to 2 crosses the types.
        CNCToolTable* tools = m_table->NewNCToolTable("Drill", 0);
        ASSERT_NE(tools, nullptr);
        tools->AddSimpleTool(1, NC_TOOL_DRILL, 5000, 0, 0);
        tools->AddSimpleTool(2, NC_TOOL_DRILL, 8000, 0, 0);
        tools->AddSimpleTool(3, NC_TOOL_MILL, 9000, 0, 0);
        m_nc->SetNCToolTable(tools);
        GetDesignEnv().ActiveLayer = 1;
        // These settings outlive a single test, so they are reset to keep an earlier choice from
        // carrying over.
        ChangeNCToolSettings() = tagCHANGENCTOOL();
        // Drops messages raised during the setup, so the tests can compare the whole list of
        // texts.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A command still waiting for points is ended while the test's tool library is still
        // installed.
        if (IsCommandActive())
            EndActiveCommand();
        SetNcTools(m_programTools);
        CommandTest::TearDown();
    }

    CNcToolLibrary m_library;
    INcTools* m_programTools = nullptr;
    CLayer* m_nc = nullptr;
};

}  // namespace

TEST_F(ChangeToolCommandTest, AWindowOfDrillsTakesADrillToolAndRefusesAMillTool)
{
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 1, 0, 0, 0, 0, false));
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(kInch / 10, 0), 1, 0, 0, 0, 0, false));
    // Started in Group mode, the command runs in Window mode.
    CurrentSelectFilter().mode = kSelectGroup;
    ASSERT_TRUE(RunCommandOperation(1450, 0));
    EXPECT_TRUE(CurrentSelectFilter().mode & kSelectWindow);
    EXPECT_EQ("New Drill Tool...", StatusButtonText());
    EXPECT_EQ("enter first point...", GetPrompt());
    // The two points are opposite corners of a window from -1 to 1 inch, which holds both drills,
    // at 0 and at a tenth of an inch.
    Type(-kInch, -kInch);
    Type(kInch, kInch);
    EXPECT_EQ(1, dialogs.shown);
    for (CDbItem* item : LiveItemsOf(*m_nc))
        EXPECT_EQ(2, item->GetTool());
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ("Change NC Tools Window", GetUndoCaption(GetUndoCount() - 1));

    // The command is still running after the first window, so two more points are enough to start
    // another change. Tool 3 is a mill tool, so both drills are refused and keep tool 2.
    dialogs.tool = "3";
    Type(-kInch, -kInch);
    Type(kInch, kInch);
    for (CDbItem* item : LiveItemsOf(*m_nc))
        EXPECT_EQ(2, item->GetTool());
    EXPECT_EQ((std::vector<std::string>{"Warning: The new tool type is incompatible with some of the selected "
                                        "items.\n2 of 2 selected items were NOT changed."}),
              Texts());
}

TEST_F(ChangeToolCommandTest, AnItemThatHasTheToolRecordsNothingAndAMillItemRefusesADrillTool)
{
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 2, 0, 0, 0, 0, false));
    // The drill already has tool 2, the one the dialog answers with, so the undo count must not
    // move.
    const int frames = GetUndoCount();
    ChangeItemTool(*m_nc->GetItem(0));
    EXPECT_EQ(frames, GetUndoCount());
    EXPECT_TRUE(Texts().empty());
    // The path carries mill tool 3 and the dialog still answers 2, a drill tool, so the change is
    // refused with the wording for a single item.
    CDbMillPath path(TPt<int>(0, 1000), TPt<int>(1000, 1000), 3);
    ASSERT_TRUE(m_nc->AddItem(&path, 0, false, false));
    ChangeItemTool(*m_nc->GetLastItem());
    EXPECT_EQ(3, m_nc->GetLastItem()->GetTool());
    EXPECT_EQ((std::vector<std::string>{"Warning: The new tool type is incompatible with this item. Tool NOT "
                                        "changed."}),
              Texts());
}
